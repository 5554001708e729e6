// The subdivided filler: the perspective division at every N-th column, the
// affine filler's linear steps between. Defined to the bit as follows; the
// step-by-step reference (verification/reference_renderer.cpp) spells out
// the same definition column by column: change both together.
//
// A row (State 2, XLeft != XRight, n = XRight - XLeft) and a span length
// N >= 1:
// 1. Set-up as DrawPerspective's: Δ(u/z), Δ(v/z), Δ(1/z) := (Right - Left) / n.
//    The running u/z, v/z and 1/z start at the row's left end and are
//    stepped after every column by the same rounded float additions, so at
//    every column they are the perspective filler's values there.
// 2. The row is cut at the span starts s = XLeft + k N (k = 0, 1, …, s <=
//    XRight). A span start's pixel is the perspective filler's: its texel is
//    computed, and fails, as DrawPerspective's column does.
// 3. The columns after a span start s are affine columns: up to the next
//    span start e = s + N when e <= XRight (a full span of length N), else
//    up to XRight itself (the last span, of length XRight - s). A span with
//    affine columns first has the affine filler's set-up over its length L,
//    in this order: the running values at e, their sums checked (an
//    infinite one is "Floating point overflow"; for the last span: the
//    running values after the row's last column in the frame instead);
//    uL := (u/z)/(1/z) and vL := (v/z)/(1/z) at s, stored as floats; uR, vR
//    the same at e, or for the last span RightUZ / RightIZ and RightVZ /
//    RightIZ; r := 1 / L; Δu := (uR - uL) × r; Δv := (vR - vL) × r; every
//    formula rounded, and failing, as in DrawAffine's set-up.
// 4. The affine column s + j (j >= 1) takes the affine texel of u and v
//    after j rounded additions of Δu and Δv to uL and vL, checked as
//    DrawAffine's columns are.
// Columns outside the frame are not drawn: a span with no column in the
// frame is not set up, the running values are carried over the columns left
// of the frame exactly (an infinite one reaching the frame is an overflow),
// and columns right of the frame are not walked.
//
// Hence: N = 1 is the perspective frame (no span has affine columns); N > n
// is the affine frame but for each row's first pixel, which is the
// perspective filler's: the two see the same u there but for rounding
// (affine's quotient stored as a float, perspective's kept at 64 bits), so
// that pixel can differ wherever the float rounding of u/z ÷ 1/z crosses a
// texel boundary; every span start's pixel is the perspective frame's.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "column_loops.h"
#include "fill_row.h"
#include "fillers.h"
#include "float_error.h"
#include "float_steps.h"
#include "row_setup.h"
#include "scan_lines.h"
#include "span_groups.h"

namespace texmap {

namespace {

// The running values after `count` more rounded additions: as many plain
// additions for a short span, the exact fast-forward for a long one.
void Advance(float (&values)[3], const float (&steps)[3], uint64_t count) {
    if (count <= 32) {
        // In locals: three independent chains of additions, none through memory.
        float uz = values[0], vz = values[1], iz = values[2];
        const float duz = steps[0], dvz = steps[1], diz = steps[2];
        for (uint64_t k = 0; k < count; ++k) {
            uz += duz;
            vz += dvz;
            iz += diz;
        }
        values[0] = uz;
        values[1] = vz;
        values[2] = iz;
        return;
    }
    for (int i = 0; i < 3; ++i) values[i] = RepeatAdd(values[i], steps[i], count);
}

void CheckFinite(const float (&values)[3]) {
    for (float value : values)
        if (std::isinf(value)) RaiseFloatError(TFloatFault::Overflow);
}

// One row of the subdivided filler, from the span the row skeleton made of
// its columns in the frame (the running values at span.x). The affine
// columns of each span form a span of the affine filler's own, independent
// of the others once its set-up is done: those that cannot fail go to the
// affine groups, which draw them side by side with others, of this row and
// the rows after it; before anything of the pass raises, DrawTableRows has
// the groups draw what they hold, so the frame is that of drawing span
// after span.
class TSubdividedRow {
public:
    TSubdividedRow(const TScanLine& row, int64_t spanLength, TSpanGroupsByLength<2>& affine)
        : row_(row), length_(spanLength), affine_(affine) {}

