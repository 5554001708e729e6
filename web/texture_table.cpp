// texmap-texture-table PICTURE FILE: writes the texture table the programs
// capture from a texture picture (a file, or ":/texmap/texture.bmp" for the
// built-in one), so that a build without Qt (the web page's module) draws
// with exactly the same texels.
//
// The table is written small, since the page's module carries it: its
// colours once each, and then every texel as an index into them
// (texture_table_format.h, which web/texture_data.cpp reads back by).
#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "frame_image.h"
#include "renderer.h"
#include "texture_table_format.h"

using namespace texmap;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: texmap-texture-table PICTURE FILE\n");
        return 2;
    }
    const QImage picture(arguments.at(1));
    if (picture.width() < kTextureSize || picture.height() < kTextureSize) {
        std::fprintf(stderr, "texmap-texture-table: the texture picture '%s' cannot be read or is smaller than %dx%d.\n",
                     qPrintable(arguments.at(1)), kTextureSize, kTextureSize);
        return 1;
    }
    CaptureTexture(picture);

    // The palette in the order of first use, and each texel's index into it,
    // in TextureMap's memory order.
    std::vector<TColor> palette;
    std::vector<int> indices;
    for (const auto& column : TextureMap)
        for (const TColor colour : column) {
            const auto found = std::find(palette.begin(), palette.end(), colour);
            indices.push_back(static_cast<int>(found - palette.begin()));
            if (found == palette.end()) palette.push_back(colour);
        }
    if (palette.size() > kTableMaxColours) {
        std::fprintf(stderr, "texmap-texture-table: the texture picture '%s' has %zu colours; a table holds at most %zu.\n",
                     qPrintable(arguments.at(1)), palette.size(), kTableMaxColours);
        return 1;
    }

    QByteArray bytes;
    bytes.append(static_cast<char>(palette.size() - 1));
    for (const TColor colour : palette)
        for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((colour >> shift) & 0xFF));
    const int bits = TableIndexBits(palette.size());
    const int perByte = 8 / bits;
    for (std::size_t i = 0; i < indices.size(); i += perByte) {
        int byte = 0;
        for (int k = 0; k < perByte; ++k) byte |= indices[i + k] << (k * bits);
        bytes.append(static_cast<char>(byte));
    }
    if (static_cast<std::size_t>(bytes.size()) != TableBytes(palette.size())) {
        std::fprintf(stderr, "texmap-texture-table: the table came out %lld bytes long, not %zu.\n",
                     static_cast<long long>(bytes.size()), TableBytes(palette.size()));
        return 1;
    }

    QSaveFile file(arguments.at(2));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "texmap-texture-table: cannot write '%s': %s.\n", qPrintable(arguments.at(2)),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
