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
//
// How it is drawn: N = 1 by the perspective filler itself (that is its
// definition, above). A row of one span (n < N) is drawn at once where no
// row is held before it, and where N is longer than rows are held for,
// every row is: a row of one span takes its set-up and its first texel
// from the set-up loops, many rows at a time. Otherwise rows whose sums
// cannot overflow in the frame are held 16 or 32 at a time, and the
// span-start loop (span_starts.h) steps their running values side by side
// and works out, at every span start, the texel and the set-up's quotients
// and steps wherever it can prove them the formulas' own. The group loop
// then draws, rows side by side, every span with a column in the frame
// (cut by the frame's edges or the row's end as well) whose set-up it was
// given or could prove and whose sums keep to the affine bound: nothing of
// those raises. The rest of each row is drawn alone, in order, taking what
// was given and evaluating every formula left undecided in its place; where
// a row raises, what was drawn side by side after the error goes back to
// black, so the frame and the errors are those of drawing row after row.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "column_loops.h"
#include "fill_row.h"
#include "fillers.h"
#include "float_error.h"
#include "fill_loops.h"
#include "float_steps.h"
#include "row_setup.h"
#include "row_setup_lanes.h"
#include "scan_lines.h"
#include "span_groups.h"
#include "span_starts.h"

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

// The frame's first column of a row span that the row skeleton began at the
// row's first span start at or left of it (DrawRowSpan's startEvery): the
// span start itself, or column 0 where it lies left of the frame.
int64_t FirstInFrame(const TSpan<3>& frameSpan) { return std::max<int64_t>(frameSpan.x, 0); }

// Whole spans of N columns in a count of columns (>= 0): a shift where N is
// a power of two (every span length the page offers), which the rows' many
// counts would otherwise each wait a division for.
class TSpanCount {
public:
    explicit TSpanCount(int64_t length)
        : length_(length),
          shift_(std::has_single_bit(static_cast<uint64_t>(length)) ? std::countr_zero(static_cast<uint64_t>(length))
                                                                     : -1) {}
    int64_t operator()(int64_t columns) const { return shift_ >= 0 ? columns >> shift_ : columns / length_; }

private:
    int64_t length_;
    int shift_;
};

// How many span starts a row's spans read, from its first start on: every
// start up to the first one past the frame, if the row reaches it.
int64_t StartsRead(const TScanLine& row, int64_t start, int64_t last, const TSpanCount& spans) {
    return std::min(spans(last - start) + 1, spans(int64_t{row.XRight} - start)) + 1;
}

// One row's lane of the span-start loop's results (span_starts.h), or none:
// each getter gives the loop's value where it was decided, else the
// formula's own, evaluated (and raising) there and then. The two are the
// same float wherever the loop decides, so a row's frame and its errors do
// not depend on which gave what.
class TGivenStarts {
public:
    TGivenStarts() = default;
    TGivenStarts(const TSpanStartLanes& lanes, int lane, int64_t count) : lanes_(&lanes), lane_(lane), count_(count) {}

    // The running values at start j, if given.
    bool Running(int64_t j, float (&values)[3]) const {
        if (j >= count_) return false;
        for (int i = 0; i < 3; ++i) values[i] = lanes_->running[i][At(j)];
        return true;
    }
    // The texel of start j's perspective pixel, -1 where not decided.
    int32_t Texel(int64_t j) const { return j < count_ ? lanes_->texels[At(j)] : -1; }
    // StoredQuotient(tz, iz) of coordinate c at start j, its running values tz and iz.
    float Quotient(int c, int64_t j, float tz, float iz) const {
        const float given = j < count_ ? lanes_->quotients[c][At(j)] : kNone;
        return std::isnan(given) ? StoredQuotient(tz, iz) : given;
    }
    // StoredDifferenceTimes(right, left, r) of coordinate c over the full span from start j.
    float SpanStep(int c, int64_t j, float right, float left, float r) const {
        const float given = j + 1 < count_ ? lanes_->spanSteps[c][At(j)] : kNone;
        return std::isnan(given) ? StoredDifferenceTimes(right, left, r) : given;
    }

private:
    static constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    size_t At(int64_t j) const { return lanes_->At(j, static_cast<size_t>(lane_)); }

    const TSpanStartLanes* lanes_ = nullptr;
    int lane_ = 0;
    int64_t count_ = 0;
};

