#include "fillers.h"

#include "float_error.h"
#include "scan_lines.h"
#include "texture.h"
#include "view.h"

namespace texmap {

namespace {

// The quotient and its product with 127 keep 64 significant bits up to the
// truncation; neither is rounded to a float.
int32_t PerspectiveTexel(float tz, float iz) {
    return TexelIndex(TruncToInt32(DivideExtended(tz, iz) * 127.0L));
}

}  // namespace

void DrawPerspective() {
    TRaster& frame = *BackBuffer;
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

        float uz = row.LeftUZ, vz = row.LeftVZ, iz = row.LeftIZ;
        for (int64_t x = row.XLeft; x <= row.XRight; ++x) {
            const int32_t tu = PerspectiveTexel(uz, iz);
            const int32_t tv = PerspectiveTexel(vz, iz);
            frame.SetPixel(x, y, TextureMap[tu][tv]);
            uz = AddStored(uz, duz);
            vz = AddStored(vz, dvz);
            iz = AddStored(iz, diz);
        }
    }
}

}  // namespace texmap
