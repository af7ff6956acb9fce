// The account's edit masks as Qt input masks: the seeded masks take a sample
// text and show their Chinese literals; masks that cannot be converted are
// refused, and applying one by name leaves the editor unmasked and logs why.
#include "client/framework/testing/uitesting.h"

#include "client/framework/controls/inputmask.h"
#include "client/framework/data/clientcontext.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace inputmask_test {

using namespace zelkor::client;
using zelkor::client::testing::TodaysErrorLog;

// Runs stored edit masks through the converter and then through a real QLineEdit, so that both the
// mask text and its effect while typing are checked. One table of masks serves two tests: the
// first converts each entry directly, the last loads them into the data module and applies masks
// by name. The tests between cover escaping and refusal without the data module. Source text is
// UTF-8, hence the fromUtf8 calls on masks and expected texts.
struct SeededMask {
    const char *name;
    const char *stored;  // as the account stores it
    const char *qtMask;
    const char *typed;   // digits as the user types them
    const char *text;    // what the editor then holds
};

// The system parameters 工作…主题格式化 as seeded, the suggestion mask the main
// window sets and the date-range mask of the data module.
const SeededMask kSeeded[] = {
    {"cxEditRepositoryMaskYearPlan", "9999\\年工作计划", "0000年工作计划", "2024", "2024年工作计划"},
    {"cxEditRepositoryMaskMonthPlan", "9999\\年99\\月工作计划", "0000年00月工作计划", "202405", "2024年05月工作计划"},
    {"cxEditRepositoryMaskWeekPlan", "9999\\年99\\月第9\\周工作计划", "0000年00月第0周工作计划", "2024053",
     "2024年05月第3周工作计划"},
    {"cxEditRepositoryMaskDayPlan", "9999\\年99\\月99\\日工作计划", "0000年00月00日工作计划", "20240521",
     "2024年05月21日工作计划"},
    {"cxEditRepositoryMaskYearSumm", "9999\\年工作总结", "0000年工作总结", "2023", "2023年工作总结"},
    {"cxEditRepositoryMaskMonthSumm", "9999\\年99\\月工作总结", "0000年00月工作总结", "202312", "2023年12月工作总结"},
    {"cxEditRepositoryMaskWeekSumm", "9999\\年99\\月第9\\周工作总结", "0000年00月第0周工作总结", "2023124",
     "2023年12月第4周工作总结"},
    {"cxEditRepositoryMaskDaySumm", "9999\\年99\\月99\\日工作总结", "0000年00月00日工作总结", "20231231",
     "2023年12月31日工作总结"},
    {"cxEditRepositoryMaskSuggest", "9999\\年99\\月第9\\周建议", "0000年00月第0周建议", "2024061", "2024年06月第1周建议"},
    {"cxEditRepositoryMaskStartEndDate", "9999\\-99\\至9999\\-99", "0000-00至0000-00", "202401202412",
     "2024-01至2024-12"},
};

// Follows each mask from stored text to typed result. In the week plan each stored 9 becomes Qt's
// 0, while the backslash before 年 is dropped because Qt gives that character no meaning; typing
// 2024053 then fills four, two and one digit positions around the literals.
TEST(InputMask, TheSeededMasksTakeTheirTextAndShowTheirLiterals)
{
    for (const SeededMask &m : kSeeded) {
        const std::optional<QString> mask = InputMaskFromStored(QString::fromUtf8(m.stored));
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(mask.has_value()) << m.name;
        EXPECT_EQ(*mask, QString::fromUtf8(m.qtMask)) << m.name;

        QLineEdit editor;
        editor.setInputMask(*mask);
        // Removing the digits from the expected text leaves what an unfilled editor returns,
        // because text() omits blank positions but keeps literals: 2024年工作计划 gives 年工作计划.
        const QString literals = QString::fromUtf8(m.text).remove(QRegularExpression(QStringLiteral("[0-9]")));
        EXPECT_EQ(editor.text(), literals) << m.name << ": nothing typed yet, the literals stand";
        // Typing has to begin at the first digit position, or the leading digits would be lost.
        editor.setCursorPosition(0);
        QTest::keyClicks(&editor, QString::fromLatin1(m.typed));
        EXPECT_EQ(editor.text(), QString::fromUtf8(m.text)) << m.name;
        EXPECT_EQ(editor.displayText(), QString::fromUtf8(m.text)) << m.name;
        EXPECT_TRUE(editor.hasAcceptableInput()) << m.name;
        editor.clear();
        // The first position takes digits only, so the letter is dropped and the text stays at the
        // bare literals.
        QTest::keyClicks(&editor, "x");
        EXPECT_EQ(editor.text(), literals) << m.name << ": a letter where digits go";
    }
}