// Whether a row is one span, from XLeft to XRight: n < N.
bool IsOneSpan(const TScanLine& row, int64_t spanLength) { return int64_t{row.XRight} - row.XLeft < spanLength; }

// What the set-up loops give the rows drawn as one span, asked for row
// after row.
struct TOneSpanRows {
    TGivenAffineSetUps setUps;
    TGivenFirstStartTexels texels;
};

// One row of the subdivided filler, from the span the row skeleton made of
// its columns in the frame (the running values at span.x). The affine
// columns of each span form a span of the affine filler's own, independent
// of the others once its set-up is done: those that cannot fail go to the
// affine groups, which draw them side by side with others, of this row and
// the rows after it; before anything of the pass raises, DrawTableRows has
// the groups draw what they hold, so the frame is that of drawing span
// after span. The values of its span starts come from `given` where it
// has them.
class TSubdividedRow {
public:
    TSubdividedRow(const TScanLine& row, int64_t spanLength, TSpanGroupsByLength<2>& affine)
        : row_(row), length_(spanLength), affine_(affine) {}

    // Whether nothing is left of a row after its spans 0 .. from - 1 (from
    // > 0), drawn side by side: they reached the frame's end or the row's
    // (the row would have ended there).
    static bool Finished(const TScanLine& row, const TSpan<3>& frameSpan, int64_t spanLength, int64_t from) {
        const int64_t s = frameSpan.x + from * spanLength;
        return from > 0 && (s > frameSpan.last || s > row.XRight);
    }

    // kChecked: the span's sums may overflow (the row skeleton's checked span).
    // Only the spans from start `from` on (given: its running values).
    template <bool kChecked>
    void Draw(const TSpan<3>& frameSpan, const TGivenStarts& given = {}, int64_t from = 0) {
        // The span that holds the first column in the frame starts at x, with the running values there.
        const int64_t first = FirstInFrame(frameSpan), last = frameSpan.last;
        const int64_t right = row_.XRight;
        int64_t j = from;  // s is the row's first start + j N
        int64_t s = frameSpan.x + j * length_;
        float at[3] = {frameSpan.values[0], frameSpan.values[1], frameSpan.values[2]};
        if (j > 0) {
            if (Finished(row_, frameSpan, length_, j)) return;
            if (!given.Running(j, at)) throw std::logic_error("A subdivided row resumed at a start not given");
        }
        const float(&steps)[3] = frameSpan.steps;
        bool haveStart = false;  // uL and vL of the span at s, kept from the last span's uR and vR
        float uL = 0, vL = 0;
        float rFull = 0;
        bool haveFull = false;
        for (;;) {
            if (s >= first) {
                // The span start's texel decided with others' in the span-start loop, if it was.
                DrawStart<kChecked>(frameSpan, s, at, given.Texel(j));
            }
            const bool full = right - s >= length_;
            const int64_t end = full ? s + length_ : right;
            const int64_t spanLast = full ? end - 1 : end;  // the last affine column
            if (s >= last || spanLast <= s) {
                // No affine column in the frame: the last span start in the
                // frame (N >= 2 here, so a full span has affine columns). The
                // sums up to the frame's end remain to check.
                if (kChecked) {
                    float after[3] = {at[0], at[1], at[2]};
                    Advance(after, steps, static_cast<uint64_t>(last - s) + 1);
                    CheckFinite(after);
                }
                return;
            }

            // The affine set-up of the span, in the definition's order.
            float next[3] = {at[0], at[1], at[2]};
            if (full) {
                if (!given.Running(j + 1, next)) Advance(next, steps, static_cast<uint64_t>(length_));
                CheckFinite(next);
            } else if (kChecked) {
                float after[3] = {at[0], at[1], at[2]};
                Advance(after, steps, static_cast<uint64_t>(last - s) + 1);
                CheckFinite(after);
            }
            // (set_up_formulas.h: each formula's 64-bit float, mostly from a double.)
            if (!haveStart) {
                uL = given.Quotient(0, j, at[0], at[2]);
                vL = given.Quotient(1, j, at[1], at[2]);
            }
            const float uR = full ? given.Quotient(0, j + 1, next[0], next[2]) : StoredQuotient(row_.RightUZ, row_.RightIZ);
            const float vR = full ? given.Quotient(1, j + 1, next[1], next[2]) : StoredQuotient(row_.RightVZ, row_.RightIZ);
            float du, dv;
            if (full) {
                if (!haveFull) rFull = StoredReciprocal(length_);
                haveFull = true;
                du = given.SpanStep(0, j, uR, uL, rFull);
                dv = given.SpanStep(1, j, vR, vL, rFull);
            } else {
                const float r = StoredReciprocal(end - s);
                du = StoredDifferenceTimes(uR, uL, r);
                dv = StoredDifferenceTimes(vR, vL, r);
            }
            DrawAffineColumnsAfter(frameSpan, s, std::min(spanLast, last), uL, vL, du, dv);

            if (!full || end > last) return;
            std::copy(next, next + 3, at);
            uL = uR;
            vL = vR;
            haveStart = true;
            s = end;
            ++j;
        }
    }

