// Reading the texture picture for texmap-render: only a regular file, read to
// its end without error, whose picture data is complete.
#pragma once

#include <QImage>
#include <QString>

namespace texmap {

// The largest texture file and picture taken, checked from the file's size
// and the picture's header before either is read whole: a 128 x 128 texture
// needs a few hundred KiB in any format, and these leave room for real
// photographs.
inline constexpr qint64 kMaxTextureFileBytes = qint64{64} << 20;
inline constexpr int kMaxTexturePictureSide = 8192;

// The picture in the file fileName names (always a path, as ArgumentText
// gives it), or the built-in texture when fileName is empty. On failure the
// image is null and *reason says why ("Is a directory", "not a regular file",
// "the PNG data ends before its IEND chunk", the decoder's message, ...).
// Throws std::bad_alloc when memory runs out.
QImage ReadTexturePicture(const QString& fileName, QString* reason);

// The reason a picture's bytes are incomplete, checked from their own
// structure for the formats whose decoders accept a cut-off file without an
// error (PNG, JPEG, GIF, BMP, XBM, XPM); empty when complete or when format
// is none of those. format is a QImageReader format name.
QString TruncationReason(const QByteArray& data, const QByteArray& format);

}  // namespace texmap
