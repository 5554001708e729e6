/*
 * Draws a textured quad one addition at a time, for results that can be compared bit by bit.
 * DrawPolygon fills the shared Vertices, then ScanEdge walks the edges and passes each crossing
 * inside the view to Record, which builds a left and a right end per table row. Only after the
 * edges are walked does one filler turn the rows into pixels through TextureMap. Arithmetic errors
 * leave as exceptions, so the order of the calculations decides which error a pass ends with and
 * is as much a part of the result as the pixels.
 */
#include "reference_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <initializer_list>

#include "bit_pattern.h"
#include "float_error.h"
#include "texture.h"
#include "vertices.h"

namespace texmap::reference {

namespace {

float Add(float a, Extended b) { return StoreFloat(Extended{a} + b); }

// Takes the crossings of a row in the order the edges arrive: the first sets both ends, the second
// replaces one of them, and later ones are ignored.
void Record(TScanLine& row, float x, float uz, float vz, float iz) {
    switch (row.State) {
    case 0:
        // Both ends are set here, so if the second crossing turns out to be the left one, this one
        // already stands as the right end.
        row.XLeft = row.XRight = TruncToInt32(Extended{x});
        row.LeftUZ = row.RightUZ = uz;
        row.LeftVZ = row.RightVZ = vz;
        row.LeftIZ = row.RightIZ = iz;
        row.State = 1;
        break;
    case 1:
        // The new crossing is compared untruncated with the stored, truncated column. After a
        // first crossing at 10.7 (column 10), one at 10.2 is not left of 10 and becomes the right
        // end, also column 10; the fillers then skip the row.
        if (static_cast<Extended>(row.XLeft) > Extended{x}) {
            row.XLeft = TruncToInt32(Extended{x});
            row.LeftUZ = uz;
            row.LeftVZ = vz;
            row.LeftIZ = iz;
        } else {
            row.XRight = TruncToInt32(Extended{x});
            row.RightUZ = uz;
            row.RightVZ = vz;
            row.RightIZ = iz;
        }
        row.State = 2;
        break;
    default:
        break;
    }
}

// The coordinate is scaled by 127 and truncated, not rounded: 0.5 gives 63.5 and so 63.
int32_t AffineTexel(float t) { return TexelIndex(TruncToInt32(Extended(127) * Extended{t})); }

// The quotient stays in Extended until it is truncated; storing it as a float first could change
// the texel. With tz 0.25 and iz 0.5 it is 0.5, which gives 63.
int32_t PerspectiveTexel(float tz, float iz) { return TexelIndex(TruncToInt32(DivideExtended(tz, iz) * Extended(127))); }

// Unchecked mode: the values that reach column 0 from the left must be finite.
void CheckReachedFrame(std::initializer_list<float> values) {
    // Adding a finite step to an infinity leaves it infinite, so one test here also finds an
    // overflow that happened many columns earlier.
    for (float value : values)
        if (std::isinf(value)) RaiseFloatError(TFloatFault::Overflow);
}

}  // namespace

void ScanEdge(int32_t a, int32_t b, TScanLine* table, int32_t viewHeight) {
    const TVertex& p = Vertices[a];
    const TVertex& q = Vertices[b];
    // A horizontal edge has no rows to step. Returning here keeps n from being zero and leaves the
    // corners' depths undivided.
    if (p.SY == q.SY) return;
    // Walking from the smaller SY makes the result independent of the order in which the two
    // corners are given.
    const TVertex& top = p.SY < q.SY ? p : q;
    const TVertex& bottom = p.SY < q.SY ? q : p;

    // The quantities divided by depth change linearly across the screen, so they can be stepped by
    // constant amounts. U and V are multiplied by the reciprocal already rounded to float.
    const float tiz = StoreFloat(DivideExtended(Extended(1), Extended(top.Z)));
    const float tuz = StoreFloat(Extended{top.U} * tiz);
    const float tvz = StoreFloat(Extended{top.V} * tiz);
    const float biz = StoreFloat(DivideExtended(Extended(1), Extended(bottom.Z)));
    const float buz = StoreFloat(Extended{bottom.U} * biz);
    const float bvz = StoreFloat(Extended{bottom.V} * biz);

    // The difference of two int32 values may not fit in int32, so it is taken in 64 bits.
    const int64_t n = int64_t{bottom.SY} - top.SY;
    const float r = StoreFloat(Extended(1) / Extended(n));
    const float dx = StoreFloat(Extended(int64_t{bottom.SX} - top.SX) * r);
    const float duz = StoreFloat((Extended{buz} - Extended{tuz}) * r);
    const float dvz = StoreFloat((Extended{bvz} - Extended{tvz}) * r);
    const float diz = StoreFloat((Extended{biz} - Extended{tiz}) * r);

    float x = StoreFloat(Extended(top.SX));
    float uz = tuz, vz = tvz, iz = tiz;
    // The lower end is excluded: an edge from row 10 to row 14 has n = 4 and records rows 10 to
    // 13. An edge starting at row 14 supplies that row, so a shared corner is not recorded twice.
    for (int64_t y = top.SY; y < bottom.SY; ++y) {
        // Rows outside the view are not recorded but are still stepped, because the rounding of
        // each addition carries into the rows below.
        if (y >= 0 && y < viewHeight) Record(table[y], x, uz, vz, iz);
        x = Add(x, dx);
        uz = Add(uz, duz);
        vz = Add(vz, dvz);
        iz = Add(iz, diz);
    }
}

void DrawAffine(const TScanLine* table, TRaster& frame, TOutsideColumns outside) {
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = table[y];
        // Equal columns are skipped before the set-up, which would otherwise divide by n = 0.
        if (row.State != 2 || row.XLeft == row.XRight) continue;
        const float uL = StoreFloat(DivideExtended(row.LeftUZ, row.LeftIZ));
        const float vL = StoreFloat(DivideExtended(row.LeftVZ, row.LeftIZ));
        const float uR = StoreFloat(DivideExtended(row.RightUZ, row.RightIZ));
        const float vR = StoreFloat(DivideExtended(row.RightVZ, row.RightIZ));
        // The row has n + 1 columns but n steps. From column 2 to 6 with u going from 0 to 1, du
        // is 0.25 and the texel indices before wrapping are 0, 31, 63, 95 and 127.
        const int64_t n = int64_t{row.XRight} - row.XLeft;
        const float r = StoreFloat(Extended(1) / Extended(n));
        const float du = StoreFloat((Extended{uR} - Extended{uL}) * r);
        const float dv = StoreFloat((Extended{vR} - Extended{vL}) * r);
        // Tested only after the divisions above, so an error in the set-up of a row with reversed
        // ends is still raised.
        if (row.XRight < row.XLeft) continue;

        float u = uL, v = vL;
        // A 64-bit counter can pass XRight even when that is the largest int32, so the loop ends.
        for (int64_t x = row.XLeft; x <= row.XRight; ++x) {
            const bool inside = x >= 0 && x < width;
            if (inside || outside == TOutsideColumns::Checked) {
                if (x == 0 && row.XLeft < 0 && outside == TOutsideColumns::Unchecked) CheckReachedFrame({u, v});
                const int32_t tu = AffineTexel(u);
                const int32_t tv = AffineTexel(v);
                frame.SetPixel(x, y, TextureMap[tu][tv]);
                u = Add(u, du);
                v = Add(v, dv);
            } else {
                // The plain cast rounds to float without StoreFloat's check, so an overflow is
                // carried along as an infinity until column 0 tests it.
                u = static_cast<float>(Extended{u} + du);
                v = static_cast<float>(Extended{v} + dv);
            }
        }
    }
}

