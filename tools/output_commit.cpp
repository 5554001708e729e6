#include "output_commit.h"

#include <cerrno>
#include <climits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QIODevice>
#include <QImageWriter>
#include <QRandomGenerator>

#include "local_text.h"
#include "output_streams.h"
#include "render_options.h"

namespace texmap {

namespace {

QString CannotWrite(const QString& fileName, const QString& cause) {
    const QString target = fileName == QLatin1String("-") ? QStringLiteral("standard output")
                                                          : QLatin1Char('\'') + fileName + QLatin1Char('\'');
    return QStringLiteral("Cannot write %1: %2.").arg(target, cause);
}

// Bytes in memory that a picture writer fills; running out of memory fails
// the write (the encoders are C libraries an exception must not cross) and
// is reported as std::bad_alloc once the writer has returned.
class TMemorySink : public QIODevice {
public:
    explicit TMemorySink(QByteArray* bytes) : bytes_(bytes) { open(QIODevice::WriteOnly); }
    bool OutOfMemory() const { return outOfMemory_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        try {
            bytes_->append(data, static_cast<qsizetype>(size));
        } catch (const std::bad_alloc&) {
            outOfMemory_ = true;
            return -1;
        }
        return size;
    }

private:
    QByteArray* bytes_;
    bool outOfMemory_ = false;
};

bool EncodePicture(const QImage& image, const QByteArray& format, QByteArray* bytes, QString* cause) {
    TMemorySink sink(bytes);
    QImageWriter writer(&sink, format);
    const bool written = writer.write(image);
    if (sink.OutOfMemory()) throw std::bad_alloc();
    if (!written) *cause = writer.errorString();
    return written;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder a name is in, for the temporary file beside it.
QByteArray Folder(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// The name a rename must replace: path with its own symbolic links followed
// (its folders' links need no following). Returns 0 or the errno; ELOOP past
// the system's own limit of 40 links.
int ResolveLinks(QByteArray path, QByteArray* resolved) {
    for (int depth = 0; depth <= 40; ++depth) {
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0) {
            if (errno != ENOENT) return errno;
            *resolved = path;  // a new file, or a link to one
            return 0;
        }
        if (!S_ISLNK(status.st_mode)) {
            *resolved = path;
            return 0;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        if (length < 0) return errno;
        if (length == static_cast<ssize_t>(sizeof target)) return ENAMETOOLONG;
        QByteArray next(target, length);
        if (!next.startsWith('/') && path.contains('/')) next = path.left(path.lastIndexOf('/') + 1) + next;
        path = next;
    }
    return ELOOP;
}

// A name beside target that nothing has: a short one, so that it fits
// wherever target's own name fits.
QByteArray SpareName(const QByteArray& target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = Folder(target) + "/.texmap-";
    for (int i = 0; i < 6; ++i) name.append(kLetters[QRandomGenerator::global()->bounded(36)]);
    return name;
}

// One output on its way: its bytes, and how they reach the target.
struct TWrite {
    QString fileName;
    QByteArray bytes;
    bool stream = false;  // written where it is, through fd
    int fd = -1;
    bool ownsFd = false;
    QByteArray target;  // the file a rename replaces
    bool exists = false;
    struct stat status {};  // the existing file's
    QByteArray temp;        // the temporary file, while it exists
    QByteArray kept;        // a second name of the existing file, while it exists

    TWrite() = default;
    TWrite(const TWrite&) = delete;
    TWrite& operator=(const TWrite&) = delete;
    ~TWrite() {
        if (ownsFd && fd >= 0) ::close(fd);
        if (!temp.isEmpty()) ::unlink(temp.constData());
        if (!kept.isEmpty()) ::unlink(kept.constData());
    }
};

// Where an output goes, decided by what its name leads to when opened (a
// name may be a link to /dev/stdout, or /dev/stdout a link to a regular
// file). Returns 0 or the errno; *unreplaceable for a regular file that no
// name in the file system leads to (a /proc link to an open file).
int Place(TWrite& write, bool* unreplaceable) {
    if (write.fileName == QLatin1String("-")) {
        if (StandardOutputWasClosed()) return EBADF;
        write.stream = true;
        write.fd = STDOUT_FILENO;
        return 0;
    }
    const QByteArray path = ArgumentBytes(write.fileName);
    const int probe = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (probe < 0) {
        if (errno != ENOENT) return errno;
        return ResolveLinks(path, &write.target);
    }
    struct stat status {};
    const int statFailure = ::fstat(probe, &status) == 0 ? 0 : errno;
    ::close(probe);
    if (statFailure != 0) return statFailure;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    // The run's own standard output or error: written there, after what the
    // caller has already put there (an appending log keeps its lines).
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat standard {};
        // A closed standard output has /dev/null in its place, which is not it.
        if (fd == STDOUT_FILENO && StandardOutputWasClosed()) continue;
        if (::fstat(fd, &standard) == 0 && SameFile(standard, status)) {
            write.stream = true;
            write.fd = fd;
            return 0;
        }
    }
    if (!S_ISREG(status.st_mode)) {
        // A device or FIFO, opened without creating, truncating or waiting
        // for a reader: renaming a new file over it would replace it.
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno;
        write.stream = true;
        write.fd = fd;
        write.ownsFd = true;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return 0;
    }
    if (const int failure = ResolveLinks(path, &write.target); failure != 0) return failure;
    struct stat named {};
    if (::lstat(write.target.constData(), &named) != 0 || !SameFile(named, status)) {
        *unreplaceable = true;
        return 0;
    }
    write.exists = true;
    write.status = status;
    return 0;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The temporary file beside the target, complete and on the disk, with the
// existing file's permission bits and, where allowed, its owner and group.
int WriteTemporary(TWrite& write) {
    QByteArray pattern = Folder(write.target) + "/.texmap-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    write.temp = pattern;
    if (write.exists) {
        // Only the owner's own choice may fail here: an ordinary user can
        // give the file only a group of their own.
        if (::fchown(fd, write.status.st_uid, write.status.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), write.status.st_gid);
        // Set-user-ID and set-group-ID are not carried over to new contents.
        ::fchmod(fd, write.status.st_mode & 0777);
    } else {
        ::fchmod(fd, NewFileMode());
    }
    int failure = WriteAll(fd, write.bytes.constData(), write.bytes.size());
    // EINVAL and EROFS: a file system without fsync, not a failed write.
    if (failure == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) failure = errno;
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
    return failure;
}

// A second name for the existing file, so that it can be put back. A file
// system without hard links gives none (0 all the same).
int KeepExisting(TWrite& write) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = SpareName(write.target);
        if (::link(write.target.constData(), name.constData()) == 0) {
            write.kept = name;
            return 0;
        }
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) return 0;
        return errno;
    }
    return EEXIST;
}

}  // namespace

