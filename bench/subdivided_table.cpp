// texmap-subdivided-table: the README's table of the subdivided mode at the
// default corners: for each span length, how far its texels lie from the
// perspective-correct ones and what its pass costs against the affine pass.
// `make subdivided-table` runs it and puts its output into README.md.
//
// The distances are the error map's (demo/error_map.h): the texel distance
// d = max(|ku − ku'|, |kv − kv'|) of every pixel both modes draw, from the
// texel trace that walks each row with the fillers' own set-up, so the
// table shows what texmap-render --error-map and the page's legend show.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "demo_defaults.h"
#include "error_map.h"
#include "renderer.h"

namespace {

using namespace texmap;

void Draw(TRenderMode mode, int32_t spanLength) {
    DrawPolygon(kDefaultCorners, kDefaultRepeat, mode, spanLength, nullptr);
}

// The mode's distances from perspective at the default corners.
TErrorMap DistancesFromPerspective(TRenderMode mode, int32_t spanLength) {
    Draw(rmPerspective, spanLength);
    Draw(mode, spanLength);  // the same table: the error map traces the rows it left
    return ErrorMapOfLastTable(mode, spanLength);
}

// The time of one pass of each (mode, span length), in seconds: the median
// of rounds that each time every pass in turn, so that a change of the
// machine's load falls on all of them alike.
std::vector<double> PassTimes(const std::vector<std::pair<TRenderMode, int32_t>>& passes) {
    constexpr int kRounds = 21, kPasses = 100;
    std::vector<std::vector<double>> times(passes.size());
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < passes.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            for (int pass = 0; pass < kPasses; ++pass) Draw(passes[i].first, passes[i].second);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            times[i].push_back(took.count() / kPasses);
        }
    std::vector<double> medians;
    for (std::vector<double>& t : times) {
        std::nth_element(t.begin(), t.begin() + kRounds / 2, t.end());
        medians.push_back(t[kRounds / 2]);
    }
    return medians;
}

}  // namespace

int main() {
    SetupView(kDefaultViewWidth, kDefaultViewHeight);

    // The whole row: a span longer than every row of the frame.
    constexpr int32_t kWholeRow = kMaxSpan;
    struct TRow {
        std::string name;
        TRenderMode mode;
        int32_t span;
    };
    std::vector<TRow> rows;
    for (const int32_t span : {1, 2, 4, 8, 16, 32, 64}) rows.push_back({std::to_string(span), rmSubdivided, span});
    rows.push_back({"whole row (" + std::to_string(kWholeRow) + ")", rmSubdivided, kWholeRow});
    rows.push_back({"affine", rmAffine, 1});
    rows.push_back({"perspective", rmPerspective, 1});

    std::vector<std::pair<TRenderMode, int32_t>> passes;
    for (const TRow& row : rows) passes.emplace_back(row.mode, row.span);
    const std::vector<double> times = PassTimes(passes);
    const double affineTime = times[rows.size() - 2];  // the affine row's
    std::printf("| span length N | max distance | mean distance | pass time / affine |\n");
    std::printf("| --- | ---: | ---: | ---: |\n");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TRow& row = rows[i];
        const TErrorMap d = DistancesFromPerspective(row.mode, row.span);
        const double mean = d.compared == 0 ? 0 : static_cast<double>(d.sum) / static_cast<double>(d.compared);
        std::printf("| %s | %" PRId64 " | %.3f | %.2f |\n", row.name.c_str(), d.maximum, mean, times[i] / affineTime);
    }
    ReleaseView();
    return 0;
}
