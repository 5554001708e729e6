#include "texel_trace.h"

#include <algorithm>

#include "float_error.h"
#include "float_steps.h"
#include "frame_columns.h"
#include "row_setup.h"
#include "texel_products.h"

namespace texmap {

namespace {

// Affine columns from x to last, u and v at x, as DrawAffineColumns steps them.
void TraceAffineColumns(int64_t x, int64_t last, float u, float v, float du, float dv,
                        std::vector<TTexelSample>& samples) {
    for (; x <= last; ++x) {
        samples.push_back({static_cast<int32_t>(x), AffineProduct(u), AffineProduct(v), u, v, 0.0f, false});
        u = AddStored(u, du);
        v = AddStored(v, dv);
    }
}

// One perspective column, as the fillers' column loop computes it: the
// double estimate where it decides the truncation, else the formula
// (texel_products.h), which raises where the column fails.
void TracePerspectiveColumn(int64_t x, float uz, float vz, float iz, std::vector<TTexelSample>& samples) {
    const TColumnProducts k = PerspectiveColumnProducts(uz, vz, iz);
    samples.push_back({static_cast<int32_t>(x), k.ku, k.kv, uz, vz, iz, true});
}

void TraceAffineRow(const TScanLine& row, const TFrameColumns& columns, std::vector<TTexelSample>& samples) {
    const TAffineRowSetup setup = AffineRowSetup(row);
    float values[2] = {setup.u, setup.v};
    const float steps[2] = {setup.du, setup.dv};
    SkipColumns(values, steps, columns.skipped);
    TraceAffineColumns(columns.first, columns.last, values[0], values[1], steps[0], steps[1], samples);
}

void TracePerspectiveRow(const TScanLine& row, const TFrameColumns& columns, std::vector<TTexelSample>& samples) {
    const TPerspectiveSteps s = PerspectiveRowSteps(row);
    float values[3] = {row.LeftUZ, row.LeftVZ, row.LeftIZ};
    const float steps[3] = {s.duz, s.dvz, s.diz};
    SkipColumns(values, steps, columns.skipped);
    for (int64_t x = columns.first; x <= columns.last; ++x) {
        TracePerspectiveColumn(x, values[0], values[1], values[2], samples);
        for (int i = 0; i < 3; ++i) values[i] = AddStored(values[i], steps[i]);
    }
}

// The subdivided filler's definition (fill_subdivided.cpp), column by
// column: span starts s = XLeft + k N are perspective columns; the columns
// after one are affine columns, stepped from u, v at s toward u, v at the
// next span start (or the row's right end) over the span's length.
void TraceSubdividedRow(const TScanLine& row, int64_t length, const TFrameColumns& columns,
                        std::vector<TTexelSample>& samples) {
    const TPerspectiveSteps s3 = PerspectiveRowSteps(row);
    const float steps[3] = {s3.duz, s3.dvz, s3.diz};
    const int64_t first = columns.first, last = columns.last;
    const int64_t left = row.XLeft, right = row.XRight;
    int64_t s = left + (first - left) / length * length;
    float at[3] = {row.LeftUZ, row.LeftVZ, row.LeftIZ};
    for (int i = 0; i < 3; ++i) at[i] = RepeatAdd(at[i], steps[i], static_cast<uint64_t>(s - left));
    for (;;) {
        if (s >= first) TracePerspectiveColumn(s, at[0], at[1], at[2], samples);
        const bool full = right - s >= length;
        const int64_t end = full ? s + length : right;
        const int64_t spanLast = full ? end - 1 : end;
        float next[3] = {at[0], at[1], at[2]};
        if (full)
            for (int i = 0; i < 3; ++i) next[i] = RepeatAdd(at[i], steps[i], static_cast<uint64_t>(length));
        if (s < last && spanLast > s) {
            const float uL = StoredQuotient(at[0], at[2]);
            const float vL = StoredQuotient(at[1], at[2]);
            const float uR = full ? StoredQuotient(next[0], next[2]) : StoredQuotient(row.RightUZ, row.RightIZ);
            const float vR = full ? StoredQuotient(next[1], next[2]) : StoredQuotient(row.RightVZ, row.RightIZ);
            const float r = StoredReciprocal(end - s);
            float uv[2] = {uL, vL};
            const float duv[2] = {StoredDifferenceTimes(uR, uL, r), StoredDifferenceTimes(vR, vL, r)};
            const int64_t from = std::max(s + 1, first);
            SkipColumns(uv, duv, static_cast<uint64_t>(from - s));
            TraceAffineColumns(from, std::min(spanLast, last), uv[0], uv[1], duv[0], duv[1], samples);
        }
        if (!full || end > last) return;
        std::copy(next, next + 3, at);
        s = end;
    }
}

}  // namespace

void TraceRow(TRenderMode mode, int32_t spanLength, const TScanLine& row, int32_t width,
              std::vector<TTexelSample>& samples) {
    if (!HoldsSpan(row)) return;
    TFrameColumns columns;
    if (row.XRight < row.XLeft || !ClipToFrame(row, width, columns)) {
        // The filler sets the row up all the same, and fails where that fails.
        FillInMode(
            mode, [&] { AffineRowSetup(row); }, [&] { PerspectiveRowSteps(row); }, [&] { PerspectiveRowSteps(row); });
        return;
    }
    FillInMode(
        mode, [&] { TraceAffineRow(row, columns, samples); }, [&] { TracePerspectiveRow(row, columns, samples); },
        [&] { TraceSubdividedRow(row, std::max<int64_t>(spanLength, 1), columns, samples); });
}

}  // namespace texmap
