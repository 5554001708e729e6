// Whole render passes, timed with the renderer (rows side by side where
// the processor allows, and row by row), with the step-by-step reference and,
// for the cases that name them, with the inexact float fillers of
// inexact_peers.h, and a closing table of the ratios that matter: each pass
// against the reference, each pass against one that fills the whole frame,
// and the exact pass against its inexact peer. Every benchmark is repeated
// and the table takes the median repetition of each, which a burst on a
// shared, noisy machine moves least. Where the load changes during the run,
// --benchmark_enable_random_interleaving=true spreads each benchmark's
// repetitions over it, so that a burst does not fall on one side of a ratio
// alone; a --benchmark_filter that keeps only some passes leaves the others'
// columns at 0 or "-". The renderer runs the span loops Highway's dispatch
// chooses, named above the table; --highway_target=AVX2 (or SSE4, SCALAR, …)
// times a lesser target's loops on a processor that has better ones.
//
// What each timing covers:
// - renderer, row by row: the whole pass, DrawPolygon as the window calls
//   it: saving and restoring the floating-point environment, clearing the
//   frame, projecting the corners, clearing and filling the scan-line table
//   by the four edge walks, and filling the rows; reference: the same steps
//   in the step-by-step reference.
// - peer: clearing the frame (the renderer's own FillRect, as DrawPolygon
//   clears it) and filling the rows with the inexact filler. Its scan-line
//   table comes from one DrawPolygon before the timing, so the peer's side
//   leaves out the projection, the edge walks and the environment guard
//   that the exact side includes.
#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "demo_defaults.h"
#include "inexact_peers.h"
#include "labelled_texture.h"
#include "reference_renderer.h"
#include "renderer.h"
#include "fill_loops.h"

namespace {

using namespace texmap;

struct TPassCase {
    const char* name;
    int32_t coords[12];
    bool onReference;      // the step-by-step walk finishes in reasonable time
    bool onPeers = false;  // timed with the inexact fillers too
};

// The window's default corners, from the demonstration's defaults.
constexpr TPassCase DefaultCase() {
    TPassCase c{"default", {}, true, true};
    for (std::size_t i = 0; i < 12; ++i) c.coords[i] = kDefaultCorners[i];
    return c;
}

const TPassCase kCases[] = {
    DefaultCase(),
    // A quadrilateral round the whole view: every pixel drawn, rows of 4000 columns.
    {"full-frame", {-1000, 1000, 5, 1000, 1000, 5, 1000, -1000, 5, -1000, -1000, 5}, true, true},
    // The far side a million units to the right: rows of half a million columns.
    {"x2-x3=1e6", {-80, 80, 5, 1000000, 80, 20, 1000000, -80, 20, -80, -80, 5}, true, true},
    // As a user would type it: X of corners 2 and 3 = 100000000.
    {"x2-x3=1e8", {-80, 80, 5, 100000000, 80, 20, 100000000, -80, 20, -80, -80, 5}, false},
    // Corners at the edge of the projection's range: edges of 4 billion rows, rows of 4 billion columns.
    {"extreme-square",
     {-214748344, 214748350, 1, 214748344, 214748350, 1, 214748344, -214748350, 1, -214748344, -214748350, 1}, false},
    // Slanted edges of billions of rows and rows of billions of columns, near and far depths.
    {"extreme-slant", {-214748344, 214748350, 1, 214748344, 100, 3, 1000, -214748350, 1, -300, -200, 7}, false},
};

// The modes timed: the two whole-row ones and the subdivided one at six
// span lengths: 16, the one a 1990s renderer would choose; 64, 128 and
// 256, where the default view's rows (26 to 200 columns, 137 on average)
// have 2.7, 1.6 and 1 span starts on average, so that the cost of a span
// start shows against the affine pass as they become fewer; 1024, longer
// than the default view's rows, whose span starts on the larger polygons
// lie left of and past the frame; and the longest the front ends take
// (whole rows, which the filler draws row by row).
struct TModeCase {
    const char* name;
    TRenderMode mode;
    int32_t spanLength;
};

const TModeCase kModes[] = {
    {"affine", rmAffine, kDefaultSpanLength},
    {"perspective", rmPerspective, kDefaultSpanLength},
    {"subdivided-16", rmSubdivided, 16},
    {"subdivided-64", rmSubdivided, 64},
    {"subdivided-128", rmSubdivided, 128},
    {"subdivided-256", rmSubdivided, 256},
    {"subdivided-1024", rmSubdivided, 1024},
    {"subdivided-16384", rmSubdivided, 16384},
};

TScanLine gReferenceTable[kMaxViewHeight];
TRaster gReferenceFrame;

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    SetupView(400, 289);
    test::CaptureLabelledTexture();
    gReferenceFrame.SetWidth(400);
    gReferenceFrame.SetHeight(289);
}

