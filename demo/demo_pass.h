// One render pass from what a user gives to what every front end shows:
// the twelve field texts, the repeat and the mode in; the frame (in
// BackBuffer), the title, the report and the field it names out. The
// window, texmap-render and the web page each only read their controls or
// arguments into it and show what comes back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "comparison_panel.h"
#include "coordinate_fields.h"
#include "demo_defaults.h"
#include "draw_polygon.h"
#include "error_map.h"

namespace texmap {

using TCorners = std::array<int32_t, 12>;

// What a user gives a pass.
struct TDemoInputs {
    TCoordinateTexts texts = DefaultFieldTexts();
    int32_t repeat = kDefaultRepeat;  // kMinRepeat to kMaxRepeat; others are taken to the nearer end
    TRenderMode mode = kDefaultMode;
    int32_t spanLength = kDefaultSpan;  // rmSubdivided's; kMinSpan to kMaxSpan, others taken to the nearer end
};

// Why a conversion or a pass failed.
struct TPassFailure {
    std::string message;                  // exactly as reported, with its full stop
    std::optional<std::size_t> badField;  // the field that is no integer, 0 to 11
    std::string badText;                  // its text as typed

    // The message as the window and the page show it: the field's text put
    // through `quote` (QuotedFieldText, or a front end's own shortening
    // on top of it); any other message as it is.
    std::string Shown(const std::function<std::string(std::string_view)>& quote) const;
    std::string Shown() const;  // with QuotedFieldText
};

// What a pass leaves for a front end to show.
struct TPassOutcome {
    bool reachedFill = false;  // the title then names the pass's mode
    bool presented = false;    // BackBuffer holds the whole new frame: show it
    std::string title;         // the title after the pass (TitleAfterPass)
    std::optional<TCorners> corners;      // the converted corners, when all twelve converted
    std::optional<TPassFailure> failure;  // when not presented
};

// Called as the pass reaches its fill stage with the title it sets then, so
// a window shows the title change where the pass makes it.
using TTitleChanged = std::function<void(std::string_view title)>;

// Converts the twelve texts in field order; on failure (the first that is
// no integer) `failure` says which and why.
std::optional<TCorners> ConvertFields(const TCoordinateTexts& texts, std::optional<TPassFailure>& failure);

// One pass of DrawPolygon over converted corners. A failure's message is
// the error's; `inComparison` adds the pass's mode to it
// (ComparisonPassContext). The repeat and the span length (which only
// rmSubdivided reads) are taken into their ranges as TDemoInputs says.
// Returns whether the frame in BackBuffer is whole.
bool DrawCorners(const TCorners& corners, int32_t repeat, TRenderMode mode, int32_t spanLength,
                 std::optional<TPassFailure>& failure, bool inComparison = false,
                 const std::function<void(TRenderMode)>& onBeforeFill = {});

// The window's render pass: ConvertFields, then DrawCorners. `titleBefore`
// is the title on show, which a pass that fails before its fill stage leaves.
TPassOutcome RunDemoPass(const TDemoInputs& inputs, std::string_view titleBefore,
                         const TTitleChanged& onTitleChanged = {});

// What texmap-render --compare and --error-map draw: a mode that
// approximates the perspective frame against that frame, over the same
// corners, `first` first. The approximation is rmSubdivided when `first` is,
// otherwise rmAffine (ComparedWith), so the panel is affine | perspective |
// error map, or subdivided | perspective | error map; with the error map's
// figures, or the failure that names the mode.
struct TComparisonOutcome {
    std::optional<TFramePixels> panel;
    std::optional<TErrorMap> errorMap;            // the approximation's: affine's, or the subdivided frame's
    std::optional<TFramePixels> errorMapPicture;  // RunComparison: the panel's third part
    std::optional<TErrorMap> affineErrorMap;      // RunThreeModes: affine's, beside the subdivided frame's
    int64_t errorMapTop = 0;                      // the distance the panel's ramps end at (ErrorMapPicture's top)
    std::optional<TPassFailure> failure;
};
TComparisonOutcome RunComparison(const TCorners& corners, int32_t repeat, TRenderMode first,
                                 int32_t spanLength = kDefaultSpan);

// The mode that a comparison with `first` holds against the perspective
// frame: rmSubdivided for rmSubdivided, rmAffine for the other two.
TRenderMode ComparedWith(TRenderMode first);

// The three mappers side by side, as the web page shows them once the
// subdivided mode is chosen, so that a learner sees the error shrink as the
// span length falls: affine | subdivided | perspective, drawn in that order,
// each above its error map against perspective (perspective's own is 0
// wherever it drew), all three on one ramp up to the larger of the two
// maxima, so that a colour is the same distance in both maps. The outcome
// holds both maps (affineErrorMap and errorMap, the subdivided frame's), or
// the failure that names the mode.
TComparisonOutcome RunThreeModes(const TCorners& corners, int32_t repeat, int32_t spanLength);

// Side by side as every face shows it for the mode chosen: the three mappers
// (RunThreeModes) in the subdivided mode, otherwise RunComparison's panel.
// texmap-render's --compare and the page's side by side both take it, so the
// page's download is the file texmap-render writes.
TComparisonOutcome RunSideBySide(const TCorners& corners, int32_t repeat, TRenderMode mode, int32_t spanLength);

// The figures of a comparison's maps for the page's legend, as JSON:
// {"maps": [ErrorMapSummaryJson of each, in the panel's order], "top": i},
// affine's first where RunThreeModes drew both.
std::string ComparisonSummaryJson(const TComparisonOutcome& outcome);

// A failed pass as an error that leaves an event handler, for a front end
// that reports errors that way (the window); what() is the message without
// its full stop.
class EPassFailed : public std::runtime_error {
public:
    explicit EPassFailed(TPassFailure failure);
    const TPassFailure& Failure() const { return failure_; }

private:
    TPassFailure failure_;
};

}  // namespace texmap
