/*
 * Sends a printer dump's bytes to one of four destinations chosen from a text setting. A device
 * gets the bytes as they arrive; a numbered file, a named file or the lp spooler gets the whole
 * collected stream only when finish is called. printerDestinationFrom classifies the setting, and
 * PrinterOutput then routes write, waitUntilReady and finish by that kind. A device descriptor is
 * opened on first need, and its first failure is kept in failure_ so that finish can report it.
 * finish is the only step that hands collected bytes over, so it must follow the last write.
 */
#include "platform/printer_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

extern char** environ;

namespace quelvor {

namespace {

// printerDestinationFrom strips this prefix, and everything after it is passed to lp as the queue
// name.
constexpr std::string_view kSpoolerPrefix = "lp:";

// Loops because write may take fewer bytes than asked and is retried after EINTR. On any other
// error it returns false and leaves errno as write set it, which PrinterOutput::write reads for
// its message.
bool writeAllBytes(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

// Zero-padded to three digits, so 3 gives "PRINT003.PRN". The 16-byte buffer holds the 12
// characters plus the terminator for every number from 0 to 999.
std::string printFileName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "PRINT%03d.PRN", number);
    return name;
}

// An empty or "." directory yields the bare name, so messages for the current directory show just
// "PRINT000.PRN". "out" and "out/" both give "out/PRINT000.PRN".
std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory == ".") return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Takes the lowest number whose file does not exist yet, and an exists result moves on to the next
// number. Any other failure stops at once rather than trying higher numbers. The success message
// names the file without its directory.
PrintDelivery toNumberedFile(const std::string& directory, std::span<const uint8_t> stream) {
    const std::string_view contents(reinterpret_cast<const char*>(stream.data()), stream.size());
    for (int number = 0; number <= kLastPrintFileNumber; ++number) {
        const std::string name = printFileName(number);
        switch (createFileIfAbsent(joinPath(directory, name), contents)) {
            case CreateResult::created: return {true, "Printed to " + name};
            case CreateResult::exists: continue;
            case CreateResult::failed:
                return {false, "Printer error: cannot write " + joinPath(directory, name)};
        }
    }
    return {false, "Printer error: PRINT000.PRN to PRINT999.PRN all exist"};
}

// With replace the file goes through replaceFileAtomically. Without it an existing file is
// reported and kept, never overwritten.
PrintDelivery toFile(const std::string& path, bool replace, std::span<const uint8_t> stream) {
    const std::string_view contents(reinterpret_cast<const char*>(stream.data()), stream.size());
    if (replace) {
        if (replaceFileAtomically(path, contents)) return {true, "Printed to " + path};
        return {false, "Printer error: cannot write " + path};
    }
    switch (createFileIfAbsent(path, contents)) {
        case CreateResult::created: return {true, "Printed to " + path};
        case CreateResult::exists: return {false, "Printer error: " + path + " exists and is kept"};
        case CreateResult::failed: break;
    }
    return {false, "Printer error: cannot write " + path};
}

// A dead spooler must not end the program with SIGPIPE while its pipe is written.
class IgnoreBrokenPipe {
public:
    // Saves the previous SIGPIPE action and the destructor puts it back, so the ignoring lasts
    // only for the guard's scope. A failed write then returns EPIPE instead of killing the
    // process.
    IgnoreBrokenPipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~IgnoreBrokenPipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    IgnoreBrokenPipe(const IgnoreBrokenPipe&) = delete;
    IgnoreBrokenPipe& operator=(const IgnoreBrokenPipe&) = delete;

private:
    struct sigaction previous_ {};
};

// Runs lp through PATH without a shell, so the queue name reaches it as one argument whatever it
// contains. The pipe is close-on-exec so lp does not inherit the write end, which would keep it
// from ever seeing end of input. The dup2 copy on its stdin loses that flag, as dup2 always clears
// it. The parent closes the read end right after spawning, so a dead lp makes writes fail rather
// than block on a full pipe.
PrintDelivery toSpooler(const std::string& queue, std::span<const uint8_t> stream) {
    const std::string refused = "Printer error: queue " + queue + " refused the dump";
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {false, refused};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    // lp's "request id is ..." would land on the program's screen.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // argv needs writable char pointers, so these strings supply buffers that live until
    // posix_spawnp returns.
    std::string program = "lp", raw1 = "-o", raw2 = "raw", dest = "-d", queueArg = queue;
    char* argv[] = {program.data(), raw1.data(), raw2.data(), dest.data(), queueArg.data(), nullptr};
    pid_t child = -1;
    // posix_spawnp returns an error number instead of setting errno; any nonzero result is
    // reported as no spooler.
    const int spawned = posix_spawnp(&child, "lp", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        ::close(pipeEnds[1]);
        return {false, "Printer error: no print spooler (lp) to take the dump"};
    }
    bool written = false;
    {
        // The write end is closed inside the guard's scope, which gives lp end of input before the
        // parent waits for it.
        IgnoreBrokenPipe guard;
        written = writeAllBytes(pipeEnds[1], stream);
        ::close(pipeEnds[1]);
    }
    int status = 0;
    // Retries the wait when a signal interrupts it, so status is only read after lp has ended.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Delivered only when every byte went into the pipe and lp exited normally with status 0. An
    // lp killed by a signal counts as a refusal.
    if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, refused};
    return {true, "Sent to queue " + queue};
}

}  // namespace

