/*
 * Checks a finished render pass against the reference renderer. It walks the polygon's edges again
 * from the shared Vertices, compares the resulting table with ScanLines, then fills a frame of its
 * own and compares that with BackBuffer. An error thrown at either stage has to match the stage
 * and fault in the outcome. The shared view state must therefore still be that pass's when this is
 * called.
 */
#include "reference_comparison.h"

#include <cstring>
#include <vector>

#include "raster.h"
#include "reference_renderer.h"
#include "scan_lines.h"
#include "vertices.h"
#include "view.h"

namespace texmap::test {

std::string FaultMessage(TFloatFault fault) { return EFloatError(fault).what(); }

std::string Describe(const TPassOutcome& outcome) {
    switch (outcome.End) {
    case TPassEnd::Draws: return "draws";
    case TPassEnd::WalkFails: return "fails in the walk: " + FaultMessage(outcome.Fault);
    case TPassEnd::FillFails: return "fails in the fill: " + FaultMessage(outcome.Fault);
    }
    return "ends in no known way";
}

void PrintTo(const TPassOutcome& outcome, std::ostream* os) { *os << Describe(outcome); }

namespace {

std::string Mismatch(const TPassOutcome& outcome, const TPassOutcome& expected) {
    return Describe(outcome) + " where the reference " + Describe(expected);
}

}  // namespace

// An empty result means that no difference was found, or that the polygon exceeded a size limit
// and the comparison stopped early.
std::optional<std::string> DifferenceFromReference(const TPassOutcome& outcome, TRenderMode mode,
                                                   int32_t spanLength) {
    // The remainder closes the outline: k = 3 pairs vertex 3 with vertex 0. Widening before the
    // subtraction keeps a huge height from wrapping to a small one.
    for (int k = 0; k < 4; ++k) {
        const int64_t rows = int64_t{Vertices[(k + 1) % 4].SY} - Vertices[k].SY;
        if (rows > kShortEdge || rows < -kShortEdge) return std::nullopt;
    }

    std::vector<TScanLine> table(static_cast<std::size_t>(ViewHeight));  // every row at State 0
    try {
        TFloatEnvironmentGuard floatEnvironment;
        ScanPolygonEdges([&](int32_t a, int32_t b) { reference::ScanEdge(a, b, table.data(), ViewHeight); });
    } catch (const EFloatError& e) {
        // Equal walk failures end the comparison, as the reference has no complete table to
        // compare or fill from.
        if (outcome == WalkFails(e.Fault())) return std::nullopt;
        return Mismatch(outcome, WalkFails(e.Fault()));
    }
    if (outcome.End == TPassEnd::WalkFails) return Mismatch(outcome, kDraws);
    int64_t columns = 0;
    for (int32_t y = 0; y < ViewHeight; ++y) {
        if (!reference::SameRow(ScanLines[y], table[y]))
            return "row " + std::to_string(y) + " of the table differs from the reference's";
        // Both end columns count: XLeft 3 and XRight 7 add 5.
        if (table[y].State == 2) columns += int64_t{table[y].XRight} - table[y].XLeft + 1;
    }
    // Tested after the rows, so a wide polygon still has its table compared and skips only the
    // fill.
    if (columns > kShortColumns) return std::nullopt;

    TRaster frame;
    frame.SetWidth(ViewWidth);
    frame.SetHeight(ViewHeight);  // black
    TPassOutcome expected = kDraws;
    try {
        TFloatEnvironmentGuard floatEnvironment;
        FillInMode(
            mode, [&] { reference::DrawAffine(table.data(), frame, reference::TOutsideColumns::Unchecked); },
            [&] { reference::DrawPerspective(table.data(), frame, reference::TOutsideColumns::Unchecked); },
            [&] {
                reference::DrawSubdivided(table.data(), frame, spanLength, reference::TOutsideColumns::Unchecked);
            });
    } catch (const EFloatError& e) {
        expected = FillFails(e.Fault());
    }
    // Matching fill failures go on to the frame comparison too, so whatever was drawn before the
    // error must also agree.
    if (outcome != expected) return Mismatch(outcome, expected);
    // Row by row with memcmp, and pixel by pixel only in a row that differs:
    // the fuzz target compares a frame on every input.
    const auto rowBytes = static_cast<std::size_t>(ViewWidth) * sizeof(TColor);
    for (int32_t y = 0; y < ViewHeight; ++y) {
        const TColor* ours = BackBuffer->Pixels() + static_cast<std::size_t>(y) * ViewWidth;
        const TColor* theirs = frame.Pixels() + static_cast<std::size_t>(y) * ViewWidth;
        if (std::memcmp(ours, theirs, rowBytes) == 0) continue;
        // The search needs no bound, because memcmp has just found a difference in this row.
        int32_t x = 0;
        while (ours[x] == theirs[x]) ++x;
        return "the frame differs from the reference's at column " + std::to_string(x) + ", row " + std::to_string(y);
    }
    return std::nullopt;
}

}  // namespace texmap::test
