// The employee card used as a person uses it, opened from the employee list's
// 增加: the department picked with "…" shows at once and is stored, and an
// editable combo keeps every key typed into it, also while its list is open
// (entering an empty combo opens it).
#include "client/admin/employeewindows.h"
#include "client/admin/tests/admintesting.h"
#include "client/admin/tests/employeetesting.h"
#include "client/admin/tfrmuserlist.h"

#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/pickertesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <functional>
#include <memory>

namespace admin_cardpickers_test {

using employee_testing::LogInAdmin;
using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::AddThroughList;
using zelkor::client::testing::CheckPickerCard;
using zelkor::client::testing::ClickAction;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::PickerCard;
using zelkor::client::testing::TypeKeys;
using Dialog = zelkor::client::testing::PickerDialog;

// Drives the employee card with mouse and key events, opened through the employee list, and
// compares what it shows with what the account stores. SetUp inserts two departments before
// logging in and registers the employee windows afterwards. Both tests fill in the name and number
// through typeName before they turn to the editors under test. The first leaves the steps to the
// shared picker check, the second types into two combos and reads the saved row back.
class EmployeeCard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, 'D10', '销售部')"));
        f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (20, 'D20', '技术部')"));
        ASSERT_TRUE(LogInAdmin(f));
        zelkor::client::RegisterEmployeeWindows();
    }
    // Static, so that its address can be handed to the picker check as a plain function; the
    // second test calls it directly.
    static void typeName(TZKRDataInfo *card)
    {
        TypeKeys(card, "EdtUSERNAME", QStringLiteral("Wang Wu"));
        TypeKeys(card, "EdtUSERNO", QStringLiteral("E100"));
    }
    ClientFixture f;
};

TEST_F(EmployeeCard, TheDepartmentPickShowsAtOnceAndIsSaved)
{
    // The stored values expected are the DEPTIDs from SetUp: picking 销售部 must store 10 and picking
    // 技术部 must store 20, so the check covers the id behind the name shown.
    CheckPickerCard({"人员", [] { return new zelkor::client::TFrmUserList; }, &EmployeeCard::typeName,
                     {{"EdtUSERDEPT", "Btn_EdtUSERDEPT", Dialog::Tree, QStringLiteral("销售部"), QStringLiteral("技术部")}},
                     QStringLiteral("SELECT USERDEPT FROM USERINFO WHERE USERID = %1"),
                     {QStringLiteral("10")},
                     {QStringLiteral("20")}});
}

TEST_F(EmployeeCard, AnEditableComboKeepsEveryKeyTypedAlsoWithItsListOpen)
{
    // With a null widget QTest sends the keys to the open popup or the focused widget, as a real
    // keyboard would; sending them to the combo itself would bypass the open list. The cast
    // chooses the QWidget overload.
    const auto keys = [](const QString &text) { QTest::keyClicks(static_cast<QWidget *>(nullptr), text); };
    const struct {
        const char *name;
        const char *combo;
        std::function<void(QComboBox *)> enter;
        QString typed;
    } cases[] = {
        {"entered empty, which opens its list", "EdtUSERDUTY", [](QComboBox *combo) { QTest::mouseClick(combo, Qt::LeftButton); },
         QStringLiteral("Clerk")},
        {"its list opened with Down", "EdtUSERPOST",
         [](QComboBox *combo) {
             // The click opens the list of the empty combo, Escape closes it again, and Down then
             // opens it from the keyboard.
             QTest::mouseClick(combo, Qt::LeftButton);
             QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Escape);
             QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Down);
         },
         QStringLiteral("Sales")},
    };
    std::unique_ptr<zelkor::client::TFrmUserList> list(new zelkor::client::TFrmUserList);
    list->show();
    // An ASSERT that fails in the handler leaves just the handler, so id stays 0 and the check
    // after AddThroughList stops the test.
    int id = 0;
    const QStringList boxes = AddThroughList(list.get(), [&](TZKRDataInfo *card) {
        typeName(card);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            // The card is the active window (the offscreen platform hands activation to a list once shown).
            card->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(card));
            auto *combo = card->findChild<QComboBox *>(QLatin1String(c.combo));
            ASSERT_NE(combo, nullptr);
            c.enter(combo);
            EXPECT_TRUE(combo->view()->isVisible()) << "the list is open";
            keys(c.typed);
            EXPECT_EQ(combo->currentText().toStdString(), c.typed.toStdString());
        }
        ClickAction(card->tbSave);
        // Read after the save and while the card still exists.
        id = card->RecordID;
    });
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_GT(id, 0);
    const QStringList stored =
        admin_testing::Rows(QStringLiteral("SELECT USERDUTY, USERPOST FROM USERINFO WHERE USERID = %1").arg(id));
    // Rows joins columns with "|" and the join here separates rows with a comma, so this text also
    // proves that one row was found.
    EXPECT_EQ(stored.join(QLatin1Char(',')).toStdString(), "Clerk|Sales");
}

} // namespace admin_cardpickers_test
