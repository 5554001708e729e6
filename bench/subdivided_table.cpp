// texmap-subdivided-table: the README's table of the subdivided mode at the
// default corners: for each span length, how far its texels lie from the
// perspective-correct ones and what its pass costs against the affine pass.
// `make subdivided-table` runs it and puts its output into README.md.
//
// The texel distance of a pixel drawn by both modes is
// d = max(|ku − ku'|, |kv − kv'|), ku and kv being the truncated products
// 127 × u and 127 × v as 32-bit integers before their low seven bits are
// taken (the texel index), the primed ones perspective's. The renderer
// hands out only the texel, so ku and kv come from the trace below: the
// fillers' arithmetic column by column, as the step-by-step reference
// (verification/reference_renderer.cpp) spells it out for the frame's own
// columns. Before anything is printed, every traced pixel's texel is held
// against the renderer's frame, drawn with a texture whose every texel
// names itself: a trace that drifted from the renderer stops the table.
// (When the demonstration's shared texel-distance computation exists, the
// table takes its distances from there.)
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "demo_defaults.h"
#include "float_error.h"
#include "labelled_texture.h"
#include "renderer.h"

namespace {

using namespace texmap;

// A pixel's truncated products; `drawn` is false where the mode draws none.
struct TProducts {
    bool drawn = false;
    int32_t ku = 0, kv = 0;
};

using TTrace = std::vector<TProducts>;  // row by row, ViewWidth to a row

int32_t AffineProduct(float t) { return TruncToInt32(Extended(127) * Extended{t}); }
int32_t PerspectiveProduct(float tz, float iz) { return TruncToInt32(DivideExtended(tz, iz) * Extended(127)); }
float Add(float a, Extended b) { return StoreFloat(Extended{a} + b); }

// The subdivided filler's products in the frame's columns of every row
// (spanLength 1 is the perspective filler). The default corners' rows lie
// wholly in the frame and their sums are finite, so the trace leaves out the
// checks and the outside columns; a pass that differs is caught by the
// frame check.
TTrace TraceSubdivided(int64_t length) {
    const int32_t width = ViewWidth, height = ViewHeight;
    TTrace trace(static_cast<std::size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = ScanLines[y];
        if (row.State != 2 || row.XLeft >= row.XRight) continue;
        const int64_t n = int64_t{row.XRight} - row.XLeft;
        const float steps[3] = {StoreFloat((Extended{row.RightUZ} - Extended{row.LeftUZ}) / Extended(n)),
                                StoreFloat((Extended{row.RightVZ} - Extended{row.LeftVZ}) / Extended(n)),
                                StoreFloat((Extended{row.RightIZ} - Extended{row.LeftIZ}) / Extended(n))};
        float t[3] = {row.LeftUZ, row.LeftVZ, row.LeftIZ};
        float u = 0, v = 0, du = 0, dv = 0;
        for (int64_t x = row.XLeft; x <= row.XRight; ++x) {
            const int64_t s = x - (x - row.XLeft) % length;
            TProducts& out = trace[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
            if (x >= 0 && x < width) out.drawn = true;
            if (x == s) {
                // A span start: perspective's texel; then the affine set-up of the span after it.
                out.ku = PerspectiveProduct(t[0], t[2]);
                out.kv = PerspectiveProduct(t[1], t[2]);
                const bool full = int64_t{row.XRight} - s >= length;
                float next[3] = {t[0], t[1], t[2]};
                if (full)
                    for (int64_t k = 0; k < length; ++k)
                        for (int i = 0; i < 3; ++i) next[i] = static_cast<float>(Extended{next[i]} + steps[i]);
                u = StoreFloat(DivideExtended(t[0], t[2]));
                v = StoreFloat(DivideExtended(t[1], t[2]));
                const float uR = full ? StoreFloat(DivideExtended(next[0], next[2]))
                                      : StoreFloat(DivideExtended(row.RightUZ, row.RightIZ));
                const float vR = full ? StoreFloat(DivideExtended(next[1], next[2]))
                                      : StoreFloat(DivideExtended(row.RightVZ, row.RightIZ));
                const int64_t columns = full ? length : int64_t{row.XRight} - s;
                if (columns > 0) {
                    const float r = StoreFloat(Extended(1) / Extended(columns));
                    du = StoreFloat((Extended{uR} - Extended{u}) * r);
                    dv = StoreFloat((Extended{vR} - Extended{v}) * r);
                }
            } else {
                u = Add(u, du);
                v = Add(v, dv);
                out.ku = AffineProduct(u);
                out.kv = AffineProduct(v);
            }
            for (int i = 0; i < 3; ++i) t[i] = Add(t[i], steps[i]);
        }
    }
    return trace;
}

// The affine filler's products.
TTrace TraceAffine() {
    const int32_t width = ViewWidth, height = ViewHeight;
    TTrace trace(static_cast<std::size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = ScanLines[y];
        if (row.State != 2 || row.XLeft >= row.XRight) continue;
        const float uL = StoreFloat(DivideExtended(row.LeftUZ, row.LeftIZ));
        const float vL = StoreFloat(DivideExtended(row.LeftVZ, row.LeftIZ));
        const float uR = StoreFloat(DivideExtended(row.RightUZ, row.RightIZ));
        const float vR = StoreFloat(DivideExtended(row.RightVZ, row.RightIZ));
        const float r = StoreFloat(Extended(1) / Extended(int64_t{row.XRight} - row.XLeft));
        const float du = StoreFloat((Extended{uR} - Extended{uL}) * r);
        const float dv = StoreFloat((Extended{vR} - Extended{vL}) * r);
        float u = uL, v = vL;
        for (int64_t x = row.XLeft; x <= row.XRight; ++x) {
            TProducts& out = trace[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
            out = {x >= 0 && x < width, AffineProduct(u), AffineProduct(v)};
            u = Add(u, du);
            v = Add(v, dv);
        }
    }
    return trace;
}

const int32_t kDefaultCoords[12] = {kDefaultCorners[0], kDefaultCorners[1], kDefaultCorners[2],  kDefaultCorners[3],
                                    kDefaultCorners[4], kDefaultCorners[5], kDefaultCorners[6],  kDefaultCorners[7],
                                    kDefaultCorners[8], kDefaultCorners[9], kDefaultCorners[10], kDefaultCorners[11]};

void Draw(TRenderMode mode, int32_t spanLength) {
    DrawPolygon(kDefaultCoords, kDefaultRepeat, mode, spanLength, nullptr);
}

// The mode's trace, held against its frame; exits when they disagree.
TTrace CheckedTrace(TRenderMode mode, int32_t spanLength) {
    Draw(mode, spanLength);
    // Every row must lie in the frame, as the trace assumes.
    for (int32_t y = 0; y < ViewHeight; ++y) {
        const TScanLine& row = ScanLines[y];
        if (row.State == 2 && (row.XLeft < 0 || row.XRight >= ViewWidth)) {
            std::fprintf(stderr, "texmap-subdivided-table: row %d leaves the frame\n", y);
            std::exit(1);
        }
    }
    const TTrace trace = mode == rmAffine ? TraceAffine() : TraceSubdivided(mode == rmPerspective ? 1 : spanLength);
    for (int32_t y = 0; y < ViewHeight; ++y)
        for (int32_t x = 0; x < ViewWidth; ++x) {
            const TProducts& p = trace[static_cast<std::size_t>(y) * ViewWidth + x];
            const auto texel = test::TexelAt(x, y);
            const auto traced = p.drawn ? std::pair{TexelIndex(p.ku), TexelIndex(p.kv)} : std::pair{-1, -1};
            if (texel != traced) {
                std::fprintf(stderr, "texmap-subdivided-table: the trace of span %d differs from the frame at (%d, %d)\n",
                             spanLength, x, y);
                std::exit(1);
            }
        }
    return trace;
}

struct TDistance {
    int64_t max = 0;
    double mean = 0;
};

TDistance Distance(const TTrace& a, const TTrace& perspective) {
    TDistance d;
    int64_t sum = 0, count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].drawn || !perspective[i].drawn) continue;
        // In 64 bits: two 32-bit products differ by less than 2^32.
        const int64_t du = std::llabs(int64_t{a[i].ku} - perspective[i].ku);
        const int64_t dv = std::llabs(int64_t{a[i].kv} - perspective[i].kv);
        const int64_t pixel = std::max(du, dv);
        d.max = std::max(d.max, pixel);
        sum += pixel;
        ++count;
    }
    d.mean = count == 0 ? 0 : static_cast<double>(sum) / static_cast<double>(count);
    return d;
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
    test::CaptureLabelledTexture();

    const TTrace perspective = CheckedTrace(rmPerspective, 1);
    const TTrace affine = CheckedTrace(rmAffine, 1);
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
        const TTrace trace = row.mode == rmAffine ? affine : CheckedTrace(row.mode, row.span);
        const TDistance d = Distance(trace, perspective);
        std::printf("| %s | %" PRId64 " | %.3f | %.2f |\n", row.name.c_str(), d.max, d.mean, times[i] / affineTime);
    }
    ReleaseView();
    return 0;
}