enum class TWay { Renderer, RendererRowByRow, Reference };

void RunPass(benchmark::State& state, const TPassCase& c, TModeCase m, TWay way) {
    const TRenderMode mode = m.mode;
    Setup();
    const TFillLoops loops = way == TWay::RendererRowByRow ? RowByRow(ProcessorFillLoops()) : ProcessorFillLoops();
    const bool reference = way == TWay::Reference;
    std::string error;
    for (auto _ : state) {
        try {
            if (reference)
                reference::DrawPolygon(c.coords, 2, mode, gReferenceTable, gReferenceFrame,
                                       reference::TOutsideColumns::Unchecked, m.spanLength);
            else
                DrawPolygon(c.coords, 2, mode, m.spanLength, nullptr, loops);
        } catch (const EFloatError& e) {
            error = e.what();
        }
        benchmark::ClobberMemory();
    }
    if (!error.empty()) state.SetLabel("ends with: " + error);
}

// The inexact filler of the mode over the table of one exact pass: each
// iteration clears the frame and fills it. The label counts the pixels where
// its frame differs from the exact one.
void RunPeerPass(benchmark::State& state, const TPassCase& c, TRenderMode mode) {
    Setup();
    try {
        DrawPolygon(c.coords, 2, mode, nullptr);
    } catch (const EFloatError& e) {
        state.SkipWithError((std::string("the exact pass ends with: ") + e.what()).c_str());
        return;
    }
    TRaster& frame = *BackBuffer;
    const int32_t width = frame.Width(), height = frame.Height();
    const std::vector<TColor> exact(frame.Pixels(), frame.Pixels() + std::size_t(width) * std::size_t(height));
    TColor* const pixels = frame.Row(0);
    for (auto _ : state) {
        frame.FillRect(0, 0, width, height, 0);
        if (mode == rmAffine)
            peers::DrawAffinePeer(ScanLines, height, pixels, width, TextureMap);
        else
            peers::DrawPerspectivePeer(ScanLines, height, pixels, width, TextureMap);
        benchmark::ClobberMemory();
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) differing += frame.Pixels()[i] != exact[i];
    state.SetLabel(std::to_string(differing) + " of " + std::to_string(exact.size()) + " pixels unlike the exact pass");
}

constexpr int kRepetitions = 5;