    // A row that is one span (IsOneSpan), whose sums cannot overflow in the
    // frame (the row skeleton's unchecked span): Draw<false> for that span,
    // with the set-up loops' values (oneSpan). Its set-up is the affine
    // filler's of the whole row, the same formulas of the same floats in the
    // same order (the running values at XLeft are the row's left ends, and
    // L = n), and its start's texel the perspective filler's at the left
    // ends; the loops give both for many rows at once where they decide
    // them, which spares a row alone the formulas' own evaluation.
    void DrawOneSpan(const TSpan<3>& frameSpan, TOneSpanRows& oneSpan) {
        const int64_t s = row_.XLeft;  // frameSpan.x: the row skeleton cuts at no other start
        const int64_t last = frameSpan.last;
        if (s >= FirstInFrame(frameSpan)) {
            const float at[3] = {frameSpan.values[0], frameSpan.values[1], frameSpan.values[2]};
            DrawStart<false>(frameSpan, s, at, static_cast<int32_t>(oneSpan.texels.Get(row_).index));
        }
        if (s >= last) return;  // no affine column in the frame (XRight > s: n >= 1)
        const TAffineRowSetup setup = oneSpan.setUps.Get(row_);
        DrawAffineColumnsAfter(frameSpan, s, std::min<int64_t>(row_.XRight, last), setup.u, setup.v, setup.du,
                               setup.dv);
    }

private:
    // The perspective pixel of the span start s in the frame (the running
    // values there: at), from its texel where it was decided (>= 0), else by
    // the perspective filler's column loop (one column is too short for its
    // vectors).
    template <bool kChecked>
    static void DrawStart(const TSpan<3>& frameSpan, int64_t s, const float (&at)[3], int32_t texel) {
        if (texel >= 0) {
            frameSpan.pixels[s] = (&(*frameSpan.texture)[0][0])[texel];
            return;
        }
        TSpan<3> start{frameSpan.pixels, frameSpan.texture, s, s, {at[0], at[1], at[2]},
                       {frameSpan.steps[0], frameSpan.steps[1], frameSpan.steps[2]}};
        DrawPerspectiveColumns<kChecked>(start);
    }

    // The affine columns of the span from s in the frame, up to `to` (its
    // last affine column, or the frame's last column), from uL and vL at s.
    void DrawAffineColumnsAfter(const TSpan<3>& frameSpan, int64_t s, int64_t to, float uL, float vL, float du,
                                float dv) {
        TSpan<2> between{frameSpan.pixels, frameSpan.texture, std::max(s + 1, FirstInFrame(frameSpan)), to,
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
    }

    const TScanLine& row_;
    const int64_t length_;
    TSpanGroupsByLength<2>& affine_;
};

// Rows whose running sums cannot overflow in the frame, held until there are
// startRows_ of them: the span-start loop then gives all their span starts at
// once, the group loop draws their full spans side by side, and each row is
// finished in turn as TSubdividedRow draws it.
class TSubdividedRows {
public:
    TSubdividedRows(const TFillLoops& loops, int64_t spanLength, TSpanGroupsByLength<2>& affine)
        : startLoop_(spanLength <= kMostSteppedColumns ? loops.spanStarts : nullptr),
          groupLoop_(loops.affine.groupRows > 1 ? loops.spanStartGroup : nullptr),
          groupRows_(loops.affine.groupRows),
          startRows_(spanLength < kWideStartColumns ? kMinStartRows : loops.startRows),
          length_(spanLength),
          spanCount_(spanLength),
          affine_(affine) {
        // (The row arrays below hold kMaxStartRows; every loop takes kMinStartRows.)
        if (startRows_ < kMinStartRows || startRows_ > kMaxStartRows || startRows_ % kMinStartRows != 0)
            throw std::logic_error("The span-start loop takes an unexpected number of rows");
    }

