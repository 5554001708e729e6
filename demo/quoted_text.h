// How a report quotes a field's text, in the window and in the web page
// alike: on one line, every character that is invisible or moves the
// characters around it shown as a visible symbol, so the report reads
// left to right as typed; and a very long text as its start, "…" and its end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace texmap {

// The text (UTF-8) with each such character replaced, nothing dropped:
// - a C0 control character (NUL, a line break, a tab, ...) and DEL as its
//   symbol in the Control Pictures block ("␀", "␊", "␉", "␡");
// - a C1 control character, a line or paragraph separator and every format
//   character (the bidirectional embeddings, overrides and isolates U+202A
//   to U+202E and U+2066 to U+2069, the marks U+200E, U+200F and U+061C,
//   zero-width spaces and joiners, the byte order mark, tag characters, ...)
//   as its code point in angle brackets, "⟨U+202E⟩";
// - a byte that is not part of valid UTF-8 as "�".
std::string VisibleText(std::string_view text);

// Whether VisibleText shows the code point as something else.
bool IsShownAsSymbol(char32_t code);

// Texts longer than this many characters are shortened to their first and
// last kQuotedEnd characters around "…"; the window shortens further to
// what its box shows.
inline constexpr std::size_t kQuotedEnd = 1024;
inline constexpr std::size_t kQuotedLimit = 4 * kQuotedEnd;

// The text as a report quotes it: VisibleText of the text, shortened as above.
std::string QuotedFieldText(std::string_view text);

}  // namespace texmap
