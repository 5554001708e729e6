// The pass as every front end runs it: what it leaves on show (title,
// report, the field it names) for the window's cases.
#include "demo_pass.h"
#include "error_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comparison_colour.h"
#include "labelled_texture.h"
#include "pass_report.h"
#include "renderer.h"
#include "window_titles.h"

namespace texmap {
namespace {

// A pass draws into the shared BackBuffer from the shared texture, so each test gets a view of the
// default size and the labelled texture first and gives the view back at the end. Within one test
// the buffer lives on from pass to pass: a frame needed later has to be taken with CopyBackBuffer
// before the next pass runs.
class DemoPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetupView(kDefaultViewWidth, kDefaultViewHeight);
        test::CaptureLabelledTexture();
    }
    void TearDown() override { ReleaseView(); }
};

// No mode has this title, so finding it after a pass means the pass left the title alone, and
// finding a mode's title means the pass set it.
constexpr std::string_view kBefore = "the title before";
// These two strings are built at start-up and kPassCases copies them, so they have to stay above
// it: objects in one file are initialised in the order of their definitions.
const std::string kAffine(ModeTitle(rmAffine));
const std::string kPerspective(ModeTitle(rmPerspective));

// Corners whose perspective fill divides by 1/z = 0 inside the frame (and
// whose affine pass draws): the pass fails after its title has changed.
const TCoordinateTexts kFailsInPerspectiveFill = {"-163", "-93", "-5", "101", "96", "-5",
                                                  "49",   "33",  "5",  "144", "178", "5"};

// Begins with the default texts and overwrites the listed fields, so a case spells out just what
// it changes. A field's index is 3 × corner + place, with the depth in the third place: {2, "0"}
// sets the first corner's depth. The index has to be 0 to 11, and if a field is listed twice the
// later text stays.
TCoordinateTexts WithTexts(std::initializer_list<std::pair<std::size_t, std::string>> changes) {
    TCoordinateTexts texts = DefaultFieldTexts();
    for (const auto& [field, text] : changes) texts[field] = text;
    return texts;
}

// Several expectations are not stored but follow from these members: a title other than kBefore
// means the fill was reached, badField below 0 means the texts became corners, and presented means
// there is no failure. A new case has to keep them consistent with one another.
struct TPassCase {
    const char* name;
    TCoordinateTexts texts;
    TRenderMode mode;
    std::string title;    // after the pass
    bool presented;
    std::string message;  // as reported; empty when presented
    int badField;         // -1: none
};

// The cases stop at different stages. A text that does not convert leaves the old title and no
// corners; depth 0 leaves the old title but has corners; a failure in the fill has both corners
// and the new title. The case with two bad fields lists 9 before 1 on purpose: the lower field is
// reported, not the first one listed. Literals such as "\xAE" "12" are split because a hexadecimal
// escape would otherwise take the digits 1 and 2 as its own.
const TPassCase kPassCases[] = {
    {"the defaults, affine", DefaultFieldTexts(), rmAffine, kAffine, true, "", -1},
    {"the defaults, perspective", DefaultFieldTexts(), rmPerspective, kPerspective, true, "", -1},
    {"a word", WithTexts({{4, "abc"}}), rmAffine, std::string(kBefore), false, "'abc' is not a valid integer value.", 4},
    {"two bad fields: the first is reported", WithTexts({{9, "later"}, {1, "x"}}), rmPerspective,
     std::string(kBefore), false, "'x' is not a valid integer value.", 1},
    {"a trailing space", WithTexts({{0, "12 "}}), rmAffine, std::string(kBefore), false,
     "'12 ' is not a valid integer value.", 0},
    {"an empty last field", WithTexts({{11, ""}}), rmAffine, std::string(kBefore), false,
     "'' is not a valid integer value.", 11},
    {"the report keeps the text as typed", WithTexts({{6, "\xE2\x80\xAE" "12"}}), rmAffine, std::string(kBefore), false,
     "'\xE2\x80\xAE" "12' is not a valid integer value.", 6},
    {"depth 0 on an edge: fails before the fill", WithTexts({{2, "0"}}), rmAffine, std::string(kBefore), false,
     "Floating point division by zero.", -1},
    {"1/z through 0 while filling: the title has changed", kFailsInPerspectiveFill, rmPerspective, kPerspective,
     false, "Floating point division by zero.", -1},
    {"a texel product out of range", {"-132", "91", "-7", "-70", "-140", "6", "189", "30", "6", "133", "-6", "-3"},
     rmPerspective, kPerspective, false, "Invalid floating point operation.", -1},
};

