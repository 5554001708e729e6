// The characters a report shows as symbols are exactly the ones Qt's
// Unicode tables call control, format, line or paragraph separator
// characters: checked over every code point Qt knows as assigned, so a
// table of ranges kept by hand cannot drift from Unicode's.
#include <QChar>

#include <gtest/gtest.h>

#include "quoted_text.h"

namespace texmap {
namespace {

TEST(IsShownAsSymbol, IsUnicodesControlAndFormatCharactersWithTheSeparators) {
    int checked = 0;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        const QChar::Category category = QChar::category(code);
        // Surrogates are no characters of UTF-8; unassigned code points may
        // be assigned in a later Unicode than Qt's.
        if (category == QChar::Other_NotAssigned || category == QChar::Other_Surrogate) continue;
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format ||
                            category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        ASSERT_EQ(IsShownAsSymbol(code), hidden) << std::hex << "U+" << static_cast<unsigned>(code);
        ++checked;
    }
    EXPECT_GT(checked, 100000);
}

}  // namespace
}  // namespace texmap
