// The learner's instruments: the texel trace of a pass, the texel distance,
// the error map and its colours, the pixel probe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "comparison_colour.h"
#include "demo_pass.h"
#include "error_map.h"
#include "labelled_texture.h"
#include "pass_trace.h"
#include "pixel_probe.h"
#include "renderer.h"
#include "texel_trace.h"

namespace texmap {
namespace {

// The traces and maps here are worked out from the table the last pass left, not recorded while it
// draws, so what a test gets depends on which pass ran last. The two helpers keep a pass and its
// trace together.
class InstrumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetupView(kDefaultViewWidth, kDefaultViewHeight);
        test::CaptureLabelledTexture();
    }
    void TearDown() override { ReleaseView(); }

    // Reads the result without checking it, so it is meant for texts that all convert; a failure
    // would be lost along with the local variable.
    static TCorners Corners(const TCoordinateTexts& texts) {
        std::optional<TPassFailure> failure;
        return *ConvertFields(texts, failure);
    }
    // The trace has to follow its own pass directly and be given the same mode and span length,
    // because another pass would replace the table it reads. If DrawPolygon throws, the exception
    // goes on to the test and there is no trace.
    static TPassTrace Traced(const TCorners& corners, int32_t repeat, TRenderMode mode, int32_t span = 16) {
        int32_t coords[12];
        std::copy(corners.begin(), corners.end(), coords);
        DrawPolygon(coords, repeat, mode, span, {});
        return TraceLastPass(mode, span);
    }
};

// Corners whose perspective fill divides by 1/z = 0 inside the frame (and
// whose affine pass draws).
const TCoordinateTexts kFailsInPerspectiveFill = {"-163", "-93", "-5", "101", "96", "-5",
                                                  "49",   "33",  "5",  "144", "178", "5"};
// A square at one depth: rows 64 to 223, columns 120 to 280.
const TCoordinateTexts kEqualDepthSquare = {"-80", "80", "10", "80", "80", "10", "80", "-80", "10", "-80", "-80", "10"};

// Floats are compared by their bits where the exact value counts, since == takes 0.0 and -0.0 as
// equal. memcpy is the well-defined way to reach the bits.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Picks samples by their x, both ends included, not by their place in the list, so the tests can
// name screen columns for a row that starts anywhere.
std::vector<int32_t> TexelColumns(const std::vector<TTexelSample>& samples, int32_t from, int32_t to) {
    std::vector<int32_t> columns;
    for (const TTexelSample& s : samples)
        if (s.x >= from && s.x <= to) columns.push_back(TexelIndex(s.ku));
    return columns;
}

