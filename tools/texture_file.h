// Reading the texture picture for texmap-render: only a regular file, read to
// its end without error, whose picture data is complete.
#pragma once

#include <QImage>
#include <QString>

namespace texmap {

// The picture in fileName (a path, or a ":/" resource). On failure the image
// is null and *reason says why ("Is a directory", "not a regular file", "the
// PNG data ends before its IEND chunk", the decoder's message, ...). Throws
// std::bad_alloc when memory runs out.
QImage ReadTexturePicture(const QString& fileName, QString* reason);

// The reason a picture's bytes are incomplete, checked from their own
// structure for the formats whose decoders accept a cut-off file without an
// error (PNG, JPEG, GIF, BMP, XBM, XPM); empty when complete or when format
// is none of those. format is a QImageReader format name.
QString TruncationReason(const QByteArray& data, const QByteArray& format);

}  // namespace texmap
