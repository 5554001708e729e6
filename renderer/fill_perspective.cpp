#include <algorithm>
#include <cmath>
#include <limits>

#include "fillers.h"
#include "float_error.h"
#include "float_steps.h"
#include "scan_lines.h"
#include "texel_products.h"
#include "view.h"

namespace texmap {

void DrawPerspective() {
    TRaster& frame = *BackBuffer;
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = ScanLines[y];
        if (row.State != 2 || row.XLeft == row.XRight) continue;

        const int64_t n = int64_t{row.XRight} - row.XLeft;
        // A division by n, not a multiplication by 1/n: the two round differently.
        const Extended count = static_cast<Extended>(n);
        const float duz = StoreFloat((Extended{row.RightUZ} - Extended{row.LeftUZ}) / count);
        const float dvz = StoreFloat((Extended{row.RightVZ} - Extended{row.LeftVZ}) / count);
        const float diz = StoreFloat((Extended{row.RightIZ} - Extended{row.LeftIZ}) / count);
        if (row.XRight < row.XLeft) continue;

        // As in DrawAffine: only the frame's columns are drawn, and the
        // columns left of it raise nothing.
        const int64_t first = std::max<int64_t>(row.XLeft, 0);
        const int64_t last = std::min<int64_t>(row.XRight, width - 1);
        if (first > last) continue;
        float uz = row.LeftUZ, vz = row.LeftVZ, iz = row.LeftIZ;
        if (row.XLeft < 0) {
            const uint64_t skipped = static_cast<uint64_t>(-int64_t{row.XLeft});
            uz = RepeatAdd(uz, duz, skipped);
            vz = RepeatAdd(vz, dvz, skipped);
            iz = RepeatAdd(iz, diz, skipped);
            // Too large a value to store reaches the frame.
            if (std::isinf(uz) || std::isinf(vz) || std::isinf(iz)) RaiseFloatError(TFloatFault::Overflow);
        }

        TColor* pixels = frame.Row(y);
        const uint64_t steps = static_cast<uint64_t>(last - first) + 1;  // additions from the first column on
        const double largest = std::numeric_limits<float>::max();
        const bool finite = StaysBelow(uz, duz, steps, largest) && StaysBelow(vz, dvz, steps, largest) &&
                            StaysBelow(iz, diz, steps, largest);
        for (int64_t x = first; x <= last; ++x) {
            int32_t tu, tv;
            if (iz != 0) {
                const double reciprocal = 1.0 / double{iz};
                tu = PerspectiveTexel(uz, iz, reciprocal);
                tv = PerspectiveTexel(vz, iz, reciprocal);
            } else {
                // The quotient for u raises the error.
                tu = PerspectiveTexelExact(uz, iz);
                tv = PerspectiveTexelExact(vz, iz);
            }
            pixels[x] = TextureMap[tu][tv];
            if (finite) {
                uz += duz;
                vz += dvz;
                iz += diz;
            } else {
                uz = AddStored(uz, duz);
                vz = AddStored(vz, dvz);
                iz = AddStored(iz, diz);
            }
        }
    }
}

}  // namespace texmap
