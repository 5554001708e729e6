#include "output_files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

namespace texmap {

namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString CannotWrite(const QString& fileName, const QString& cause) {
    const QString target = fileName == QLatin1String("-") ? QStringLiteral("standard output")
                                                          : QLatin1Char('\'') + fileName + QLatin1Char('\'');
    return QStringLiteral("cannot write %1: %2.").arg(target, cause);
}

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void NoteStopSignal(int signal) { gStopSignal = signal; }

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// While alive, the stop signals are blocked, except while a stream write
// waits for room (see PollingWrite), and then only set gStopSignal; the
// previous actions and mask come back at the end.
class TStopSignalGuard {
public:
    TStopSignalGuard() {
        gStopSignal = 0;
        struct sigaction action {};
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        sigset_t stopSet;
        sigemptyset(&stopSet);
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            sigaction(kStopSignals[i], &action, &previous_[i]);
            // A signal ignored by whoever started the process stays ignored.
            if (previous_[i].sa_handler == SIG_IGN) sigaction(kStopSignals[i], &previous_[i], nullptr);
            sigaddset(&stopSet, kStopSignals[i]);
        }
        sigprocmask(SIG_BLOCK, &stopSet, &previousMask_);
    }
    ~TStopSignalGuard() {
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &previous_[i], nullptr);
        sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    }
    TStopSignalGuard(const TStopSignalGuard&) = delete;
    TStopSignalGuard& operator=(const TStopSignalGuard&) = delete;

    // The mask to wait with: the one from before, stop signals deliverable.
    const sigset_t& WaitMask() const { return previousMask_; }

    // The stop signal that has arrived, caught or pending; 0 when none.
    static int Arrived() {
        if (gStopSignal != 0) return gStopSignal;
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        for (const int signal : kStopSignals)
            if (sigismember(&pending, signal) == 1) return signal;
        return 0;
    }

private:
    struct sigaction previous_[std::size(kStopSignals)] {};
    sigset_t previousMask_ {};
};