    // Whether rows are held: rows with longer spans than this are each drawn
    // alone, their values carried by each row's own exact fast-forward
    // (Advance, and SkipColumns, which remembers the row before). Holding
    // them gains little: the lanes' walk over binades, which carries the held
    // rows' values, takes a turn of about a hundred cycles for every binade,
    // and a span that starts on an edge of u = 0 far left of the frame passes
    // a dozen (texmap-render --passes on the full frame: N = 2048 took 148 µs
    // held against 164 alone, N = 16384 125 against 95). The group loop's
    // scratch columns grow with N as well.
    static constexpr int64_t kMostSteppedColumns = 1024;

    // The shortest spans held the loops' startRows at a time (32 with
    // AVX-512), shorter ones kMinStartRows: the span-start loop's results,
    // seven floats a row at every start, outgrow the caches, and N = 2 took
    // 4.9 times the affine pass with 32 rows against 3.7 with sixteen
    // (AVX-512, make subdivided-table); from N = 8 on, 32 are as quick or
    // quicker.
    static constexpr int64_t kWideStartColumns = 8;

    bool Holds() const { return startLoop_ != nullptr; }

    // Whether a row whose sums cannot overflow is drawn at once, not held:
    // where no row is held, and, while none is, a row of one span (n < N),
    // whose set-up and first texel the set-up loops give many rows at a
    // time: at N = 1024 on the default view, where every row is one span,
    // the pass took 23.0 µs against 23.9 held with AVX-512, 25.8 against
    // 26.8 with AVX2 (the pass bench, medians of three runs).
    bool DrawsAtOnce(const TScanLine& row) const {
        return !Holds() || (count_ == 0 && IsOneSpan(row, length_));
    }

    void Hold(const TScanLine& row, const TSpan<3>& span) {
        rows_[count_] = &row;
        // Field by field: the span's floats were just stored one by one, and
        // a wider load of them would wait until those stores are done.
        TSpan<3>& held = spans_[count_];
        held.pixels = span.pixels;
        held.texture = span.texture;
        held.x = span.x;
        held.last = span.last;
        for (int i = 0; i < 3; ++i) {
            held.values[i] = span.values[i];
            held.steps[i] = span.steps[i];
        }
        if (++count_ == startRows_) DrawHeld();
    }

    // Draws the rows held, one after the other.
    void DrawHeld() {
        const int rows = count_;
        if (rows == 0) return;
        count_ = 0;
        // (Every field set below: this runs for every startRows_ rows.)
        TSpanStartLanes lanes;
        lanes.length = length_;
        lanes.reciprocal = StoredReciprocal(length_);
        lanes.starts = 1;
        lanes.rows = startRows_;
        int64_t counts[kMaxStartRows];
        for (int r = 0; r < rows; ++r) {
            const TSpan<3>& span = spans_[r];
            for (int i = 0; i < 3; ++i) {
                lanes.values[i][r] = span.values[i];
                lanes.steps[i][r] = span.steps[i];
            }
            counts[r] = StartsRead(*rows_[r], span.x, span.last, spanCount_);
            lanes.starts = std::max(lanes.starts, counts[r]);
        }
        // The lanes of no row step the first row's values, which keeps the
        // loop's closed form of many additions open to the rows (a lane of
        // zeros would fail its tests).
        for (int r = rows; r < startRows_; ++r) {
            for (int i = 0; i < 3; ++i) {
                lanes.values[i][r] = lanes.values[i][0];
                lanes.steps[i][r] = lanes.steps[i][0];
            }
        }
        const size_t size = static_cast<size_t>(lanes.starts) * static_cast<size_t>(startRows_);
        if (floats_.size() < 7 * size) floats_.resize(7 * size);
        if (texels_.size() < size) texels_.resize(size);
        if (undecidedSteps_.size() < static_cast<size_t>(lanes.starts)) undecidedSteps_.resize(lanes.starts);
        float* next = floats_.data();
        for (float*& out : lanes.running) out = std::exchange(next, next + size);
        for (float*& out : lanes.quotients) out = std::exchange(next, next + size);
        for (float*& out : lanes.spanSteps) out = std::exchange(next, next + size);
        lanes.texels = texels_.data();
        lanes.undecidedSteps = undecidedSteps_.data();
        startLoop_(lanes);
        SettleSpanSteps(lanes, counts, rows);
        DrawFullSpans(lanes, rows);
        // Each row in turn: the spans after those drawn side by side.
        int r = 0;
        try {
            for (; r < rows; ++r) {
                if (TSubdividedRow::Finished(*rows_[r], spans_[r], length_, drawn_[r])) continue;
                const TGivenStarts given(lanes, r, counts[r]);
                TSubdividedRow(*rows_[r], length_, affine_).Draw<false>(spans_[r], given, drawn_[r]);
            }
        } catch (const EFloatError&) {
            // What was drawn side by side of the rows after the error goes
            // back to the black the pass cleared the frame to: the columns
            // in the frame of their spans 0 .. drawn - 1, the last of which
            // may be cut short by the frame or the row's end.
            for (int p = r + 1; p < rows; ++p) {
                const TSpan<3>& span = spans_[p];
                const int64_t lo = FirstInFrame(span), hi = std::min(span.x + drawn_[p] * length_ - 1, span.last);
                if (hi >= lo) std::fill(span.pixels + lo, span.pixels + hi + 1, TColor{0});
            }
            throw;
        }
    }

