// How a report quotes a field: every character that would hide or reorder
// the report shown as a visible symbol, and a long text as start, "…", end.
#include "quoted_text.h"

#include <gtest/gtest.h>

#include <string>

namespace texmap {
namespace {

// text is a std::string so that it can carry a NUL; shown is the exact UTF-8 that both functions
// must return for it.
struct TVisibleCase {
    const char* name;
    std::string text;
    std::string shown;
};

// A \x escape takes every hex digit that follows, so a literal is split wherever one comes next:
// "\x80" "34" joined would be a single escape. "\0" "34" is split likewise, as \034 is one octal
// character, and the length 5 keeps the two bytes after the NUL. In the row of invalid UTF-8 the
// surrogate ED A0 80 gives three replacements, the overlong C0 AF two and the cut-off E2 80 two.
const TVisibleCase kVisibleCases[] = {
    {"plain text, whole", "not 1", "not 1"},
    {"a NUL inside", std::string("12\0" "34", 5), "12\xE2\x90\x80" "34"},
    {"line breaks and a tab", "1\n2\r3\t4", "1\xE2\x90\x8A" "2\xE2\x90\x8D" "3\xE2\x90\x89" "4"},
    {"DEL", "1\x7F", "1\xE2\x90\xA1"},
    {"a right-to-left override (U+202E)", "\xE2\x80\xAE" "12", "\xE2\x9F\xA8U+202E\xE2\x9F\xA9" "12"},
    {"the isolates U+2066 to U+2069",
     "\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9",
     "\xE2\x9F\xA8U+2066\xE2\x9F\xA9" "a\xE2\x9F\xA8U+2067\xE2\x9F\xA9" "b\xE2\x9F\xA8U+2068\xE2\x9F\xA9"
     "c\xE2\x9F\xA8U+2069\xE2\x9F\xA9"},
    {"the marks U+200E, U+200F and U+061C", "\xE2\x80\x8E" "1\xE2\x80\x8F" "2\xD8\x9C",
     "\xE2\x9F\xA8U+200E\xE2\x9F\xA9" "1\xE2\x9F\xA8U+200F\xE2\x9F\xA9" "2\xE2\x9F\xA8U+061C\xE2\x9F\xA9"},
    {"an embedding and its pop (U+202B, U+202C)", "\xE2\x80\xAB" "7\xE2\x80\xAC",
     "\xE2\x9F\xA8U+202B\xE2\x9F\xA9" "7\xE2\x9F\xA8U+202C\xE2\x9F\xA9"},
    {"a zero-width space and a byte order mark", "1\xE2\x80\x8B" "2\xEF\xBB\xBF",
     "1\xE2\x9F\xA8U+200B\xE2\x9F\xA9" "2\xE2\x9F\xA8U+FEFF\xE2\x9F\xA9"},
    {"a C1 control (NEL) and a line separator", "1\xC2\x85" "2\xE2\x80\xA8",
     "1\xE2\x9F\xA8U+0085\xE2\x9F\xA9" "2\xE2\x9F\xA8U+2028\xE2\x9F\xA9"},
    {"a tag character (five hex digits)", "1\xF3\xA0\x80\x81", "1\xE2\x9F\xA8U+E0001\xE2\x9F\xA9"},
    {"letters of any script stay", "\xE6\xBC\xA2\xD7\x90\xD8\xA8\xF0\x9F\x98\x80",
     "\xE6\xBC\xA2\xD7\x90\xD8\xA8\xF0\x9F\x98\x80"},
    {"bytes that are no UTF-8: one replacement each", "1\xFF" "2\xED\xA0\x80" "3\xC0\xAF" "4\xE2\x80",
     "1\xEF\xBF\xBD" "2\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "3\xEF\xBF\xBD\xEF\xBF\xBD" "4\xEF\xBF\xBD\xEF\xBF\xBD"},
};

TEST(VisibleText, ShowsEveryHidingOrReorderingCharacterAsASymbol) {
    for (const TVisibleCase& c : kVisibleCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VisibleText(c.text), c.shown);
        // These texts are far below kQuotedLimit, so quoting must give the same as VisibleText,
        // with nothing cut.
        EXPECT_EQ(QuotedFieldText(c.text), c.shown);
    }
}

// The count constructor of std::string repeats a single char, while a character such as E6 BC A2
// takes three; zero times gives an empty text.
std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Must stand before kLengthCases, whose initialisers read it: these globals are initialised in
// order of definition.
const std::string kEllipsis = "\xE2\x80\xA6";

struct TLengthCase {
    const char* name;
    std::string text;
    std::string quoted;
};

// Lengths and cuts count characters of the source text, not of the symbols shown for them. The
// last text has 1 + 5000 + 1 = 5002: its start is the tab symbol and 1023 fives, its end 1023
// fives and the override's label, whose eight characters count as one.
const TLengthCase kLengthCases[] = {
    {"4096 characters, whole", std::string(kQuotedLimit, '7'), std::string(kQuotedLimit, '7')},
    {"4097 characters: 1024, the ellipsis, 1024", std::string(2048, '7') + "x" + std::string(2048, '9'),
     std::string(kQuotedEnd, '7') + kEllipsis + std::string(kQuotedEnd, '9')},
    {"counted in characters, not bytes", Repeated("\xE6\xBC\xA2", 5000),
     Repeated("\xE6\xBC\xA2", kQuotedEnd) + kEllipsis + Repeated("\xE6\xBC\xA2", kQuotedEnd)},
    {"4096 wide characters are more bytes, still whole", Repeated("\xE6\xBC\xA2", kQuotedLimit),
     Repeated("\xE6\xBC\xA2", kQuotedLimit)},
    {"the ends keep their symbols", std::string(1, '\t').append(5000, '5').append("\xE2\x80\xAE"),
     std::string("\xE2\x90\x89").append(kQuotedEnd - 1, '5') + kEllipsis + std::string(kQuotedEnd - 1, '5') +
         "\xE2\x9F\xA8U+202E\xE2\x9F\xA9"},
};

TEST(QuotedFieldText, ShortensALongTextToItsStartAndItsEnd) {
    for (const TLengthCase& c : kLengthCases) {
        SCOPED_TRACE(c.name);
        // Compared whole, printed only by length: the texts are long.
        const std::string quoted = QuotedFieldText(c.text);
        EXPECT_TRUE(quoted == c.quoted) << quoted.size() << " bytes, not " << c.quoted.size();
    }
}

}  // namespace
}  // namespace texmap
