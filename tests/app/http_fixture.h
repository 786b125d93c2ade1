// A small HTTP server on 127.0.0.1 for the tests of downloads: it answers each request as
// the test says, records what it was asked, and stops by itself when the test ends (or
// after a minute at most).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quelvor::testing {

// One scripted reply. The server sends the head, a blank line and the body; it can cut this short,
// slow it down, or stay silent.
struct HttpAnswer {
    std::string head;           // status line and headers, without the blank line
    std::string body;
    // npos sends everything. A smaller count cuts the bytes, and the connection closes after them.
    size_t bytesToSend = std::string::npos;  // of head + blank line + body; then the connection is closed
    int pauseMillisPerKilobyte = 0;          // a slow server
    bool silent = false;        // reads the request and never answers
};

// "HTTP/1.1 200 OK" with a Content-Length for the body.
inline HttpAnswer httpAnswer(int status, const std::string& reason, const std::string& body,
                             const std::string& contentType = "text/plain") {
    // Content-Length gives the body's byte count, so a client can tell a cut body from a whole
    // one. "Connection: close" matches the server closing the socket after each exchange.
    HttpAnswer a;
    a.head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType +
             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close";
    a.body = body;
    return a;
}

class HttpFixture {
public:
    explicit HttpFixture(std::function<HttpAnswer(const std::string& request)> handler) : handler_(std::move(handler)) {
        // Binding to port 0 on the loopback address lets the system choose a free port, read back
        // with getsockname. If bind or listen fails, no thread starts and port() stays 0.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The serving thread starts only after port_ is set, so url() is usable once the
        // constructor returns.
        thread_ = std::thread([this] { serve(); });
    }
    ~HttpFixture() {
        // The serving loops check stop_ at least every 50 ms, so join returns soon after. The
        // listening socket closes only once the thread has ended.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    HttpFixture(const HttpFixture&) = delete;
    HttpFixture& operator=(const HttpFixture&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/catalogue.tle") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy taken under the lock, because the serving thread may be appending at the same
    // time.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    bool waitFor(int fd, short events, int millis) {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, millis) > 0;
    }

    // Connections are handled one at a time. The one-minute deadline ends the thread even if the
    // destructor never sets stop_.
    void serve() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            if (!waitFor(listener_, POLLIN, 50)) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            answer(client, deadline);
            ::close(client);
        }
    }

    void answer(int client, std::chrono::steady_clock::time_point deadline) {
        std::string request;
        char buffer[4096];
        // Reads until the blank line that ends the headers, or until two seconds pass with no
        // data; a request body is not read. A closed or failed read drops the connection without
        // recording it.
        while (request.find("\r\n\r\n") == std::string::npos && waitFor(client, POLLIN, 2000)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The request is recorded before the handler runs, so tests also see requests that get
            // a silent answer.
            requests_.push_back(request);
        }
        const HttpAnswer a = handler_(request);
        if (a.silent) {
            // Until the client gives up (its read returns 0) or the test ends.
            while (!stop_ && std::chrono::steady_clock::now() < deadline) {
                // Polls in 50 ms steps. A recv of zero or less means the client closed its end.
                if (waitFor(client, POLLIN, 50) && ::recv(client, buffer, sizeof buffer, 0) <= 0) return;
            }
            return;
        }
        std::string bytes = a.head + "\r\n\r\n" + a.body;
        if (a.bytesToSend < bytes.size()) bytes.resize(a.bytesToSend);
        for (size_t sent = 0; sent < bytes.size() && !stop_;) {
            // Sends at most 1024 bytes per call, sleeping after each piece when a pause is set.
            // MSG_NOSIGNAL stops a client that closed early from raising SIGPIPE in the test
            // process; a failed send ends the answer.
            const size_t piece = std::min<size_t>(1024, bytes.size() - sent);
            const ssize_t n = ::send(client, bytes.data() + sent, piece, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
            if (a.pauseMillisPerKilobyte > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.pauseMillisPerKilobyte));
        }
    }

    std::function<HttpAnswer(const std::string&)> handler_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it on the test's thread while the serving thread reads
    // it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace quelvor::testing
