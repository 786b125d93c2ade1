#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quelvor {

// The two series of report files: "SAT.000".."SAT.999" for tables, "QUELVOR.000"..
// "QUELVOR.999" for batch and pass-prediction output.
enum class OutputSeries { TableFiles, BatchFiles };

inline constexpr int kOutputSeriesSize = 1000;
inline constexpr int kOutputNameWidth = 12;

std::string_view outputSeriesPrefix(OutputSeries series);
// The file name of number n (0..999), three digits: "SAT.007".
std::string outputFileName(OutputSeries series, int number);
// The name blank-padded to 12 characters, as the progress displays show it.
std::string paddedOutputName(std::string_view name);

// Creates the file at `path` only when nothing of that name exists; true when it did.
using CreateIfAbsent = std::function<bool(const std::string& path)>;

// Takes the first free name of the series in `directory` by creating it, empty, so that
// no earlier report is ever overwritten. Returns the 12-character padded name, or an
// empty text when all 1000 names exist or none could be created (the caller refuses the
// output then). The created file is left behind even if the caller does not use it.
std::string nextOutputName(OutputSeries series, const std::string& directory,
                             const CreateIfAbsent& createIfAbsent);
// The same with the platform's exclusive creation.
std::string nextOutputName(OutputSeries series, const std::string& directory = ".");

// The path of an output name (padded or not) in `directory`.
std::string outputPath(const std::string& directory, std::string_view name);

// Free bytes of the file system holding `directory` (the directory a report goes to);
// 0 when it cannot be measured. 64 bits: today's disks overflow 32.
int64_t outputFreeDiskBytes(const std::string& directory = ".");

}  // namespace quelvor
