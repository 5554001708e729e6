#include <algorithm>
#include <cmath>

#include "fillers.h"
#include "float_error.h"
#include "float_steps.h"
#include "scan_lines.h"
#include "texel_products.h"
#include "view.h"

namespace texmap {

namespace {

// Below this, 127 × u truncates into 32 bits (16909320 is the last float that does).
constexpr double kAffineBound = 16909320.0;

}  // namespace

void DrawAffine() {
    TRaster& frame = *BackBuffer;
    const int32_t width = frame.Width();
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

        // Only the columns of the frame are drawn; those right of it are not
        // walked, those left of it raise nothing and only advance u and v.
        const int64_t first = std::max<int64_t>(row.XLeft, 0);
        const int64_t last = std::min<int64_t>(row.XRight, width - 1);
        if (first > last) continue;
        float u = uL, v = vL;
        if (row.XLeft < 0) {
            const uint64_t skipped = static_cast<uint64_t>(-int64_t{row.XLeft});
            u = RepeatAdd(u, du, skipped);
            v = RepeatAdd(v, dv, skipped);
            // Too large a value to store reaches the frame.
            if (std::isinf(u) || std::isinf(v)) RaiseFloatError(TFloatFault::Overflow);
        }

        TColor* pixels = frame.Row(y);
        const uint64_t steps = static_cast<uint64_t>(last - first) + 1;  // additions from the first column on
        if (StaysBelow(u, du, steps, kAffineBound) && StaysBelow(v, dv, steps, kAffineBound)) {
            for (int64_t x = first; x <= last; ++x) {
                // 127 × u is exact in a double (24 + 7 significant bits) and in range.
                pixels[x] = TextureMap[TexelIndex(static_cast<int32_t>(127.0 * double{u}))]
                                      [TexelIndex(static_cast<int32_t>(127.0 * double{v}))];
                u += du;
                v += dv;
            }
            continue;
        }
        for (int64_t x = first; x <= last; ++x) {
            const int32_t tu = AffineTexel(u);
            const int32_t tv = AffineTexel(v);
            pixels[x] = TextureMap[tu][tv];
            // After every column, the last one included.
            u = AddStored(u, du);
            v = AddStored(v, dv);
        }
    }
}

}  // namespace texmap
