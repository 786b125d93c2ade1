/*
 * Fetches one URL with libcurl into memory and turns libcurl's result into a DownloadResult, with
 * helpers that show the transfer's progress on a terminal. downloadUrl sets up an easy handle
 * whose write and progress callbacks share one Transfer record: receiveBody gathers the body and
 * stops at the size cap, and reportProgress passes the counts on to the caller. After the
 * transfer, the curl code, the HTTP status and the time condition choose among Failed, NotModified
 * and Fetched, and failureText gives the one-line reason. DownloadProgressLine spaces its redraws
 * by a monotonic clock and draws only when standard error is a terminal.
 */
#include "platform/http_download.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace quelvor {

namespace {

// State shared by both callbacks for one transfer; request must outlive curl_easy_perform, and
// tooLarge is the only way failureText learns that the write callback stopped the transfer.
struct Transfer {
    const DownloadRequest* request = nullptr;
    std::string body;
    bool tooLarge = false;
};

// Returning fewer bytes than offered makes libcurl abort with a write error, so the cap is checked
// before appending: with maxBytes at 128 MB, 134217000 bytes held plus a 16384-byte chunk exceed
// it, and none of that chunk is kept.
size_t receiveBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->request->maxBytes) {
        transfer->tooLarge = true;
        return 0;  // makes the transfer fail
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Returning 0 lets the transfer go on. libcurl reports an unknown total as 0, which becomes -1 for
// the callback.
int reportProgress(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->request->progress)
        transfer->request->progress(static_cast<int64_t>(received), expected > 0 ? static_cast<int64_t>(expected) : -1);
    return 0;
}

// libcurl's detail when it gave one, else its general text; always a single line.
std::string curlError(CURLcode code, const char* detail) {
    // detail was zero-filled before the transfer, so an empty string means libcurl wrote no
    // detail; line breaks become spaces and trailing spaces are dropped so the text fits one line.
    std::string text = detail[0] != '\0' ? detail : curl_easy_strerror(code);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string failureText(CURLcode code, const char* detail, const DownloadRequest& request, const Transfer& transfer) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return fmt::format("no complete answer within the time limit ({} s connecting, {} s in all): {}",
                               request.connectTimeoutSeconds, request.timeoutSeconds, curlError(code, detail));
        case CURLE_PARTIAL_FILE:
            return fmt::format("the download was cut off after {} bytes: {}", transfer.body.size(),
                               curlError(code, detail));
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return "cannot reach the server: " + curlError(code, detail);
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "only http:// and https:// addresses are fetched: " + curlError(code, detail);
        // An aborted write arrives here as a generic write error, so tooLarge picks the size
        // message; the limit is shown in whole MB, 128 for the default.
        default:
            if (transfer.tooLarge)
                return fmt::format("the download is larger than {} MB, which no element catalogue is",
                                   request.maxBytes >> 20);
            return curlError(code, detail);
    }
}

// A monotonic clock, so intervals measured by DownloadProgressLine don't jump when the wall clock
// is set.
int64_t steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

DownloadResult downloadUrl(const DownloadRequest& request) {
    DownloadResult result;
    // The handle is freed on every return path.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.error = "cannot start a transfer (libcurl did not initialise)";
        return result;
    }
    Transfer transfer;
    transfer.request = &request;
    // libcurl writes its error detail here during curl_easy_perform; it must stay alive until
    // failureText has read it.
    char detail[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    // Both the first address and every redirect target are held to HTTP and HTTPS; any other
    // scheme fails as CURLE_UNSUPPORTED_PROTOCOL.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    // A sixth redirect ends the transfer with a libcurl error.
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals, which it otherwise may use for its timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "quelvor/2.80");
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // whatever compression libcurl can undo
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Without this libcurl never calls the progress callback.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // With a time set, libcurl sends If-Modified-Since; a negative value sends the request
    // unconditionally.
    if (request.ifModifiedSince >= 0) {
        curl_easy_setopt(c, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
        curl_easy_setopt(c, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(request.ifModifiedSince));
    }

    const CURLcode code = curl_easy_perform(c);
    // Read even after a failure so that a Failed result carries whatever status arrived, 0 when
    // none did.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    if (code != CURLE_OK) {
        result.error = failureText(code, detail, request, transfer);
        return result;
    }
    long unmet = 0;
    curl_easy_getinfo(c, CURLINFO_CONDITION_UNMET, &unmet);
    // Either a 304 or libcurl's own finding that the time condition was unmet gives NotModified,
    // with no body returned.
    if (result.httpStatus == 304 || unmet != 0) {
        result.outcome = DownloadOutcome::NotModified;
        return result;
    }
    // libcurl is not told to fail on HTTP error statuses, so any status outside 200 to 299, such
    // as 404, becomes Failed here.
    if (result.httpStatus < 200 || result.httpStatus >= 300) {
        result.error = fmt::format("the server answered HTTP status {}", result.httpStatus);
        return result;
    }
    result.outcome = DownloadOutcome::Fetched;
    result.body = std::move(transfer.body);
    return result;
}

// Sizes are in MiB with one decimal: 1258291 of 2097152 bytes gives "1.2 MB of 2.0 MB (60%)"; the
// percentage is capped at 100 once received reaches or passes expected.
std::string downloadProgressText(int64_t received, int64_t expected) {
    const double mb = 1024.0 * 1024.0;
    if (expected <= 0) return fmt::format("{:.1f} MB", static_cast<double>(received) / mb);
    const int64_t percent = received >= expected ? 100 : received * 100 / expected;
    return fmt::format("{:.1f} MB of {:.1f} MB ({}%)", static_cast<double>(received) / mb,
                       static_cast<double>(expected) / mb, percent);
}

// Whether standard error is a terminal is decided once, and the one-second quiet period counts
// from construction, not from the first update.
DownloadProgressLine::DownloadProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1), startMicros_(steadyMicros()) {}

void DownloadProgressLine::update(int64_t received, int64_t expected) {
    if (!terminal_) return;
    const int64_t now = steadyMicros();
    // Quick downloads stay silent; a long one is redrawn a few times a second.
    if (now - startMicros_ < 1000000 || (drawn_ && now - lastDrawMicros_ < 250000)) return;
    // After the first draw, redraws are at least 250 ms apart.
    lastDrawMicros_ = now;
    drawn_ = true;
    // A carriage return followed by erase-line redraws the same line in place.
    std::fprintf(stderr, "\r\033[KDownloading: %s", downloadProgressText(received, expected).c_str());
    std::fflush(stderr);
}

// Resetting drawn_ makes a second finish do nothing.
void DownloadProgressLine::finish() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace quelvor