TEST_F(DemoPassTest, LeavesTheTitleTheReportAndTheBadField) {
    for (const TPassCase& c : kPassCases) {
        SCOPED_TRACE(c.name);
        // Collects each title handed to the callback, copied into a string because the view need
        // not outlive the call.
        std::vector<std::string> titlesSet;
        const TPassOutcome outcome = RunDemoPass({c.texts, kDefaultRepeat, c.mode}, kBefore,
                                                [&](std::string_view title) { titlesSet.emplace_back(title); });
        EXPECT_EQ(outcome.title, c.title);
        EXPECT_EQ(outcome.presented, c.presented);
        // The title changes during the pass exactly when it reaches its fill stage.
        EXPECT_EQ(outcome.reachedFill, c.title != kBefore);
        // Comparing the whole list also checks the number of calls: one with the final title when
        // the fill is reached, none otherwise. A title set twice would fail here although
        // outcome.title was right.
        EXPECT_EQ(titlesSet, outcome.reachedFill ? std::vector<std::string>{c.title} : std::vector<std::string>{});
        // Corners are there as soon as the twelve texts convert, whatever happens later: the depth
        // 0 case has them although it draws nothing.
        EXPECT_EQ(outcome.corners.has_value(), c.badField < 0);
        ASSERT_EQ(outcome.failure.has_value(), !c.presented);
        if (!outcome.failure) continue;
        EXPECT_EQ(outcome.failure->message, c.message);
        EXPECT_EQ(outcome.failure->badField.has_value(), c.badField >= 0);
        if (c.badField >= 0) {
            EXPECT_EQ(*outcome.failure->badField, static_cast<std::size_t>(c.badField));
            EXPECT_EQ(outcome.failure->badText, c.texts[c.badField]);
        }
        // As an error leaving a handler: the message without its full stop.
        EXPECT_EQ(std::string(EPassFailed(*outcome.failure).what()) + ".", c.message);
    }
}

// The subdivided mode: its title names the span length it drew with, which
// is taken into its range; N = 1 draws the perspective frame; its failures
// are the perspective filler's.
struct TSpanCase {
    const char* name;
    TCoordinateTexts texts;
    // The length as the caller gives it, before it is taken into the range 1 to 16384; the title
    // holds the length after that. So -7 goes with "every pixel" and 1 << 20, which is 1048576,
    // with "every 16384 pixels".
    int32_t spanLength;
    std::string title;
    std::string message;  // empty when presented
};

const TSpanCase kSpanCases[] = {
    {"the defaults, every 16 pixels", DefaultFieldTexts(), 16,
     "Perspective Texture Mapping Test: SUBDIVIDED (every 16 pixels)", ""},
    {"every pixel", DefaultFieldTexts(), 1, "Perspective Texture Mapping Test: SUBDIVIDED (every pixel)", ""},
    {"below the range: taken to 1", DefaultFieldTexts(), -7,
     "Perspective Texture Mapping Test: SUBDIVIDED (every pixel)", ""},
    {"above the range: taken to 16384", DefaultFieldTexts(), 1 << 20,
     "Perspective Texture Mapping Test: SUBDIVIDED (every 16384 pixels)", ""},
    // At N = 1 every column divides, so the pass fails where the perspective
    // pass does; at N = 8 the column where 1/z is 0 is an affine one.
    {"1/z through 0 while filling, every pixel", kFailsInPerspectiveFill, 1,
     "Perspective Texture Mapping Test: SUBDIVIDED (every pixel)", "Floating point division by zero."},
    {"1/z through 0 between span starts", kFailsInPerspectiveFill, 8,
     "Perspective Texture Mapping Test: SUBDIVIDED (every 8 pixels)", ""},
    {"fails before the fill: the title stays", WithTexts({{2, "0"}}), 8, std::string(kBefore),
     "Floating point division by zero."},
};