TEST(TexelTrace, TheRowOfTheFirstWorkedExampleInBothModes) {
    // After state and both ends come u/z, v/z and 1/z at the left and then at the right. So u goes
    // from 0 / 0.25 = 0 to 0.125 / 0.0625 = 2, and v is 1 at both ends, which is why kv is 127 all
    // along.
    TScanLine row{2, 40, 240, 0.0f, 0.25f, 0.25f, 0.125f, 0.0625f, 0.0625f};
    std::vector<TTexelSample> affine, perspective;
    TraceRow(rmAffine, 16, row, 400, affine);
    TraceRow(rmPerspective, 16, row, 400, perspective);
    // Both ends are drawn: 240 - 40 + 1 = 201 columns.
    ASSERT_EQ(affine.size(), 201u);
    ASSERT_EQ(perspective.size(), 201u);
    for (std::size_t i = 0; i < affine.size(); ++i) {
        EXPECT_EQ(affine[i].x, 40 + static_cast<int32_t>(i));
        EXPECT_EQ(TexelIndex(affine[i].kv), 127);
        EXPECT_EQ(TexelIndex(perspective[i].kv), 127);
        EXPECT_EQ(affine[i].c, 0.0f);
        EXPECT_FALSE(affine[i].divided);
        EXPECT_TRUE(perspective[i].divided);
    }
    // Affine u grows by 2 / 200 = 0.01 a column, or 1.27 texels, and the fraction is cut off: 3 ×
    // 1.27 = 3.81 gives 3 and 4 × 1.27 = 5.08 gives 5, so texel 4 is skipped.
    EXPECT_EQ(TexelColumns(affine, 40, 51), (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13}));
    // Rounding leaves u just under 1 after 100 steps, so the texel is 126 and not 127. One column
    // on, 1.01 × 127 = 128.27 gives 128, whose low seven bits are 0.
    EXPECT_EQ(affine[100].a, 0.99999934f);
    EXPECT_EQ(TexelColumns(affine, 140, 141), (std::vector<int32_t>{126, 0}));
    EXPECT_EQ(TexelColumns(affine, 236, 240), (std::vector<int32_t>{120, 122, 123, 124, 125}));
    // The products before their low seven bits: u = 1.9999985 at x = 240.
    EXPECT_EQ(affine[200].a, 1.9999985f);
    EXPECT_EQ(affine[200].ku, 253);
    EXPECT_EQ(affine[0].b, 1.0f);
    EXPECT_EQ(affine[0].kv, 127);

    EXPECT_EQ(TexelColumns(perspective, 40, 51), (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3}));
    // Halfway along, u/z is 0.0625 and 1/z is 0.15625, so u is 0.4 and the texel 0.4 × 127 = 50.8,
    // cut to 50. The affine row is already at 126 there.
    EXPECT_EQ(TexelColumns(perspective, 140, 140), (std::vector<int32_t>{50}));
    EXPECT_EQ(TexelColumns(perspective, 200, 201), (std::vector<int32_t>{127, 1}));
    EXPECT_EQ(TexelColumns(perspective, 236, 240), (std::vector<int32_t>{106, 111, 116, 120, 126}));
    // The running values of the left end, as the table holds them.
    EXPECT_EQ(perspective[0].a, 0.0f);
    // In a perspective sample a, b and c are u/z, v/z and 1/z; in an affine one a and b are u and
    // v themselves and c is 0.
    EXPECT_EQ(perspective[0].b, 0.25f);
    EXPECT_EQ(perspective[0].c, 0.25f);
    EXPECT_EQ(perspective[1].a, 0.000625f);
    // d = max(|Δku|, |Δkv|) at the last column: 253 against 254.
    EXPECT_EQ(perspective[200].ku, 254);
    // The distance is taken between the full products, 253 and 254, not between the texels 125 and
    // 126. That matters where the texture repeats: 126 and 128 are 2 apart, although their texels
    // are 126 and 0.
    EXPECT_EQ(TexelDistance(affine[200], perspective[200]), 1);
}

TEST(TexelTrace, ARowReachingOutsideTheFrameIsTracedOverItsColumnsInTheFrame) {
    // The row covers 601 columns, -100 to 500, of which the 400 in the frame should be traced. The
    // values at x = 0 still depend on the 100 steps before it.
    TScanLine row{2, -100, 500, 0.0f, 0.25f, 0.25f, 0.125f, 0.0625f, 0.0625f};
    for (const TRenderMode mode : {rmAffine, rmPerspective, rmSubdivided}) {
        std::vector<TTexelSample> samples;
        TraceRow(mode, 8, row, 400, samples);
        ASSERT_EQ(samples.size(), 400u);
        EXPECT_EQ(samples.front().x, 0);
        EXPECT_EQ(samples.back().x, 399);
    }
    // In the subdivided mode, span starts (XLeft + 8k) are perspective columns.
    std::vector<TTexelSample> samples;
    TraceRow(rmSubdivided, 8, row, 400, samples);
    // Spans are counted from the row's own left end, not from the frame's edge: the first start
    // inside the frame is -100 + 8 × 13 = 4, not 0.
    for (const TTexelSample& s : samples) EXPECT_EQ(s.divided, (s.x + 100) % 8 == 0) << s.x;
}

TEST(TexelDistance, IsTheLargerDifferenceWithoutOverflow) {
    const TTexelSample low{0, INT32_MIN, 5, 0, 0, 0, false};
    const TTexelSample high{0, INT32_MAX, 7, 0, 0, 0, false};
    // INT32_MAX - INT32_MIN is 4294967295, too large for 32 bits, so the subtraction has to be
    // done in a wider type. The other coordinate differs by just 2 and loses.
    EXPECT_EQ(TexelDistance(low, high), 4294967295);
    EXPECT_EQ(TexelDistance(high, low), 4294967295);
    EXPECT_EQ(TexelDistance(TTexelSample{0, 3, -9, 0, 0, 0, false}, TTexelSample{0, 1, 1, 0, 0, 0, false}), 10);
    EXPECT_EQ(TexelDistance(high, high), 0);
}

