/*
 * Gathers the texel samples of a pass from the ScanLines table into one flat list, with rowStarts
 * marking where each row begins. Lookup and the text listing both depend on that layout. The table
 * must still hold the pass wanted when a trace is taken.
 */
#include "pass_trace.h"

#include <algorithm>

#include "renderer_state.h"

namespace texmap {

const TTexelSample* TPassTrace::At(int32_t x, int32_t y) const {
    if (y < 0 || y >= height) return nullptr;
    const auto first = samples.begin() + static_cast<std::ptrdiff_t>(rowStarts[y]);
    const auto last = samples.begin() + static_cast<std::ptrdiff_t>(rowStarts[y + 1]);
    // A binary search by column, which relies on each row's samples being in rising x; a gap in
    // the row gives nullptr.
    const auto found = std::lower_bound(first, last, x, [](const TTexelSample& s, int32_t c) { return s.x < c; });
    return found != last && found->x == x ? &*found : nullptr;
}

TPassTrace TraceLastPass(TRenderMode mode, int32_t spanLength) {
    TPassTrace trace{ViewWidth, ViewHeight, {}, {}};
    // Half the view is only a first guess at the size; the list grows if more is drawn.
    trace.samples.reserve(static_cast<std::size_t>(ViewWidth) * ViewHeight / 2);
    trace.rowStarts.reserve(static_cast<std::size_t>(ViewHeight) + 1);
    for (int32_t y = 0; y < ViewHeight; ++y) {
        trace.rowStarts.push_back(trace.samples.size());
        TraceRow(mode, spanLength, ScanLines[y], ViewWidth, trace.samples);
    }
    // The closing entry gives the last row an end, so row y is always rowStarts[y] up to
    // rowStarts[y + 1], and an empty row has the two equal.
    trace.rowStarts.push_back(trace.samples.size());
    return trace;
}

std::vector<TTexelSample> TraceLastPassRow(TRenderMode mode, int32_t spanLength, int32_t y) {
    std::vector<TTexelSample> samples;
    // y indexes the table directly, so it must lie in 0 to ViewHeight - 1.
    TraceRow(mode, spanLength, ScanLines[y], ViewWidth, samples);
    return samples;
}

std::string TexelLines(const TPassTrace& trace) {
    std::string text;
    text.reserve(trace.samples.size() * 48);
    for (int32_t y = 0; y < trace.height; ++y) {
        for (std::size_t i = trace.rowStarts[y]; i < trace.rowStarts[y + 1]; ++i) {
            const TTexelSample& s = trace.samples[i];
            AppendInteger(text, int64_t{s.x});
            text += ' ';
            AppendInteger(text, int64_t{y});
            text += ' ';
            AppendInteger(text, int64_t{s.ku});
            text += ' ';
            AppendInteger(text, int64_t{s.kv});
            text += ' ';
            AppendShortest(text, s.a);
            text += ' ';
            AppendShortest(text, s.b);
            text += ' ';
            AppendShortest(text, s.c);
            text += '\n';
        }
    }
    return text;
}

}  // namespace texmap