// The loop checks titles and failures; the passes after it compare pixels, to show that the span
// length changes the picture in the subdivided mode and has no effect in the others.
TEST_F(DemoPassTest, TheSubdividedModeNamesItsSpanLength) {
    for (const TSpanCase& c : kSpanCases) {
        SCOPED_TRACE(c.name);
        const TPassOutcome outcome = RunDemoPass({c.texts, kDefaultRepeat, rmSubdivided, c.spanLength}, kBefore);
        EXPECT_EQ(outcome.title, c.title);
        EXPECT_EQ(outcome.presented, c.message.empty());
        if (outcome.failure) {
            EXPECT_EQ(outcome.failure->message, c.message);
        }
    }
    ASSERT_TRUE(RunDemoPass({DefaultFieldTexts(), 3, rmSubdivided, 1}, kBefore).presented);
    // Kept as the reference for the two comparisons below, since the next pass draws over the back
    // buffer. All these passes use repeat 3, so a difference can come from the mode or the span
    // length alone.
    const TFramePixels every = CopyBackBuffer();
    ASSERT_TRUE(RunDemoPass({DefaultFieldTexts(), 3, rmPerspective}, kBefore).presented);
    EXPECT_EQ(every.pixels, CopyBackBuffer().pixels);
    ASSERT_TRUE(RunDemoPass({DefaultFieldTexts(), 3, rmSubdivided, 64}, kBefore).presented);
    // The counterpart of the equality above: with 64 pixels between divisions the frame has to
    // differ, or the match at length 1 could just mean that the mode is drawn as perspective
    // whatever its length.
    EXPECT_NE(every.pixels, CopyBackBuffer().pixels);
    // The other two modes read no span length.
    ASSERT_TRUE(RunDemoPass({DefaultFieldTexts(), 3, rmAffine, 1}, kBefore).presented);
    const TFramePixels affine = CopyBackBuffer();
    ASSERT_TRUE(RunDemoPass({DefaultFieldTexts(), 3, rmAffine, 64}, kBefore).presented);
    EXPECT_EQ(affine.pixels, CopyBackBuffer().pixels);
}

TEST_F(DemoPassTest, TheDefaultTextsAreTheDefaultCorners) {
    std::optional<TPassFailure> failure;
    // ConvertFields answers in two ways: the corners as its result, and the reason in failure when
    // there are none. On success failure has to stay empty, which the last line of the test
    // checks.
    const std::optional<TCorners> corners = ConvertFields(DefaultFieldTexts(), failure);
    ASSERT_TRUE(corners.has_value());
    // This form of std::equal takes its length from the converted corners alone, so
    // kDefaultCorners needs at least as many values.
    EXPECT_TRUE(std::equal(corners->begin(), corners->end(), std::begin(kDefaultCorners)));
    EXPECT_FALSE(failure.has_value());
}

// The report as the window and the page show it quotes the field's text
// with its bidirectional and control characters visible; other reports are
// shown as they are.
TEST_F(DemoPassTest, TheShownReportQuotesTheFieldVisibly) {
    // Repeat and mode are left out because the text of field 3 already fails to convert, before
    // either could matter.
    const TPassOutcome bad = RunDemoPass({WithTexts({{3, "\xE2\x80\xAE" "12\t"}})}, kBefore);
    ASSERT_TRUE(bad.failure.has_value());
    EXPECT_EQ(bad.failure->Shown(), "'\xE2\x9F\xA8U+202E\xE2\x9F\xA9" "12\xE2\x90\x89' is not a valid integer value.");
    // Appended piece by piece: gcc 12 warns falsely (-Wrestrict) about "[" + std::string(text).
    const auto bracketed = [](std::string_view text) { return std::string(1, '[').append(text).append("]"); };
    // A quoting function passed to Shown replaces the usual one and gets the text as typed: the
    // override character and the tab come back raw inside the brackets, while the quotes and the
    // rest of the message stay.
    EXPECT_EQ(bad.failure->Shown(bracketed),
              "'[\xE2\x80\xAE" "12\t]' is not a valid integer value.");
    const TPassOutcome zero = RunDemoPass({WithTexts({{2, "0"}})}, kBefore);
    ASSERT_TRUE(zero.failure.has_value());
    EXPECT_EQ(zero.failure->Shown(), "Floating point division by zero.");
}

