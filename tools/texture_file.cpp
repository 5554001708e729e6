#include "texture_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QStringList>

#include "local_text.h"

namespace texmap {

namespace {

QString ErrnoText(int error) { return SystemErrorText(error); }

// The built-in texture, from the program's resources: the only resource a
// run reads, never one a user's path names.
const QString kBuiltInTexture = QStringLiteral(":/texmap/texture.bmp");

// Every byte of a regular file. The file is opened without blocking so that
// a FIFO or a device is refused instead of waited on.
bool ReadRegularFile(const QString& fileName, QByteArray* data, QString* reason) {
    const QByteArray path = ArgumentBytes(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = ErrnoText(errno);
        return false;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        *reason = ErrnoText(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        *reason = ErrnoText(EISDIR);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        *reason = QStringLiteral("not a regular file");
        return false;
    }
    // Refused by its size before a byte is read (a sparse file may claim
    // gigabytes).
    if (status.st_size > kMaxTextureFileBytes) {
        *reason = QStringLiteral("the file is %1 bytes; a texture file is at most %2 bytes")
                      .arg(QString::number(status.st_size), QString::number(kMaxTextureFileBytes));
        return false;
    }
    data->clear();
    data->reserve(static_cast<qsizetype>(status.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count == 0) return true;
        if (count < 0) {
            if (errno == EINTR) continue;
            *reason = ErrnoText(errno);
            return false;
        }
        // A file that grows while it is read is held to the same limit.
        if (data->size() + count > kMaxTextureFileBytes) {
            *reason = QStringLiteral("the file is more than %1 bytes; a texture file is at most %1 bytes")
                          .arg(QString::number(kMaxTextureFileBytes));
            return false;
        }
        data->append(chunk, static_cast<qsizetype>(count));
    }
}

bool ReadResource(const QString& fileName, QByteArray* data, QString* reason) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    *data = file.readAll();
    return true;
}

uint32_t Le32(const QByteArray& data, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + at;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Le16(const QByteArray& data, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + at;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The bytes a BMP needs: the pixel array's offset plus its size, from the
// file and information headers; 0 when they do not tell. Computed in 128
// bits: a header may claim 2^31 - 1 rows of 2^31 - 1 pixels of 32 bits.
unsigned __int128 BmpNeededSize(const QByteArray& data) {
    if (data.size() < 26) return 0;
    const unsigned __int128 offset = Le32(data, 10);
    const uint32_t headerSize = Le32(data, 14);
    unsigned __int128 width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) {  // the OS/2 core header
        width = Le16(data, 18);
        height = Le16(data, 20);
        bits = Le16(data, 24);
    } else if (headerSize >= 40 && data.size() >= 38) {
        width = static_cast<uint64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(Le32(data, 18)))));
        height = static_cast<uint64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(Le32(data, 22)))));
        bits = Le16(data, 28);
        compression = Le32(data, 30);
        imageSize = Le32(data, 34);
    } else {
        return 0;
    }
    // Uncompressed rows are padded to four bytes; compressed data gives its
    // size in the header.
    if (compression == 0 || compression == 3 || compression == 6) return offset + (width * bits + 31) / 32 * 4 * height;
    return imageSize != 0 ? offset + imageSize : 0;
}

QString Decimal(unsigned __int128 value) {
    QString digits;
    do {
        digits.prepend(QLatin1Char(static_cast<char>('0' + static_cast<int>(value % 10))));
        value /= 10;
    } while (value != 0);
    return digits;
}

// The text formats end with the closing "};" of their C array.
bool EndsWithArrayClose(const QByteArray& data) { return data.trimmed().endsWith("};"); }

// The message a decoder logs while it reads; a damaged picture often decodes
// "successfully" with only such a message.
QStringList* gDecoderMessages = nullptr;
QtMessageHandler gPreviousHandler = nullptr;

void CollectDecoderMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (gDecoderMessages != nullptr && type != QtDebugMsg && type != QtInfoMsg) {
        gDecoderMessages->append(message);
        return;
    }
    if (gPreviousHandler != nullptr) gPreviousHandler(type, context, message);
}

}  // namespace

QString TruncationReason(const QByteArray& data, const QByteArray& format) {
    if (format == "png") {
        static const QByteArray iend("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
        if (!data.endsWith(iend)) return QStringLiteral("the PNG data ends before its IEND chunk");
    } else if (format == "jpeg" || format == "jpg") {
        if (!data.endsWith("\xFF\xD9")) return QStringLiteral("the JPEG data ends before its end-of-image marker");
    } else if (format == "gif") {
        if (!data.endsWith('\x3B')) return QStringLiteral("the GIF data ends before its trailer");
    } else if (format == "bmp") {
        const unsigned __int128 needed = BmpNeededSize(data);
        if (needed == 0) return QStringLiteral("the BMP headers are incomplete");
        if (static_cast<unsigned __int128>(data.size()) < needed)
            return QStringLiteral("the BMP data is %1 bytes; its headers need %2")
                .arg(QString::number(data.size()), Decimal(needed));
    } else if (format == "xbm" || format == "xpm") {
        if (!EndsWithArrayClose(data))
            return QStringLiteral("the %1 data ends before its closing '};'").arg(QString::fromLatin1(format.toUpper()));
    }
    return {};
}

QImage ReadTexturePicture(const QString& fileName, QString* reason) {
    QByteArray data;
    const bool read = fileName.isEmpty() ? ReadResource(kBuiltInTexture, &data, reason)
                                         : ReadRegularFile(fileName, &data, reason);
    if (!read) return {};

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty()) {
        *reason = QStringLiteral("no picture format Qt reads");
        return {};
    }
    // Checked before decoding, so a cut-off file never fills a picture with
    // bytes it does not have.
    if (const QString truncated = TruncationReason(data, format); !truncated.isEmpty()) {
        *reason = truncated;
        return {};
    }

    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(true);
    // The decoder's messages are collected while the reader works, and the
    // handler put back however it ends (std::bad_alloc too).
    QStringList messages;
    struct TCollecting {
        explicit TCollecting(QStringList* messages) {
            gDecoderMessages = messages;
            gPreviousHandler = qInstallMessageHandler(CollectDecoderMessage);
        }
        ~TCollecting() {
            qInstallMessageHandler(gPreviousHandler);
            gDecoderMessages = nullptr;
        }
    };
    std::optional<TCollecting> collecting(&messages);
    // The picture's size from its header, where the format tells it, is
    // checked before the picture is decoded.
    const QSize size = reader.size();
    if (size.width() > kMaxTexturePictureSide || size.height() > kMaxTexturePictureSide) {
        *reason = QStringLiteral("the picture is %1x%2 pixels; a texture is at most %3x%3")
                      .arg(QString::number(size.width()), QString::number(size.height()),
                           QString::number(kMaxTexturePictureSide));
        return {};
    }
    reader.setAllocationLimit(static_cast<int>((qint64{kMaxTexturePictureSide} * kMaxTexturePictureSide * 8) >> 20));
    QImage image = reader.read();
    collecting.reset();
    if (image.isNull()) {
        // A picture the decoder could not allocate: one of its size cannot
        // be allocated here either.
        if (size.isValid() && QImage(size, QImage::Format_ARGB32).isNull()) throw std::bad_alloc();
        *reason = reader.errorString();
        if (!messages.isEmpty()) *reason += QStringLiteral(" (") + messages.first() + QLatin1Char(')');
        return {};
    }
    if (!messages.isEmpty()) {
        *reason = messages.first();
        return {};
    }
    return image;
}

}  // namespace texmap
