// The conversion of a coordinate field's text to a 32-bit signed integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace texmap {

// The message of a text that is no valid integer: "'TEXT' is not a valid
// integer value". A report that shows the text otherwise (with its control
// characters visible, say) passes the text as it shows it.
std::string NotAnIntegerMessage(std::string_view text);

// A text that is no valid integer; what() is NotAnIntegerMessage(text).
class EConvertError : public std::runtime_error {
public:
    // No field: the text did not come from one of the twelve.
    static constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

    explicit EConvertError(std::string_view text, std::size_t field = kNoField);

    // The text as given, and the whole message: unlike what(), both keep
    // everything after a NUL character in the text.
    const std::string& Text() const { return text_; }
    std::string Message() const;
    // The index of the field the text came from (0 to 11, in the order a
    // pass reads them), or kNoField; so that no front end has to convert
    // the twelve texts again to find which failed.
    std::size_t Field() const { return field_; }

private:
    std::string text_;
    std::size_t field_;
};

// Leading spaces (code 32 only) are skipped; the rest must be a decimal
// number with an optional sign within the 32-bit range, or "$" and up to
// eight significant hexadecimal digits read as a two's-complement pattern.
std::optional<int32_t> TryTextToInt(std::string_view text);

// As TryTextToInt, raising EConvertError for the text as given.
int32_t TextToInt(std::string_view text);

}  // namespace texmap
