/*
 * Runs render passes for the front ends: field texts become corners, corners are drawn, and the
 * comparisons copy BackBuffer after each pass and build error maps from the scan-line table the
 * passes leave behind. Conversion and floating-point errors are caught here and handed back as a
 * TPassFailure, with the outcome left partly filled. The order matters, because each pass
 * overwrites the frame of the one before and the maps read the last table.
 */
#include "demo_pass.h"

#include <algorithm>
#include <vector>

#include "float_error.h"
#include "int_conversion.h"
#include "pass_report.h"
#include "quoted_text.h"
#include "repeat_range.h"
#include "window_titles.h"

namespace texmap {

std::string TPassFailure::Shown(const std::function<std::string(std::string_view)>& quote) const {
    // Only a failure tied to a field is worded again, with the caller's way of quoting the text;
    // any other keeps its stored message.
    if (!badField) return message;
    return Reported(NotAnIntegerMessage(quote(badText)));
}

std::string TPassFailure::Shown() const {
    return Shown([](std::string_view text) { return QuotedFieldText(text); });
}

std::optional<TCorners> ConvertFields(const TCoordinateTexts& texts, std::optional<TPassFailure>& failure) {
    int32_t coords[12];
    try {
        ConvertCoordinates(texts, coords);
    } catch (const EConvertError& error) {
        // kNoField becomes an empty optional, which makes Shown fall back on the stored message.
        std::optional<std::size_t> field;
        if (error.Field() != EConvertError::kNoField) field = error.Field();
        failure = TPassFailure{Reported(error.Message()), field, error.Text()};
        return std::nullopt;
    }
    TCorners corners;
    std::copy(std::begin(coords), std::end(coords), corners.begin());
    return corners;
}

bool DrawCorners(const TCorners& corners, int32_t repeat, TRenderMode mode, int32_t spanLength,
                 std::optional<TPassFailure>& failure, bool inComparison,
                 const std::function<void(TRenderMode)>& onBeforeFill) {
    int32_t coords[12];
    std::copy(corners.begin(), corners.end(), coords);
    try {
        // Repeat and span length are brought into range here, so every caller may pass them
        // unchecked.
        DrawPolygon(coords, std::clamp(repeat, kMinRepeat, kMaxRepeat), mode,
                    SpanInRange(spanLength), onBeforeFill);
    } catch (const EFloatError& error) {
        std::string message = error.what();
        // A comparison draws several modes, so the message has to say which pass failed.
        if (inComparison) message += ComparisonPassContext(mode);
        failure = TPassFailure{Reported(message), std::nullopt, {}};
        return false;
    }
    return true;
}

TPassOutcome RunDemoPass(const TDemoInputs& inputs, std::string_view titleBefore,
                         const TTitleChanged& onTitleChanged) {
    TPassOutcome outcome;
    outcome.title = titleBefore;
    outcome.corners = ConvertFields(inputs.texts, outcome.failure);
    if (!outcome.corners) return outcome;
    outcome.presented = DrawCorners(*outcome.corners, inputs.repeat, inputs.mode, inputs.spanLength,
                                    outcome.failure, false, [&](TRenderMode mode) {
                                        // Recorded from inside the pass: if it fails after this
                                        // point, reachedFill and the new title stand although
                                        // presented is false.
                                        outcome.reachedFill = true;
                                        outcome.title =
                                            TitleAfterPass(titleBefore, true, mode, SpanInRange(inputs.spanLength));
                                        if (onTitleChanged) onTitleChanged(outcome.title);
                                    });
    return outcome;
}

TRenderMode ComparedWith(TRenderMode first) { return first == rmSubdivided ? rmSubdivided : rmAffine; }

TComparisonOutcome RunComparison(const TCorners& corners, int32_t repeat, TRenderMode first, int32_t spanLength) {
    TComparisonOutcome outcome;
    const TRenderMode approximation = ComparedWith(first);
    // One of the two passes is always perspective: starting with it, the second is affine;
    // starting with affine or subdivided, the second is perspective.
    const TRenderMode second = first == rmPerspective ? approximation : rmPerspective;
    std::optional<TFramePixels> frames[2];
    for (const TRenderMode mode : {first, second}) {
        if (!DrawCorners(corners, repeat, mode, spanLength, outcome.failure, true)) return outcome;
        // Copied before the next pass overwrites BackBuffer. The slot depends on the mode, not on
        // the drawing order, so perspective is always frames[1]. If a pass fails, the outcome
        // returns with its failure and no panel.
        frames[mode == rmPerspective ? 1 : 0] = CopyBackBuffer();
    }
    // Both passes walked the same edges into the same table.
    outcome.errorMap = ErrorMapOfLastTable(approximation, spanLength);
    outcome.errorMapTop = outcome.errorMap->maximum;
    outcome.errorMapPicture = ErrorMapPicture(*outcome.errorMap, *frames[1]);
    outcome.panel = ComparisonPanel(*frames[0], *frames[1], *outcome.errorMapPicture);
    return outcome;
}

TComparisonOutcome RunThreeModes(const TCorners& corners, int32_t repeat, int32_t spanLength) {
    TComparisonOutcome outcome;
    std::vector<TFramePixels> frames;
    for (const TRenderMode mode : {rmAffine, rmSubdivided, rmPerspective}) {
        if (!DrawCorners(corners, repeat, mode, spanLength, outcome.failure, true)) return outcome;
        frames.push_back(CopyBackBuffer());
    }
    // Over the table all three passes walked, perspective traced once.
    std::vector<TErrorMap> maps = ErrorMapsOfLastTable({rmAffine, rmSubdivided, rmPerspective}, spanLength);
    // One scale for both maps, so that a colour means the same distance in each. With maxima of 40
    // and 10, distance 10 gets RampLevel 9 × 127 / 39 = 29, where a scale of its own would give it
    // 127.
    outcome.errorMapTop = std::max(maps[0].maximum, maps[1].maximum);
    std::vector<TFramePixels> pictures;
    for (const TErrorMap& map : maps) pictures.push_back(ErrorMapPicture(map, frames[2], outcome.errorMapTop));
    // Frames on top and their maps below, in the same mode order, so each map sits under its
    // frame: 3 × width by 2 × height.
    outcome.panel = PanelsAbove(FramesSideBySide(frames), FramesSideBySide(pictures));
    // Moved out only now, as the pictures above still read the maps.
    outcome.affineErrorMap = std::move(maps[0]);
    outcome.errorMap = std::move(maps[1]);
    return outcome;
}

TComparisonOutcome RunSideBySide(const TCorners& corners, int32_t repeat, TRenderMode mode, int32_t spanLength) {
    return mode == rmSubdivided ? RunThreeModes(corners, repeat, spanLength)
                                : RunComparison(corners, repeat, mode, spanLength);
}

std::string ComparisonSummaryJson(const TComparisonOutcome& outcome) {
    std::string maps;
    // Affine comes first. RunComparison sets only errorMap and so lists one map, RunThreeModes
    // lists two, and a failed run gives an empty list.
    for (const std::optional<TErrorMap>* map : {&outcome.affineErrorMap, &outcome.errorMap}) {
        if (!*map) continue;
        if (!maps.empty()) maps += ", ";
        maps += ErrorMapSummaryJson(**map);
    }
    return "{\"maps\": [" + maps + "], \"top\": " + std::to_string(outcome.errorMapTop) + "}";
}

namespace {

// Drops the last character without looking at it, so the report must end with its full stop. For
// an empty report the count wraps round to npos and the result is empty.
std::string WithoutFullStop(const std::string& report) { return report.substr(0, report.size() - 1); }

}  // namespace

// The base class is initialised before failure_, so the message is read before the failure is
// moved from.
EPassFailed::EPassFailed(TPassFailure failure)
    : std::runtime_error(WithoutFullStop(failure.message)), failure_(std::move(failure)) {}

}  // namespace texmap
