// The renderer as the web page's WebAssembly module. The page writes the
// twelve field texts into the module's memory, runs a pass and shows the
// picture the module presents; the page's scripts (web/*.js) are the only caller.
//
// Every entry point catches what it can raise, so a failure reaches the page
// as a message and never as an aborted module.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "comparison_colour.h"
#include "demo_pass.h"
#include "error_map.h"
#include "pixel_probe.h"
#include "pass_report.h"
#include "quoted_text.h"
#include "renderer.h"
#include "repeat_range.h"
#include "texture_data.h"
#include "texture_messages.h"
#include "unprojection.h"
#include "window_titles.h"

namespace texmap {
namespace {

// The window's render view.
constexpr int32_t kFrameWidth = kDefaultViewWidth;
constexpr int32_t kFrameHeight = kDefaultViewHeight;

// What texmap_draw returns: whether the pass reached its fill stage (the
// title then names its mode) and whether it presented a new picture.
constexpr int32_t kReachedFill = 1;
constexpr int32_t kPresented = 2;

std::vector<char> inputText;     // the twelve field texts one after another, UTF-8
int32_t inputLengths[12];        // the length of each in bytes
std::optional<TCorners> corners;  // the corners of the last pass's texts, if they all converted
int32_t badField = -1;           // index of the field a failed conversion came from
std::string message;             // the last failure's report as the page shows it, with its full stop
TVertex presentedCorners[4];     // the corners of the picture on show
std::string text;                // the last text texmap_text handed out

// The pictures as a canvas takes them: bytes red, green, blue, alpha.
std::vector<TColor> picture;
std::vector<TColor> comparisonPicture;

// The learner's instruments: the error maps of the last comparison that drew
// in the legend's order (ComparisonSummaryJson, their figures for it) and
// the last probe's JSON.
std::vector<TErrorMap> errorMaps;
std::string errorMapSummary;
int32_t comparisonHeight = kFrameHeight;
std::string probeJson;

// WebAssembly is little-endian, so a renderer colour (red in the low byte,
// top byte 0) with 0xFF in its top byte has a canvas pixel's bytes.
TColor Opaque(TColor colour) { return colour | 0xFF000000u; }

void Present(std::vector<TColor>& target, int32_t column0, int32_t stride) {
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        const TColor* row = BackBuffer->Row(y);
        TColor* out = target.data() + static_cast<std::size_t>(y) * stride + column0;
        for (int32_t x = 0; x < kFrameWidth; ++x) out[x] = Opaque(row[x]);
    }
}

// The twelve texts in the buffer.
TCoordinateTexts InputTexts() {
    TCoordinateTexts texts;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Lengths that do not add up to the buffer are cut to it: the texts
        // are then wrong, but nothing is read outside the buffer.
        const std::size_t length =
            std::min(static_cast<std::size_t>(std::max(inputLengths[i], 0)), inputText.size() - offset);
        texts[i].assign(inputText.data() + offset, length);
        offset += length;
    }
    return texts;
}

// The page's mode numbers: 0 affine, 1 perspective, 2 subdivided; any
// other is perspective, as the window takes every mode but affine.
TRenderMode ModeOf(int32_t mode) { return mode == 0 ? rmAffine : mode == 2 ? rmSubdivided : rmPerspective; }

// The subdivided mode's span length for every pass from here on
// (texmap_set_span).
int32_t spanLength = kDefaultSpan;

// The page shows a report as the window does: the field's characters that
// would reorder or hide in it made visible, and a long text as its start,
// "…" and its end, so that a report stays short enough to read and to lay
// out at every keystroke.
std::string ShownMessage(const TPassFailure& failure) {
    return failure.Shown([](std::string_view fieldText) { return QuotedFieldText(fieldText); });
}

// The slider's range, whatever the page passes.
int32_t SliderRepeat(int32_t repeat) { return std::clamp(repeat, kMinRepeat, kMaxRepeat); }

// The texts the page takes over at load, by number (texmap_text).
enum TText : int32_t {
    txStartTitle = 0,
    txAffineTitle = 1,
    txPerspectiveTitle = 2,
    txDefaultField = 3,  // to 14
    txNotEnoughMemory = 15,
    txSubdividedTitle = 16,  // at the span length set
    txTextureUnreadable = 17,  // templates, %1 ... filled by the page
    txTextureTooSmall = 18,
};

}  // namespace
}  // namespace texmap