    // For DrawTableRows: the rows held, then the affine groups, whatever the
    // rows raise.
    void Flush() {
        try {
            DrawHeld();
        } catch (const EFloatError&) {
            affine_.Flush();
            throw;
        }
        affine_.Flush();
    }

private:
    // The full spans' steps the span-start loop left undecided, from the
    // formula itself where it cannot raise. Where uR - uL takes one bit
    // more than a float and the reciprocal is a power of two (N is), the
    // double of (uR - uL) × r is exact and may lie halfway between two
    // floats, where the loop's test cannot tell the formula's rounding:
    // about one full span's step in twenty at the default corners with
    // N = 64, none on the full-frame pass; the starts where the loop
    // decided every step are passed over. The formula cannot raise where
    // both ends were decided (finite floats) and |q| < 2^126 for the
    // double q: its 64-bit value is within 2^-51 |q| of q (steps 1-3 of
    // set_up_formulas.h), its float finite. TGivenStarts::SpanStep would
    // evaluate the same formula in its place, so the float is the same.
    void SettleSpanSteps(TSpanStartLanes& lanes, const int64_t (&counts)[kMaxStartRows], int rows) const {
        // Start by start, so that a start with every step decided is passed over once for all its rows.
        for (int64_t j = 0; j + 1 < lanes.starts; ++j) {
            if (lanes.undecidedSteps[j] == 0) [[likely]]
                continue;
            for (int r = 0; r < rows; ++r) {
                if (j + 1 >= counts[r]) continue;
                const size_t at = lanes.At(j, static_cast<size_t>(r));
                for (int c = 0; c < 2; ++c) {
                    float& step = lanes.spanSteps[c][at];
                    if (!std::isnan(step)) [[likely]]
                        continue;
                    const float left = lanes.quotients[c][at],
                                right = lanes.quotients[c][lanes.At(j + 1, static_cast<size_t>(r))];
                    if (std::isnan(left) || std::isnan(right)) continue;
                    const double q = (double{right} - double{left}) * double{lanes.reciprocal};
                    if (std::fabs(q) < 0x1p126) step = StoredDifferenceTimes(right, left, lanes.reciprocal);
                }
            }
        }
    }

