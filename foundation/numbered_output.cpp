#include "foundation/numbered_output.h"

#include <fmt/format.h>

#include "platform/files.h"

namespace quelvor {

std::string_view OUTPUT_SERIES_PREFIX(OutputSeries series) {
    return series == OutputSeries::TableFiles ? "SAT." : "QUELVOR.";
}

std::string OUTPUT_FILE_NAME(OutputSeries series, int number) {
    return fmt::format("{}{:03}", OUTPUT_SERIES_PREFIX(series), number);
}

std::string PADDED_OUTPUT_NAME(std::string_view name) {
    std::string padded(name.substr(0, OUTPUT_NAME_WIDTH));
    padded.resize(OUTPUT_NAME_WIDTH, ' ');
    return padded;
}

std::string OUTPUT_PATH(const std::string& directory, std::string_view name) {
    const size_t end = name.find_last_not_of(' ');
    const std::string_view bare = end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
    if (directory.empty() || directory == ".") return std::string(bare);
    if (directory.back() == '/') return directory + std::string(bare);
    return directory + "/" + std::string(bare);
}

std::string NEXT_OUTPUT_NAME(OutputSeries series, const std::string& directory,
                             const CreateIfAbsent& createIfAbsent) {
    for (int n = 0; n < OUTPUT_SERIES_SIZE; ++n) {
        const std::string name = OUTPUT_FILE_NAME(series, n);
        if (createIfAbsent(OUTPUT_PATH(directory, name))) return PADDED_OUTPUT_NAME(name);
    }
    return {};
}

std::string NEXT_OUTPUT_NAME(OutputSeries series, const std::string& directory) {
    return NEXT_OUTPUT_NAME(series, directory, [](const std::string& path) {
        return createFileIfAbsent(path, {}) == CreateResult::created;
    });
}

int64_t FREE_DISK_BYTES(const std::string& directory) {
    const int64_t bytes = freeDiskBytes(directory);
    return bytes < 0 ? 0 : bytes;
}

}  // namespace quelvor
