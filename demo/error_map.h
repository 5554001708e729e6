// The error map: how many texels the tested mode's sample lies from the
// perspective-correct one at every pixel both drew, with the summary its
// legend gives (maximum, mean, share of pixels that differ). Its colours
// are in comparison_colour.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "comparison_panel.h"
#include "pass_trace.h"

namespace texmap {

// The texel distance max(|Δku|, |Δkv|) of two samples of a pixel; in 64
// bits, where no difference of two 32-bit products overflows.
inline int64_t TexelDistance(const TTexelSample& a, const TTexelSample& b) {
    const int64_t du = int64_t{a.ku} - b.ku;
    const int64_t dv = int64_t{a.kv} - b.kv;
    return std::max(du < 0 ? -du : du, dv < 0 ? -dv : dv);
}

struct TErrorMap {
    int32_t width = 0, height = 0;
    std::vector<int64_t> distance;  // row by row; -1 where not both modes drew the pixel
    int64_t maximum = 0;            // 0 where no pixel was compared
    uint64_t sum = 0;               // of every distance compared (< 2^24 × 2^32)
    int64_t compared = 0;           // pixels both modes drew
    int64_t differing = 0;          // of them, those at a distance >= 1

    // The mean distance to two decimals, "0.00" where nothing was compared.
    std::string MeanText() const;
    // The share that differs in per cent to one decimal, "0.0" where nothing was compared.
    std::string DifferingPercentText() const;
};

// The distances of `tested` (affine, or any mode) from `perspective`, two
// traces of the same view.
TErrorMap CompareTraces(const TPassTrace& tested, const TPassTrace& perspective);

// The same for the scan-line table the last passes left (ScanLines, the
// same for every mode): `tested` against rmPerspective, traced row by row,
// so that no whole trace is held. Only after passes of both modes over
// that table have succeeded.
TErrorMap ErrorMapOfLastTable(TRenderMode tested, int32_t spanLength = kDefaultSpanLength);

// The maps of several tested modes over that table at once, in their order,
// with the perspective row traced once for all of them. rmPerspective among
// them is the reference against itself: 0 wherever it drew.
std::vector<TErrorMap> ErrorMapsOfLastTable(const std::vector<TRenderMode>& tested,
                                            int32_t spanLength = kDefaultSpanLength);

// The map as a picture of its size, from the perspective frame (for the grey
// of d = 0), its ramp running up to `top` (the map's own maximum, or one
// shared by maps shown together, so that their colours mean the same).
TFramePixels ErrorMapPicture(const TErrorMap& map, const TFramePixels& perspective, int64_t top);
inline TFramePixels ErrorMapPicture(const TErrorMap& map, const TFramePixels& perspective) {
    return ErrorMapPicture(map, perspective, map.maximum);
}

// What a user of the command line reads with the map, one line:
// "error map: texel distance 0 to MAX, mean M, P% of N pixels differ; …".
std::string ErrorMapLegend(const TErrorMap& map);

// The same figures for the page, as JSON:
// {"maximum": i, "mean": "M", "compared": i, "differing": i, "differingPercent": "P", "levels": i}
std::string ErrorMapSummaryJson(const TErrorMap& map);

}  // namespace texmap
