/*
 * Downloads a catalogue of element sets and replaces a local element file with it, for the
 * `elements update` subcommand. registerElementsCommand binds the options into one shared
 * UpdateOptions, and the subcommand's callback passes it to runUpdate. runUpdate resolves the
 * address and the target file, then uses the file's modification time to skip the fetch or make it
 * conditional. It checks the body before writing it in a single replacement. Every refusal goes
 * through fail, which prints one line and throws CLI::RuntimeError carrying the exit status that
 * the help footer lists.
 */
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/command_settings.h"
#include "app/commands.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/http_download.h"
#include "runs/element_catalogue.h"

namespace quelvor {

namespace {

// CelesTrak's list of the active satellites as three-line element sets.
constexpr const char* kDefaultCatalogueUrl = "https://celestrak.org/NORAD/elements/gp.php?GROUP=active&FORMAT=tle";
// Read by catalogueUrl only when --url is empty; a set but empty variable counts as unset.
constexpr const char* kUrlVariable = "QUELVOR_ELEMENTS_URL";
// The catalogue services ask clients not to fetch the same list more often than this.
constexpr int64_t kMinimumIntervalSeconds = 2 * 3600;

// Statuses 3 to 5 are the ones named in kUpdateHelp. Status 2 is passed literally when no element
// file name can be found.
constexpr int kExitDownloadFailed = 3;
constexpr int kExitNotElementSets = 4;
constexpr int kExitCannotWrite = 5;

constexpr const char* kUpdateHelp =
    "Downloads a catalogue of element sets and replaces FILE with it at once (a temporary file in the same "
    "directory, renamed over FILE), so that a failed or cut download leaves FILE as it was. The address is "
    "--url, else the environment variable QUELVOR_ELEMENTS_URL, else CelesTrak's active satellites. FILE is "
    "--output, else the element file of QUELVOR.DEF (NASA819.TXT without one).\n"
    "FILE's modification time is the time of the last successful update: the request asks for the catalogue "
    "only if it changed since then (If-Modified-Since), and within two hours of it nothing is fetched at all "
    "unless --force is given (which also asks unconditionally).\n"
    "Exit status: 0 FILE updated or already up to date; 2 bad option; 3 the download failed (no network, an "
    "HTTP error, a timeout, a cut download); 4 what came back is not element sets; 5 FILE cannot be written.";

// Filled by CLI11 through the shared pointer made in registerElementsCommand. An empty url or
// output means "fall back", and catalogueUrl and outputFile resolve that.
struct UpdateOptions {
    std::string url;
    std::string output;
    bool force = false;
    // Limit for the whole download. The option's check keeps it within 1 to 3600, and runUpdate
    // derives the connect limit from it.
    long timeoutSeconds = 120;
};

// Prints one line, flushes it so it appears ahead of anything printed later, and throws instead of
// exiting. The status then reaches whoever runs the CLI11 app.
[[noreturn]] void fail(int code, const std::string& message) {
    std::fprintf(stderr, "quelvor elements update: %s\n", message.c_str());
    std::fflush(stderr);
    throw CLI::RuntimeError(code);
}

// Precedence: --url, then the environment variable, then the built-in catalogue address.
std::string catalogueUrl(const UpdateOptions& o) {
    if (!o.url.empty()) return o.url;
    const char* fromEnvironment = std::getenv(kUrlVariable);
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') return fromEnvironment;
    return kDefaultCatalogueUrl;
}

// Without --output, the element file named in the defaults file is used, with its trailing blanks
// trimmed. An empty result makes runUpdate stop with status 2.
std::string outputFile(const UpdateOptions& o) {
    if (!o.output.empty()) return o.output;
    Settings settings;
    readDefaultsIfPresent(settings);
    std::string name = settings.satelliteFileName;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

void runUpdate(const UpdateOptions& o) {
    const std::string url = catalogueUrl(o);
    const std::string file = outputFile(o);
    if (file.empty()) fail(2, "no element file: give --output FILE");
    // UTC seconds, the same scale the file's modification time is compared on.
    const int64_t now = Clock().utcNowSeconds();
    // A time in the future is no time of a past update.
    std::optional<int64_t> lastUpdate = fileModifiedSeconds(file);
    // After the reset, a future modification time neither skips the fetch nor makes the request
    // conditional.
    if (lastUpdate && *lastUpdate > now) lastUpdate.reset();

    // Example: a file written 90 minutes ago gives 5400 s, which is below 7200, so the message
    // says 90 minutes and no request is made. The exit status stays 0.
    if (lastUpdate && !o.force && now - *lastUpdate < kMinimumIntervalSeconds) {
        std::printf("%s was updated %lld minutes ago; the catalogue is fetched at most once in two hours "
                    "(--force fetches it now)\n",
                    file.c_str(), static_cast<long long>((now - *lastUpdate) / 60));
        return;
    }

    DownloadRequest request;
    request.url = url;
    request.timeoutSeconds = o.timeoutSeconds;
    // With the default 120 s the connect limit is 20 s. With --timeout 10 it is 10 s, so it never
    // exceeds the whole limit.
    request.connectTimeoutSeconds = std::min(o.timeoutSeconds, 20L);
    // The request is conditional only when a past update exists and --force is absent. Otherwise
    // ifModifiedSince keeps its default, which the NotModified branch reads as unconditional when
    // negative.
    if (lastUpdate && !o.force) request.ifModifiedSince = *lastUpdate;
    DownloadProgressLine progress;
    // Captures progress by reference. This holds because downloadUrl returns before progress goes
    // out of scope, and finish is called right after.
    request.progress = [&progress](int64_t received, int64_t expected) { progress.update(received, expected); };
    const DownloadResult result = downloadUrl(request);
    progress.finish();

    // fail throws and NotModified returns, so only Fetched reaches the catalogue check below.
    switch (result.outcome) {
        case DownloadOutcome::Failed:
            fail(kExitDownloadFailed, fmt::format("{} ({}); {} is unchanged", result.error, url, file));
        case DownloadOutcome::NotModified:
            // "Not modified" answers a question that was not asked: nothing came to write.
            if (request.ifModifiedSince < 0)
                fail(kExitDownloadFailed, fmt::format("the server answered 304 Not Modified to an unconditional "
                                                      "request ({}); {} is unchanged", url, file));
            // Confirmed current: the two hours start again from now.
            touchFile(file);
            std::printf("%s is up to date: the catalogue has not changed since %s was written\n", file.c_str(),
                        file.c_str());
            return;
        case DownloadOutcome::Fetched:
            break;
    }
    // The body is inspected before anything touches the file: a non-empty refusal means it is not
    // written, and the counts feed the closing line.
    const CatalogueCheck check = checkElementCatalogue(result.body);
    if (!check.refusal.empty()) fail(kExitNotElementSets, fmt::format("{} ({}); {} is unchanged", check.refusal, url, file));
    // Reached only after the check passes. A false return becomes status 5, and the message states
    // that the file is unchanged.
    if (!replaceFileAtomically(file, result.body))
        fail(kExitCannotWrite, fmt::format("cannot write {} (is its directory writable?); it is unchanged", file));
    // Unreadable records are written together with the rest; only their count is reported.
    if (check.unreadable > 0)
        std::printf("%s: %d element sets (%d records this program cannot read were kept as they are)\n", file.c_str(),
                    check.readable, check.unreadable);
    else
        std::printf("%s: %d element sets\n", file.c_str(), check.readable);
}

}  // namespace

// `elements` requires exactly one subcommand, so `quelvor elements` on its own is a usage error.
void registerElementsCommand(CLI::App& app) {
    CLI::App* elements = app.add_subcommand("elements", "Element files: keep them fresh from the network");
    elements->require_subcommand(1);
    // The bound options point into this object. The callback copies the pointer, which keeps the
    // object alive after registration returns.
    auto options = std::make_shared<UpdateOptions>();
    CLI::App* update =
        elements->add_subcommand("update", "Download a catalogue of element sets into FILE, replacing it at once");
    update->footer(kUpdateHelp);
    update->add_option("--url", options->url, "address of the catalogue (http:// or https://)");
    update->add_option("--output", options->output, "FILE: the element file to replace");
    update->add_flag("--force", options->force, "fetch even within two hours of the last update, unconditionally");
    // CLI11 rejects values outside 1 to 3600 seconds at parse time.
    update->add_option("--timeout", options->timeoutSeconds, "seconds the whole download may take (default 120)")
        ->check(CLI::Range(1L, 3600L));
    update->callback([options] { runUpdate(*options); });
}

}  // namespace quelvor
