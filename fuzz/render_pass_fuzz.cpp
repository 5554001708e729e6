// A whole render pass from arbitrary bytes, held against the step-by-step
// reference wherever its walks are short enough to run.
//
// Input layout (missing bytes read as 0): twelve little-endian 32-bit
// corner coordinates (corner 1 X, Y, Z, corner 2 X, Y, Z, ...), then one
// byte for the repeat value (1 + byte % 8) and one for the mode (low bit:
// 0 affine, 1 perspective; the next bit set draws row by row even where
// rows could be drawn side by side; the bits above it choose the Highway
// target whose span loops draw, among those this processor runs, the
// scalar one included), then one for the subdivided filler: 0 keeps the
// mode byte's mode, any other value draws rmSubdivided with that span length.
//
// Every input must end normally or with one of the three float errors, keep
// the caller's floating-point state, leave a complete walk without a row at
// State 1 or a row at State 2 with XLeft > XRight, and leave the next pass
// unaffected: the default pass afterwards gives the default picture.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <hwy/targets.h>

#include "default_corners.h"
#include "fill_loops.h"
#include "float_state.h"
#include "labelled_texture.h"
#include "reference_comparison.h"
#include "reference_renderer.h"
#include "renderer.h"

using namespace texmap;

namespace {

using test::kDefaultCorners;

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 289;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "render_pass_fuzz: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

std::vector<TColor> Pixels(const TRaster& frame) {
    return {frame.Pixels(), frame.Pixels() + static_cast<size_t>(frame.Width()) * frame.Height()};
}

struct TSetup {
    std::vector<TColor> defaultPicture;

    TSetup() {
        SetupView(kWidth, kHeight);
        test::CaptureLabelledTexture();
        DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
        defaultPicture = Pixels(*BackBuffer);
        TRaster referenceFrame;
        referenceFrame.SetWidth(kWidth);
        referenceFrame.SetHeight(kHeight);
        static TScanLine referenceTable[kMaxViewHeight];
        reference::DrawPolygon(kDefaultCorners, 2, rmAffine, referenceTable, referenceFrame,
                               reference::TOutsideColumns::Unchecked);
        Check(Pixels(referenceFrame) == defaultPicture, "the default picture differs from the reference's");
    }
};

TSetup& Setup() {
    static TSetup setup;
    return setup;
}

int32_t ReadInt32(const uint8_t* data, size_t size, size_t at) {
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k)
        if (at + k < size) value |= uint32_t{data[at + k]} << (8 * k);
    return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TSetup& setup = Setup();
    int32_t corners[12];
    for (size_t k = 0; k < 12; ++k) corners[k] = ReadInt32(data, size, 4 * k);
    const int32_t repeat = 1 + (size > 48 ? data[48] % 8 : 0);
    const int32_t span = size > 50 ? data[50] : 0;
    const TRenderMode mode = span != 0                        ? rmSubdivided
                             : size > 49 && (data[49] & 1) ? rmPerspective
                                                           : rmAffine;
    const uint8_t way = size > 49 ? data[49] : 0;
    // Highway's dispatch narrowed to one target for this pass only.
    static const std::vector<int64_t> kTargets = hwy::SupportedAndGeneratedTargets();
    hwy::SetSupportedTargetsForTest(kTargets[(way >> 2) % kTargets.size()]);
    const TFillLoops loops = way & 2 ? RowByRow(ProcessorFillLoops()) : ProcessorFillLoops();
    hwy::SetSupportedTargetsForTest(0);

    const test::TFloatState before = test::CaptureFloatState();
    int told = 0;
    std::optional<TFloatFault> fault;
    try {
        DrawPolygon(corners, repeat, mode, span != 0 ? span : kDefaultSpanLength, [&](TRenderMode m) {
            Check(m == mode, "notified of another mode");
            ++told;
        }, loops);
    } catch (const EFloatError& e) {
        fault = e.Fault();
        Check(e.what() == test::FaultMessage(e.Fault()), "an error with another message");
    }
    Check(test::CaptureFloatState() == before, "the pass changed the floating-point state");
    Check(told <= 1, "notified more than once");
    const bool walked = told == 1;

    if (walked) {
        for (int32_t y = 0; y < kHeight; ++y) {
            const TScanLine& row = ScanLines[y];
            Check(row.State != 1, "a row left at State 1");
            Check(row.State != 2 || row.XLeft <= row.XRight, "a row at State 2 with XLeft > XRight");
        }
    } else {
        Check(fault.has_value(), "the pass ended normally without a fill");
        for (TColor c : Pixels(*BackBuffer)) Check(c == 0, "a pass that failed in the walk drew something");
    }

    const test::TPassOutcome outcome = !walked ? test::WalkFails(*fault)
                                       : fault ? test::FillFails(*fault)
                                               : test::kDraws;
    if (const std::optional<std::string> difference = test::DifferenceFromReference(outcome, mode, span != 0 ? span : kDefaultSpanLength))
        Fail(difference->c_str());

    DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
    Check(Pixels(*BackBuffer) == setup.defaultPicture, "the default pass after it differs from the default picture");
    return 0;
}
