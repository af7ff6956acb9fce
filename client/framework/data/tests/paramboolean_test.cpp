// The one reader of yes/no system parameters: the stored texts, numbers, and
// what reads as no.
#include "client/framework/data/paramboolean.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/systemparams.h"

#include <gtest/gtest.h>

namespace paramboolean_test {

using zelkor::client::ParamBooleanText;
using zelkor::client::ParamBooleanValue;
using zelkor::client::ParseParamBoolean;

TEST(ParamBoolean, ReadsTheStoredTextsAndNumbers)
{
    // No value means the text is neither a stored word nor a number, which is kept apart from a
    // plain no. Blanks around a word and its case do not count, any number but zero is yes, "0.0"
    // is read as zero, and "1a" fails because the whole text must be a number.
    const struct {
        const char *text;
        std::optional<bool> parsed;
    } cases[] = {
        {"True", true},   {"False", false}, {"TRUE", true},     {"false", false}, {" tRuE ", true},
        {"1", true},      {"0", false},     {"-1", true},       {"2", true},      {"0.0", false},
        {"", std::nullopt}, {"   ", std::nullopt}, {"yes", std::nullopt}, {"是", std::nullopt},
        {"Truex", std::nullopt}, {"1a", std::nullopt},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ParseParamBoolean(text), c.parsed) << c.text;
        // The second reader folds the unreadable into no: "yes" parses to nothing and so gives
        // false.
        EXPECT_EQ(ParamBooleanValue(text), c.parsed.value_or(false)) << c.text;
    }
    EXPECT_EQ(ParamBooleanText(true), QStringLiteral("True"));
    EXPECT_EQ(ParamBooleanText(false), QStringLiteral("False"));
}

TEST(ParamBoolean, ReadsAParameterOfTheAccountAndAMissingOneAsNo)
{
    zelkor::client::testing::ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    zelkor::client::TZKRParams params;
    ASSERT_TRUE(zelkor::client::testing::StoreSystemParameter(QStringLiteral("测试开关"), QStringLiteral("true")));
    EXPECT_TRUE(zelkor::client::ReadParamBoolean(params, QStringLiteral("测试开关")));
    // Stored under the same name and read through the same params object, so an answer held over
    // from the first read would still be yes and fail.
    ASSERT_TRUE(zelkor::client::testing::StoreSystemParameter(QStringLiteral("测试开关"), QStringLiteral("不是")));
    EXPECT_FALSE(zelkor::client::ReadParamBoolean(params, QStringLiteral("测试开关")));
    // This name was never stored, unlike the one above, which exists but cannot be read.
    EXPECT_FALSE(zelkor::client::ReadParamBoolean(params, QStringLiteral("没有这个参数")));
}

} // namespace paramboolean_test
