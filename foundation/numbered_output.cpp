/*
 * Builds the names of the two numbered report series and claims the first free one by creating it.
 * nextOutputName walks numbers 0 to 999, turns each name into a path under the directory and stops
 * at the first one the create callback reports as created.
 */
#include "foundation/numbered_output.h"

#include <fmt/format.h>

#include "platform/files.h"

namespace quelvor {

std::string_view outputSeriesPrefix(OutputSeries series) {
    return series == OutputSeries::TableFiles ? "SAT." : "QUELVOR.";
}

std::string outputFileName(OutputSeries series, int number) {
    // {:03} pads the number to three digits: BatchFiles and 7 give "QUELVOR.007".
    return fmt::format("{}{:03}", outputSeriesPrefix(series), number);
}

std::string paddedOutputName(std::string_view name) {
    // A longer name is cut to 12 characters before padding; "SAT.007" (7 characters) gains 5
    // blanks.
    std::string padded(name.substr(0, kOutputNameWidth));
    padded.resize(kOutputNameWidth, ' ');
    return padded;
}

std::string outputPath(const std::string& directory, std::string_view name) {
    // Trailing blanks of a padded name are dropped before joining, so "SAT.007     " in "out"
    // gives "out/SAT.007".
    const size_t end = name.find_last_not_of(' ');
    const std::string_view bare = end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
    // The current directory, written empty or as ".", yields the bare name.
    if (directory.empty() || directory == ".") return std::string(bare);
    if (directory.back() == '/') return directory + std::string(bare);
    return directory + "/" + std::string(bare);
}

std::string nextOutputName(OutputSeries series, const std::string& directory,
                             const CreateIfAbsent& createIfAbsent) {
    for (int n = 0; n < kOutputSeriesSize; ++n) {
        const std::string name = outputFileName(series, n);
        // Creating the file is itself the existence check, so a name taken by someone else between
        // two calls is skipped.
        if (createIfAbsent(outputPath(directory, name))) return paddedOutputName(name);
    }
    return {};
}

std::string nextOutputName(OutputSeries series, const std::string& directory) {
    return nextOutputName(series, directory, [](const std::string& path) {
        return createFileIfAbsent(path, {}) == CreateResult::created;
    });
}

int64_t outputFreeDiskBytes(const std::string& directory) {
    const int64_t bytes = freeDiskBytes(directory);
    // A negative result counts as a failed measurement and is reported as 0.
    return bytes < 0 ? 0 : bytes;
}

}  // namespace quelvor