// Literals that Qt would read as mask characters must gain a backslash, while digit marks still
// swap: [00]{9} becomes \[99\]\{0\}, since 0 turns into 9 and 9 into 0.
TEST(InputMask, LiteralsQtWouldReadAsMaskCharactersAreEscaped)
{
    const struct {
        const char *name;
        const char *stored;
        const char *qtMask;
    } cases[] = {
        {"Qt's mask letters", "编号X-000", "编号\\X-999"},
        {"an escaped mark of the stored syntax", "\\A99", "\\A00"},
        {"brackets and braces", "[00]{9}", "\\[99\\]\\{0\\}"},
        {"an escaped backslash", "00\\\\00", "99\\\\99"},
        {"an empty mask", "", ""},
    };
    for (const auto &c : cases) {
        const std::optional<QString> mask = InputMaskFromStored(QString::fromUtf8(c.stored));
        ASSERT_TRUE(mask.has_value()) << c.name;
        EXPECT_EQ(*mask, QString::fromUtf8(c.qtMask)) << c.name;
    }
    // Confirms in an editor that the escaped X stands as fixed text: typing 123 fills only the
    // three required digits after the dash.
    QLineEdit editor;
    editor.setInputMask(*InputMaskFromStored(QStringLiteral("编号X-000")));
    QTest::keyClicks(&editor, "123");
    EXPECT_EQ(editor.text(), QStringLiteral("编号X-123"));
}

// A refusal covers the whole mask, even when most of it could be converted: 99_99 fails at the
// underscore, and 9999;1;_ at its first semicolon.
TEST(InputMask, MasksItCannotConvertAreRefused)
{
    const struct {
        const char *name;
        const char *stored;
    } refused[] = {
        {"a trailing lone backslash", "9999\\"},
        {"letter marks", "LL99"},
        {"letter-or-digit marks", "aa-00"},
        {"case marks", ">CC"},
        {"a digit-or-sign mark", "#99"},
        {"mask fields", "9999;1;_"},
        {"a blank mark", "99_99"},
    };
    for (const auto &r : refused)
        EXPECT_FALSE(InputMaskFromStored(QString::fromUtf8(r.stored)).has_value()) << r.name;
}

// Applies masks by name through the data module, with a temporary client home so that the error
// log read here holds only what this test caused.
TEST(InputMask, AppliedByNameFromTheDataModule)
{
    QTemporaryDir home;
    const QString previousHome = ClientHome();
    SetClientHome(home.path());
    {
        // The inner block ends the context and the editor before the previous home is restored
        // below.
        ClientContext context;
        for (const SeededMask &m : kSeeded)
            DM->Styles().masks.insert(QString::fromLatin1(m.name), QString::fromUtf8(m.stored));
        DM->Styles().masks.insert(QStringLiteral("cxEditRepositoryMaskBroken"), QStringLiteral("LL99"));

        QLineEdit editor;
        ApplyStoredMask(&editor, QStringLiteral("cxEditRepositoryMaskWeekPlan"));
        EXPECT_EQ(editor.inputMask(), QStringLiteral("0000年00月第0周工作计划"));
        QTest::keyClicks(&editor, "2024053");
        EXPECT_EQ(editor.text(), QStringLiteral("2024年05月第3周工作计划"));
        // Checked before the failing cases, because they write to the same log and it would no
        // longer be empty.
        EXPECT_TRUE(TodaysErrorLog(home.path()).isEmpty());

        const struct {
            const char *name;
            const char *maskName;
            const char *logged;
        } failing[] = {
            {"a mask it cannot convert", "cxEditRepositoryMaskBroken", "LL99"},
            {"a name without a mask", "cxEditRepositoryMaskNone", "cxEditRepositoryMaskNone"},
        };
        for (const auto &f : failing) {
            // Starts each case with a mask in place, so that an empty mask afterwards proves the
            // failed call cleared it.
            editor.setInputMask(QStringLiteral("0000"));
            ApplyStoredMask(&editor, QString::fromLatin1(f.maskName));
            EXPECT_EQ(editor.inputMask(), QString()) << f.name;
            // The log names what went wrong in each case: the stored text LL99 for the mask that
            // cannot be converted, and the requested name for the one that does not exist.
            EXPECT_TRUE(TodaysErrorLog(home.path()).contains(QString::fromLatin1(f.logged))) << f.name;
        }
    }
    SetClientHome(previousHome);
}

} // namespace inputmask_test