TEST_F(InstrumentsTest, TheEqualDepthSquareDiffersOnlyInColumn280) {
    const TCorners corners = Corners(kEqualDepthSquare);
    const TPassTrace affine = Traced(corners, 1, rmAffine);
    const TPassTrace perspective = Traced(corners, 1, rmPerspective);
    const TErrorMap map = CompareTraces(affine, perspective);
    // Traced row by row from the table both passes left, the map is the same.
    EXPECT_EQ(ErrorMapOfLastTable(rmAffine).distance, map.distance);
    // 160 rows of 161 columns make 25760 pixels drawn by both modes. One column differs, which is
    // 160 pixels, each by 1.
    EXPECT_EQ(map.compared, 160 * 161);
    EXPECT_EQ(map.differing, 160);
    EXPECT_EQ(map.maximum, 1);
    EXPECT_EQ(map.MeanText(), "0.01");  // 160 / 25760 = 0.0062
    EXPECT_EQ(map.DifferingPercentText(), "0.6");
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x) {
            const int64_t d = map.distance[static_cast<std::size_t>(y) * map.width + x];
            const bool inside = y >= 64 && y <= 223 && x >= 120 && x <= 280;
            ASSERT_EQ(d, !inside ? -1 : x == 280 ? 1 : 0) << x << "," << y;
        }
    // At one depth both modes have the same u in exact arithmetic, and just rounding parts them.
    // In the last column affine u is 1.0000015, so 127.0002 is cut to 127, while perspective stays
    // a little under 1 and gives 126.
    const TTexelSample* a = affine.At(280, 100);
    const TTexelSample* p = perspective.At(280, 100);
    ASSERT_TRUE(a && p);
    EXPECT_EQ(TexelIndex(a->ku), 127);
    EXPECT_EQ(a->a, 1.0000015f);
    EXPECT_EQ(TexelIndex(p->ku), 126);
    EXPECT_EQ(ErrorMapLegend(map),
              "error map: texel distance 0 to 1, mean 0.01, 0.6% of 25760 pixels differ; grey: 0 (the same texel), "
              "dark blue to yellow: 1 to 1 texels, linearly; black: not drawn");
}

// The texel at (ku AND 127, kv AND 127) is the frame's pixel, and the frame
// is black wherever the trace has no pixel: over random passes of every mode.
TEST_F(InstrumentsTest, TheTraceIsTheFrameOnRandomPasses) {
    // The seed is fixed, so a failing pass number names the same pass on the next run with the
    // same library.
    std::mt19937 random(20);
    std::uniform_int_distribution<int32_t> coordinate(-300, 300), depth(-40, 400), spans(1, 40), repeats(1, 8);
    int traced = 0;
    for (int pass = 0; pass < 300; ++pass) {
        int32_t coords[12];
        // Every third value is a depth, and its range takes in 0 and negative numbers, so some
        // passes fail by design. They are skipped below, and the count at the end makes sure that
        // enough were left to check.
        for (int i = 0; i < 12; ++i) coords[i] = i % 3 == 2 ? depth(random) : coordinate(random);
        const TRenderMode mode = static_cast<TRenderMode>(pass % 3);
        const int32_t span = spans(random);
        try {
            DrawPolygon(coords, repeats(random), mode, span, {});
        } catch (const EFloatError&) {
            continue;
        }
        ++traced;
        const TPassTrace trace = TraceLastPass(mode, span);
        for (int32_t y = 0; y < ViewHeight; ++y) {
            const TColor* row = BackBuffer->Row(y);
            std::vector<bool> drawn(static_cast<std::size_t>(ViewWidth));
            // The samples of row y run from rowStarts[y] up to but not including rowStarts[y + 1].
            // A row with nothing drawn has two equal starts, and the last row needs one entry
            // beyond the number of rows.
            for (std::size_t i = trace.rowStarts[y]; i < trace.rowStarts[y + 1]; ++i) {
                const TTexelSample& s = trace.samples[i];
                drawn[s.x] = true;
                ASSERT_EQ(row[s.x], TextureMap[TexelIndex(s.ku)][TexelIndex(s.kv)])
                    << "pass " << pass << " at " << s.x << "," << y;
            }
            // The buffer held earlier passes' pictures, so this also shows that nothing of them is
            // left outside the new one.
            for (int32_t x = 0; x < ViewWidth; ++x)
                if (!drawn[x]) {
                    ASSERT_EQ(row[x], 0u) << "pass " << pass << " at " << x << "," << y;
                }
        }
    }
    EXPECT_GT(traced, 100);
}

