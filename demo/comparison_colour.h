// The colours of the error map, the third panel of the comparison picture
// (affine | perspective | error map) and texmap-render --error-map. Every
// front end takes each pixel of the map from here.
//
// Colours are in the renderer's layout (TColor): red in the low byte, then
// green, then blue, top byte 0. No Qt and no renderer header, so that every
// front end can include it.
//
// The scale, for a pixel both modes draw, at texel distance d (error_map.h):
// - d = 0: the perspective pixel as a grey from 24 to 96, so the picture
//   stays recognisable without competing with the ramp. The ramp has no
//   grey (each of its colours has channels at least 69 apart), so no d >= 1
//   looks like this.
// - d >= 1: the viridis ramp (colour_ramp_table.inc), linear in d from
//   d = 1 (the darkest colour) to the frame's maximum distance (the
//   brightest), so that a learner reads a colour's d off the legend's
//   numbers. Its CIELAB lightness rises strictly along the ramp.
// - Pixels not drawn by both modes: black.
#pragma once

#include <cstdint>

namespace texmap {

inline constexpr int kRampLevels = 128;

// 0xRRGGBB, darkest first.
inline constexpr uint32_t kRampRgb[kRampLevels] = {
#include "colour_ramp_table.inc"
};

// Brightness 0 to 255.
constexpr int32_t Luma(uint32_t c) {
    const auto channel = [c](int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); };
    return (channel(0) * 299 + channel(8) * 587 + channel(16) * 114) / 1000;
}

constexpr uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

// The ramp's colour at a level, 0 to kRampLevels - 1, in the renderer's layout.
constexpr uint32_t RampColour(int level) {
    const uint32_t rgb = kRampRgb[level];
    return Rgb(static_cast<int32_t>(rgb >> 16), static_cast<int32_t>((rgb >> 8) & 0xFF),
               static_cast<int32_t>(rgb & 0xFF));
}

// The level of distance d >= 1 on a scale from 1 to `maximum` (>= d):
// floor((d - 1) × (levels - 1) / (maximum - 1)), the last level for d = maximum.
constexpr int RampLevel(int64_t d, int64_t maximum) {
    if (maximum <= 1) return kRampLevels - 1;
    // d - 1 < 2^33 and levels - 1 < 2^7: the product fits easily.
    return static_cast<int>((d - 1) * (kRampLevels - 1) / (maximum - 1));
}

// The colour where both modes agree: the perspective pixel's grey.
constexpr uint32_t AgreementColour(uint32_t perspective) {
    const int32_t grey = 24 + Luma(perspective) * 72 / 255;
    return Rgb(grey, grey, grey);
}

// One pixel of the error map: d < 0 where not both modes drew it.
constexpr uint32_t ErrorMapColour(int64_t d, int64_t maximum, uint32_t perspective) {
    if (d < 0) return 0;
    if (d == 0) return AgreementColour(perspective);
    return RampColour(RampLevel(d, maximum));
}

}  // namespace texmap