void DrawPerspective(const TScanLine* table, TRaster& frame, TOutsideColumns outside) {
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = table[y];
        if (row.State != 2 || row.XLeft == row.XRight) continue;
        const int64_t n = int64_t{row.XRight} - row.XLeft;
        // The steps are divided by n directly, not multiplied by a rounded reciprocal as in
        // DrawAffine; the two can differ in the last bit.
        const float duz = StoreFloat((Extended{row.RightUZ} - Extended{row.LeftUZ}) / Extended(n));
        const float dvz = StoreFloat((Extended{row.RightVZ} - Extended{row.LeftVZ}) / Extended(n));
        const float diz = StoreFloat((Extended{row.RightIZ} - Extended{row.LeftIZ}) / Extended(n));
        if (row.XRight < row.XLeft) continue;

        float uz = row.LeftUZ, vz = row.LeftVZ, iz = row.LeftIZ;
        for (int64_t x = row.XLeft; x <= row.XRight; ++x) {
            const bool inside = x >= 0 && x < width;
            if (inside || outside == TOutsideColumns::Checked) {
                if (x == 0 && row.XLeft < 0 && outside == TOutsideColumns::Unchecked) CheckReachedFrame({uz, vz, iz});
                // Both texel coordinates are divided anew in each column, so the mapping stays
                // perspective-correct between the row's ends.
                const int32_t tu = PerspectiveTexel(uz, iz);
                const int32_t tv = PerspectiveTexel(vz, iz);
                frame.SetPixel(x, y, TextureMap[tu][tv]);
                uz = Add(uz, duz);
                vz = Add(vz, dvz);
                iz = Add(iz, diz);
            } else {
                uz = static_cast<float>(Extended{uz} + duz);
                vz = static_cast<float>(Extended{vz} + dvz);
                iz = static_cast<float>(Extended{iz} + diz);
            }
        }
    }
}

