// Colour parameters in their stored forms.
#include "client/framework/controls/colortext.h"

#include <gtest/gtest.h>

namespace colortext_test {

using namespace zelkor::client;

// Checks that colour text reads in blue, green, red order: decimal 16311512 is hex F8E4D8, so red
// is D8 and blue F8. Unreadable text yields the fallback passed in.
TEST(ColorText, StoredFormsNamesAndFallback)
{
    EXPECT_EQ(ColorFromText(QStringLiteral("$00F8E4D8")), QColor(0xD8, 0xE4, 0xF8));
    EXPECT_EQ(ColorFromText(QStringLiteral("16311512")), QColor(0xD8, 0xE4, 0xF8));
    EXPECT_EQ(ColorFromText(QStringLiteral("clRed")), QColor(Qt::red));
    EXPECT_EQ(ColorFromText(QStringLiteral("nonsense"), Qt::blue), QColor(Qt::blue));
    EXPECT_EQ(ColorToText(QColor(0xD8, 0xE4, 0xF8)), QStringLiteral("$00F8E4D8"));
}

} // namespace colortext_test
