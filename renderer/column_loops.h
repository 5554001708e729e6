// The fillers' column-at-a-time loops, in plain scalar arithmetic. Checked,
// they are the loops for rows whose texel products may leave the 32-bit
// range or whose sums may overflow, every product's range and every sum
// tested. Unchecked, they are the span loops where there are no vectors:
// their rows have been shown to need neither test.
#pragma once

#include <cstdint>

#include "float_error.h"
#include "span.h"
#include "texel_products.h"

namespace texmap {

template <bool kChecked>
void DrawAffineColumns(TSpan<2>& span) {
    const TTexture& texture = *span.texture;
    const float du = span.steps[0], dv = span.steps[1];
    float u = span.values[0], v = span.values[1];
    for (int64_t x = span.x; x <= span.last; ++x) {
        const int32_t tu = kChecked ? AffineTexel(u) : AffineTexelInRange(u);
        const int32_t tv = kChecked ? AffineTexel(v) : AffineTexelInRange(v);
        span.pixels[x] = texture[tu][tv];
        // After every column, the last one included.
        u = kChecked ? AddStored(u, du) : u + du;
        v = kChecked ? AddStored(v, dv) : v + dv;
    }
    span.values[0] = u;
    span.values[1] = v;
    span.x = span.last + 1;
}

// Each pixel's two products come from the double estimate where it decides
// them, else from the formula, which raises where the pixel fails.
template <bool kChecked>
void DrawPerspectiveColumns(TSpan<3>& span) {
    const TTexture& texture = *span.texture;
    const float duz = span.steps[0], dvz = span.steps[1], diz = span.steps[2];
    float uz = span.values[0], vz = span.values[1], iz = span.values[2];
    for (int64_t x = span.x; x <= span.last; ++x) {
        const TColumnProducts k = PerspectiveColumnProducts(uz, vz, iz);
        span.pixels[x] = texture[TexelIndex(k.ku)][TexelIndex(k.kv)];
        uz = kChecked ? AddStored(uz, duz) : uz + duz;
        vz = kChecked ? AddStored(vz, dvz) : vz + dvz;
        iz = kChecked ? AddStored(iz, diz) : iz + diz;
    }
    span.values[0] = uz;
    span.values[1] = vz;
    span.values[2] = iz;
    span.x = span.last + 1;
}

}  // namespace texmap