void DrawSubdivided(const TScanLine* table, TRaster& frame, int32_t spanLength, TOutsideColumns outside) {
    // The length is a divisor in the span arithmetic below. With length 1 each column is a span
    // start and is mapped in full perspective.
    if (spanLength < 1) throw std::invalid_argument("The span length must be at least 1");
    const int64_t length = spanLength;
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = table[y];
        if (row.State != 2 || row.XLeft == row.XRight) continue;
        const int64_t n = int64_t{row.XRight} - row.XLeft;
        const float duz = StoreFloat((Extended{row.RightUZ} - Extended{row.LeftUZ}) / Extended(n));
        const float dvz = StoreFloat((Extended{row.RightVZ} - Extended{row.LeftVZ}) / Extended(n));
        const float diz = StoreFloat((Extended{row.RightIZ} - Extended{row.LeftIZ}) / Extended(n));
        if (row.XRight < row.XLeft) continue;

        const bool checked = outside == TOutsideColumns::Checked;
        // Columns right of the frame are not walked (unchecked), so the
        // row's sums end after its last column in the frame.
        const int64_t lastColumn = checked ? row.XRight : std::min<int64_t>(row.XRight, int64_t{width} - 1);
        const auto step = [&](float (&t)[3]) {
            t[0] = static_cast<float>(Extended{t[0]} + duz);
            t[1] = static_cast<float>(Extended{t[1]} + dvz);
            t[2] = static_cast<float>(Extended{t[2]} + diz);
        };
        // The running values `count` additions on from t, which must not have overflowed.
        const auto checkAhead = [&](const float (&t)[3], int64_t count) {
            // The steps run on a copy, so looking ahead leaves the row's own running values
            // untouched.
            float ahead[3] = {t[0], t[1], t[2]};
            for (int64_t k = 0; k < count; ++k) step(ahead);
            CheckReachedFrame({ahead[0], ahead[1], ahead[2]});
            return std::array<float, 3>{ahead[0], ahead[1], ahead[2]};
        };

        float t[3] = {row.LeftUZ, row.LeftVZ, row.LeftIZ};  // u/z, v/z, 1/z at column x
        float atStart[3] = {0, 0, 0};                       // the same at the span start
        bool setUp = false;
        float u = 0, v = 0, du = 0, dv = 0;
        for (int64_t x = row.XLeft; x <= lastColumn; ++x) {
            const bool visit = checked || (x >= 0 && x < width);
            if (x == 0 && row.XLeft < 0 && !checked) CheckReachedFrame({t[0], t[1], t[2]});
            // Spans are counted from XLeft, not from the frame's edge. With XLeft = -5 and length
            // 16 they start at -5, 11 and 27, so column 0 belongs to the span that began at -5.
            const int64_t s = x - (x - row.XLeft) % length;
            if (x == s) {
                // Saved even for a start outside the frame, since a span entering from the left is
                // set up later from these values.
                std::copy(t, t + 3, atStart);
                setUp = false;
                if (visit) {
                    CheckReachedFrame({t[0], t[1], t[2]});
                    frame.SetPixel(x, y, TextureMap[PerspectiveTexel(t[0], t[2])][PerspectiveTexel(t[1], t[2])]);
                }
            } else if (visit) {
                if (!setUp) {
                    // The span's affine set-up, at its first column drawn.
                    const bool full = int64_t{row.XRight} - s >= length;
                    // A full span ends where the next one starts, a shorter one at the row's right
                    // end. For columns 0 to 20 and length 16, the span at 0 is full and the one at
                    // 16 covers 4 steps. For the shorter one the look-ahead is run only for its
                    // overflow test.
                    std::array<float, 3> next{};
                    if (full)
                        next = checkAhead(atStart, length);
                    else
                        checkAhead(atStart, lastColumn - s + 1);
                    const float uL = StoreFloat(DivideExtended(atStart[0], atStart[2]));
                    const float vL = StoreFloat(DivideExtended(atStart[1], atStart[2]));
                    const float uR = full ? StoreFloat(DivideExtended(next[0], next[2]))
                                          : StoreFloat(DivideExtended(row.RightUZ, row.RightIZ));
                    const float vR = full ? StoreFloat(DivideExtended(next[1], next[2]))
                                          : StoreFloat(DivideExtended(row.RightVZ, row.RightIZ));
                    // Never zero: the set-up runs only at a column right of s, so XRight is at
                    // least s + 1.
                    const int64_t spanColumns = full ? length : int64_t{row.XRight} - s;
                    const float r = StoreFloat(Extended(1) / Extended(spanColumns));
                    du = StoreFloat((Extended{uR} - Extended{uL}) * r);
                    dv = StoreFloat((Extended{vR} - Extended{vL}) * r);
                    u = uL;
                    v = vL;
                    // Replays the additions of the columns passed since the span start, so u and v
                    // carry the same rounding as if those columns had been stepped. Entering at
                    // column 0 from a start at -5 takes five.
                    for (int64_t k = s; k < x; ++k) {
                        u = static_cast<float>(Extended{u} + du);
                        v = static_cast<float>(Extended{v} + dv);
                    }
                    CheckReachedFrame({u, v});
                    setUp = true;
                }
                frame.SetPixel(x, y, TextureMap[AffineTexel(u)][AffineTexel(v)]);
                u = Add(u, du);
                v = Add(v, dv);
            }
            step(t);
            // step does not check, so the sums left after the row's last column are tested here.
            if (x == lastColumn && visit) CheckReachedFrame({t[0], t[1], t[2]});
        }
    }
}

