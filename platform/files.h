#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvor {

// Free bytes on the file system holding the directory; -1 when it cannot be told.
int64_t freeDiskBytes(const std::string& directory = ".");

bool fileExists(const std::string& path);

// The one file of the path's directory whose name equals the path's last part when case
// is ignored (the path with that name in place of the last part); nothing when no file
// or more than one file matches.
std::optional<std::string> findFileIgnoringCase(const std::string& path);

enum class CreateResult { created, exists, failed };

// Creates the file with the contents only when no file of that name exists yet
// (an exclusive create, so two writers never share a name).
CreateResult createFileIfAbsent(const std::string& path, std::string_view contents);

// Replaces the file's contents all at once: a temporary file in the same directory
// is written, flushed to disk and renamed over the old one, so an interrupted save
// leaves either the old file or the new one. False, with the old file intact, on failure.
bool replaceFileAtomically(const std::string& path, std::string_view contents);

// The file's modification time, seconds since 1970 UTC; nothing when there is no such file.
std::optional<int64_t> fileModifiedSeconds(const std::string& path);

// Sets the file's modification time to now; false when it cannot.
bool touchFile(const std::string& path);

}  // namespace quelvor