// The order of checks matters: empty first, then the "lp:" prefix before any stat. stat only
// classifies paths that exist, and an existing regular file falls through to the file kind.
PrinterDestination printerDestinationFrom(std::string_view text) {
    if (text.empty()) return {PrinterDestinationKind::numberedFile, "."};
    if (text.starts_with(kSpoolerPrefix)) {
        return {PrinterDestinationKind::spooler, std::string(text.substr(kSpoolerPrefix.size()))};
    }
    const std::string path(text);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {PrinterDestinationKind::numberedFile, path};
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return {PrinterDestinationKind::device, path};
    }
    // A printer that is switched off has no device file; never create one in its place.
    if (path.starts_with("/dev/")) return {PrinterDestinationKind::device, path};
    return {PrinterDestinationKind::file, path};
}

PrinterOutput::PrinterOutput(PrinterDestination destination, bool replaceFile)
    : destination_(std::move(destination)), replaceFile_(replaceFile) {}

PrinterOutput::~PrinterOutput() {
    if (deviceFd_ >= 0) ::close(deviceFd_);
}

// Returns true at once when already open. Once failure_ is set it never tries again, so a missing
// device fails every later call with its first message. O_NOCTTY keeps a terminal device from
// becoming the controlling terminal.
bool PrinterOutput::openDevice() {
    if (deviceFd_ >= 0) return true;
    if (!failure_.empty()) return false;
    deviceFd_ = ::open(destination_.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (deviceFd_ < 0) {
        failure_ = "Printer error: " + destination_.path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Other kinds only collect the bytes and always succeed. For a device a write error records
// errno's text and closes the descriptor; because failure_ is then set, openDevice refuses to
// reopen it.
bool PrinterOutput::write(std::span<const uint8_t> bytes) {
    if (destination_.kind != PrinterDestinationKind::device) {
        collected_.insert(collected_.end(), bytes.begin(), bytes.end());
        return true;
    }
    if (!openDevice()) return false;
    if (writeAllBytes(deviceFd_, bytes)) return true;
    failure_ = "Printer error: " + destination_.path + ": " + std::strerror(errno);
    ::close(deviceFd_);
    deviceFd_ = -1;
    return false;
}

// poll's limit is in milliseconds, and an EINTR restarts the poll with the full limit again. A
// timeout, or a report without POLLOUT, sets failure_ for finish to report, but the descriptor
// stays open.
bool PrinterOutput::waitUntilReady(std::chrono::milliseconds limit) {
    if (destination_.kind != PrinterDestinationKind::device) return true;
    if (!openDevice()) return false;
    pollfd ready{deviceFd_, POLLOUT, 0};
    int n = 0;
    while ((n = ::poll(&ready, 1, static_cast<int>(limit.count()))) < 0 && errno == EINTR) {
    }
    if (n == 1 && (ready.revents & POLLOUT) != 0) return true;
    failure_ = "Printer error: " + destination_.path + " did not become ready";
    return false;
}

// File and spooler kinds hand over collected_ here. For a device, the first recorded failure wins.
// A dump that wrote nothing still opens the device so that a missing one is reported. An error
// from close is reported with errno's text.
PrintDelivery PrinterOutput::finish() {
    switch (destination_.kind) {
        case PrinterDestinationKind::numberedFile: return toNumberedFile(destination_.path, collected_);
        case PrinterDestinationKind::file: return toFile(destination_.path, replaceFile_, collected_);
        case PrinterDestinationKind::spooler: return toSpooler(destination_.path, collected_);
        case PrinterDestinationKind::device: break;
    }
    if (!failure_.empty()) return {false, failure_};
    if (!openDevice()) return {false, failure_};  // a dump that sent nothing still names a missing device
    const bool closed = ::close(deviceFd_) == 0;
    deviceFd_ = -1;
    if (!closed) return {false, "Printer error: " + destination_.path + ": " + std::strerror(errno)};
    return {true, "Printed to " + destination_.path};
}

}  // namespace quelvor