TEST_F(InstrumentsTest, TexelLinesAreTheSamplesWithFloatsThatReadBack) {
    const TPassTrace trace = Traced(Corners(DefaultFieldTexts()), 2, rmPerspective);
    const std::string text = TexelLines(trace);
    std::istringstream lines(text);
    std::string line;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        const TTexelSample& s = trace.samples[count++];
        std::istringstream fields(line);
        int32_t x, y, ku, kv;
        std::string a, b, c;
        fields >> x >> y >> ku >> kv >> a >> b >> c;
        ASSERT_TRUE(fields) << line;
        EXPECT_EQ(x, s.x);
        // Comparing addresses shows that At finds this very sample and not another with equal
        // values.
        EXPECT_EQ(trace.At(x, y), &s);
        EXPECT_EQ(ku, s.ku);
        EXPECT_EQ(kv, s.kv);
        EXPECT_EQ(Bits(std::strtof(a.c_str(), nullptr)), Bits(s.a)) << line;
        EXPECT_EQ(Bits(std::strtof(b.c_str(), nullptr)), Bits(s.b)) << line;
        EXPECT_EQ(Bits(std::strtof(c.c_str(), nullptr)), Bits(s.c)) << line;
        // Fifteen is the longest a float needs: a sign, nine digits with their point and an
        // exponent, as in -1.17549435e-38.
        EXPECT_LE(a.size(), 15u) << line;
    }
    EXPECT_EQ(count, trace.samples.size());
    // Row 104 of the default picture (the second worked example) starts at x = 40, u/z 0, v/z 0.1499999, 1/z 0.2.
    EXPECT_NE(text.find("\n40 104 0 95 0 0.1499999 0.2\n"), std::string::npos);
    EXPECT_EQ(ShortestText(0.2f), "0.2");
    EXPECT_EQ(ShortestText(-0.0f), "-0");
}

// The page's module has no floating-point std::to_chars: ShortestText
// writes its form by hand there, which must be to_chars's, digit for digit.
TEST(ShortestText, IsTheFormOfToChars) {
#if !defined(__cpp_lib_to_chars)
    GTEST_SKIP() << "this standard library has no floating-point std::to_chars to compare with";
#else
    std::mt19937 random(7);
    std::vector<float> values = {0.2f, 1e-06f, 1.7411076e-06f, 16909320.0f, 1e7f, 123456789.0f, 1e10f, 3.4028235e38f,
                                 1.4e-45f, 1.1754944e-38f, 0.1f, 100.0f, 1234.5f, 0.001f, 0.0001f};
    // Every power of two a float can hold, from the smallest subnormal up. At a power of two the
    // next float below is usually nearer than the next above, a case that is easy to get wrong
    // when looking for the shortest digits.
    for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
    for (int i = 0; i < 200000; ++i) {
        // Random bits spread the values over all exponents; the patterns that are infinities or
        // NaNs are left out. The later loop adds numbers of ordinary size.
        const uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
    }
    std::uniform_real_distribution<float> ordinary(-4.0f, 4.0f);
    for (int i = 0; i < 100000; ++i) values.push_back(ordinary(random));
    for (const float value : values) {
        char expected[64];
        // Without a precision, to_chars writes the shortest text that reads back to the same
        // float. It adds no terminating zero, so the comparison uses the end it returns.
        const auto end = std::to_chars(expected, expected + sizeof expected, value).ptr;
        std::string text;
        AppendShortestWithoutToChars(text, value);
        ASSERT_EQ(text, std::string(expected, end)) << Bits(value);
        ASSERT_EQ(ShortestText(value), text);
    }
#endif
}

