/*
 * Finds a named data file. A name that is empty or contains a slash is returned unchanged;
 * otherwise the result is the first regular file among directory/name, the install data directory
 * and the source data directory, falling back to the bare name.
 */
#include "platform/data_path.h"

#include <sys/stat.h>

namespace quelvor {

namespace {
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::string findDataFile(const std::string& name, const std::filesystem::path& directory) {
    if (name.empty() || name.find('/') != std::string::npos) {
        return name;
    }
    const std::string local = directory.empty() ? name : (directory / name).string();
    if (isRegularFile(local)) {
        return local;
    }
    for (const char* dir : {QUELVOR_INSTALL_DATA_DIR, QUELVOR_SOURCE_DATA_DIR}) {
        std::string candidate = std::string(dir) + "/" + name;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return name;
}

}  // namespace quelvor
