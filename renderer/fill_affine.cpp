#include "fillers.h"

#include "float_error.h"
#include "scan_lines.h"
#include "texture.h"
#include "view.h"

namespace texmap {

namespace {

// 127 × u needs at most 24 + 7 significant bits, so the double product is
// exact and truncates as the extended one would.
int32_t AffineTexel(float t) { return TexelIndex(TruncToInt32(127.0 * double{t})); }

}  // namespace

void DrawAffine() {
    TRaster& frame = *BackBuffer;
    const int32_t height = frame.Height();
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = ScanLines[y];
        if (row.State != 2 || row.XLeft == row.XRight) continue;

        // The true u and v at both ends, in this order: a failing division
        // ends the row before any of its pixels.
        const float uL = StoreFloat(DivideExtended(row.LeftUZ, row.LeftIZ));
        const float vL = StoreFloat(DivideExtended(row.LeftVZ, row.LeftIZ));
        const float uR = StoreFloat(DivideExtended(row.RightUZ, row.RightIZ));
        const float vR = StoreFloat(DivideExtended(row.RightVZ, row.RightIZ));
        const int64_t n = int64_t{row.XRight} - row.XLeft;  // up to 2^32 - 1
        const float r = StoreFloat(1.0L / static_cast<Extended>(n));
        const float du = StoreFloat((Extended{uR} - Extended{uL}) * r);
        const float dv = StoreFloat((Extended{vR} - Extended{vL}) * r);
        if (row.XRight < row.XLeft) continue;

        float u = uL, v = vL;
        for (int64_t x = row.XLeft; x <= row.XRight; ++x) {
            const int32_t tu = AffineTexel(u);
            const int32_t tv = AffineTexel(v);
            frame.SetPixel(x, y, TextureMap[tu][tv]);
            // After every column, the last one included.
            u = AddStored(u, du);
            v = AddStored(v, dv);
        }
    }
}

}  // namespace texmap
