/*
 * Formats the shared ScanLines table as it stands, through std::to_chars, so the text doesn't
 * depend on the locale.
 */
#include "scan_line_text.h"

#include <charconv>

#include "scan_lines.h"

namespace texmap {

namespace {

template <typename T>
void Append(std::string& out, T value) {
    // Ample for an int32_t (at most 11 characters) or a shortest-form float, so result.ec goes
    // unchecked.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

std::string ScanLinesText(int32_t viewHeight) {
    std::string out;
    // A viewHeight of zero or less gives an empty string; one above kMaxViewHeight is cut to it.
    for (int32_t y = 0; y < viewHeight && y < kMaxViewHeight; ++y) {
        const TScanLine& line = ScanLines[y];
        if (line.State == 0) continue;
        Append(out, y);
        for (const int32_t value : {int32_t{line.State}, line.XLeft, line.XRight}) {
            out += ' ';
            Append(out, value);
        }
        for (const float value :
             {line.LeftUZ, line.LeftVZ, line.LeftIZ, line.RightUZ, line.RightVZ, line.RightIZ}) {
            out += ' ';
            Append(out, value);  // shortest round-trip form: no format argument
        }
        out += '\n';
    }
    return out;
}

}  // namespace texmap
