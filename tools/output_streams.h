// The process side of writing texmap-render's outputs: checked writes, the
// signals that may end a run while it writes, and the standard descriptors.
// output_commit.cpp builds the all-or-nothing commit on these.
#pragma once

#include <csignal>
#include <iterator>

#include <QtGlobal>

namespace texmap {

// Writes all of data to the file descriptor, retrying short and interrupted
// writes. Returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, qsizetype size);

// Ignores SIGPIPE and SIGXFSZ, so that a closed pipe and the file-size limit
// end a write with EPIPE and EFBIG instead of ending the process.
void IgnoreWriteSignals();

// Whether standard output was closed when the process started. Call
// ReserveStandardDescriptors first thing: it notes a closed descriptor 0, 1
// or 2 and opens /dev/null there, so that no file the run opens takes its
// number and is mistaken for it.
void ReserveStandardDescriptors();
bool StandardOutputWasClosed();

// While alive, SIGINT, SIGTERM and SIGHUP are caught and blocked, except
// while a stream write waits for room (PollingWrite). Only the signals whose
// action is the default are touched: one that whoever started the process
// ignores stays ignored and never ends the run. The previous actions and mask
// come back at the end.
class TStopSignalGuard {
public:
    TStopSignalGuard();
    ~TStopSignalGuard();
    TStopSignalGuard(const TStopSignalGuard&) = delete;
    TStopSignalGuard& operator=(const TStopSignalGuard&) = delete;

    // The mask to wait with: the one from before, stop signals deliverable.
    const sigset_t& WaitMask() const { return previousMask_; }

    // The stop signal that has arrived, caught or pending; 0 when none.
    int Arrived() const;

private:
    static constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[std::size(kStopSignals)] {};
    bool caught_[std::size(kStopSignals)] {};
    sigset_t previousMask_ {};
};

// Writes all of data to a stream, waiting for room with the stop signals
// deliverable, so that one ends a write to a pipe nobody reads. Returns 0, or
// the errno of the failure (EINTR when a stop signal arrived).
int PollingWrite(int fd, const char* data, qsizetype size, const TStopSignalGuard& guard);

// Ends the process with the signal, as if it had not been caught.
[[noreturn]] void EndWithSignal(int signal);

}  // namespace texmap
