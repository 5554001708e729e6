/*
 * Turns a field's text into a 32-bit signed integer, or into nothing or an EConvertError when it
 * is not one. TryTextToInt skips leading spaces and hands the rest to ParseHex after a "$",
 * otherwise to ParseDecimal; TextToInt wraps it and throws where it returns nothing. Both parsers
 * must accept every character they are given, so a trailing space is refused.
 */
#include "int_conversion.h"

namespace texmap {

// Appended piece by piece: gcc 12 warns falsely (-Wrestrict) about the
// inlined copy in "'" + std::string(text).
std::string NotAnIntegerMessage(std::string_view text) {
    std::string message(1, '\'');
    message.append(text).append("' is not a valid integer value");
    return message;
}

EConvertError::EConvertError(std::string_view text, std::size_t field)
    : std::runtime_error(NotAnIntegerMessage(text)), text_(text), field_(field) {}

std::string EConvertError::Message() const { return NotAnIntegerMessage(text_); }

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<int32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        // "$0000000001" is 1, and "$0" passes with no significant digit and a pattern of 0.
        if (significant == 0 && d == 0) continue;  // leading zeros do not count
        if (++significant > 8) return std::nullopt;
        pattern = (pattern << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(pattern);  // two's complement: "$FFFFFFFF" is -1
}

std::optional<int32_t> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated as a magnitude, so that -2147483648 fits and nothing overflows.
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so magnitude is at most 2147483648 between steps and a text of
        // any length cannot wrap the 64 bits.
        if (magnitude > limit) return std::nullopt;
    }
    // Negated in 64 bits, because 2147483648 has no positive int32_t form.
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
}

}  // namespace

std::optional<int32_t> TryTextToInt(std::string_view text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    // A sign belongs to the decimal form only: "$-1" and "-$1" are both refused.
    if (text.front() == '$') return ParseHex(text.substr(1));
    return ParseDecimal(text);
}

int32_t TextToInt(std::string_view text) {
    if (const auto value = TryTextToInt(text)) return *value;
    throw EConvertError(text);
}

}  // namespace texmap
