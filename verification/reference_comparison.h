// A pass of the renderer held against the step-by-step reference: the same
// ending, the same scan-line table and the same frame, or the first thing
// that differs.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "draw_polygon.h"
#include "float_error.h"

namespace texmap::test {

// How a pass ended: it drew, or it failed in the edge walk (before the mode
// notification) or in the fill (after it).
enum class TPassEnd { Draws, WalkFails, FillFails };

struct TPassOutcome {
    TPassEnd End;
    TFloatFault Fault;  // InvalidOperation where the pass draws
    bool operator==(const TPassOutcome&) const = default;
};

inline constexpr TPassOutcome kDraws{TPassEnd::Draws, TFloatFault::InvalidOperation};
constexpr TPassOutcome WalkFails(TFloatFault fault) { return {TPassEnd::WalkFails, fault}; }
constexpr TPassOutcome FillFails(TFloatFault fault) { return {TPassEnd::FillFails, fault}; }

// The renderer's own message for the error.
std::string FaultMessage(TFloatFault fault);

// "draws", "fails in the walk: Floating point overflow", ...
std::string Describe(const TPassOutcome& outcome);
// How GoogleTest prints an outcome.
void PrintTo(const TPassOutcome& outcome, std::ostream* os);

// Beyond these spans the reference, which steps every row of an edge and
// every column of a row, costs more than it tells: rows of one edge, and
// columns of all the view's rows together.
inline constexpr int64_t kShortEdge = 1 << 16;
inline constexpr int64_t kShortColumns = 1 << 18;

// Runs the reference over the corners the last pass left in Vertices, with
// columns outside the frame unchecked as in the renderer, and compares its
// ending, its table (rows 0 .. ViewHeight − 1 of ScanLines) and its frame
// (BackBuffer) with the pass's, in that order. Empty when everything agrees,
// and when an edge is longer than kShortEdge rows (nothing is compared) or
// the rows hold more than kShortColumns columns (the frame is not compared);
// otherwise the first difference, in words. The caller's floating-point
// environment is kept.
// rmSubdivided is compared with the given span length.
std::optional<std::string> DifferenceFromReference(const TPassOutcome& outcome, TRenderMode mode,
                                                   int32_t spanLength = kDefaultSpanLength);

}  // namespace texmap::test