void TOutputSet::AddPicture(const QString& fileName, const QImage& image) {
    outputs_.push_back({fileName, image, {}});
}

void TOutputSet::AddText(const QString& fileName, const QByteArray& text) {
    outputs_.push_back({fileName, QImage(), text});
}

bool TOutputSet::Commit(QString* error) {
    const TStopSignalGuard guard;
    std::vector<TWrite> writes(outputs_.size());
    const auto fail = [&](const TWrite& write, const QString& cause) {
        *error = CannotWrite(write.fileName, cause);
        return false;
    };
    const auto stopped = [&]() {
        const int signal = guard.Arrived();
        if (signal == 0) return;
        writes.clear();  // removes the temporary files
        EndWithSignal(signal);
    };

    // Every output encoded, then placed: what cannot be written at all is
    // refused before any file is created.
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const TOutput& output = outputs_[i];
        TWrite& write = writes[i];
        write.fileName = output.fileName;
        QString cause;
        if (output.image.isNull())
            write.bytes = output.text;
        else if (!EncodePicture(output.image, FileSuffix(output.fileName), &write.bytes, &cause))
            return fail(write, cause);
        bool unreplaceable = false;
        if (const int failure = Place(write, &unreplaceable); failure != 0)
            return fail(write, failure == EBADF && write.fileName == QLatin1String("-")
                                   ? QStringLiteral("it is closed")
                                   : SystemErrorText(failure));
        if (unreplaceable) return fail(write, QStringLiteral("it is an open file that no name leads to"));
    }

    // Every file complete in its temporary file, and on the disk.
    for (TWrite& write : writes) {
        if (write.stream) continue;
        if (const int failure = WriteTemporary(write); failure != 0) return fail(write, SystemErrorText(failure));
        stopped();
    }

    // Standard output and devices, which take each byte as it comes.
    for (TWrite& write : writes) {
        if (!write.stream) continue;
        int failure = PollingWrite(write.fd, write.bytes.constData(), write.bytes.size(), guard);
        stopped();
        if (failure == 0 && write.ownsFd) {
            write.ownsFd = false;
            if (::close(write.fd) != 0 && errno != EINTR) failure = errno;
        }
        if (failure != 0) return fail(write, SystemErrorText(failure));
    }
    stopped();

    // A second name for every file about to be replaced, the last step that
    // may fail before the first rename.
    for (TWrite& write : writes)
        if (!write.stream && write.exists)
            if (const int failure = KeepExisting(write); failure != 0) return fail(write, SystemErrorText(failure));

    // The renames, with the stop signals blocked so that they all happen. A
    // rename that fails puts back the files renamed before it.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        TWrite& write = writes[i];
        if (write.stream) continue;
        if (::rename(write.temp.constData(), write.target.constData()) == 0) {
            write.temp.clear();
            continue;
        }
        const int failure = errno;
        for (std::size_t j = 0; j < i; ++j) {
            TWrite& earlier = writes[j];
            if (earlier.stream) continue;
            if (earlier.kept.isEmpty()) {
                if (!earlier.exists) ::unlink(earlier.target.constData());
            } else if (::rename(earlier.kept.constData(), earlier.target.constData()) == 0) {
                earlier.kept.clear();
            }
        }
        return fail(write, SystemErrorText(failure));
    }
    stopped();
    return true;
}

}  // namespace texmap
