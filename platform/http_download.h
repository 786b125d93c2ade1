#pragma once
// Fetching a file over HTTP or HTTPS, for catalogues of element sets.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quelvor {

struct DownloadRequest {
    std::string url;                  // http:// or https:// only
    int64_t ifModifiedSince = -1;     // seconds since 1970 UTC; -1 asks unconditionally
    long connectTimeoutSeconds = 20;
    long timeoutSeconds = 120;        // the whole transfer
    size_t maxBytes = size_t{128} << 20;
    // Called now and then while the body arrives: bytes so far, bytes expected (-1 unknown).
    std::function<void(int64_t received, int64_t expected)> progress;
};

enum class DownloadOutcome { Fetched, NotModified, Failed };

struct DownloadResult {
    DownloadOutcome outcome = DownloadOutcome::Failed;
    long httpStatus = 0;  // 0 when no answer came
    std::string body;     // Fetched: the whole body
    std::string error;    // Failed: one line saying why
};

// One GET, following redirects. A body that ends before its announced length, a status
// of 400 or more, a timeout or a body over maxBytes is Failed; a 304 answer (or a
// Last-Modified not after ifModifiedSince) is NotModified.
DownloadResult downloadUrl(const DownloadRequest& request);

// A one-line progress report on standard error, redrawn in place: written only when
// standard error is a terminal and the transfer has taken more than a second.
class DownloadProgressLine {
public:
    DownloadProgressLine();
    void update(int64_t received, int64_t expected);
    // Clears the line when one was drawn.
    void finish();

private:
    bool terminal_ = false;
    bool drawn_ = false;
    int64_t startMicros_ = 0;
    int64_t lastDrawMicros_ = 0;
};

// "1.2 MB of 2.0 MB (60%)", or "1.2 MB" when the size is not known.
std::string downloadProgressText(int64_t received, int64_t expected);

}  // namespace quelvor