// Writes all of data to a stream, waiting for room with the stop signals
// deliverable, so that one ends a write to a pipe nobody reads. Each write
// is at most PIPE_BUF bytes and follows POLLOUT, so it does not block. Returns
// 0, or the errno of the failure (EINTR when a stop signal arrived).
int PollingWrite(int fd, const char* data, qsizetype size, const sigset_t& waitMask) {
    while (size > 0) {
        if (TStopSignalGuard::Arrived() != 0) return EINTR;
        pollfd poll{fd, POLLOUT, 0};
        const int ready = ::ppoll(&poll, 1, nullptr, &waitMask);
        if (ready < 0) {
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

// Ends the process with the signal that stopped the writing, as if it had
// not been caught.
[[noreturn]] void EndWithSignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}

// How an output reaches its target.
enum class TTarget { kSaveFile, kStream };

struct TWrite {
    QString fileName;
    TTarget target = TTarget::kSaveFile;
    int fd = -1;  // a stream target once opened
    bool ownsFd = false;
    QByteArray bytes;  // what a stream target receives
    std::unique_ptr<QSaveFile> file;
    ~TWrite() {
        if (ownsFd && fd >= 0) ::close(fd);
    }
};

// The cause of a failed QSaveFile step: the file's own error when it has
// one, else the writer's.
QString SaveFileCause(const QSaveFile& file, const QString& fallback) {
    return file.error() != QFileDevice::NoError ? file.errorString() : fallback;
}

bool EncodePicture(const QImage& image, const QByteArray& format, QIODevice* device, QString* cause) {
    QImageWriter writer(device, format);
    if (writer.write(image)) return true;
    *cause = writer.errorString();
    return false;
}

// Opens an existing device or FIFO for writing without creating, truncating
// or waiting for a reader.
int OpenStream(const QString& fileName, int* error) {
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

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

QByteArray FileSuffix(const QString& fileName) {
    const QString base = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QByteArray() : base.mid(dot + 1).toLower().toLatin1();
}

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void TOutputSet::AddPicture(const QString& fileName, const QImage& image) {
    outputs_.push_back({fileName, image, {}});
}

void TOutputSet::AddText(const QString& fileName, const QByteArray& text) {
    outputs_.push_back({fileName, QImage(), text});
}

bool TOutputSet::Commit(QString* error) {
    const TStopSignalGuard guard;
    std::vector<TWrite> writes(outputs_.size());
    const auto stopped = [&]() {
        const int signal = TStopSignalGuard::Arrived();
        if (signal == 0) return;
        writes.clear();  // removes the temporary files
        EndWithSignal(signal);
    };

    // Where each output goes. A directory is refused before anything is written.
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const TOutput& output = outputs_[i];
        TWrite& write = writes[i];
        write.fileName = output.fileName;
        if (output.fileName == QLatin1String("-")) {
            write.target = TTarget::kStream;
            write.fd = STDOUT_FILENO;
            continue;
        }
        struct stat status {};
        if (::stat(QFile::encodeName(output.fileName).constData(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) {
                *error = CannotWrite(output.fileName, ErrnoText(EISDIR));
                return false;
            }
            // A device or FIFO is written where it is: renaming a new file
            // over it would replace it.
            if (!S_ISREG(status.st_mode)) write.target = TTarget::kStream;
        }
    }

    // Every regular file complete in its temporary file, and on the disk.
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const TOutput& output = outputs_[i];
        TWrite& write = writes[i];
        if (write.target == TTarget::kStream) {
            if (output.image.isNull()) {
                write.bytes = output.text;
            } else {
                QBuffer buffer(&write.bytes);
                buffer.open(QIODevice::WriteOnly);
                QString cause;
                if (!EncodePicture(output.image, FileSuffix(output.fileName), &buffer, &cause)) {
                    *error = CannotWrite(output.fileName, cause);
                    return false;
                }
            }
            continue;
        }
        write.file = std::make_unique<QSaveFile>(output.fileName);
        QSaveFile& file = *write.file;
        if (!file.open(QIODevice::WriteOnly)) {
            *error = CannotWrite(output.fileName, file.errorString());
            return false;
        }
        QString cause;
        bool written = output.image.isNull()
                           ? file.write(output.text) == output.text.size()
                           : EncodePicture(output.image, FileSuffix(output.fileName), &file, &cause);
        if (written && !file.flush()) written = false;
        if (written && ::fsync(file.handle()) != 0) {
            const int failure = errno;
            // EINVAL and EROFS: a file system without fsync, not a failed write.
            written = failure == EINVAL || failure == EROFS;
            cause = ErrnoText(failure);
        }
        if (!written) {
            *error = CannotWrite(output.fileName, SaveFileCause(file, cause));
            return false;
        }
        stopped();
    }

    // Standard output and devices, which take each byte as it comes.
    for (TWrite& write : writes) {
        if (write.target != TTarget::kStream) continue;
        int failure = 0;
        if (write.fd < 0) {
            write.fd = OpenStream(write.fileName, &failure);
            write.ownsFd = write.fd >= 0;
        }
        if (failure == 0) failure = PollingWrite(write.fd, write.bytes.constData(), write.bytes.size(), guard.WaitMask());
        stopped();
        if (failure == 0 && write.ownsFd) {
            const int fd = write.fd;
            write.fd = -1;
            if (::close(fd) != 0 && errno != EINTR) failure = errno;
        }
        if (failure != 0) {
            *error = CannotWrite(write.fileName, ErrnoText(failure));
            return false;
        }
    }
    stopped();

    // The renames: the stop signals stay blocked, so they all happen.
    bool committed = true;
    for (TWrite& write : writes) {
        if (!write.file || !committed) continue;
        if (!write.file->commit()) {
            *error = CannotWrite(write.fileName, write.file->errorString());
            committed = false;
        }
    }
    if (committed) stopped();
    return committed;
}

}  // namespace texmap