// Keeps every benchmark's median repetition and prints the ratios at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                seconds_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void PrintRatios() const {
        std::printf("\nMedian of %d repetitions; renderer: the %s loops; row by row: the renderer without row\n"
                    "groups; peer: the inexact float filler with the frame clear, on the renderer's scan-line table.\n",
                    kRepetitions, ProcessorFillLoops().name);
        std::printf("%-16s %-15s %14s %14s %14s %12s %14s %14s %13s\n", "pass", "mode", "renderer", "row by row",
                    "reference", "ref/renderer", "/full-frame", "peer", "renderer/peer");
        for (const TModeCase& m : kModes) {
            const char* mode = m.name;
            const double full = Seconds(std::string("pass/full-frame/") + mode + "/renderer");
            for (const TPassCase& c : kCases) {
                const std::string key = std::string("pass/") + c.name + "/" + mode;
                const double fast = Seconds(key + "/renderer");
                const double rowByRow = Seconds(key + "/renderer-row-by-row");
                const double slow = Seconds(key + "/reference");
                const double peer = Seconds(key + "/peer");
                std::printf("%-16s %-15s %11.1f us %11.1f us ", c.name, mode, fast * 1e6, rowByRow * 1e6);
                if (slow > 0)
                    std::printf("%11.1f us %11.1fx ", slow * 1e6, slow / fast);
                else
                    std::printf("%14s %12s ", "-", "-");
                std::printf("%13.2fx ", full > 0 ? fast / full : 0.0);
                if (peer > 0)
                    std::printf("%11.1f us %12.2fx\n", peer * 1e6, fast / peer);
                else
                    std::printf("%14s %13s\n", "-", "-");
            }
        }
        // The subdivided passes against the whole-row ones, rows side by side and row by row.
        std::printf("\n%-16s %-15s %14s %14s %16s %16s\n", "pass", "mode", "/perspective", "/affine",
                    "/persp. by row", "/affine by row");
        for (const TModeCase& m : kModes) {
            if (m.mode != rmSubdivided) continue;
            for (const TPassCase& c : kCases) {
                const std::string key = std::string("pass/") + c.name + "/";
                const double fast = Seconds(key + m.name + "/renderer");
                const double byRow = Seconds(key + m.name + "/renderer-row-by-row");
                const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
                std::printf("%-16s %-15s %13.2fx %13.2fx %15.2fx %15.2fx\n", c.name, m.name,
                            ratio(fast, Seconds(key + "perspective/renderer")),
                            ratio(fast, Seconds(key + "affine/renderer")),
                            ratio(byRow, Seconds(key + "perspective/renderer-row-by-row")),
                            ratio(byRow, Seconds(key + "affine/renderer-row-by-row")));
            }
        }
        std::fflush(stdout);
    }

private:
    double Seconds(const std::string& name) const {
        const auto found = seconds_.find(name);
        return found == seconds_.end() ? 0 : found->second;
    }
    std::map<std::string, double> seconds_;
};

}  // namespace

benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions)
        ->DisplayAggregatesOnly(true);
}

benchmark::internal::Benchmark* Register(const std::string& name, const TPassCase& c, const TModeCase& m, TWay way) {
    return Repeated(benchmark::RegisterBenchmark(name.c_str(), RunPass, c, m, way));
}

// --highway_target=NAME (AVX2, SSE4, SCALAR, …) keeps Highway's dispatch
// from choosing any target better than NAME, to time that target's loops on
// a processor that has better ones. True unless NAME is not one this build
// and processor run.
bool TakeTargetOption(int& argc, char** argv) {
    constexpr const char* kOption = "--highway_target=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kOption, std::strlen(kOption)) != 0) continue;
        const char* name = argv[i] + std::strlen(kOption);
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        for (int64_t target : hwy::SupportedAndGeneratedTargets())
            if (std::strcmp(hwy::TargetName(target), name) == 0) {
                hwy::DisableTargets(target - 1);  // the better targets have the lower bits
                return true;
            }
        std::fprintf(stderr, "texmap-bench: no target %s here\n", name);
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    if (!TakeTargetOption(argc, argv)) return 1;
    for (const TPassCase& c : kCases) {
        for (const TModeCase& m : kModes) {
            const std::string base = std::string("pass/") + c.name + "/" + m.name;
            Register(base + "/renderer", c, m, TWay::Renderer);
            Register(base + "/renderer-row-by-row", c, m, TWay::RendererRowByRow);
            if (c.onReference) {
                auto* b = Register(base + "/reference", c, m, TWay::Reference);
                if (std::string(c.name) == "x2-x3=1e6") b->Iterations(2);
            }
            // The inexact peers fill whole rows only.
            if (c.onPeers && m.mode != rmSubdivided)
                Repeated(benchmark::RegisterBenchmark((base + "/peer").c_str(), RunPeerPass, c, m.mode));
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
