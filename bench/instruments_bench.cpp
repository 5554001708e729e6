// The learner's instruments against the plain pass they build on, for the
// default corners in the default view: --texels is one pass, its trace and
// its text; --probe one pass of each mode and the trace of one row each;
// the error map (--error-map, --compare and the page's side-by-side view)
// two passes, the trace of both modes and the picture.
#include <benchmark/benchmark.h>

#include <string>

#include "demo_defaults.h"
#include "demo_pass.h"
#include "error_map.h"
#include "labelled_texture.h"
#include "pass_trace.h"
#include "pixel_probe.h"
#include "renderer.h"

namespace {

using namespace texmap;

TCorners Defaults() {
    static const TCorners corners = [] {
        std::optional<TPassFailure> failure;
        return *ConvertFields(DefaultFieldTexts(), failure);
    }();
    return corners;
}

void Setup() {
    static const bool done = [] {
        SetupView(kDefaultViewWidth, kDefaultViewHeight);
        test::CaptureLabelledTexture();
        return true;
    }();
    (void)done;
}

void Pass(benchmark::State& state, TRenderMode mode) {
    Setup();
    std::optional<TPassFailure> failure;
    for (auto _ : state) benchmark::DoNotOptimize(DrawCorners(Defaults(), kDefaultRepeat, mode, kDefaultSpanLength, failure));
}

void Texels(benchmark::State& state, TRenderMode mode) {
    Setup();
    std::optional<TPassFailure> failure;
    for (auto _ : state) {
        DrawCorners(Defaults(), kDefaultRepeat, mode, kDefaultSpanLength, failure);
        const std::string text = TexelLines(TraceLastPass(mode));
        benchmark::DoNotOptimize(text.data());
    }
}

void Probe(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        const std::string json = ProbeJson(Defaults(), kDefaultRepeat, 240, 104);
        benchmark::DoNotOptimize(json.data());
    }
}

void Comparison(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        const TComparisonOutcome outcome = RunComparison(Defaults(), kDefaultRepeat, rmAffine);
        benchmark::DoNotOptimize(outcome.panel->pixels.data());
    }
}

BENCHMARK_CAPTURE(Pass, affine, rmAffine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Pass, perspective, rmPerspective)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Texels, affine, rmAffine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Texels, perspective, rmPerspective)->Unit(benchmark::kMicrosecond);
BENCHMARK(Probe)->Unit(benchmark::kMicrosecond);
BENCHMARK(Comparison)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
