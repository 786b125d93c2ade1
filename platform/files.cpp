/*
 * Thin POSIX wrappers for the program's file work: free space, existence, case-insensitive lookup,
 * timestamps and two ways of writing a whole file. Both writers share writeAll, which loops until
 * every byte is out. createFileIfAbsent relies on an exclusive open so it never overwrites an
 * existing file. replaceFileAtomically writes a sibling temporary file and renames it over the
 * target. Each writer removes its own half-written file when a step fails.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <vector>

namespace quelvor {

namespace {

// Retries short writes and writes interrupted by a signal (EINTR) until all bytes are out; any
// other error returns false with part of the contents already written.
bool writeAll(int fd, std::string_view contents) {
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int64_t freeDiskBytes(const std::string& directory) {
    struct statvfs fs {};
    // f_bavail counts the blocks available to an unprivileged process and f_frsize is the block
    // unit, so their product is bytes; e.g. 1000 blocks of 4096 give 4096000.
    if (::statvfs(directory.c_str(), &fs) != 0) return -1;
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

CreateResult createFileIfAbsent(const std::string& path, std::string_view contents) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // EEXIST is told apart from other failures so the caller can treat a name already taken as a
    // normal outcome.
    if (fd < 0) return errno == EEXIST ? CreateResult::exists : CreateResult::failed;
    bool ok = writeAll(fd, contents);
    // close runs even after a failed write, and its own failure also counts, since a delayed write
    // error can surface there.
    ok = (::close(fd) == 0) && ok;
    // The file was created by this call, so removing it leaves no partial file behind.
    if (!ok) {
        ::unlink(path.c_str());
        return CreateResult::failed;
    }
    return CreateResult::created;
}

bool replaceFileAtomically(const std::string& path, std::string_view contents) {
    // mkstemp replaces the six X's in place, hence the writable, NUL-terminated copy; the
    // temporary sits beside the target so the rename stays on one file system.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    struct stat st {};
    // Keeps the old file's permission bits; a file that does not exist yet gets 0644.
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    bool ok = writeAll(fd, contents) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // Only after the data is flushed and closed does the rename replace the target; on any failure
    // the temporary is removed and the target is untouched.
    if (ok && std::rename(name.data(), path.c_str()) == 0) return true;
    ::unlink(name.data());
    return false;
}

std::optional<std::string> findFileIgnoringCase(const std::string& path) {
    const std::filesystem::path given(path);
    const std::string leaf = given.filename().string();
    if (leaf.empty()) return std::nullopt;
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string wanted = lower(leaf);
    const std::filesystem::path directory = given.has_parent_path() ? given.parent_path() : ".";
    std::error_code error;
    std::optional<std::string> found;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The name test comes first and is_regular_file then skips directories and other entries
        // with a matching name.
        if (lower(name) != wanted || !it->is_regular_file(error)) continue;
        if (found) return std::nullopt;  // two names differ only in case: neither is meant more
        // Joined to the given parent path; for a bare name the empty parent adds nothing, so the
        // result is just the name as found.
        found = (given.parent_path() / name).string();
    }
    return found;
}

std::optional<int64_t> fileModifiedSeconds(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtime);
}

bool touchFile(const std::string& path) { return ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0; }

}  // namespace quelvor