    // Rows side by side, the affine groups' number of rows at a time: their
    // spans with a column in the frame, as far as every row's set-up is
    // given (or, the row's last span's, proved) and its sums stay in the
    // affine bound (nothing of them raises); drawn_[r]: how many of row r's
    // spans were drawn. Nothing else of the rows is drawn here.
    void DrawFullSpans(const TSpanStartLanes& lanes, int rows) {
        for (int r = 0; r < rows; ++r) drawn_[r] = 0;
        if (groupLoop_ == nullptr) return;
        const size_t scratch = static_cast<size_t>(kMaxGroupRows) * static_cast<size_t>(length_);
        if (scratch_.size() < scratch) scratch_.resize(scratch);
        for (int r0 = 0; r0 < rows; r0 += groupRows_) {
            // (Each field set, not the whole cleared: this runs for every few rows.)
            TSpanStartGroup group;
            group.lanes = &lanes;
            group.lane = r0;
            group.scratch = scratch_.data();
            group.texture = spans_[r0].texture;
            group.affineBound = kAffineBound;
            for (int r = 0; r < groupRows_; ++r) {
                group.to[r] = group.firstStart[r] = group.frameLast[r] = 0;
                group.lastSpan[r] = -1;
                group.pixels[r] = nullptr;
                group.rightUZ[r] = group.rightVZ[r] = 0;
                group.rightIZ[r] = 1;
                group.lastLength[r] = 1;
            }
            bool any = false;
            for (int r = r0; r < r0 + groupRows_ && r < rows; ++r) {
                const TScanLine& row = *rows_[r];
                const TSpan<3>& span = spans_[r];
                const int64_t x = span.x, last = span.last;
                // Spans 0 .. full - 1 are full; span `full` is the row's last,
                // XRight - s long; spans 0 .. inFrame - 1 start in the frame.
                const int64_t full = spanCount_(int64_t{row.XRight} - x);
                const int64_t inFrame = spanCount_(last - x) + 1;
                int64_t to = std::min(full, inFrame);
                const int64_t lastStart = x + full * length_;
                if (to == full && lastStart < last) {
                    // The last span, where it has an affine column in the frame.
                    to = full + 1;
                    group.lastSpan[r - r0] = full;
                    group.lastLength[r - r0] = int64_t{row.XRight} - lastStart;
                    group.rightUZ[r - r0] = row.RightUZ;
                    group.rightVZ[r - r0] = row.RightVZ;
                    group.rightIZ[r - r0] = row.RightIZ;
                } else if (to > 0 && x + to * length_ > last + 1) {
                    // A full span past the frame's end: the filler checks the
                    // running values at its end, which the row's bound does not
                    // reach; where one is infinite, the span is the filler's.
                    const size_t at = lanes.At(to, static_cast<size_t>(r));
                    if (std::isinf(lanes.running[0][at]) || std::isinf(lanes.running[1][at]) ||
                        std::isinf(lanes.running[2][at]))
                        --to;
                }
                group.to[r - r0] = to;
                group.pixels[r - r0] = span.pixels;
                group.firstStart[r - r0] = x;
                group.frameLast[r - r0] = last;
                any = any || to > 0;
            }
            if (!any) continue;
            groupLoop_(group);
            for (int r = r0; r < r0 + groupRows_ && r < rows; ++r) drawn_[r] = group.to[r - r0];
        }
    }

    void (*const startLoop_)(TSpanStartLanes&);
    void (*const groupLoop_)(TSpanStartGroup&);
    const int groupRows_;
    const int startRows_;
    const int64_t length_;
    const TSpanCount spanCount_;
    TSpanGroupsByLength<2>& affine_;
    int count_ = 0;
    const TScanLine* rows_[kMaxStartRows]{};
    TSpan<3> spans_[kMaxStartRows]{};
    std::vector<float> floats_;
    std::vector<int32_t> texels_;
    std::vector<uint8_t> undecidedSteps_;
    std::vector<TColor> scratch_;
    int64_t drawn_[kMaxStartRows]{};
};

// The row skeleton's spans of one row: held with others where its sums
// cannot overflow, drawn at once otherwise, after the rows held before it.
class TSubdividedRowSpans {
public:
    TSubdividedRowSpans(const TScanLine& row, int64_t spanLength, TSubdividedRows& rows,
                        TSpanGroupsByLength<2>& affine, TOneSpanRows& oneSpan)
        : row_(row), length_(spanLength), rows_(rows), affine_(affine), oneSpan_(oneSpan) {}

