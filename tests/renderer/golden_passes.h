// Fixed passes and the 64-bit digest that stands for everything a pass
// leaves: how it ended, the scan-line table of the view's rows and every
// pixel of the frame. The renderer tests hold each digest against the one
// recorded in golden_digests.inc; make_golden_digests writes that file from
// the same passes.
//
// The digest is FNV-1a (64 bits) over bytes fed one at a time, every wider
// value as its little-endian bytes and every float as its bit pattern, so it
// depends on the values alone, never on the machine's byte order or on how
// its structures are laid out.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "renderer_fixture.h"

namespace texmap::golden {

class TDigest {
public:
    void Byte(uint8_t byte) {
        state_ ^= byte;
        state_ *= 0x100000001b3ULL;
    }
    void U32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<uint8_t>(value >> shift));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void Float(float value) {
        static_assert(sizeof(float) == sizeof(uint32_t));
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    uint64_t Value() const { return state_; }

private:
    uint64_t state_ = 0xcbf29ce484222325ULL;
};

// How a pass ends; the numbers are the byte the digest takes.
enum class TOutcome : uint8_t { Drawn = 0, InvalidOperation = 1, DivisionByZero = 2, Overflow = 3 };

inline TOutcome OutcomeOf(TFloatFault fault) {
    switch (fault) {
    case TFloatFault::InvalidOperation: return TOutcome::InvalidOperation;
    case TFloatFault::DivisionByZero: return TOutcome::DivisionByZero;
    case TFloatFault::Overflow: return TOutcome::Overflow;
    }
    return TOutcome::Drawn;
}

inline const char* OutcomeName(TOutcome outcome) {
    switch (outcome) {
    case TOutcome::Drawn: return "drawn";
    case TOutcome::InvalidOperation: return "invalid operation";
    case TOutcome::DivisionByZero: return "division by zero";
    case TOutcome::Overflow: return "overflow";
    }
    return "?";
}

// The outcome, then for each row of the view its State and, where State is
// not 0, its columns and six floats (a row at State 0 keeps whatever an
// earlier pass left in them), then the frame's pixels row by row.
inline uint64_t DigestOfPass(TOutcome outcome) {
    TDigest digest;
    digest.Byte(static_cast<uint8_t>(outcome));
    digest.I32(ViewWidth);
    digest.I32(ViewHeight);
    for (int32_t y = 0; y < ViewHeight; ++y) {
        const TScanLine& row = ScanLines[y];
        digest.Byte(row.State);
        if (row.State == 0) continue;
        digest.I32(row.XLeft);
        digest.I32(row.XRight);
        for (float value : {row.LeftUZ, row.LeftVZ, row.LeftIZ, row.RightUZ, row.RightVZ, row.RightIZ})
            digest.Float(value);
    }
    for (int32_t y = 0; y < BackBuffer->Height(); ++y)
        for (int32_t x = 0; x < BackBuffer->Width(); ++x) digest.U32(BackBuffer->Pixel(x, y));
    return digest.Value();
}

// A corner as the projection would leave it, for positions and texture
// coordinates that no twelve coordinates and repeat give.
struct TPlacedCorner {
    int32_t SX, SY, Z;
    float U, V;
};
using TPlacedCorners = std::array<TPlacedCorner, 4>;

struct TPass {
    std::string Name;
    int32_t Width, Height;
    std::array<int32_t, 12> Coords;  // corner 1 X, Y, Z, corner 2 X, Y, Z, …
    int32_t Repeat;
    TRenderMode Mode;
    // Where set, the walk and the fill run from these corners instead of
    // DrawPolygon from Coords and Repeat.
    std::optional<TPlacedCorners> Placed;
    int32_t SpanLength = kDefaultSpanLength;  // of rmSubdivided
};

struct TResult {
    TOutcome Outcome;
    uint64_t Digest;
};

// Runs one pass in a view of its own size, with the labelled texture.
inline TResult RunPass(const TPass& pass) {
    SetupView(pass.Width, pass.Height);
    test::CaptureLabelledTexture();
    TOutcome outcome = TOutcome::Drawn;
    try {
        if (!pass.Placed) {
            int32_t coords[12];
            for (int i = 0; i < 12; ++i) coords[i] = pass.Coords[i];
            DrawPolygon(coords, pass.Repeat, pass.Mode, pass.SpanLength, nullptr);
        } else {
            // DrawPolygon's steps after the projection.
            TFloatEnvironmentGuard floatEnvironment;
            BackBuffer->FillRect(0, 0, BackBuffer->Width(), BackBuffer->Height(), 0);
            for (int n = 0; n < 4; ++n) {
                const TPlacedCorner& c = (*pass.Placed)[n];
                test::PlaceCorner(n, c.SX, c.SY, c.Z, c.U, c.V);
            }
            ClearScanLines();
            ScanPolygonEdges([](int32_t a, int32_t b) { ScanEdge(a, b); });
            DrawScanLines(pass.Mode, ProcessorFillLoops(), pass.SpanLength);
        }
    } catch (const EFloatError& e) {
        outcome = OutcomeOf(e.Fault());
    }
    return {outcome, DigestOfPass(outcome)};
}

namespace detail {

using TCoords = std::array<int32_t, 12>;

inline constexpr int32_t kMin = INT32_MIN;
inline constexpr int32_t kMax = INT32_MAX;
inline constexpr TCoords kDefault = [] {
    TCoords corners{};
    for (std::size_t i = 0; i < corners.size(); ++i) corners[i] = kDefaultCorners[i];
    return corners;
}();

struct TView {
    int32_t Width, Height;
};
inline constexpr TView kWindow = {400, 289};

struct TShape {
    const char* Name;
    TView View;
    TCoords Coords;
    std::vector<int32_t> Repeats;  // each in both modes
};

struct TPlacedShape {
    const char* Name;
    TView View;
    std::array<std::array<int32_t, 3>, 4> Corners;  // SX, SY, Z; U and V of 0 or the repeat, as projected
    std::vector<int32_t> Repeats;
};

// "name, WxH, repeat r, mode"; without the repeat where it is 0.
inline std::string Label(const char* name, TView view, int32_t repeat, TRenderMode mode) {
    std::string label = std::string(name) + ", " + std::to_string(view.Width) + "x" + std::to_string(view.Height);
    if (repeat != 0) label += ", repeat " + std::to_string(repeat);
    return label + (mode == rmAffine ? ", affine" : ", perspective");
}

inline TCoords WithCoordinate(int index, int32_t value) {
    TCoords c = kDefault;
    c[index] = value;
    return c;
}

}  // namespace detail

// Every pass of the table, in the order of golden_digests.inc. Appending a
// pass, or changing one, needs that file made again.
inline std::vector<TPass> Passes() {
    using namespace detail;
    const std::vector<int32_t> all = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<int32_t> ends = {1, 8};

    // With Z = 1 a corner projects to (10 X + 200, −10 Y + 144) in the
    // window's view, wrapped to 32 bits; with Z = 10 to (X + 200, 144 − Y).
    const std::vector<TShape> shapes = {
        // Ordinary polygons.
        {"the window's default corners", kWindow, kDefault, all},
        {"a square at depth 10", kWindow, {-80, 80, 10, 80, 80, 10, 80, -80, 10, -80, -80, 10}, all},
        {"a diamond with a single-column top row", {100, 120}, {0, 50, 10, 40, 0, 10, 0, -50, 10, -40, 0, 10}, ends},
        {"the default corners in reverse order", kWindow, {-80, -80, 5, 80, -80, 20, 80, 80, 20, -80, 80, 5}, {2, 5}},
        {"a tilted quadrilateral", kWindow, {-150, 60, 4, 120, 110, 9, 170, -90, 30, -60, -130, 6}, {3, 6}},
        {"a crossed quadrilateral", kWindow, {-100, 100, 10, 100, -100, 10, 100, 100, 10, -100, -100, 10}, {4, 7}},
        {"a corner behind the eye", kWindow, {-80, 80, -5, 80, 80, 20, 80, -80, 20, -80, -80, 5}, {2, 8}},
        {"a far quadrilateral",
         kWindow,
         {-80000, 80000, 50000, 80000, 80000, 200000, 80000, -80000, 200000, -80000, -80000, 50000},
         {1, 4}},
        {"a quadrilateral far larger than the view", kWindow, {-1000, 900, 1, 1000, 900, 2, 1000, -900, 2, -1000, -900, 1},
         {3, 6}},
        {"a sliver one row high", kWindow, {-100, 0, 10, 100, 0, 10, 100, -1, 10, -100, -1, 10}, {5}},
        {"a sliver one column wide", kWindow, {0, 100, 10, 1, 100, 10, 1, -100, 10, 0, -100, 10}, {7}},
        {"rows 50 million columns wide", kWindow, {-80, 80, 5, 100000000, 80, 20, 100000000, -80, 20, -80, -80, 5},
         {2, 7}},

        // The default corners in other views.
        {"the window's default corners", {0, 0}, kDefault, {2}},
        {"the window's default corners", {0, 3}, kDefault, {3}},
        {"the window's default corners", {1, 1}, kDefault, {2, 7}},
        {"the window's default corners", {2, 2}, kDefault, {5}},
        {"the window's default corners", {17, 5}, kDefault, {1, 8}},
        {"the window's default corners", {401, 290}, kDefault, {8}},
        {"the window's default corners", {640, 480}, kDefault, {3, 8}},
        {"the window's default corners", {400, 1024}, kDefault, {2, 5}},
        {"the window's default corners", {1, 1024}, kDefault, {3}},
        {"the window's default corners", {1024, 1}, kDefault, {1}},
        {"the window's default corners", {40000, 3}, kDefault, {4}},
        {"the window's default corners", {70001, 2}, kDefault, {6}},
        {"a square at depth 10", {17, 5}, {-80, 80, 10, 80, 80, 10, 80, -80, 10, -80, -80, 10}, {4}},
        {"a square at depth 10", {640, 480}, {-80, 80, 10, 80, 80, 10, 80, -80, 10, -80, -80, 10}, {1}},

        // Depths 0, ±1 and the 32-bit ends; corners that meet; edges on and
        // just outside the view's first and last rows.
        {"depth 0 at corner 1", kWindow, {-80, 80, 0, 80, 80, 20, 80, -80, 20, -80, -80, 5}, {1}},
        {"depth 1 at corner 1", kWindow, {-80, 80, 1, 80, 80, 20, 80, -80, 20, -80, -80, 5}, ends},
        {"depth -1 at corner 1", kWindow, {-80, 80, -1, 80, 80, 20, 80, -80, 20, -80, -80, 5}, ends},
        {"depth -1 at corner 1", {17, 5}, {-80, 80, -1, 80, 80, 20, 80, -80, 20, -80, -80, 5}, {6}},
        {"depth -2^31 at corner 1", kWindow, {-80, 80, kMin, 80, 80, 20, 80, -80, 20, -80, -80, 5}, ends},
        {"depth 2^31-1 at corner 1", kWindow, {-80, 80, kMax, 80, 80, 20, 80, -80, 20, -80, -80, 5}, ends},
        {"depth 0 everywhere", kWindow, {-80, 80, 0, 80, 80, 0, 80, -80, 0, -80, -80, 0}, {8}},
        {"depth 1 everywhere", kWindow, {-80, 80, 1, 80, 80, 1, 80, -80, 1, -80, -80, 1}, ends},
        {"depth -1 everywhere", kWindow, {-80, 80, -1, 80, 80, -1, 80, -80, -1, -80, -80, -1}, ends},
        {"depth -2^31 everywhere", kWindow, {-80, 80, kMin, 80, 80, kMin, 80, -80, kMin, -80, -80, kMin}, {1}},
        {"depth 2^31-1 everywhere", kWindow, {-80, 80, kMax, 80, 80, kMax, 80, -80, kMax, -80, -80, kMax}, {8}},
        {"four corners on one point", kWindow, {0, 0, 1, 0, 0, 5, 0, 0, -3, 0, 0, kMax}, {1}},
        {"four corners on one point, one of depth 0", kWindow, {0, 0, 1, 0, 0, 0, 0, 0, -3, 0, 0, 5}, {8}},
        {"corners 1, 2 and 3, 4 meet: a line", kWindow, {-80, 80, 5, -160, 160, 10, 80, -80, 20, 40, -40, 10}, ends},
        {"depth 0 on a corner between two horizontal edges", kWindow, {-50, 100, 10, 0, 10, 0, 50, 100, 10, 0, -100, 10},
         ends},
        {"edges along row 0 and the last row", kWindow, {-100, 144, 10, 100, 144, 10, 100, -144, 10, -100, -144, 10},
         ends},
        {"edge along the last row", kWindow, {-100, 44, 10, 100, 44, 10, 100, -144, 10, -100, -144, 10}, ends},
        {"edges along the rows just outside the view", kWindow,
         {-100, 145, 10, 100, 145, 10, 100, -145, 10, -100, -145, 10}, ends},

        // Spans over the whole 32-bit range: Y = 1503238568 wraps to row
        // −2^31, Y = −214748350 gives row 2^31 − 4; X = 214748332 gives
        // column 2^31 − 128, X = 1073741804 wraps to column −2^31, and
        // X = 214748344 a crossing column beyond 32 bits.
        {"rows from -2^31 to 2^31-4", kWindow, {0, 1503238568, 1, 10, 1503238568, 1, 10, -214748350, 1, 0, -214748350, 1},
         ends},
        {"rows from -2^31 to 2^31-4", {400, 1024},
         {0, 1503238568, 1, 10, 1503238568, 1, 10, -214748350, 1, 0, -214748350, 1}, {3}},
        {"columns from -2^31 to 2^31-128", kWindow,
         {1073741804, 10, 1, 214748332, 10, 1, 214748332, -10, 1, 1073741804, -10, 1}, ends},
        {"columns from -2^31 to 2^31-128", {40000, 3},
         {1073741804, 10, 1, 214748332, 10, 1, 214748332, -10, 1, 1073741804, -10, 1}, {5}},
        {"a crossing column beyond 32 bits", kWindow, {214748344, 0, 1, 80, 80, 20, 80, -80, 20, -80, -80, 5}, ends},

        // 1/z passing through 0 inside the frame, at a row's end, and left of it.
        {"1/z through 0 inside the frame", kWindow, {-163, -93, -5, 101, 96, -5, 49, 33, 5, 144, 178, 5}, ends},
        {"1/z through 0 inside the frame", {640, 480}, {-163, -93, -5, 101, 96, -5, 49, 33, 5, 144, 178, 5}, {2}},
        {"1/z through 0 inside the frame, at a row's end", kWindow,
         {138, -200, 7, 62, -36, 8, 34, -23, 4, -34, -27, -2}, ends},
        {"1/z through 0 left of the frame", kWindow, {-136, 0, 3, 138, -69, -9, -86, -191, 8, -185, 185, 5}, ends},
        {"1/z through 0 left of the frame, again", kWindow, {-134, -26, 2, 159, -24, -8, -4, 198, -6, 137, -147, 6},
         ends},

        // Coordinates at the ends of the 32-bit range.
        {"every coordinate -2^31", kWindow, {kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin}, {2}},
        {"every coordinate 2^31-1", kWindow, {kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax},
         {3}},
        {"X and Y at the range ends, depth 1", kWindow,
         {kMin, kMax, 1, kMax, kMax, 1, kMax, kMin, 1, kMin, kMin, 1}, {4}},
        {"X and Y at the range ends, depth -1", kWindow,
         {kMin, kMax, -1, kMax, kMax, -1, kMax, kMin, -1, kMin, kMin, -1}, {5}},
        {"corner 1 X = -2^31", kWindow, WithCoordinate(0, kMin), {6}},
        {"corner 2 X = 2^31-1", kWindow, WithCoordinate(3, kMax), {7}},
        {"corner 3 Y = -2^31", kWindow, WithCoordinate(7, kMin), {8}},
        {"corner 4 Y = 2^31-1", kWindow, WithCoordinate(10, kMax), {1}},
        {"corner 2 Z = -2^31", kWindow, WithCoordinate(5, kMin), {2}},
    };

    // Projected positions that no coordinates give: odd rows and columns
    // at the ends of the range, and 1/z through exactly 0 (from −1 to 1
    // over 256 columns the steps are exact).
    const std::vector<TPlacedShape> placed = {
        {"placed: rows from -2^31 to 2^31-1", kWindow, {{{100, kMin, 1}, {300, kMin, 1}, {300, kMax, 1}, {100, kMax, 1}}},
         ends},
        {"placed: columns from -2^31 to 2^31-128", kWindow,
         {{{kMin, 10, 1}, {2147483519, 10, 1}, {2147483519, 200, 1}, {kMin, 200, 1}}}, ends},
        {"placed: an upper end at column 2^31-1", kWindow, {{{kMax, 10, 1}, {300, 10, 1}, {300, 200, 1}, {100, 200, 1}}},
         {3}},
        {"placed: an upper end at column 2^31-1 above the view", kWindow,
         {{{kMax, -10, 1}, {300, -10, 1}, {300, -1, 1}, {100, -1, 1}}}, {4}},
        {"placed: 1/z exactly 0 at column 228", kWindow, {{{100, 0, -1}, {356, 0, 1}, {356, 100, 1}, {100, 100, -1}}},
         ends},
        {"placed: 1/z exactly 0 at column -72", kWindow, {{{-200, 0, -1}, {56, 0, 1}, {56, 100, 1}, {-200, 100, -1}}},
         ends},
    };

    std::vector<TPass> passes;
    for (const TShape& s : shapes)
        for (int32_t repeat : s.Repeats)
            for (TRenderMode mode : {rmAffine, rmPerspective})
                passes.push_back({Label(s.Name, s.View, repeat, mode), s.View.Width, s.View.Height, s.Coords, repeat,
                                  mode, std::nullopt});
    for (const TPlacedShape& s : placed)
        for (int32_t repeat : s.Repeats)
            for (TRenderMode mode : {rmAffine, rmPerspective}) {
                const float r = static_cast<float>(repeat);
                const float u[4] = {0, r, r, 0}, v[4] = {0, 0, r, r};
                TPlacedCorners corners;
                for (int n = 0; n < 4; ++n)
                    corners[n] = {s.Corners[n][0], s.Corners[n][1], s.Corners[n][2], u[n], v[n]};
                passes.push_back({Label(s.Name, s.View, repeat, mode), s.View.Width, s.View.Height, {}, repeat, mode,
                                  corners});
            }

    // Texture coordinates at the ends of the float range, at depth 1 (so
    // u/z is u): the way to a step or a sum that leaves it. From corners
    // the projection gives, with u and v at most 8, none comes near it.
    const float top = std::numeric_limits<float>::max();
    const float nearTop = top - 1000 * 0x1p104f;  // 1000 ulps below; steps of 0.6 ulp round up to 1
    const struct {
        const char* Name;
        TPlacedCorners Corners;
    } overflows[] = {
        {"placed: a u/z step past the float range in the walk",
         {{{100, 10, 1, -top, 0}, {200, 11, 1, top, 0}, {200, 40, 1, top, 1}, {100, 40, 1, -top, 1}}}},
        {"placed: a step past the float range in a row",
         {{{100, 10, 1, -top, 0}, {101, 10, 1, top, 0}, {101, 20, 1, top, 1}, {100, 20, 1, -top, 1}}}},
        {"placed: u past the float range before column 0",
         {{{-1666, 10, 1, nearTop, 0}, {0, 10, 1, top, 0}, {0, 20, 1, top, 1}, {-1666, 20, 1, nearTop, 1}}}},
        {"placed: u past the float range right of the frame only",
         {{{400, 10, 1, nearTop, 0}, {2066, 10, 1, top, 0}, {2066, 20, 1, top, 1}, {400, 20, 1, nearTop, 1}}}},
    };
    for (const auto& o : overflows)
        for (TRenderMode mode : {rmAffine, rmPerspective})
            passes.push_back({Label(o.Name, kWindow, 0, mode), kWindow.Width, kWindow.Height, {}, 1, mode, o.Corners});

    // The subdivided filler: every pass above at the usual span of 16, and
    // the default picture at every span length from 1 to longer than its rows.
    const size_t wholeRowPasses = passes.size();
    for (size_t i = 0; i < wholeRowPasses; ++i) {
        if (passes[i].Mode != rmPerspective) continue;
        TPass pass = passes[i];
        pass.Name = pass.Name.substr(0, pass.Name.rfind(", perspective")) + ", subdivided every 16";
        pass.Mode = rmSubdivided;
        pass.SpanLength = 16;
        passes.push_back(pass);
    }
    for (int32_t span : {1, 2, 3, 4, 8, 32, 64, 200, 201, 16384}) {
        passes.push_back({std::string("the window's default corners, 400x289, repeat 2, subdivided every ") +
                              std::to_string(span),
                          kWindow.Width, kWindow.Height, kDefault, 2, rmSubdivided, std::nullopt, span});
    }
    return passes;
}

}  // namespace texmap::golden