// Each pair holds a repeat as given and the one it should act as: 0 and -5 become 1, 9 becomes 8,
// and 3 is inside the range and stays. The outcome does not tell the repeat used, so the check is
// that both passes draw the same pixels.
TEST_F(DemoPassTest, TheRepeatIsTakenToTheSlidersRange) {
    for (const auto& [given, taken] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{9, 8}, std::pair{3, 3}}) {
        SCOPED_TRACE(given);
        ASSERT_TRUE(RunDemoPass({DefaultFieldTexts(), given, rmPerspective}, kBefore).presented);
        const TFramePixels frame = CopyBackBuffer();
        ASSERT_TRUE(RunDemoPass({DefaultFieldTexts(), taken, rmPerspective}, kBefore).presented);
        EXPECT_EQ(frame.pixels, CopyBackBuffer().pixels);
    }
}

// The comparison: affine | perspective | difference, whichever mode runs
// first; a failure names the mode whose pass failed.
TEST_F(DemoPassTest, TheComparisonShowsBothModesAndTheirErrorMap) {
    std::optional<TPassFailure> failure;
    const TCorners corners = *ConvertFields(DefaultFieldTexts(), failure);
    // The reference frames, affine at 0 and perspective at 1, drawn one at a time so that the
    // panel is checked against passes made outside RunComparison.
    TFramePixels frames[2];
    for (const TRenderMode mode : {rmAffine, rmPerspective}) {
        ASSERT_TRUE(DrawCorners(corners, 3, mode, kDefaultSpan, failure));
        frames[mode == rmAffine ? 0 : 1] = CopyBackBuffer();
    }
    // If the two frames were equal, the checks below could not tell a panel with its halves
    // swapped from a right one.
    ASSERT_NE(frames[0].pixels, frames[1].pixels);
    for (const TRenderMode first : {rmAffine, rmPerspective}) {
        SCOPED_TRACE(first);
        const TComparisonOutcome outcome = RunComparison(corners, 3, first);
        ASSERT_TRUE(outcome.panel.has_value());
        EXPECT_FALSE(outcome.failure.has_value());
        const TFramePixels& panel = *outcome.panel;
        ASSERT_TRUE(outcome.errorMap.has_value());
        const TErrorMap& map = *outcome.errorMap;
        EXPECT_GT(map.maximum, 0);
        // A panel row is 3w pixels: columns 0 to w - 1 are affine, w to 2w - 1 perspective and 2w
        // to 3w - 1 the error map. The order stays the same when perspective is the mode that runs
        // first.
        const int32_t w = kDefaultViewWidth;
        ASSERT_EQ(panel.width, 3 * w);
        ASSERT_EQ(panel.height, kDefaultViewHeight);
        for (int32_t y = 0; y < panel.height; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const TColor a = frames[0].pixels[y * w + x];
                const TColor p = frames[1].pixels[y * w + x];
                const TColor* row = panel.pixels.data() + static_cast<std::size_t>(y) * 3 * w;
                ASSERT_EQ(row[x], a);
                ASSERT_EQ(row[w + x], p);
                const int64_t d = map.distance[static_cast<std::size_t>(y) * w + x];
                ASSERT_EQ(row[2 * w + x], ErrorMapColour(d, map.maximum, p));
                // Other colours are other texels: never at distance 0.
                if (a != p) {
                    // This fails for 0 and also for -1, the mark of a pixel not drawn. The
                    // converse is not asserted: texel numbers 128 apart share a colour, so equal
                    // colours can still be at a distance.
                    ASSERT_GT(d, 0);
                }
            }
    }
    std::optional<TPassFailure> none;
    const TCorners fails = *ConvertFields(kFailsInPerspectiveFill, none);
    for (const TRenderMode first : {rmAffine, rmPerspective}) {
        const TComparisonOutcome outcome = RunComparison(fails, 2, first);
        EXPECT_FALSE(outcome.panel.has_value());
        ASSERT_TRUE(outcome.failure.has_value());
        EXPECT_EQ(outcome.failure->message, "Floating point division by zero in the perspective pass.");
    }
    // Subdivided first: its own pass fails first.
    const TComparisonOutcome subdivided = RunComparison(fails, 2, rmSubdivided, 1);
    // Span length 1 matters here: it divides at every column and so meets 1/z = 0. At length 8 the
    // subdivided pass gets through with these corners, and the failure would be the perspective
    // pass's.
    ASSERT_TRUE(subdivided.failure.has_value());
    EXPECT_EQ(subdivided.failure->message, "Floating point division by zero in the subdivided pass.");
}

