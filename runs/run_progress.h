#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace quelvor {

// What a run writing a report file tells while it works. Whoever started the run shows
// it (the main menu in the box it opened for the run); runs never know where. Every call
// does nothing unless overridden.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    // The report's first line is being written: the numbered file's name (empty when the
    // report goes to a stream) and the number of records the run counts to, none when it
    // has no end (Real Time Mode).
    virtual void started(std::string_view /*outputName*/, std::optional<int32_t> /*totalRecords*/) {}
    // A satellite's turn begins: its place in the run's list (from 1), the list's length
    // and the satellite's name.
    virtual void satellite(int32_t /*record*/, int32_t /*total*/, std::string_view /*name*/) {}
    // The record whose lines are now written, each time it changes.
    virtual void record(int32_t /*number*/) {}
    // The run came to its end (not Esc, not an error) and is about to wait for a key;
    // elapsedSeconds is the time it took, for a run that tells it.
    virtual void finished(std::optional<double> /*elapsedSeconds*/) {}
};

}  // namespace quelvor
