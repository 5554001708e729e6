/*
 * Keeps a run in control while it writes: loops that finish a write or return its errno, and stop
 * signals held back until the caller has cleaned up. TStopSignalGuard blocks the signals, so one
 * that comes stays pending until PollingWrite waits in ppoll with the earlier mask, where the
 * handler records it in gStopSignal. Arrived looks in both places, and its number is what
 * EndWithSignal takes. gStopSignal belongs to the process and each new guard clears it, so guards
 * must not overlap.
 */
#include "output_streams.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

namespace texmap {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void NoteStopSignal(int signal) { gStopSignal = signal; }

bool gStandardOutputClosed = false;

}  // namespace

int WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t count = ::write(fd, data, static_cast<std::size_t>(std::min<qsizetype>(size, 1 << 20)));
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += count;
        size -= count;
    }
    return 0;
}

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void ReserveStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) gStandardOutputClosed = true;
        // The lowest free number is fd itself, the lower ones being open.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

bool StandardOutputWasClosed() { return gStandardOutputClosed; }

TStopSignalGuard::TStopSignalGuard() {
    gStopSignal = 0;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    sigset_t stopSet;
    sigemptyset(&stopSet);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], nullptr, &previous_[i]);
        // Blocking an ignored signal would keep it pending instead of
        // discarding it: ignored signals are left entirely alone.
        if (previous_[i].sa_handler != SIG_DFL) continue;
        sigaction(kStopSignals[i], &action, nullptr);
        sigaddset(&stopSet, kStopSignals[i]);
        caught_[i] = true;
    }
    // Blocked only after the handlers are in: a signal that comes between the two steps is noted
    // in gStopSignal instead of ending the process.
    sigprocmask(SIG_BLOCK, &stopSet, &previousMask_);
}

TStopSignalGuard::~TStopSignalGuard() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        if (caught_[i]) sigaction(kStopSignals[i], &previous_[i], nullptr);
    // The mask comes back last. A stop signal still pending then meets its restored default action
    // and ends the process here, unless the earlier mask blocked it too.
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

int TStopSignalGuard::Arrived() const {
    if (gStopSignal != 0) return gStopSignal;
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        if (caught_[i] && sigismember(&pending, kStopSignals[i]) == 1) return kStopSignals[i];
    return 0;
}

// Each write is at most PIPE_BUF bytes and follows POLLOUT, so it does not
// block with the stop signals masked.
int PollingWrite(int fd, const char* data, qsizetype size, const TStopSignalGuard& guard) {
    while (size > 0) {
        if (guard.Arrived() != 0) return EINTR;
        pollfd poll{fd, POLLOUT, 0};
        const int ready = ::ppoll(&poll, 1, nullptr, &guard.WaitMask());
        if (ready < 0) {
            // The handler ran during the wait; the next turn's Arrived check returns EINTR for a
            // stop signal, while any other signal just waits again.
            if (errno == EINTR) continue;
            return errno;
        }
        const ssize_t count = ::write(fd, data, static_cast<std::size_t>(std::min<qsizetype>(size, PIPE_BUF)));
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return errno;
        }
        data += count;
        size -= count;
    }
    return 0;
}

void EndWithSignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    // Reached only if raise returned; 128 plus the number is the status shells report for a death
    // by signal.
    _exit(128 + signal);
}

}  // namespace texmap
