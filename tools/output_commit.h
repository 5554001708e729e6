// The files one texmap-render run writes, committed together: all of them or
// none. Each output is encoded in memory first; a regular file is then
// written to a temporary file beside it and renamed into place only when
// every output is complete and on the disk.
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
    // cause. What a name leads to when opened decides how it is written: a
    // regular file is replaced whole, keeping its permission bits (not
    // set-user-ID or set-group-ID) and, where the writer may set them, its
    // owner and group; anything else (standard output or error, a device, a
    // FIFO) is written as a stream, after every file is complete and before
    // any is renamed. Before the first rename each existing file gets a
    // second name; should a later rename fail, the earlier files are put back
    // from them. SIGINT, SIGTERM and SIGHUP with their default action end the
    // writing, remove the temporary files, then end the process with that
    // signal.
    bool Commit(QString* error);

private:
    struct TOutput {
        QString fileName;
        QImage image;     // a picture when not null
        QByteArray text;  // else this text
    };
    std::vector<TOutput> outputs_;
};

}  // namespace texmap