    // A span whose running sums cannot overflow.
    void Add(TSpan<3>& span) {
        if (!rows_.DrawsAtOnce(row_)) {
            rows_.Hold(row_, span);
            return;
        }
        TSubdividedRow row(row_, length_, affine_);
        if (IsOneSpan(row_, length_)) {
            row.DrawOneSpan(span, oneSpan_);
        } else {
            row.Draw<false>(span);
        }
    }
    void Flush() { rows_.DrawHeld(); }
    // Any other.
    void DrawChecked(TSpan<3>& span) { TSubdividedRow(row_, length_, affine_).Draw<true>(span); }

private:
    const TScanLine& row_;
    const int64_t length_;
    TSubdividedRows& rows_;
    TSpanGroupsByLength<2>& affine_;
    TOneSpanRows& oneSpan_;
};

// Whether a row's perspective steps can be left out: a row of one span
// drawn alone (TSubdividedRow::DrawOneSpan), 1 <= n < 2^14, whose six ends
// are finite and below 2^100 in magnitude. Its frame and its errors are
// those with the steps:
// 1. The steps raise nothing: |Right - Left| < 2^101, and so is its
//    rounding to 64 bits (rounding is monotone, 2^101 a float), the
//    quotient by n >= 1 and its rounding too: its float is finite, where
//    StoreFloat raises only for an infinite one, and |Δ| <= 2^101.
// 2. The row skeleton takes the unchecked span either way: its span starts
//    at XLeft (the columns left of the frame, fewer than N, round down to
//    no whole span), so its test is StaysBelow over at most n + 1 <= 2^14
//    additions from the left ends, which (2^100 + 2^14 2^101) × 1.001 <
//    2^116, far below the largest float, passes with the steps as with 0.
// 3. DrawOneSpan reads no running value past XLeft, where they are the
//    row's left ends (its start's pixel, and its set-up, which is the
//    affine filler's); the one column the column loop may draw there adds
//    the steps only after it, unchecked, and those sums are not read.
// Only for a row drawn at once: a held row's span starts are stepped.
bool StepsUnread(const TScanLine& row, int64_t spanLength, const TSubdividedRows& rows) {
    const int64_t n = int64_t{row.XRight} - row.XLeft;
    if (!rows.DrawsAtOnce(row) || !IsOneSpan(row, spanLength) || n < 1 || n >= (int64_t{1} << 14)) return false;
    for (float end : {row.LeftUZ, row.LeftVZ, row.LeftIZ, row.RightUZ, row.RightVZ, row.RightIZ})
        if (!(std::fabs(end) < 0x1p100f)) return false;  // NaN fails too
    return true;
}

void DrawSubdividedRow(const TScanLine& row, TColor* pixels, int32_t width, const TTexture& texture,
                       int64_t spanLength, TGivenPerspectiveSteps& given, TOneSpanRows& oneSpan,
                       TSubdividedRows& rows, TSpanGroupsByLength<2>& affine) {
    // The perspective filler's steps (from the set-up loop where it decided
    // them), except where they are provably not read and raise nothing.
    const TPerspectiveSteps steps = StepsUnread(row, spanLength, rows) ? TPerspectiveSteps{0, 0, 0} : given.Get(row);
    TSubdividedRowSpans spans(row, spanLength, rows, affine, oneSpan);
    DrawRowSpan<3>(
        row, pixels, width, texture, {row.LeftUZ, row.LeftVZ, row.LeftIZ}, {steps.duz, steps.dvz, steps.diz}, spans,
        [](const TSpan<3>& span, uint64_t additions) {
            // From the span start at or left of the frame on.
            return SumsStayBelow(span, additions, kFiniteBound);
        },
        [&](TSpan<3>& span) { spans.DrawChecked(span); }, spanLength);
}

}  // namespace

void DrawSubdivided(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops,
                    int32_t spanLength) {
    if (spanLength < 1) throw std::invalid_argument("The span length must be at least 1");
    // N = 1: every column is a span start, and no span has affine columns
    // (steps 2 and 3), so the definition is the perspective filler's, column
    // for column and error for error; that filler draws it, many times
    // quicker than span after span of one column.
    if (spanLength == 1) {
        DrawPerspective(table, frame, texture, loops);
        return;
    }
    // The full spans' affine columns, N - 1 of them, are grouped apart from the others.
    TSpanGroupsByLength<2> affine(loops.affine, int64_t{spanLength} - 1);
    TSubdividedRows rows(loops, spanLength, affine);
    TGivenPerspectiveSteps given(table, frame.Height(), loops.perspectiveSetUps);
    TOneSpanRows oneSpan{{table, frame.Height(), loops.affineSetUps}, {table, frame.Height(), loops.firstStartTexels}};
    DrawTableRows(table, frame, rows, [&](const TScanLine& row, TColor* pixels, int32_t width, auto&) {
        DrawSubdividedRow(row, pixels, width, texture, spanLength, given, oneSpan, rows, affine);
    });
}

}  // namespace texmap