// With the subdivided mode the comparison holds it, not affine, against
// perspective; the three modes side by side are affine | subdivided |
// perspective.
TEST_F(DemoPassTest, TheSubdividedModeIsComparedWithPerspective) {
    std::optional<TPassFailure> failure;
    const TCorners corners = *ConvertFields(DefaultFieldTexts(), failure);
    EXPECT_EQ(ComparedWith(rmAffine), rmAffine);
    // Perspective is the reference and has no partner of its own, so choosing it gives the same
    // comparison as choosing affine.
    EXPECT_EQ(ComparedWith(rmPerspective), rmAffine);
    EXPECT_EQ(ComparedWith(rmSubdivided), rmSubdivided);
    TFramePixels frames[3];
    // This order is also that of the panel's columns, so index i means the same mode in modes,
    // frames and maps throughout the test.
    const TRenderMode modes[3] = {rmAffine, rmSubdivided, rmPerspective};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(DrawCorners(corners, 2, modes[i], 32, failure));
        frames[i] = CopyBackBuffer();
    }
    const TComparisonOutcome compared = RunComparison(corners, 2, rmSubdivided, 32);
    ASSERT_TRUE(compared.panel.has_value());
    ASSERT_TRUE(compared.errorMap.has_value() && compared.errorMapPicture.has_value());
    EXPECT_EQ(compared.panel->pixels, ComparisonPanel(frames[1], frames[2], *compared.errorMapPicture).pixels);
    // The map is the subdivided frame's distance from perspective (the
    // comparison's passes left the same table as these).
    EXPECT_EQ(compared.errorMap->distance, ErrorMapOfLastTable(rmSubdivided, 32).distance);
    EXPECT_GT(compared.errorMap->maximum, 0);

    const TComparisonOutcome affine = RunComparison(corners, 2, rmAffine);
    ASSERT_TRUE(affine.errorMap.has_value());

    const TComparisonOutcome three = RunThreeModes(corners, 2, 32);
    ASSERT_TRUE(three.panel.has_value());
    // Both maps against perspective, and one ramp for the three below the
    // frames: up to the larger maximum, affine's at these corners.
    ASSERT_TRUE(three.errorMap.has_value() && three.affineErrorMap.has_value());
    EXPECT_EQ(three.errorMap->distance, compared.errorMap->distance);
    EXPECT_EQ(three.affineErrorMap->distance, affine.errorMap->distance);
    EXPECT_EQ(three.errorMapTop, affine.errorMap->maximum);
    // Strictly greater, so that the shared ramp differs from the one the subdivided map would have
    // by itself; otherwise the map pictures below could not show which of the two was used.
    EXPECT_GT(three.errorMapTop, three.errorMap->maximum);
    // Makes the map of perspective against itself out of the affine one: -1 stays where nothing is
    // drawn and every drawn pixel gets 0. That works because both modes draw the same pixels of a
    // table and differ in the texels they pick.
    TErrorMap itself = *affine.errorMap;
    for (int64_t& d : itself.distance) d = d < 0 ? -1 : 0;
    itself.maximum = 0;
    const TFramePixels maps[3] = {ErrorMapPicture(*affine.errorMap, frames[2], three.errorMapTop),
                                  ErrorMapPicture(*compared.errorMap, frames[2], three.errorMapTop),
                                  ErrorMapPicture(itself, frames[2], three.errorMapTop)};
    const int32_t w = kDefaultViewWidth;
    const int32_t h = kDefaultViewHeight;
    ASSERT_EQ(three.panel->width, 3 * w);
    ASSERT_EQ(three.panel->height, 2 * h);
    // Frames fill the upper h rows of the panel and maps the lower h. Row y of picture i starts at
    // (y * 3 + i) * w: for y = 2 and i = 1 that is 7w, two whole panel rows of 3w and one
    // picture's width. The maps add h to y.
    for (int32_t y = 0; y < h; ++y)
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(std::equal(frames[i].pixels.begin() + y * w, frames[i].pixels.begin() + (y + 1) * w,
                                   three.panel->pixels.begin() + (y * 3 + i) * w));
            ASSERT_TRUE(std::equal(maps[i].pixels.begin() + y * w, maps[i].pixels.begin() + (y + 1) * w,
                                   three.panel->pixels.begin() + ((h + y) * 3 + i) * w));
        }
    // The legend's figures, affine's first.
    EXPECT_EQ(ComparisonSummaryJson(three), "{\"maps\": [" + ErrorMapSummaryJson(*affine.errorMap) + ", " +
                                                ErrorMapSummaryJson(*compared.errorMap) + "], \"top\": " +
                                                std::to_string(affine.errorMap->maximum) + "}");
    EXPECT_EQ(ComparisonSummaryJson(affine), "{\"maps\": [" + ErrorMapSummaryJson(*affine.errorMap) +
                                                 "], \"top\": " + std::to_string(affine.errorMap->maximum) + "}");

    std::optional<TPassFailure> none;
    // At length 1 both the subdivided and the perspective pass would fail on these corners, so the
    // mode named in the message shows that subdivided runs before perspective.
    const TComparisonOutcome fails = RunThreeModes(*ConvertFields(kFailsInPerspectiveFill, none), 2, 1);
    EXPECT_FALSE(fails.panel.has_value());
    ASSERT_TRUE(fails.failure.has_value());
    EXPECT_EQ(fails.failure->message, "Floating point division by zero in the subdivided pass.");
}