using namespace texmap;

extern "C" {

// Sets up the view and the texture table, as the window does at start-up.
// Returns 0, or 1 when memory runs out.
EMSCRIPTEN_KEEPALIVE int32_t texmap_start() {
    try {
        SetupView(kFrameWidth, kFrameHeight);
        CaptureBuiltInTexture(btPicture);
        picture.assign(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, Opaque(0));
        // Room for the three modes' two rows (RunThreeModes).
        comparisonPicture.assign(6 * picture.size(), Opaque(0));
        return 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

// A buffer of `bytes` bytes for the twelve texts; null when memory runs out.
EMSCRIPTEN_KEEPALIVE char* texmap_input_text(int32_t bytes) {
    try {
        inputText.assign(static_cast<std::size_t>(std::max(bytes, 1)), '\0');
        return inputText.data();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The byte length of each text, written by the page before every pass;
// together they must not exceed the buffer.
EMSCRIPTEN_KEEPALIVE int32_t* texmap_input_lengths() { return inputLengths; }

// The window's render pass over the texts in the buffer: kReachedFill and
// kPresented, or neither with a message. A failed pass leaves the picture
// on show as it was.
EMSCRIPTEN_KEEPALIVE int32_t texmap_draw(int32_t mode, int32_t repeat) {
    message.clear();
    badField = -1;
    corners.reset();
    TPassOutcome outcome;
    try {
        outcome = RunDemoPass(TDemoInputs{InputTexts(), repeat, ModeOf(mode), spanLength}, {});
        corners = outcome.corners;
        if (outcome.failure) message = ShownMessage(*outcome.failure);
    } catch (const std::bad_alloc&) {
        message = Reported(kNotEnoughMemory);
        return 0;
    }
    if (outcome.failure && outcome.failure->badField) badField = static_cast<int32_t>(*outcome.failure->badField);
    if (!outcome.presented) return outcome.reachedFill ? kReachedFill : 0;
    Present(picture, 0, kFrameWidth);
    std::copy(std::begin(Vertices), std::end(Vertices), presentedCorners);
    return kReachedFill | kPresented;
}

// The side-by-side picture from the corners of the last pass, if its texts
// converted. For affine and perspective what texmap-render --compare draws:
// both modes, the given one first, and then affine, perspective and their
// difference side by side; for subdivided the three mappers, affine |
// subdivided | perspective, each above its error map (RunThreeModes), a
// picture of texmap_comparison_height rows. Returns 1 when the picture is
// new, 0 with a message naming the mode that failed.
EMSCRIPTEN_KEEPALIVE int32_t texmap_compare(int32_t mode, int32_t repeat) {
    message.clear();
    if (!corners) return 0;
    TComparisonOutcome outcome;
    try {
        outcome = RunSideBySide(*corners, repeat, ModeOf(mode), spanLength);
    } catch (const std::bad_alloc&) {
        message = Reported(kNotEnoughMemory);
        return 0;
    }
    if (!outcome.panel) {
        message = ShownMessage(*outcome.failure);
        return 0;
    }
    std::transform(outcome.panel->pixels.begin(), outcome.panel->pixels.end(), comparisonPicture.begin(), Opaque);
    comparisonHeight = outcome.panel->height;
    errorMapSummary = ComparisonSummaryJson(outcome);
    errorMaps.clear();
    for (std::optional<TErrorMap>* map : {&outcome.affineErrorMap, &outcome.errorMap})
        if (*map) errorMaps.push_back(std::move(**map));
    return 1;
}
EMSCRIPTEN_KEEPALIVE int32_t texmap_comparison_height() { return comparisonHeight; }

// The figures of the last comparison's error maps, as ComparisonSummaryJson
// writes them ("" before the first); texmap_error_map_summary_length gives its bytes.
EMSCRIPTEN_KEEPALIVE const char* texmap_error_map_summary() { return errorMapSummary.data(); }
EMSCRIPTEN_KEEPALIVE int32_t texmap_error_map_summary_length() {
    return static_cast<int32_t>(errorMapSummary.size());
}

// The texel distance at a frame pixel of the last comparison's map `which`
// (in the summary's order): -1 where not both modes drew it, or outside the
// frame or the maps. A double holds every distance (at most 2^32 - 1) exactly.
EMSCRIPTEN_KEEPALIVE double texmap_error_map_distance(int32_t which, int32_t x, int32_t y) {
    if (which < 0 || static_cast<std::size_t>(which) >= errorMaps.size()) return -1;
    const TErrorMap& map = errorMaps[static_cast<std::size_t>(which)];
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) return -1;
    return static_cast<double>(map.distance[static_cast<std::size_t>(y) * map.width + x]);
}

// The error map's colour ramp for the legend, darkest first, as canvas pixels.
EMSCRIPTEN_KEEPALIVE const TColor* texmap_ramp() {
    static TColor ramp[kRampLevels];
    for (int level = 0; level < kRampLevels; ++level) ramp[level] = Opaque(RampColour(level));
    return ramp;
}
EMSCRIPTEN_KEEPALIVE int32_t texmap_ramp_levels() { return kRampLevels; }

// What texmap-render --probe X,Y prints for the corners of the last pass, if
// its texts converted: 1 with the JSON in texmap_probe_text, else 0. Runs a
// pass of each mode; the picture on show is kept.
EMSCRIPTEN_KEEPALIVE int32_t texmap_probe(int32_t repeat, int32_t x, int32_t y) {
    probeJson.clear();
    if (!corners || x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight) return 0;
    try {
        probeJson = ProbeJson(*corners, SliderRepeat(repeat), x, y);
    } catch (const std::bad_alloc&) {
        message = Reported(kNotEnoughMemory);
        return 0;
    }
    return 1;
}
EMSCRIPTEN_KEEPALIVE const char* texmap_probe_text() { return probeJson.data(); }
EMSCRIPTEN_KEEPALIVE int32_t texmap_probe_length() { return static_cast<int32_t>(probeJson.size()); }

// Runs `count` default-size passes over the last converted corners and
// nothing else, for timing the pass in the page; returns the passes that ran.
EMSCRIPTEN_KEEPALIVE int32_t texmap_time_passes(int32_t mode, int32_t repeat, int32_t count) {
    if (!corners) return 0;
    int32_t coords[12];
    std::copy(corners->begin(), corners->end(), coords);
    int32_t done = 0;
    try {
        for (; done < count; ++done) DrawPolygon(coords, SliderRepeat(repeat), ModeOf(mode), spanLength, nullptr);
    } catch (const EFloatError&) {
    }
    return done;
}

EMSCRIPTEN_KEEPALIVE const TColor* texmap_picture() { return picture.data(); }
EMSCRIPTEN_KEEPALIVE const TColor* texmap_comparison() { return comparisonPicture.data(); }
EMSCRIPTEN_KEEPALIVE int32_t texmap_frame_width() { return kFrameWidth; }
EMSCRIPTEN_KEEPALIVE int32_t texmap_frame_height() { return kFrameHeight; }
EMSCRIPTEN_KEEPALIVE const char* texmap_message() { return message.data(); }
EMSCRIPTEN_KEEPALIVE int32_t texmap_message_length() { return static_cast<int32_t>(message.size()); }
EMSCRIPTEN_KEEPALIVE int32_t texmap_bad_field() { return badField; }
EMSCRIPTEN_KEEPALIVE int32_t texmap_min_repeat() { return kMinRepeat; }
EMSCRIPTEN_KEEPALIVE int32_t texmap_max_repeat() { return kMaxRepeat; }
EMSCRIPTEN_KEEPALIVE int32_t texmap_default_repeat() { return kDefaultRepeat; }
EMSCRIPTEN_KEEPALIVE int32_t texmap_default_mode() { return kDefaultMode == rmAffine ? 0 : 1; }

// The subdivided mode's span length: its range and default, and the one the
// passes from now on take (any value is taken into the range; returned as
// taken).
EMSCRIPTEN_KEEPALIVE int32_t texmap_min_span() { return kMinSpan; }
EMSCRIPTEN_KEEPALIVE int32_t texmap_max_span() { return kMaxSpan; }
EMSCRIPTEN_KEEPALIVE int32_t texmap_default_span() { return kDefaultSpan; }
EMSCRIPTEN_KEEPALIVE int32_t texmap_set_span(int32_t length) {
    spanLength = SpanInRange(length);
    return spanLength;
}

// The page's texts from the programs' own (UTF-8): 0 the start title, 1 and
// 2 the affine and the perspective title, 3 to 14 the default field texts,
// 15 the report when memory runs out, 16 the subdivided title at the span
// length set (texmap_set_span), 17 and 18 the templates of a texture
// picture's refusals (texture_messages.h: unreadable, too small).
// The text stays until the next call; texmap_text_length gives its bytes.
EMSCRIPTEN_KEEPALIVE const char* texmap_text(int32_t which) {
    if (which == txStartTitle) text = kStartTitle;
    else if (which == txAffineTitle) text = ModeTitle(rmAffine);
    else if (which == txPerspectiveTitle) text = ModeTitle(rmPerspective);
    else if (which >= txDefaultField && which < txDefaultField + 12) text = DefaultFieldTexts()[which - txDefaultField];
    else if (which == txNotEnoughMemory) text = Reported(kNotEnoughMemory);
    else if (which == txSubdividedTitle) text = ModeTitle(rmSubdivided, spanLength);
    else if (which == txTextureUnreadable) text = kTextureUnreadable;
    else if (which == txTextureTooSmall) text = kTextureTooSmall;
    else text.clear();
    return text.data();
}
EMSCRIPTEN_KEEPALIVE int32_t texmap_text_length() { return static_cast<int32_t>(text.size()); }

// The texture table as a 128 × 128 canvas picture, row by row.
EMSCRIPTEN_KEEPALIVE const TColor* texmap_texture() {
    static std::vector<TColor> texture;
    texture.resize(static_cast<std::size_t>(kTextureSize) * kTextureSize);
    for (int32_t row = 0; row < kTextureSize; ++row)
        for (int32_t column = 0; column < kTextureSize; ++column)
            texture[static_cast<std::size_t>(row) * kTextureSize + column] = Opaque(TextureMap[column][row]);
    return texture.data();
}

// Corner n (0 to 3) of the picture on show: 0 X, 1 Y, 2 Z, 3 its column,
// 4 its row in the frame.
EMSCRIPTEN_KEEPALIVE int32_t texmap_corner(int32_t corner, int32_t what) {
    const TVertex& v = presentedCorners[std::clamp(corner, 0, 3)];
    const int32_t values[5] = {v.X, v.Y, v.Z, v.SX, v.SY};
    return values[std::clamp(what, 0, 4)];
}

// The X and the Y that bring corner n of the picture on show, at its own
// depth, to the frame's column and row under the pointer (see
// UnprojectX: always valid field values).
EMSCRIPTEN_KEEPALIVE int32_t texmap_unproject_x(int32_t corner, int32_t column) {
    return UnprojectX(column, presentedCorners[std::clamp(corner, 0, 3)].Z, ViewCenterX);
}
EMSCRIPTEN_KEEPALIVE int32_t texmap_unproject_y(int32_t corner, int32_t row) {
    return UnprojectY(row, presentedCorners[std::clamp(corner, 0, 3)].Z, ViewCenterY);
}

// Puts texture `which` into the table: 0 the built-in picture, 1 the
// checkerboard, 2 the grid (texture_data.h); any other value is taken as 0.
// Returns the one put in.
EMSCRIPTEN_KEEPALIVE int32_t texmap_use_texture(int32_t which) {
    const TBuiltInTexture texture = which == btCheckerboard || which == btGrid ? TBuiltInTexture{which} : btPicture;
    CaptureBuiltInTexture(texture);
    return texture;
}

}  // extern "C"

// A picture of the user's own: the page decodes it, checks its size and
// writes its top-left 128 × 128 pixels here as a canvas gives them (bytes
// red, green, blue, alpha, row by row), and the table is captured from them
// as texmap-render --texture captures a file's pixels (red, green and blue;
// alpha is not part of a texel).
namespace texmap {
namespace {
unsigned char ownTexture[kTextureSize * kTextureSize * 4];
}  // namespace
}  // namespace texmap

extern "C" {

EMSCRIPTEN_KEEPALIVE unsigned char* texmap_own_texture() { return ownTexture; }

EMSCRIPTEN_KEEPALIVE void texmap_use_own_texture() {
    CaptureTexture([](int32_t column, int32_t row) {
        const unsigned char* p = ownTexture + (static_cast<std::size_t>(row) * kTextureSize + column) * 4;
        return static_cast<TColor>(p[0]) | static_cast<TColor>(p[1]) << 8 | static_cast<TColor>(p[2]) << 16;
    });
}

}  // extern "C"
