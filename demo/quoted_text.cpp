#include "quoted_text.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "number_text.h"

namespace texmap {

namespace {

// The C1 control characters (Cc), and the characters of general category Cf
// (format) in Unicode 15.1 with the line and paragraph separators (Zl, Zp):
// none of them shows as itself in a line of text, and the bidirectional ones
// reorder what follows them. (The C0 ones and DEL have symbols of their own.)
constexpr std::array<std::pair<char32_t, char32_t>, 22> kFormatRanges = {{
    {0x0080, 0x009F},
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One character of UTF-8 at text[at]: its code point and its length in
// bytes. A byte that starts no valid sequence (overlong, a surrogate, past
// U+10FFFF, cut short) is one character of its own, kReplacement.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {kReplacement, 1};
    }
    if (at + length > text.size()) return {kReplacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {kReplacement, 1};
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {kReplacement, 1};
    return {code, length};
}

std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at += DecodeAt(text, at).second) starts.push_back(at);
    return starts;
}

}  // namespace

bool IsShownAsSymbol(char32_t code) {
    if (code < 0x20 || code == 0x7F) return true;
    for (const auto& [first, last] : kFormatRanges)
        if (code >= first && code <= last) return true;
    return false;
}

std::string VisibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [code, length] = DecodeAt(text, at);
        if (code < 0x20) {
            AppendUtf8(shown, 0x2400 + code);  // U+2400 SYMBOL FOR NULL and on
        } else if (code == 0x7F) {
            AppendUtf8(shown, 0x2421);  // SYMBOL FOR DELETE
        } else if (IsShownAsSymbol(code)) {
            AppendUtf8(shown, 0x27E8);  // MATHEMATICAL LEFT ANGLE BRACKET
            shown += "U+";
            AppendHex(shown, static_cast<unsigned long>(code), 4, THexCase::upper);
            AppendUtf8(shown, 0x27E9);
        } else if (code == kReplacement) {
            AppendUtf8(shown, kReplacement);
        } else {
            shown.append(text.substr(at, length));
        }
        at += length;
    }
    return shown;
}

std::string QuotedFieldText(std::string_view text) {
    // Shortened before the symbols go in, so that a symbol is never cut.
    if (text.size() <= kQuotedLimit) return VisibleText(text);
    const std::vector<std::size_t> starts = CharacterStarts(text);
    if (starts.size() <= kQuotedLimit) return VisibleText(text);
    std::string shown = VisibleText(text.substr(0, starts[kQuotedEnd]));
    AppendUtf8(shown, 0x2026);  // HORIZONTAL ELLIPSIS
    shown += VisibleText(text.substr(starts[starts.size() - kQuotedEnd]));
    return shown;
}

}  // namespace texmap
