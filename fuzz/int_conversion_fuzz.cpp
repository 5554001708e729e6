// The field conversion on arbitrary bytes, held against a second reading of
// its rules written independently here: the forms are recognised character
// class by character class, and the value and the decimal range come from
// std::from_chars rather than from an accumulation of digits.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "int_conversion.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

template <typename Predicate>
bool AllOf(std::string_view text, Predicate predicate) {
    for (char c : text)
        if (!predicate(c)) return false;
    return true;
}

std::optional<int32_t> Expected(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;

    if (text.front() == '$') {
        std::string_view digits = text.substr(1);
        if (digits.empty() || !AllOf(digits, IsHexDigit)) return std::nullopt;
        while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
        if (digits.size() > 8) return std::nullopt;
        uint32_t pattern = 0;
        if (!digits.empty()) {
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pattern, 16);
            if (error != std::errc{} || end != digits.data() + digits.size()) std::abort();
        }
        return std::bit_cast<int32_t>(pattern);
    }

    // One sign at most; from_chars reads a "-" but no "+", and takes the
    // range from int32_t.
    const bool hasSign = text.front() == '+' || text.front() == '-';
    const std::string_view digits = text.substr(hasSign ? 1 : 0);
    if (digits.empty() || !AllOf(digits, IsDecimalDigit)) return std::nullopt;
    const std::string_view number = text.front() == '+' ? digits : text;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value, 10);
    if (error == std::errc::result_out_of_range) return std::nullopt;
    if (error != std::errc{} || end != number.data() + number.size()) std::abort();
    return value;
}

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "int_conversion_fuzz: %s for the text \"%.*s\"\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> expected = Expected(text);
    if (texmap::TryTextToInt(text) != expected) Fail("TryTextToInt disagrees", text);
    try {
        const int32_t value = texmap::TextToInt(text);
        if (!expected || value != *expected) Fail("TextToInt accepts or gives a wrong value", text);
    } catch (const texmap::EConvertError& e) {
        if (expected) Fail("TextToInt rejects a valid text", text);
        // what() is a C string, so a text with a NUL in it reads up to the NUL.
        const std::string message = "'" + std::string(text) + "' is not a valid integer value";
        if (std::strcmp(e.what(), message.c_str()) != 0) Fail("wrong message", text);
    }
    return 0;
}
