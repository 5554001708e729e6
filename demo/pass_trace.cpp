#include "pass_trace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "renderer_state.h"

namespace texmap {

const TTexelSample* TPassTrace::At(int32_t x, int32_t y) const {
    if (y < 0 || y >= height) return nullptr;
    const auto first = samples.begin() + static_cast<std::ptrdiff_t>(rowStarts[y]);
    const auto last = samples.begin() + static_cast<std::ptrdiff_t>(rowStarts[y + 1]);
    const auto found = std::lower_bound(first, last, x, [](const TTexelSample& s, int32_t c) { return s.x < c; });
    return found != last && found->x == x ? &*found : nullptr;
}

TPassTrace TraceLastPass(TRenderMode mode, int32_t spanLength) {
    TPassTrace trace{ViewWidth, ViewHeight, {}, {}};
    trace.samples.reserve(static_cast<std::size_t>(ViewWidth) * ViewHeight / 2);
    trace.rowStarts.reserve(static_cast<std::size_t>(ViewHeight) + 1);
    for (int32_t y = 0; y < ViewHeight; ++y) {
        trace.rowStarts.push_back(trace.samples.size());
        TraceRow(mode, spanLength, ScanLines[y], ViewWidth, trace.samples);
    }
    trace.rowStarts.push_back(trace.samples.size());
    return trace;
}

std::vector<TTexelSample> TraceLastPassRow(TRenderMode mode, int32_t spanLength, int32_t y) {
    std::vector<TTexelSample> samples;
    TraceRow(mode, spanLength, ScanLines[y], ViewWidth, samples);
    return samples;
}

// Written by hand because not every standard library has the
// floating-point to_chars (WebAssembly's does not), and the page must print
// the same digits as the command line: of fixed and scientific notation
// the shorter, fixed on a tie, as std::to_chars(first, last, value) does.
void AppendShortestWithoutToChars(std::string& out, float value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::signbit(value)) out += '-';
    if (value == 0) {
        out += '0';
        return;
    }
    if (std::isinf(value)) {
        out += "inf";
        return;
    }
    const double magnitude = std::fabs(double{value});
    // The fewest significant digits that read back as the float, and of
    // those the nearest: printf's correctly rounded form of each length,
    // and its neighbours in the last digit (at a power of two the float's
    // interval is narrower below it than above, so the nearest form of a
    // length can fail to read back where the next one up does). Nine digits
    // always read back.
    const float target = static_cast<float>(magnitude);
    std::string significand;
    int exponent = 0;
    for (int digits = 1; digits <= 9 && significand.empty(); ++digits) {
        char rounded[32];
        std::snprintf(rounded, sizeof rounded, "%.*e", digits - 1, magnitude);
        int64_t d = 0;
        const char* p = rounded;
        for (; *p != 'e'; ++p)
            if (*p != '.') d = d * 10 + (*p - '0');
        const int e = std::atoi(p + 1);
        int64_t low = 1;
        for (int i = 1; i < digits; ++i) low *= 10;  // 10^(digits - 1)
        double nearest = 0;
        for (const int64_t delta : {0, 1, -1}) {
            int64_t candidate = d + delta;
            int candidateExponent = e;
            if (candidate == low * 10) {
                candidate = low;
                ++candidateExponent;
            } else if (candidate < low) {
                if (digits == 1 || candidate <= 0) continue;
                candidate = low * 10 - 1;
                --candidateExponent;
            }
            char text[40];
            std::snprintf(text, sizeof text, "%llde%d", static_cast<long long>(candidate),
                          candidateExponent - (digits - 1));
            if (std::strtof(text, nullptr) != target) continue;
            // The correctly rounded form is the nearest (ties to even): the neighbours only stand in for it.
            if (delta == 0) {
                significand = std::to_string(candidate);
                exponent = candidateExponent;
                break;
            }
            const double distance = std::fabs(std::strtod(text, nullptr) - magnitude);
            if (significand.empty() || distance < nearest) {
                significand = std::to_string(candidate);
                exponent = candidateExponent;
                nearest = distance;
            }
        }
    }
    const int n = static_cast<int>(significand.size());

    std::string fixed;
    if (exponent >= n - 1) {
        // A whole number (no float that is not one reads back from one):
        // where its digits cost no more, to_chars gives the exact value,
        // the nearest of the representations as short.
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        fixed = whole;
    } else if (exponent >= 0) {
        // Appended piece by piece: gcc 12 warns falsely (-Wrestrict) on a
        // literal + a temporary string.
        const std::size_t point = static_cast<std::size_t>(exponent) + 1;
        fixed.append(significand, 0, point).append(1, '.').append(significand, point, std::string::npos);
    } else {
        fixed.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(significand);
    }
    std::string sci(significand, 0, 1);
    if (n > 1) sci.append(1, '.').append(significand, 1, std::string::npos);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    sci += power;
    out += sci.size() < fixed.size() ? sci : fixed;
}

namespace {

void Append(std::string& out, float value) {
#if defined(__cpp_lib_to_chars)
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
#else
    AppendShortestWithoutToChars(out, value);
#endif
}

void Append(std::string& out, int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

std::string ShortestText(float value) {
    std::string text;
    Append(text, value);
    return text;
}

std::string TexelLines(const TPassTrace& trace) {
    std::string text;
    text.reserve(trace.samples.size() * 48);
    for (int32_t y = 0; y < trace.height; ++y) {
        for (std::size_t i = trace.rowStarts[y]; i < trace.rowStarts[y + 1]; ++i) {
            const TTexelSample& s = trace.samples[i];
            Append(text, int64_t{s.x});
            text += ' ';
            Append(text, int64_t{y});
            text += ' ';
            Append(text, int64_t{s.ku});
            text += ' ';
            Append(text, int64_t{s.kv});
            text += ' ';
            Append(text, s.a);
            text += ' ';
            Append(text, s.b);
            text += ' ';
            Append(text, s.c);
            text += '\n';
        }
    }
    return text;
}

}  // namespace texmap
