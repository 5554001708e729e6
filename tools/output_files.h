// The files one texmap-render run writes, committed together: each regular
// file is written to a temporary file beside it (QSaveFile) and renamed into
// place only when every output has been written completely.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace texmap {

class TOutputSet {
public:
    // A picture in the format named by the file's extension.
    void AddPicture(const QString& fileName, const QImage& image);
    // Text; the name "-" is standard output.
    void AddText(const QString& fileName, const QByteArray& text);

    // Writes every output, or none: on any failure every temporary file is
    // removed, no existing file is changed, and *error names the file and the
    // cause. Standard output and devices (which cannot be replaced whole) are
    // written after all regular files are complete and before any is renamed.
    // SIGINT, SIGTERM and SIGHUP during the writing remove the temporary
    // files, then end the process with that signal. Throws std::bad_alloc
    // when memory runs out, after removing the temporary files.
    bool Commit(QString* error);

private:
    struct TOutput {
        QString fileName;
        QImage image;     // a picture when not null
        QByteArray text;  // else this text
    };
    std::vector<TOutput> outputs_;
};

// Writes all of data to the file descriptor, retrying short writes. Returns 0
// or the errno of the failure.
int WriteAll(int fd, const char* data, qsizetype size);

// The part of the name after the last '.' of its last component, lower-case
// ("" when none).
QByteArray FileSuffix(const QString& fileName);

// Ignores SIGPIPE and SIGXFSZ, so that a closed pipe and the file-size limit
// end a write with EPIPE and EFBIG instead of ending the process.
void IgnoreWriteSignals();

}  // namespace texmap