// The maps of several modes at once are each mode's own map; perspective's
// against itself is 0 wherever it drew.
TEST_F(DemoPassTest, SeveralMapsAtOnceAreEachModesOwn) {
    std::optional<TPassFailure> failure;
    const TCorners corners = *ConvertFields(DefaultFieldTexts(), failure);
    for (const TRenderMode mode : {rmAffine, rmSubdivided, rmPerspective})
        ASSERT_TRUE(DrawCorners(corners, 2, mode, 8, failure));
    // The modes are asked for in another order than they were drawn in, so the checks by index
    // show that the maps come back in the order of the request.
    const std::vector<TErrorMap> maps = ErrorMapsOfLastTable({rmSubdivided, rmPerspective, rmAffine}, 8);
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0].distance, ErrorMapOfLastTable(rmSubdivided, 8).distance);
    EXPECT_EQ(maps[2].distance, ErrorMapOfLastTable(rmAffine, 8).distance);
    EXPECT_EQ(maps[1].maximum, 0);
    EXPECT_EQ(maps[1].compared, maps[2].compared);
    for (std::size_t i = 0; i < maps[1].distance.size(); ++i)
        ASSERT_EQ(maps[1].distance[i], maps[2].distance[i] < 0 ? -1 : 0) << "pixel " << i;
}

TEST(PassReport, MessagesEndInAFullStopAndTheComparisonNamesTheMode) {
    EXPECT_EQ(Reported("Floating point overflow"), "Floating point overflow.");
    EXPECT_EQ(Reported(kNotEnoughMemory), "Not enough memory.");
    // The context begins with a space because it goes between a message and its full stop:
    // "Floating point division by zero" + " in the affine pass" + ".".
    EXPECT_EQ(ComparisonPassContext(rmAffine), " in the affine pass");
    EXPECT_EQ(ComparisonPassContext(rmPerspective), " in the perspective pass");
    EXPECT_EQ(ComparisonPassContext(rmSubdivided), " in the subdivided pass");
}

TEST(WindowTitles, AFailedPassLeavesTheTitleUnlessItReachedItsFill) {
    EXPECT_EQ(kStartTitle, "Texture Mapping Demo");
    EXPECT_EQ(ModeTitle(rmAffine), "Perspective Texture Mapping Test: AFFINE (LINEAR)");
    EXPECT_EQ(ModeTitle(rmPerspective), "Perspective Texture Mapping Test: PERSPECTIVE (PERFECT)");
    EXPECT_EQ(TitleAfterPass(kStartTitle, false, rmPerspective), kStartTitle);
    EXPECT_EQ(TitleAfterPass(kStartTitle, true, rmPerspective), ModeTitle(rmPerspective));
    // After a pass that stops before its fill, the title still names the mode of the earlier pass,
    // not the one just tried.
    EXPECT_EQ(TitleAfterPass(ModeTitle(rmAffine), false, rmPerspective), ModeTitle(rmAffine));
    EXPECT_EQ(ModeTitle(rmSubdivided, 2), "Perspective Texture Mapping Test: SUBDIVIDED (every 2 pixels)");
    EXPECT_EQ(TitleAfterPass(kStartTitle, true, rmSubdivided, 1),
              "Perspective Texture Mapping Test: SUBDIVIDED (every pixel)");
    EXPECT_EQ(ModeTitle(rmAffine, 7), ModeTitle(rmAffine));
}

}  // namespace
}  // namespace texmap
