// The conversion of a coordinate field's text to a 32-bit signed integer.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace texmap {

// A text that is no valid integer; what() is "'TEXT' is not a valid integer value".
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(std::string_view text);

    // The text as given, and the whole message: unlike what(), both keep
    // everything after a NUL character in the text.
    const std::string& Text() const { return text_; }
    std::string Message() const;

private:
    std::string text_;
};

// Leading spaces (code 32 only) are skipped; the rest must be a decimal
// number with an optional sign within the 32-bit range, or "$" and up to
// eight significant hexadecimal digits read as a two's-complement pattern.
std::optional<int32_t> TryTextToInt(std::string_view text);

// As TryTextToInt, raising EConvertError for the text as given.
int32_t TextToInt(std::string_view text);

}  // namespace texmap