    // A span whose running sums cannot overflow.
    void Add(TSpan<3>& span) { Draw(span, false); }
    void Flush() {}
    // Any other.
    void DrawChecked(TSpan<3>& span) { Draw(span, true); }

private:
    void Draw(const TSpan<3>& frameSpan, bool checked) {
        const int64_t first = frameSpan.x, last = frameSpan.last;
        const int64_t left = row_.XLeft, right = row_.XRight;
        // The span that holds the first column in the frame, and the running values at its start.
        int64_t s = left + (first - left) / length_ * length_;
        float at[3] = {row_.LeftUZ, row_.LeftVZ, row_.LeftIZ};
        if (s == first) {
            std::copy(frameSpan.values, frameSpan.values + 3, at);
        } else {
            for (int i = 0; i < 3; ++i) at[i] = RepeatAdd(at[i], frameSpan.steps[i], static_cast<uint64_t>(s - left));
        }
        const float(&steps)[3] = frameSpan.steps;
        bool haveStart = false;  // uL and vL of the span at s, kept from the last span's uR and vR
        float uL = 0, vL = 0;
        float rFull = 0;
        bool haveFull = false;

        for (;;) {
            if (s >= first) {
                // The span start: a perspective column, drawn by the perspective
                // filler's column loop (one column is too short for its vectors).
                TSpan<3> start{frameSpan.pixels, frameSpan.texture, s, s, {at[0], at[1], at[2]},
                               {steps[0], steps[1], steps[2]}};
                if (checked)
                    DrawPerspectiveColumns<true>(start);
                else
                    DrawPerspectiveColumns<false>(start);
            }
            const bool full = right - s >= length_;
            const int64_t end = full ? s + length_ : right;
            const int64_t spanLast = full ? end - 1 : end;  // the last affine column
            if (s >= last || spanLast <= s) {
                // No affine column in the frame (or none at all: N = 1).
                if (!full || s >= last) {
                    // The last span start in the frame: the sums up to the frame's end remain to check.
                    if (checked) {
                        float after[3] = {at[0], at[1], at[2]};
                        Advance(after, steps, static_cast<uint64_t>(last - s) + 1);
                        CheckFinite(after);
                    }
                    return;
                }
                // N = 1: the start's own checked addition has checked the next start's values.
                Advance(at, steps, static_cast<uint64_t>(length_));
                haveStart = false;
                s = end;
                continue;
            }

            // The affine set-up of the span, in the definition's order.
            float next[3] = {at[0], at[1], at[2]};
            if (full) {
                Advance(next, steps, static_cast<uint64_t>(length_));
                CheckFinite(next);
            } else if (checked) {
                float after[3] = {at[0], at[1], at[2]};
                Advance(after, steps, static_cast<uint64_t>(last - s) + 1);
                CheckFinite(after);
            }
            // (set_up_formulas.h: each formula's 64-bit float, mostly from a double.)
            if (!haveStart) {
                uL = StoredQuotient(at[0], at[2]);
                vL = StoredQuotient(at[1], at[2]);
            }
            const float uR = full ? StoredQuotient(next[0], next[2]) : StoredQuotient(row_.RightUZ, row_.RightIZ);
            const float vR = full ? StoredQuotient(next[1], next[2]) : StoredQuotient(row_.RightVZ, row_.RightIZ);
            float r;
            if (full) {
                if (!haveFull) rFull = StoredReciprocal(length_);
                haveFull = true;
                r = rFull;
            } else {
                r = StoredReciprocal(end - s);
            }
            const float du = StoredDifferenceTimes(uR, uL, r);
            const float dv = StoredDifferenceTimes(vR, vL, r);

            // The affine columns in the frame, from uL and vL at s.
            TSpan<2> between{frameSpan.pixels, frameSpan.texture, std::max(s + 1, first), std::min(spanLast, last),
                             {uL, vL}, {du, dv}};
            if (between.x == s + 1) {
                between.values[0] = AddStored(uL, du);
                between.values[1] = AddStored(vL, dv);
            } else {
                SkipColumns(between.values, between.steps, static_cast<uint64_t>(between.x - s));
            }
            const uint64_t additions = static_cast<uint64_t>(between.last - between.x) + 1;
            if (SumsStayBelow(between, additions, kAffineBound)) {
                affine_.Add(between);
            } else {
                affine_.Flush();
                DrawAffineColumns<true>(between);
            }

            if (!full || end > last) return;
            std::copy(next, next + 3, at);
            uL = uR;
            vL = vR;
            haveStart = true;
            s = end;
        }
    }

    const TScanLine& row_;
    const int64_t length_;
    TSpanGroupsByLength<2>& affine_;
};

void DrawSubdividedRow(const TScanLine& row, TColor* pixels, int32_t width, const TTexture& texture,
                       int64_t spanLength, TSpanGroupsByLength<2>& affine) {
    // The perspective filler's steps.
    const TPerspectiveSteps steps = PerspectiveRowSteps(row);
    TSubdividedRow spans(row, spanLength, affine);
    DrawRowSpan<3>(
        row, pixels, width, texture, {row.LeftUZ, row.LeftVZ, row.LeftIZ}, {steps.duz, steps.dvz, steps.diz}, spans,
        [](const TSpan<3>& span, uint64_t additions) {
            // The sums from the span start left of the frame lie between its values and these.
            return SumsStayBelow(span, additions, kFiniteBound);
        },
        [&](TSpan<3>& span) { spans.DrawChecked(span); });
}

}  // namespace

void DrawSubdivided(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops,
                    int32_t spanLength) {
    if (spanLength < 1) throw std::invalid_argument("The span length must be at least 1");
    // The full spans' affine columns, N - 1 of them, are grouped apart from the others.
    TSpanGroupsByLength<2> affine(loops.affine, int64_t{spanLength} - 1);
    DrawTableRows(table, frame, affine, [&](const TScanLine& row, TColor* pixels, int32_t width, auto&) {
        DrawSubdividedRow(row, pixels, width, texture, spanLength, affine);
    });
}

}  // namespace texmap
