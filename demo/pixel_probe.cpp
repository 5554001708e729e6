/*
 * Renders the same corners once per mode and reports one pixel of each result as JSON text built
 * by hand. ProbeJson calls ProbeMode for affine, perspective and, given a span length, subdivided;
 * ModeJson and DistanceJson then turn the returned probes into text. The passes share ScanLines
 * and BackBuffer, so ProbeMode must take its row, sample and colour before the next pass runs. The
 * scan-line row is kept from the first pass whose walk completes, and a float error becomes a
 * member of the JSON instead of leaving the function.
 */
#include "pixel_probe.h"

#include <algorithm>

#include "float_error.h"
#include "pass_report.h"
#include "repeat_range.h"

#include "error_map.h"
#include "number_text.h"
#include "pass_trace.h"
#include "renderer_state.h"
#include "texture.h"

namespace texmap {

namespace {

std::string Int(int64_t value) { return std::to_string(value); }

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and fall into the escape
        // branch without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u";
            AppendHex(out, byte, 4, THexCase::lower);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string ColourText(TColor c) {
    std::string text = "#";
    // The lowest byte comes out first: 0x00332211 gives "#112233".
    for (int shift = 0; shift < 24; shift += 8) AppendHex(text, (c >> shift) & 0xFF, 2, THexCase::lower);
    return text;
}

// One mode's pass over the corners, and its sample at (x, y) if it drew one.
struct TModeProbe {
    // Set when the pass raised a float error; sample is then empty and colour stays 0.
    std::optional<std::string> error;
    std::optional<TTexelSample> sample;
    TColor colour = 0;
};

TModeProbe ProbeMode(const TCorners& corners, int32_t repeat, TRenderMode mode, int32_t spanLength, int32_t x,
                     int32_t y, std::optional<std::string>& rowJson) {
    TModeProbe probe;
    std::optional<TPassFailure> failure;
    bool walked = false;
    int32_t coords[12];
    std::copy(corners.begin(), corners.end(), coords);
    const bool drawn = [&] {
        try {
            // A repeat outside the range is clamped, so 0 draws as 1 and 9 as 8.
            DrawPolygon(coords, std::clamp(repeat, kMinRepeat, kMaxRepeat), mode, spanLength,
                        [&](TRenderMode) { walked = true; });
            return true;
        } catch (const EFloatError& error) {
            failure = TPassFailure{Reported(error.what()), std::nullopt, {}};
            return false;
        }
    }();
    // Filled even when the fill stage fails, since the walk has by then completed; later passes
    // find it set and leave it.
    if (walked && !rowJson) {
        const TScanLine& r = ScanLines[y];
        rowJson = r.State != 2 ? std::string("null")
                               : "{\"state\": " + Int(r.State) + ", \"xLeft\": " + Int(r.XLeft) +
                                     ", \"xRight\": " + Int(r.XRight) + ", \"leftUZ\": " + ShortestText(r.LeftUZ) +
                                     ", \"leftVZ\": " + ShortestText(r.LeftVZ) +
                                     ", \"leftIZ\": " + ShortestText(r.LeftIZ) +
                                     ", \"rightUZ\": " + ShortestText(r.RightUZ) +
                                     ", \"rightVZ\": " + ShortestText(r.RightVZ) +
                                     ", \"rightIZ\": " + ShortestText(r.RightIZ) + "}";
    }
    // The trace below holds only for a pass that succeeded, so a failed one returns first.
    if (!drawn) {
        probe.error = failure->Shown();
        return probe;
    }
    for (const TTexelSample& s : TraceLastPassRow(mode, spanLength, y))
        if (s.x == x) probe.sample = s;
    probe.colour = BackBuffer->Row(y)[x];
    return probe;
}

// `first` and `last`: members of the object before and after the sample's own.
std::string ModeJson(const TModeProbe& probe, const std::string& first = {}, const std::string& last = {}) {
    if (probe.error) return "{\"error\": " + Quoted(*probe.error) + "}";
    // The pass ran but drew nothing at this pixel; first and last are dropped too.
    if (!probe.sample) return "null";
    const TTexelSample& s = *probe.sample;
    std::string json = "{" + first;
    // An undivided sample carries u and v in a and b, so c is not printed.
    if (s.divided)
        json += "\"uz\": " + ShortestText(s.a) + ", \"vz\": " + ShortestText(s.b) + ", \"iz\": " + ShortestText(s.c);
    else
        json += "\"u\": " + ShortestText(s.a) + ", \"v\": " + ShortestText(s.b);
    json += ", \"ku\": " + Int(s.ku) + ", \"kv\": " + Int(s.kv) + ", \"tu\": " + Int(TexelIndex(s.ku)) +
            ", \"tv\": " + Int(TexelIndex(s.kv)) + ", \"colour\": \"" + ColourText(probe.colour) + "\"" + last + "}";
    return json;
}

std::string DistanceJson(const TModeProbe& a, const TModeProbe& b) {
    // A distance needs a sample from both passes.
    if (a.error || b.error || !a.sample || !b.sample) return "null";
    return Int(TexelDistance(*a.sample, *b.sample));
}

}  // namespace

std::string ProbeJson(const TCorners& corners, int32_t repeat, int32_t x, int32_t y,
                      std::optional<int32_t> subdividedSpan) {
    std::optional<std::string> row;
    const TModeProbe affine = ProbeMode(corners, repeat, rmAffine, kDefaultSpanLength, x, y, row);
    const TModeProbe perspective = ProbeMode(corners, repeat, rmPerspective, kDefaultSpanLength, x, y, row);
    std::string json = "{\"x\": " + Int(x) + ", \"y\": " + Int(y) + ", \"row\": " + row.value_or("null") +
                       ", \"affine\": " + ModeJson(affine) + ", \"perspective\": " + ModeJson(perspective);
    if (subdividedSpan) {
        const TModeProbe subdivided = ProbeMode(corners, repeat, rmSubdivided, *subdividedSpan, x, y, row);
        const bool start = subdivided.sample && subdivided.sample->divided;
        json += ", \"subdivided\": " + ModeJson(subdivided, std::string("\"spanStart\": ") + (start ? "true" : "false") + ", ",
                                                 ", \"distance\": " + DistanceJson(subdivided, perspective));
    }
    return json + ", \"distance\": " + DistanceJson(affine, perspective) + "}";
}

}  // namespace texmap
