// The fillers' row set-ups (row_setup.h) for rows side by side. One row's
// set-up is a handful of divisions, each rounded with a 64-bit significand
// and then to float; the x87's division takes over a dozen cycles and is not
// pipelined, and the integer Extended's is many times a double division,
// so a row alone spends as long on its set-up as on dozens of its pixels.
// The set-up loops (row_setup_lanes.cpp) evaluate the same formulas for many
// rows at once in double vector lanes, one row a lane, and keep each float
// where it is provably the one the 64-bit formula stores (StoredFloatsOrNaN
// proves it, on steps 1-3 of set_up_formulas.h), NaN where it is not.
// Nothing there raises: a filler takes a row's set-up from here where every
// one of its values was decided, and otherwise evaluates the row's formulas
// itself, in their order, raising what they raise. So the frame and the
// error of a pass do not depend on which of the two gave a row its set-up.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "renderer_state.h"  // TScanLine
#include "row_setup.h"

namespace texmap {

// The rows one call of a set-up loop takes.
inline constexpr int kSetUpRows = 32;

struct TRowSetUpLanes {
    // In: rows[0 .. count - 1], 1 <= count <= kSetUpRows, any State: of a
    // row that holds no span only its State is read, and its values are
    // read by no filler.
    const TScanLine* rows;
    int count;
    // Out, row r's in [i][r], NaN where undecided: the affine loop's
    // AffineRowSetup (u, v, du, dv), the perspective loop's
    // PerspectiveRowSteps (duz, dvz, diz).
    alignas(64) float values[4][kSetUpRows];
};

// The set-ups of a table's rows, as a filler asks for them row after row:
// the loop runs for the next kSetUpRows rows from the first one asked for
// that it has not taken yet. TSetUp: one row's set-up, its floats in the
// loop's order (TAffineRowSetup, TPerspectiveSteps); kFormulas: the
// formulas that give it where the loop did not decide all of it.
template <class TSetUp, TSetUp (*kFormulas)(const TScanLine&)>
class TGivenRowSetUps {
public:
    TGivenRowSetUps(const TScanLine* table, int32_t height, void (*loop)(TRowSetUpLanes&))
        : table_(table), height_(height), loop_(loop) {
        lanes_.count = 0;
    }

    // Row's set-up: the loop's where it decided every value, else its
    // formulas', evaluated (and raising) here. `row` is an entry of the table.
    TSetUp Get(const TScanLine& row) {
        if (loop_ == nullptr) return kFormulas(row);
        const ptrdiff_t y = &row - table_;
        if (y < first_ || y >= first_ + lanes_.count) {
            first_ = y;
            lanes_.rows = &row;
            lanes_.count = static_cast<int>(std::min<ptrdiff_t>(kSetUpRows, height_ - y));
            loop_(lanes_);
        }
        const size_t r = static_cast<size_t>(y - first_);
        for (size_t i = 0; i < kValues; ++i)
            if (std::isnan(lanes_.values[i][r])) return kFormulas(row);
        return Given(r, std::make_index_sequence<kValues>());
    }

private:
    static constexpr size_t kValues = sizeof(TSetUp) / sizeof(float);
    static_assert(kValues * sizeof(float) == sizeof(TSetUp) && kValues <= 4, "a set-up is floats only");

    template <size_t... kI>
    TSetUp Given(size_t r, std::index_sequence<kI...>) const {
        return TSetUp{lanes_.values[kI][r]...};
    }

    const TScanLine* table_;
    int32_t height_;
    void (*loop_)(TRowSetUpLanes&);
    ptrdiff_t first_ = 0;
    TRowSetUpLanes lanes_;
};

// The affine filler's row set-ups, which the subdivided filler takes for a
// row drawn as one span (its set-up is then the row's own, formula for
// formula), and the perspective filler's steps, which it takes for every row.
using TGivenAffineSetUps = TGivenRowSetUps<TAffineRowSetup, AffineRowSetup>;
using TGivenPerspectiveSteps = TGivenRowSetUps<TPerspectiveSteps, PerspectiveRowSteps>;

// The texel of the perspective pixel at a row's left end (TFillLoops::
// firstStartTexels), which the subdivided filler takes for a row's first
// span start: an index into the texture's colours, or -1 where the
// perspective column loop draws the pixel, deciding (and raising) there.
struct TFirstStartTexel {
    float index;
};
inline TFirstStartTexel FirstStartTexelUndecided(const TScanLine&) { return {-1.0f}; }
using TGivenFirstStartTexels = TGivenRowSetUps<TFirstStartTexel, FirstStartTexelUndecided>;

}  // namespace texmap
