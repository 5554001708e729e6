// The pixel probe: one pixel's values in both modes, as texmap-render
// --probe prints them and the web page's probe panel holds them
// (data-probe), one JSON object:
//   {"x": X, "y": Y,
//    "row": {"state", "xLeft", "xRight", "leftUZ", "leftVZ", "leftIZ",
//            "rightUZ", "rightVZ", "rightIZ"} | null,
//    "affine": {"u", "v", "ku", "kv", "tu", "tv", "colour"} | null | {"error"},
//    "perspective": {"uz", "vz", "iz", "ku", "kv", "tu", "tv", "colour"} | null | {"error"},
//    "distance": i | null}
// "row" is the scan-line table's row y after the edge walk, null where it
// holds no two crossings or the walk failed. A mode's member is null where
// it draws no pixel there, {"error": the message as the window shows it}
// where its pass fails. tu, tv = ku AND 127, kv AND 127; the colour is the
// frame's pixel. Floats are the shortest decimals that read back as the
// same float. With a span length, a "subdivided" member follows
// "perspective": "spanStart" true and uz, vz, iz at a span start, else
// false and u, v; then "ku" … "colour" and its "distance" to perspective.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "demo_pass.h"

namespace texmap {

// (x, y) is inside the view; the view is set up and the texture captured.
// Runs one pass of each mode (and one of rmSubdivided with a span length).
std::string ProbeJson(const TCorners& corners, int32_t repeat, int32_t x, int32_t y,
                      std::optional<int32_t> subdividedSpan = std::nullopt);

}  // namespace texmap
