// How a report quotes a field, on arbitrary bytes: whatever the text, the
// quote is valid UTF-8 in which no character would hide or reorder the
// report; and a short text that has no such character is quoted as it is.
// The UTF-8 is read back here by a decoder of its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "quoted_text.h"

namespace {

// The code points of valid UTF-8 (shortest forms, no surrogates), or none.
std::optional<std::vector<char32_t>> Decode(std::string_view text) {
    std::vector<char32_t> codes;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<uint8_t>(text[at]);
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0  // a continuation byte, or an overlong two-byte form
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;  // past U+10FFFF
        if (length == 0 || at + length > text.size()) return std::nullopt;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<uint8_t>(text[at + i]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        codes.push_back(code);
        at += length;
    }
    return codes;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "quoted_text_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string quoted = texmap::QuotedFieldText(text);
    const auto codes = Decode(quoted);
    if (!codes) Fail("the quote is not valid UTF-8");
    for (const char32_t code : *codes)
        if (texmap::IsShownAsSymbol(code)) Fail("the quote keeps a character that hides or reorders");
    const auto given = Decode(text);
    bool plain = given.has_value() && given->size() <= texmap::kQuotedLimit;
    if (plain)
        for (const char32_t code : *given) plain = plain && !texmap::IsShownAsSymbol(code);
    if (plain && quoted != text) Fail("a short plain text is quoted otherwise");
    return 0;
}
