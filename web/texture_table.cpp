// texmap-texture-table FILE: writes the texture table the programs capture
// from the built-in texture picture, as raw bytes, so that a build without Qt
// (the web page's module) draws with exactly the same texels.
//
// The bytes are TextureMap in memory order, TextureMap[column][row], each
// colour as 4 little-endian bytes: red, green, blue, 0. web/texture_data.cpp
// reads them back in this order; the two change together.
#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>

#include <cstdio>

#include "frame_image.h"
#include "renderer.h"

using namespace texmap;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: texmap-texture-table FILE\n");
        return 2;
    }
    const QImage picture(QStringLiteral(":/texmap/texture.bmp"));
    if (picture.width() < kTextureSize || picture.height() < kTextureSize) {
        std::fprintf(stderr, "texmap-texture-table: the built-in texture picture cannot be read.\n");
        return 1;
    }
    CaptureTexture(picture);

    QByteArray bytes;
    bytes.reserve(kTextureSize * kTextureSize * 4);
    for (const auto& column : TextureMap)
        for (const TColor colour : column)
            for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((colour >> shift) & 0xFF));

    QSaveFile file(arguments.at(1));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "texmap-texture-table: cannot write '%s': %s.\n", qPrintable(arguments.at(1)),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