void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, TScanLine* table, TRaster& frame,
                 TOutsideColumns outside, int32_t spanLength) {
    TFloatEnvironmentGuard floatEnvironment;
    // Cleared before anything that can fail, so a pass that ends in the edge walk leaves an empty
    // frame.
    frame.FillRect(0, 0, frame.Width(), frame.Height(), 0);
    SetupVertices(coords, repeat);
    const int32_t height = frame.Height();
    // Only State is reset; the other fields keep old values until Record overwrites them.
    for (int32_t y = 0; y < height; ++y) table[y].State = 0;
    ScanPolygonEdges([&](int32_t a, int32_t b) { reference::ScanEdge(a, b, table, height); });
    FillInMode(
        mode, [&] { DrawAffine(table, frame, outside); }, [&] { DrawPerspective(table, frame, outside); },
        [&] { DrawSubdivided(table, frame, spanLength, outside); });
}

bool SameRow(const TScanLine& a, const TScanLine& b) {
    if (a.State != b.State) return false;
    // An untouched row may hold leftovers from an earlier pass, so its other fields are not
    // compared.
    if (a.State == 0) return true;
    // Comparing bits also makes two NaNs with the same pattern equal, which == would not.
    const auto same = [](float x, float y) { return BitCast<uint32_t>(x) == BitCast<uint32_t>(y); };
    return a.XLeft == b.XLeft && a.XRight == b.XRight && same(a.LeftUZ, b.LeftUZ) && same(a.LeftVZ, b.LeftVZ) &&
           same(a.LeftIZ, b.LeftIZ) && same(a.RightUZ, b.RightUZ) && same(a.RightVZ, b.RightVZ) &&
           same(a.RightIZ, b.RightIZ);
}

}  // namespace texmap::reference
