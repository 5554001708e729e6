/*
 * Measures how far one mode's texel samples lie from the perspective ones, pixel by pixel, and
 * turns the result into a picture and text. Samples come from two stored traces or are traced
 * afresh from ScanLines; either way CompareRow merges them a row at a time into a map that
 * EmptyMap prepared. The map's sum and counts build up during that merge, so the mean and
 * percentage are worked out only when a text asks for them.
 */
#include "error_map.h"

#include "comparison_colour.h"
#include "renderer_state.h"

namespace texmap {

namespace {

// numerator / denominator rounded half up to `decimals` decimals, in
// integers, so that every platform prints the same digits.
std::string DecimalRatio(uint64_t numerator, uint64_t denominator, int decimals) {
    if (denominator == 0) return decimals == 2 ? "0.00" : "0.0";
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    uint64_t whole = numerator / denominator;
    const uint64_t remainder = numerator % denominator;  // < denominator <= 2^24: the products fit
    // Adding half the divisor before dividing rounds half up: 2 / 3 to two decimals gives (2 * 100
    // * 2 + 3) / 6 = 67.
    uint64_t fraction = (remainder * scale * 2 + denominator) / (denominator * 2);
    // Rounding can reach a whole unit: 1999 / 1000 to two decimals gives fraction 100, which must
    // carry to print 2.00.
    if (fraction == scale) {
        ++whole;
        fraction = 0;
    }
    // The zeros in front keep the place value: 21 / 20 has fraction 5 and must print 1.05, not
    // 1.5.
    std::string digits = std::to_string(fraction);
    return std::to_string(whole) + "." + std::string(decimals - digits.size(), '0') + digits;
}

}  // namespace

std::string TErrorMap::MeanText() const { return DecimalRatio(sum, static_cast<uint64_t>(compared), 2); }

// Multiplying by 100 first keeps the share in integers: 1 of 3 gives 100 / 3, so 33.3. A small
// share can still print 0.0 while differing is above 0.
std::string TErrorMap::DifferingPercentText() const {
    return DecimalRatio(static_cast<uint64_t>(differing) * 100, static_cast<uint64_t>(compared), 1);
}

namespace {

// Row y of the map from the two modes' samples of it, both in column order.
void CompareRow(const TTexelSample* a, const TTexelSample* aEnd, const TTexelSample* p, const TTexelSample* pEnd,
                int32_t y, TErrorMap& map) {
    // A merge by x: the side that is behind steps forward, so a pixel only one mode drew keeps its
    // -1 and enters no figure. Both rows must be in rising x, or matches would be missed.
    while (a != aEnd && p != pEnd) {
        if (a->x < p->x) {
            ++a;
        } else if (p->x < a->x) {
            ++p;
        } else {
            const int64_t d = TexelDistance(*a, *p);
            map.distance[static_cast<std::size_t>(y) * map.width + p->x] = d;
            map.maximum = std::max(map.maximum, d);
            map.sum += static_cast<uint64_t>(d);
            ++map.compared;
            if (d != 0) ++map.differing;
            ++a;
            ++p;
        }
    }
}

TErrorMap EmptyMap(int32_t width, int32_t height) {
    TErrorMap map{width, height, {}, 0, 0, 0, 0};
    // -1 cannot be mistaken for a distance, as 0 already means the same texel.
    map.distance.assign(static_cast<std::size_t>(width) * height, -1);
    return map;
}

}  // namespace

TErrorMap CompareTraces(const TPassTrace& tested, const TPassTrace& perspective) {
    TErrorMap map = EmptyMap(perspective.width, perspective.height);
    for (int32_t y = 0; y < map.height; ++y)
        CompareRow(tested.samples.data() + tested.rowStarts[y], tested.samples.data() + tested.rowStarts[y + 1],
                   perspective.samples.data() + perspective.rowStarts[y],
                   perspective.samples.data() + perspective.rowStarts[y + 1], y, map);
    return map;
}

TErrorMap ErrorMapOfLastTable(TRenderMode tested, int32_t spanLength) {
    return std::move(ErrorMapsOfLastTable({tested}, spanLength).front());
}

std::vector<TErrorMap> ErrorMapsOfLastTable(const std::vector<TRenderMode>& tested, int32_t spanLength) {
    // One map per tested mode, at the same index, each filled a row further on every turn of the
    // outer loop.
    std::vector<TErrorMap> maps(tested.size(), EmptyMap(ViewWidth, ViewHeight));
    std::vector<TTexelSample> a, p;
    for (int32_t y = 0; y < ViewHeight; ++y) {
        // TraceRow appends, so the last row's samples must go first; the vector's storage is
        // reused.
        p.clear();
        TraceRow(rmPerspective, spanLength, ScanLines[y], ViewWidth, p);
        for (std::size_t i = 0; i < tested.size(); ++i) {
            // The reference row stands in for rmPerspective itself, which saves a second trace and
            // makes its distances 0.
            const std::vector<TTexelSample>* samples = &p;
            if (tested[i] != rmPerspective) {
                a.clear();
                TraceRow(tested[i], spanLength, ScanLines[y], ViewWidth, a);
                samples = &a;
            }
            CompareRow(samples->data(), samples->data() + samples->size(), p.data(), p.data() + p.size(), y,
                       maps[i]);
        }
    }
    return maps;
}

TFramePixels ErrorMapPicture(const TErrorMap& map, const TFramePixels& perspective, int64_t top) {
    TFramePixels picture{map.width, map.height, std::vector<TColor>(map.distance.size())};
    // Both pictures are indexed alike, so the perspective frame must have the map's size.
    for (std::size_t i = 0; i < map.distance.size(); ++i)
        picture.pixels[i] = ErrorMapColour(map.distance[i], top, perspective.pixels[i]);
    return picture;
}

std::string ErrorMapLegend(const TErrorMap& map) {
    return "error map: texel distance 0 to " + std::to_string(map.maximum) + ", mean " + map.MeanText() + ", " +
           map.DifferingPercentText() + "% of " + std::to_string(map.compared) +
           " pixels differ; grey: 0 (the same texel), dark blue to yellow: 1 to " + std::to_string(map.maximum) +
           " texels, linearly; black: not drawn";
}

std::string ErrorMapSummaryJson(const TErrorMap& map) {
    return "{\"maximum\": " + std::to_string(map.maximum) + ", \"mean\": \"" + map.MeanText() +
           "\", \"compared\": " + std::to_string(map.compared) + ", \"differing\": " + std::to_string(map.differing) +
           ", \"differingPercent\": \"" + map.DifferingPercentText() + "\", \"levels\": " +
           std::to_string(kRampLevels) + "}";
}

}  // namespace texmap
