// Whole render passes, timed with the renderer (rows in groups of four where
// the processor allows, and row by row) and with the step-by-step reference,
// and a closing table of the ratios that matter: each pass against the
// reference, and each pass against one that fills the whole frame. Every
// benchmark is repeated and the table takes the fastest repetition of each,
// which a shared, noisy machine disturbs least.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "reference_renderer.h"
#include "renderer.h"
#include "span_groups.h"

namespace {

using namespace texmap;

struct TPassCase {
    const char* name;
    int32_t coords[12];
    bool onReference;  // the step-by-step walk finishes in reasonable time
};

const TPassCase kCases[] = {
    {"default", {-80, 80, 5, 80, 80, 20, 80, -80, 20, -80, -80, 5}, true},
    // A quadrilateral round the whole view: every pixel drawn, rows of 4000 columns.
    {"full-frame", {-1000, 1000, 5, 1000, 1000, 5, 1000, -1000, 5, -1000, -1000, 5}, true},
    // The far side a million units to the right: rows of half a million columns.
    {"x2-x3=1e6", {-80, 80, 5, 1000000, 80, 20, 1000000, -80, 20, -80, -80, 5}, true},
    // As a user would type it: X of corners 2 and 3 = 100000000.
    {"x2-x3=1e8", {-80, 80, 5, 100000000, 80, 20, 100000000, -80, 20, -80, -80, 5}, false},
    // Corners at the edge of the projection's range: edges of 4 billion rows, rows of 4 billion columns.
    {"extreme-square",
     {-214748344, 214748350, 1, 214748344, 214748350, 1, 214748344, -214748350, 1, -214748344, -214748350, 1}, false},
    // Slanted edges of billions of rows and rows of billions of columns, near and far depths.
    {"extreme-slant", {-214748344, 214748350, 1, 214748344, 100, 3, 1000, -214748350, 1, -300, -200, 7}, false},
};

TScanLine gReferenceTable[kMaxViewHeight];
TRaster gReferenceFrame;

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    SetupView(400, 289);
    CaptureTexture([](int32_t column, int32_t row) { return static_cast<TColor>(column | row << 8 | 1 << 16); });
    gReferenceFrame.SetWidth(400);
    gReferenceFrame.SetHeight(289);
}

enum class TWay { Renderer, RendererRowByRow, Reference };

void RunPass(benchmark::State& state, const TPassCase& c, TRenderMode mode, TWay way) {
    Setup();
    UseWideVectors(way != TWay::RendererRowByRow);
    const bool reference = way == TWay::Reference;
    std::string error;
    for (auto _ : state) {
        try {
            if (reference)
                reference::DrawPolygon(c.coords, 2, mode, gReferenceTable, gReferenceFrame,
                                       reference::TOutsideColumns::Unchecked);
            else
                DrawPolygon(c.coords, 2, mode, nullptr);
        } catch (const EFloatError& e) {
            error = e.what();
        }
        benchmark::ClobberMemory();
    }
    UseWideVectors(true);
    if (!error.empty()) state.SetLabel("ends with: " + error);
}

constexpr int kRepetitions = 5;

// Keeps every benchmark's fastest repetition and prints the ratios at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred)
                seconds_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void PrintRatios() const {
        std::printf("\nFastest of %d repetitions; row by row: the renderer without row groups.\n", kRepetitions);
        std::printf("%-16s %-12s %14s %14s %14s %12s %14s\n", "pass", "mode", "renderer", "row by row", "reference",
                    "ref/renderer", "/full-frame");
        for (const char* mode : {"affine", "perspective"}) {
            const double full = Seconds(std::string("pass/full-frame/") + mode + "/renderer");
            for (const TPassCase& c : kCases) {
                const std::string key = std::string("pass/") + c.name + "/" + mode;
                const double fast = Seconds(key + "/renderer");
                const double rowByRow = Seconds(key + "/renderer-row-by-row");
                const double slow = Seconds(key + "/reference");
                std::printf("%-16s %-12s %11.1f us %11.1f us ", c.name, mode, fast * 1e6, rowByRow * 1e6);
                if (slow > 0)
                    std::printf("%11.1f us %11.1fx ", slow * 1e6, slow / fast);
                else
                    std::printf("%14s %12s ", "-", "-");
                std::printf("%13.2fx\n", full > 0 ? fast / full : 0.0);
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

// The fastest repetition, next to the mean, median and spread the library adds.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

benchmark::internal::Benchmark* Register(const std::string& name, const TPassCase& c, TRenderMode mode, TWay way) {
    return benchmark::RegisterBenchmark(name.c_str(), RunPass, c, mode, way)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions)
        ->ComputeStatistics("min", Fastest)
        ->DisplayAggregatesOnly(true);
}

int main(int argc, char** argv) {
    for (const TPassCase& c : kCases) {
        for (TRenderMode mode : {rmAffine, rmPerspective}) {
            const std::string base = std::string("pass/") + c.name + (mode == rmAffine ? "/affine" : "/perspective");
            Register(base + "/renderer", c, mode, TWay::Renderer);
            Register(base + "/renderer-row-by-row", c, mode, TWay::RendererRowByRow);
            if (c.onReference) {
                auto* b = Register(base + "/reference", c, mode, TWay::Reference);
                if (std::string(c.name) == "x2-x3=1e6") b->Iterations(2);
            }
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
