// The inexact peers of the two row fillers: plain float arithmetic as a
// tutorial writes it, built with -O3 -march=native (see CMakeLists.txt).
// Deliberately inexact; see inexact_peers.h.
#include "inexact_peers.h"

#include <cstddef>

namespace texmap::peers {

namespace {

inline int32_t Texel(float t) { return static_cast<int32_t>(127.0f * t) & (kTextureSize - 1); }

}  // namespace

void DrawAffinePeer(const TScanLine* table, int32_t height, TColor* frame, int32_t width,
                    const TTextureTable& texture) {
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = table[y];
        if (row.State != 2) continue;
        int32_t x0 = row.XLeft, x1 = row.XRight;
        // Also keeps n at 1 or more, so the steps below never divide by zero.
        if (x1 <= x0) continue;

        float u = row.LeftUZ / row.LeftIZ;
        float v = row.LeftVZ / row.LeftIZ;
        const float uRight = row.RightUZ / row.RightIZ;
        const float vRight = row.RightVZ / row.RightIZ;
        // Widened before subtracting: crossings at -2000000000 and 2000000000 lie 4000000000
        // apart, which int32_t cannot hold. The steps use this full width, so clipping must come
        // after them.
        const float n = static_cast<float>(int64_t{x1} - x0);
        const float du = (uRight - u) / n;
        const float dv = (vRight - v) / n;

        if (x0 < 0) {  // start at column 0, stepped over the columns left of the frame
            // Converted to float before the sign changes, because negating the lowest int32_t
            // would overflow.
            const float skipped = -static_cast<float>(x0);
            u += du * skipped;
            v += dv * skipped;
            x0 = 0;
        }
        // The right crossing is drawn too, hence width - 1. A row wholly right of the frame ends
        // with x1 < x0 and the loop draws nothing.
        if (x1 > width - 1) x1 = width - 1;

        TColor* pixels = frame + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int32_t x = x0; x <= x1; ++x) {
            pixels[x] = texture[Texel(u)][Texel(v)];
            u += du;
            v += dv;
        }
    }
}

void DrawPerspectivePeer(const TScanLine* table, int32_t height, TColor* frame, int32_t width,
                         const TTextureTable& texture) {
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = table[y];
        if (row.State != 2) continue;
        int32_t x0 = row.XLeft, x1 = row.XRight;
        if (x1 <= x0) continue;

        // u/z, v/z and 1/z are linear across a row, while u and v are not. From u = 0, z = 5 to u
        // = 1, z = 20, the middle has uz = 0.025 and iz = 0.125, so u = 0.2 where the affine
        // filler has 0.5.
        float uz = row.LeftUZ, vz = row.LeftVZ, iz = row.LeftIZ;
        const float n = static_cast<float>(int64_t{x1} - x0);
        const float duz = (row.RightUZ - uz) / n;
        const float dvz = (row.RightVZ - vz) / n;
        const float diz = (row.RightIZ - iz) / n;

        if (x0 < 0) {  // start at column 0, stepped over the columns left of the frame
            const float skipped = -static_cast<float>(x0);
            uz += duz * skipped;
            vz += dvz * skipped;
            iz += diz * skipped;
            x0 = 0;
        }
        if (x1 > width - 1) x1 = width - 1;

        TColor* pixels = frame + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int32_t x = x0; x <= x1; ++x) {
            const float u = uz / iz;
            const float v = vz / iz;
            pixels[x] = texture[Texel(u)][Texel(v)];
            uz += duz;
            vz += dvz;
            iz += diz;
        }
    }
}

}  // namespace texmap::peers