// The texts' hexadecimal is printf's, which the page's module does without.
TEST(NumberText, HexIsPrintfs) {
    for (const unsigned long value : {0ul, 0x1Ful, 0xABul, 0x202Eul, 0xE0001ul, 0xFFFFFFFFul})
        for (const int digits : {1, 2, 4})
            for (const THexCase hexCase : {THexCase::lower, THexCase::upper}) {
                char expected[32];
                std::snprintf(expected, sizeof expected, hexCase == THexCase::lower ? "%0*lx" : "%0*lX", digits, value);
                // The text starts with a character so that the check also shows AppendHex adding
                // to what is there. The digits are a minimum, filled with zeros: 0x1F at 4 gives
                // 001f, while 0xE0001 at 2 keeps its five digits.
                std::string text = "=";
                AppendHex(text, value, digits, hexCase);
                EXPECT_EQ(text, std::string("=") + expected) << value << ' ' << digits;
            }
}

// CIELAB L* of an sRGB colour (D65 white), from the standard formulas.
double Lightness(uint32_t rgb) {
    const auto linear = [](uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The colour is read as 0xRRGGBB and the red channel is not masked, so nothing may be set
    // above 24 bits. White gives y = 1 and a lightness of 100, black gives 0.
    const double y = 0.2126 * linear(rgb >> 16) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear(rgb & 0xFF);
    const double f = y > 216.0 / 24389 ? std::cbrt(y) : (24389.0 / 27 * y + 16) / 116;
    return 116 * f - 16;
}

TEST(ErrorMapColours, TheRampRisesInLightnessAndNoDistanceLooksLikeAgreement) {
    for (int level = 1; level < kRampLevels; ++level)
        EXPECT_GT(Lightness(kRampRgb[level]), Lightness(kRampRgb[level - 1])) << level;
    for (int level = 0; level < kRampLevels; ++level) {
        const uint32_t c = RampColour(level);
        // A TColor has red in its lowest byte, the reverse of the order Lightness reads from
        // kRampRgb.
        const int32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        // No grey in the ramp, so the grey of d = 0 (and black) is no distance's colour.
        EXPECT_GE(std::max({r, g, b}) - std::min({r, g, b}), 60) << level;
    }
    // The levels rise with d, from the darkest at 1 to the brightest at the maximum.
    EXPECT_EQ(RampLevel(1, 37), 0);
    EXPECT_EQ(RampLevel(37, 37), kRampLevels - 1);
    // With a maximum of 1 the distance is both the smallest and the largest; the brightest level
    // wins.
    EXPECT_EQ(RampLevel(1, 1), kRampLevels - 1);
    EXPECT_EQ(RampLevel(4294967295, 4294967295), kRampLevels - 1);
    for (int64_t d = 2; d <= 1000; ++d) EXPECT_LE(RampLevel(d - 1, 1000), RampLevel(d, 1000));
    EXPECT_EQ(ErrorMapColour(-1, 10, 0xFFFFFFu), 0u);
    EXPECT_EQ(ErrorMapColour(0, 10, 0xFFFFFFu), Rgb(96, 96, 96));
    // Agreement on a black texel is still drawn as a dark grey, 24, so it cannot be mistaken for
    // the pure black of a pixel that was not drawn.
    EXPECT_EQ(ErrorMapColour(0, 10, 0), Rgb(24, 24, 24));
    EXPECT_EQ(ErrorMapColour(10, 10, 0), RampColour(kRampLevels - 1));
}

TEST(ErrorMapFigures, MeanAndShareAreRoundedHalfUpInIntegers) {
    struct TCase {
        uint64_t sum;
        int64_t compared, differing;
        const char* mean;
        const char* percent;
    };
    // 1999 / 200 = 9.995 becomes 10.00 and 1 / 200 = 0.005 becomes 0.01, both exact halves rounded
    // up. With nothing compared there is no division and the texts are zero. In the last case 2^56
    // × 100 is about 7.2e18, which still fits 64 bits.
    const TCase cases[] = {
        {0, 0, 0, "0.00", "0.0"},          {1, 3, 1, "0.33", "33.3"},         {2, 3, 2, "0.67", "66.7"},
        {1999, 200, 199, "10.00", "99.5"}, {1, 200, 1, "0.01", "0.5"},        {0, 5, 0, "0.00", "0.0"},
        {(1ull << 56), 1 << 24, 1 << 24, "4294967296.00", "100.0"},
    };
    for (const TCase& c : cases) {
        TErrorMap map;
        map.sum = c.sum;
        map.compared = c.compared;
        map.differing = c.differing;
        EXPECT_EQ(map.MeanText(), c.mean) << c.sum << "/" << c.compared;
        EXPECT_EQ(map.DifferingPercentText(), c.percent) << c.differing << "/" << c.compared;
    }
}

TEST_F(InstrumentsTest, TheProbeOfAPixelInBothModes) {
    const TCorners defaults = Corners(DefaultFieldTexts());
    const std::string json = ProbeJson(defaults, 2, 240, 104);
    EXPECT_EQ(json.substr(0, json.find(", \"affine\"")),
              "{\"x\": 240, \"y\": 104, \"row\": {\"state\": 2, \"xLeft\": 40, \"xRight\": 240, \"leftUZ\": 0, "
              "\"leftVZ\": 0.1499999, \"leftIZ\": 0.2, \"rightUZ\": 0.1, \"rightVZ\": 0, \"rightIZ\": 0.05}");
    // (125, 0) in affine, (126, 0) in perspective: the second worked example's last pixel.
    EXPECT_NE(json.find("\"tu\": 125, \"tv\": 0"), std::string::npos) << json;
    // At this end u is 0.1 / 0.05 = 2, so perspective has 254 and texel 126. Affine stays just
    // under 2, has 253 and texel 125, and the distance is 1.
    EXPECT_NE(json.find("\"tu\": 126, \"tv\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"distance\": 1}"), std::string::npos) << json;
    // Neither mode draws the top-left corner.
    EXPECT_EQ(ProbeJson(defaults, 2, 0, 0).substr(ProbeJson(defaults, 2, 0, 0).find(", \"affine\"")),
              ", \"affine\": null, \"perspective\": null, \"distance\": null}");
    // A row of no crossings: above the square.
    EXPECT_EQ(ProbeJson(Corners(kEqualDepthSquare), 1, 200, 10),
              "{\"x\": 200, \"y\": 10, \"row\": null, \"affine\": null, \"perspective\": null, \"distance\": null}");
}

TEST_F(InstrumentsTest, TheProbeOfAPassThatFailsInTheFill) {
    const std::string json = ProbeJson(Corners(kFailsInPerspectiveFill), 2, 240, 144);
    EXPECT_NE(json.find("\"perspective\": {\"error\": \"Floating point division by zero.\"}"), std::string::npos)
        << json;
    // The modes are probed separately: a perspective pass that fails leaves its error in its own
    // place, and affine still has its values. With one side missing there is no distance.
    EXPECT_NE(json.find("\"affine\": {\"u\": "), std::string::npos) << json;
    EXPECT_NE(json.find("\"distance\": null}"), std::string::npos) << json;
    EXPECT_EQ(json.find("subdivided"), std::string::npos);
}

TEST_F(InstrumentsTest, TheProbeGainsTheSubdividedModeWithASpanLength) {
    const TCorners defaults = Corners(DefaultFieldTexts());
    // x = 40 + 16 × 12 = 232 is a span start; 233 is an affine column.
    const std::string start = ProbeJson(defaults, 2, 232, 104, 16);
    // A span start reports the running values it divides, beginning with uz, while a column
    // between starts reports u directly.
    EXPECT_NE(start.find("\"subdivided\": {\"spanStart\": true, \"uz\": "), std::string::npos) << start;
    const std::string between = ProbeJson(defaults, 2, 233, 104, 16);
    EXPECT_NE(between.find("\"subdivided\": {\"spanStart\": false, \"u\": "), std::string::npos) << between;
    // A span length of 1 is the perspective frame: distance 0 from it everywhere.
    const std::string one = ProbeJson(defaults, 2, 233, 104, 1);
    // The first distance closes the subdivided part and is its own distance from perspective; the
    // second is the affine one.
    EXPECT_NE(one.find("\"distance\": 0}, \"distance\": "), std::string::npos) << one;
}

}  // namespace
}  // namespace texmap
