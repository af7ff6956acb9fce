// The employee card against the real server: the employee with his four
// kinds of detail rows in one save, the duplicate checks, the locked
// administrator, copy-and-add, the region cascade, walking the list and a
// failed save that keeps the input.
#include "client/admin/editgrid.h"
#include "client/admin/employeewindows.h"
#include "client/admin/tests/employeetesting.h"
#include "client/admin/tfrmuserinfo.h"
#include "client/admin/tfrmuserlist.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace userinfo_test {

using admin_testing::Rows;
using employee_testing::Employee;
using employee_testing::LogInAdmin;
using employee_testing::SeedEmployees;
using zelkor::client::DM;
using zelkor::client::EditGrid;
using zelkor::client::TFrmUserInfo;
using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoRightBox;
using zelkor::client::testing::NoticeShown;
using zelkor::client::testing::TypeText;
using zelkor::data::MemTable;

using Driver = ModalDriver<QWidget>;

// The caller owns the card and it is destroyed with the returned pointer. RecordID, Mode and
// ListTable are set before PrepareForm, so the form is prepared for the right record and mode; an
// added employee is opened with id 0. The card is then shown and made the active window, because
// the tests depend on real focus: leaving the name box, for one, fills other fields.
std::unique_ptr<TFrmUserInfo> openCard(int mode, int id)
{
    auto card = std::make_unique<TFrmUserInfo>();
    card->RecordID = id;
    card->Mode = mode;
    card->ListTable = DM->dtUserList;
    card->PrepareForm();
    card->show();
    card->activateWindow();
    QApplication::setActiveWindow(card.get());
    QApplication::processEvents();
    return card;
}

// Selecting the old text first makes the typing replace it instead of adding to it. Taking the
// focus also makes the previous editor lose it, so whatever that editor does on leaving happens
// here. The edit itself keeps the focus afterwards, so its own leaving steps wait for the next
// focus change.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    TypeText(edit, text);
}

// Types into a cell of a detail grid as the cell editor writes it.
void typeCell(EditGrid *grid, int column, const QVariant &value)
{
    // Writes through the model, past the cell editor and its mask, so a test can also put in text
    // that the mask would not let through. The row must already be in editing, which is why the
    // tests call AddRow before this.
    auto *model = grid->gridModel();
    const int row = model->editingRow();
    // A failed ASSERT returns from this helper and not from the calling test, which goes on with
    // the cell unwritten.
    ASSERT_GE(row, 0);
    ASSERT_TRUE(model->setData(model->index(row, column), value));
}

// A key as the keyboard gives it: to the widget that has the focus, its
// release to the same widget only while that widget still exists.
void pressAtFocus(Qt::Key key)
{
    // Return or Escape can close the very cell editor that receives it. The QPointer turns null if
    // the widget is deleted during the press, so the release is not sent to a dead object.
    QPointer<QWidget> target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyPress(target, key);
    if (target)
        QTest::keyRelease(target, key);
}

// Gives 0 when no such employee is stored, because value(0) of an empty list is an empty string
// and toInt makes that 0. USERTYPE = 1 matters: family contacts live in the same table as type 2
// and could share a name. QuotedStr lets a name such as O'Brien be looked up.
int storedId(const QString &name)
{
    return Rows(QStringLiteral("SELECT USERID FROM USERINFO WHERE USERTYPE = 1 AND USERNAME = %1").arg(zelkor::data::QuotedStr(name)))
        .value(0)
        .toInt();
}

// Goes through the full round: typing, one save, a look at the stored rows by SQL, then a second
// card that loads them again.
TEST(UserCard, SavesTheEmployeeWithAllFourKindsOfDetailRowsAndReadsThemBack)
{
    ClientFixture f;
    ASSERT_TRUE(LogInAdmin(f));
    auto card = openCard(TZKRDataInfo::ModeAdd, 0);
    retype(card->EdtUSERNAME, QStringLiteral("李明"));
    card->EdtUSERNO->setFocus();  // leaving the name fills number and mnemonic
    EXPECT_EQ(card->EdtUSERNO->text(), QStringLiteral("lm"));
    // A number typed by hand replaces the filled-in lm, while the mnemonic stays; the stored row
    // below therefore reads E001 and lm.
    retype(card->EdtUSERNO, QStringLiteral("E001"));

    // For the four detail tables the pattern is the same: AddRow puts the new row into editing,
    // then typeCell fills that row in the matching grid. None of them is saved by itself; the
    // single save further down must take them along.
    card->AddRow(card->dtUserLinkMan);
    typeCell(card->gridLinkMan, 0, QStringLiteral("李父"));
    typeCell(card->gridLinkMan, 1, QStringLiteral("父子"));
    card->AddRow(card->dtForeignLang);
    typeCell(card->gridForeignLang, 0, QStringLiteral("英语"));
    typeCell(card->gridForeignLang, 2, QStringLiteral("熟练"));
    card->AddRow(card->dtEducationInfo);
    typeCell(card->gridEducation, 0, QStringLiteral("2001-09至2005-07"));
    typeCell(card->gridEducation, 1, QStringLiteral("北京大学"));
    card->AddRow(card->dtWorkInfo);
    typeCell(card->gridWork, 0, QStringLiteral("2005-08至2010-01"));
    typeCell(card->gridWork, 1, QStringLiteral("某公司"));
    {
        // The driver has to be alive while the action runs, since it answers the modal boxes and
        // collects their texts. Its scope ends with the save, so the checks that follow run
        // without it.
        Driver driver;
        card->tbSave->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << zelkor::client::testing::TodaysErrorLog(f.home()).toStdString();
    }
    EXPECT_TRUE(NoticeShown(QStringLiteral("保存成功")));
    const int id = storedId(QStringLiteral("李明"));
    // 0 would mean not found and 1 is the administrator, so a new employee must have a higher id.
    ASSERT_GT(id, 1);
    // After the save the card edits the record it has just created: it leaves add mode and takes
    // over the new id, so a further save changes that employee instead of adding a second one.
    EXPECT_EQ(card->Mode, TZKRDataInfo::ModeModify);
    EXPECT_EQ(card->RecordID, id);
    EXPECT_EQ(Rows(QStringLiteral("SELECT USERNO, USERPYM, USERSTATE, USERTYPE, CREATEUSERID FROM USERINFO WHERE USERID = %1")
                       .arg(id)),
              QStringList{QStringLiteral("E001|lm|1|1|1")});
    // A contact is a USERINFO row of its own, with type 2 and USERPARENT pointing to the employee.
    // The relation typed into column 1 is stored in USERNO, so 父子 is expected there.
    EXPECT_EQ(Rows(QStringLiteral("SELECT USERNAME, USERNO, USERTYPE, USERSTATE FROM USERINFO WHERE USERPARENT = %1 AND USERTYPE = 2")
                       .arg(id)),
              QStringList{QStringLiteral("李父|父子|2|0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT LANGUAGETYPE, MASTERDEGREE FROM FOREIGNLANGLEVEL WHERE USERID = %1").arg(id)),
              QStringList{QStringLiteral("英语|熟练")});
    // Education and work share one table and differ by ISEDU, 1 for education and 0 for work.
    // Sorting by it puts the work row first, although the education row was typed first.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ISEDU, STARTSTOPTIME, UNITNAME FROM EDUCATIONWORKINFO WHERE USERID = %1 "
                                  "ORDER BY ISEDU")
                       .arg(id)),
              (QStringList{QStringLiteral("0|2005-08至2010-01|某公司"), QStringLiteral("1|2001-09至2005-07|北京大学")}));

    // The first card is destroyed before the second opens, so the values below come from loading
    // the record and not from what was typed.
    card.reset();
    auto again = openCard(TZKRDataInfo::ModeModify, id);
    EXPECT_EQ(again->EdtUSERNAME->text(), QStringLiteral("李明"));
    EXPECT_EQ(again->dtUserLinkMan->rowCount(), 1);
    EXPECT_EQ(again->dtForeignLang->rowCount(), 1);
    EXPECT_EQ(again->dtEducationInfo->rowCount(), 1);
    EXPECT_EQ(again->dtWorkInfo->rowCount(), 1);
    EXPECT_EQ(again->dtWorkInfo->value(QStringLiteral("UNITNAME")).toString(), QStringLiteral("某公司"));
}

// The broken row is the one thing wrong with the card in each case, so the warning can be traced
// to it.
TEST(UserCard, DetailRowsThatBreakTheirRulesStopTheSaveAndKeepTheInput)
{
    ClientFixture f;
    ASSERT_TRUE(LogInAdmin(f));
    // The first two cases add a row and leave it empty, which is enough to break the rule of a
    // required field. The third writes a period that does not have the form of two months joined
    // by 至.
    const struct {
        const char *name;
        std::function<void(TFrmUserInfo *)> breakRule;
        QString warning;
    } cases[] = {
        {"contact without a name", [](TFrmUserInfo *c) { c->AddRow(c->dtUserLinkMan); }, QStringLiteral("姓名不能为空！")},
        {"language without a type", [](TFrmUserInfo *c) { c->AddRow(c->dtForeignLang); },
         QStringLiteral("语种类型不能为空！")},
        {"malformed period",
         [](TFrmUserInfo *c) {
             c->AddRow(c->dtWorkInfo);
             typeCell(c->gridWork, 0, QStringLiteral("2005年至今"));
         },
         QStringLiteral("输入格式不对！")},
    };
    // The counter gives each round its own name and number, 规则1 with R1 and so on, so no round can
    // meet the duplicate check because of another.
    int n = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        auto card = openCard(TZKRDataInfo::ModeAdd, 0);
        const QString name = QStringLiteral("规则%1").arg(++n);
        retype(card->EdtUSERNAME, name);
        retype(card->EdtUSERNO, QStringLiteral("R%1").arg(n));
        each.breakRule(card.get());
        Driver driver;
        card->tbSave->trigger();
        ASSERT_FALSE(driver.warnings.isEmpty()) << driver.questions.join('|').toStdString();
        // The first warning is compared; further ones would not fail the test. The check before it
        // must be fatal, because first() on an empty list is not allowed.
        EXPECT_EQ(driver.warnings.first(), each.warning);
        EXPECT_EQ(storedId(name), 0) << "nothing sent";
        EXPECT_EQ(card->EdtUSERNAME->text(), name);
    }
    // The period rule itself: four-digit year and two-digit month on both sides of 至. An empty
    // period passes, so the field is optional, while 2001-9 fails for its one-digit month.
    EXPECT_TRUE(TFrmUserInfo::IsValidPeriod(QStringLiteral("2001-09至2005-07")));
    EXPECT_TRUE(TFrmUserInfo::IsValidPeriod(QString()));
    EXPECT_FALSE(TFrmUserInfo::IsValidPeriod(QStringLiteral("2001-9至2005-07")));
}

TEST(UserCard, RefusesDuplicateNamesAndNumbersOfOtherEmployees)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("zl"), QStringLiteral("赵六")}});
    ASSERT_TRUE(LogInAdmin(f));
    // The second case shows that blanks around the name are dropped before comparing, as the
    // warning quotes 赵六 without them. In the last case the name is new and the number taken:
    // getting the number's warning means the name check coped with the apostrophe.
    const struct {
        const char *name;
        QString userName, userNo, warning;
    } cases[] = {
        {"same name", QStringLiteral("赵六"), QStringLiteral("other"), QStringLiteral("当前输入的人员姓名[赵六]已存在")},
        {"same name, blanks around", QStringLiteral(" 赵六 "), QStringLiteral("other"), QStringLiteral("当前输入的人员姓名[赵六]已存在")},
        {"same number", QStringLiteral("赵六一"), QStringLiteral("zl"), QStringLiteral("当前输入的人员编码[zl]已存在")},
        {"quote in the name", QStringLiteral("O'Brien"), QStringLiteral("zl"), QStringLiteral("当前输入的人员编码[zl]已存在")},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        auto card = openCard(TZKRDataInfo::ModeAdd, 0);
        retype(card->EdtUSERNAME, each.userName);
        retype(card->EdtUSERNO, each.userNo);
        Driver driver;
        card->tbSave->trigger();
        EXPECT_EQ(driver.warnings, QStringList{each.warning});
        // For 赵六 the seeded employee 10 must still be the one found. The other names must give 0,
        // including the one with blanks, which is looked up here exactly as typed.
        EXPECT_EQ(storedId(each.userName), each.userName == QStringLiteral("赵六") ? 10 : 0);
    }
    // The employee himself is no duplicate of himself.
    auto own = openCard(TZKRDataInfo::ModeModify, 10);
    // Saves employee 10 unchanged. His name and number are in the database already, so the
    // duplicate check has to leave out the record being edited.
    Driver driver;
    own->tbSave->trigger();
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
}

TEST(UserCard, KeepsTheNumberAndStateOfAdminButReplacesOtherNumbersFromTheName)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("old"), QStringLiteral("王五")}});
    // Blanks and small letters around the number must not keep the card from locking the
    // administrator's fields, and the save must write the number back with its blanks, as the
    // query below expects.
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERNO = ' admin ' WHERE USERID = 1"));
    ASSERT_TRUE(LogInAdmin(f));
    {
        auto admin = openCard(TZKRDataInfo::ModeModify, 1);
        EXPECT_FALSE(admin->EdtUSERNO->isEnabled());
        EXPECT_FALSE(admin->EdtUSERSTATE->isEnabled());
        retype(admin->EdtUSERNAME, QStringLiteral("系统管理员"));
        // The number box is disabled, and a disabled widget takes no focus, so this call leaves
        // the focus in the name box. The next line is the one that really leaves it.
        admin->EdtUSERNO->setFocus();
        admin->EdtUSERDEPT->setFocus();
        Driver driver;
        admin->tbSave->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    }
    // The mnemonic follows the new name, 系统管理员 giving xtgly, while number and state stay as they
    // were.
    EXPECT_EQ(Rows(QStringLiteral("SELECT USERNO, USERNAME, USERPYM, USERSTATE FROM USERINFO WHERE USERID = 1")),
              QStringList{QStringLiteral(" admin |系统管理员|xtgly|1")});
    auto other = openCard(TZKRDataInfo::ModeModify, 10);
    EXPECT_TRUE(other->EdtUSERNO->isEnabled());
    EXPECT_TRUE(other->EdtUSERSTATE->isEnabled());
    // Passing through the name keeps the number; a name typed anew gives its initials.
    other->EdtUSERNAME->setFocus();
    other->EdtUSERDEPT->setFocus();
    EXPECT_EQ(other->EdtUSERNO->text(), QStringLiteral("old"));
    // 王伍 gives ww, which differs from the seeded old, so a number that was wrongly kept would
    // show.
    retype(other->EdtUSERNAME, QStringLiteral("王伍"));
    other->EdtUSERDEPT->setFocus();
    EXPECT_EQ(other->EdtUSERNO->text(), QStringLiteral("ww"));
}

// Clicking through the name box of an employee and saving keeps his number;
// the number follows the name only when the name was typed anew in this
// edit, and for a new employee.
TEST(UserCard, TheNumberFollowsTheNameOnlyWhenTheNameChanged)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("E01"), QStringLiteral("张伟")}});
    ASSERT_TRUE(LogInAdmin(f));
    // The cases share one database and their order counts: the third renames employee 10 to 李强, so
    // the two that expect 张伟 must run before it. The last adds a further employee.
    const struct {
        const char *name;
        int mode, id;
        QString typedName;  // empty: the name box is only clicked through
        QString storedName, storedNo;
    } cases[] = {
        {"an employee, the name clicked through", TZKRDataInfo::ModeModify, 10, QString(), QStringLiteral("张伟"),
         QStringLiteral("E01")},
        {"an employee, the name typed again as it was", TZKRDataInfo::ModeModify, 10, QStringLiteral("张伟"),
         QStringLiteral("张伟"), QStringLiteral("E01")},
        {"an employee, a new name", TZKRDataInfo::ModeModify, 10, QStringLiteral("李强"), QStringLiteral("李强"),
         QStringLiteral("lq")},
        {"a new employee", TZKRDataInfo::ModeAdd, 0, QStringLiteral("王静"), QStringLiteral("王静"), QStringLiteral("wj")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto card = openCard(c.mode, c.id);
        // A real click, as a user passing through the form would do it, instead of a call to
        // setFocus.
        QTest::mouseClick(card->EdtUSERNAME, Qt::LeftButton);
        ASSERT_TRUE(card->EdtUSERNAME->hasFocus());
        if (!c.typedName.isEmpty()) {
            card->EdtUSERNAME->selectAll();
            TypeText(card->EdtUSERNAME, c.typedName);
        }
        // The phone box serves as a place to move the focus to, so that the name box is left and
        // its number rule runs.
        auto *phone = card->findChild<QLineEdit *>(QStringLiteral("EdtCONTACTPHONE"));
        QTest::mouseClick(phone, Qt::LeftButton);
        ASSERT_TRUE(phone->hasFocus());
        // Checked before the save, so a wrong number is seen where it arises; the query at the end
        // checks that the same number was stored.
        EXPECT_EQ(card->EdtUSERNO->text(), c.storedNo);
        // The name box passed through once more leaves what stands.
        QTest::mouseClick(card->EdtUSERNAME, Qt::LeftButton);
        QTest::mouseClick(phone, Qt::LeftButton);
        Driver driver;
        card->tbSave->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT USERNO FROM USERINFO WHERE USERNAME = %1").arg(zelkor::data::QuotedStr(c.storedName))),
                  QStringList{c.storedNo});
    }
}

// 保存并新增 and 复制并新增 keep the card open on the next employee: each save
// is checked against the employees stored now, those this card saved included.
TEST(UserCard, EverySaveOfTheCardRefusesANameOrNumberStoredSinceItOpened)
{
    // A single card is used throughout, so a list of names and numbers read once at opening would
    // miss the employees it saves itself.
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(LogInAdmin(f));
    auto card = openCard(TZKRDataInfo::ModeAdd, 0);
    retype(card->EdtUSERNAME, QStringLiteral("李娜"));
    retype(card->EdtUSERNO, QStringLiteral("LN01"));
    {
        Driver driver;
        card->tbSaveAdd->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    }
    // 保存并新增 stores 李娜 and puts the same card back into add mode, ready for the next employee.
    EXPECT_EQ(card->Mode, TZKRDataInfo::ModeAdd);
    // In the first case both name and number are taken, yet one warning is expected: the name is
    // checked first and its refusal ends the save. The second case has a free name and so reaches
    // the number check.
    const struct {
        const char *name;
        QString userName, userNo, warning;
    } cases[] = {
        {"the same name and number again", QStringLiteral("李娜"), QStringLiteral("LN01"), QStringLiteral("当前输入的人员姓名[李娜]已存在")},
        {"the same number", QStringLiteral("王芳"), QStringLiteral("LN01"), QStringLiteral("当前输入的人员编码[LN01]已存在")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        retype(card->EdtUSERNAME, c.userName);
        retype(card->EdtUSERNO, c.userNo);
        Driver driver;
        card->tbSave->trigger();
        EXPECT_EQ(driver.warnings, QStringList{c.warning});
    }
    // Neither refused save may have added a second row with this number.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERNO = 'LN01'")), QStringList{QStringLiteral("1")});

    retype(card->EdtUSERNAME, QStringLiteral("王芳"));
    retype(card->EdtUSERNO, QStringLiteral("WF01"));
    {
        // Saves 王芳, then opens her copy.
        Driver driver;
        card->tbAddCopy->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    }
    // The copy keeps the name of the employee just saved, so saving it unchanged must be refused,
    // through 保存 as well as through the action that saves and closes.
    ASSERT_EQ(card->EdtUSERNAME->text(), QStringLiteral("王芳"));
    {
        Driver driver;
        card->tbSave->trigger();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("当前输入的人员姓名[王芳]已存在")});
    }
    {
        Driver driver;
        card->tbSaveClose->trigger();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("当前输入的人员姓名[王芳]已存在")});
    }
    // Two rows in total: the refused copies left nothing behind.
    EXPECT_EQ(Rows(QStringLiteral("SELECT USERNAME, USERNO FROM USERINFO WHERE USERNAME IN ('李娜', '王芳') ORDER BY USERID")),
              (QStringList{QStringLiteral("李娜|LN01"), QStringLiteral("王芳|WF01")}));
}

// 起止时间 is typed through its mask as digits; 是否海外教育经历 is a check box.
TEST(UserCard, ThePeriodIsTypedAsDigitsAndAbroadIsACheckBox)
{
    ClientFixture f;
    ASSERT_TRUE(LogInAdmin(f));
    auto card = openCard(TZKRDataInfo::ModeAdd, 0);
    retype(card->EdtUSERNAME, QStringLiteral("赵敏"));
    retype(card->EdtUSERNO, QStringLiteral("ZM01"));
    // The button and grid pointers belong to the card, so the table must not outlive it. The
    // digits are typed without separators: 200309200707 has to become 2003-09至2007-07 through the
    // mask.
    const struct {
        const char *name;
        EditGrid *grid;
        QPushButton *add;
        QString typed, stored;
        bool abroad;
    } cases[] = {
        {"education", card->gridEducation, card->BtnAddEdu, QStringLiteral("200309200707"), QStringLiteral("2003-09至2007-07"), true},
        {"work", card->gridWork, card->BtnAddWork, QStringLiteral("200708201012"), QStringLiteral("2007-08至2010-12"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the page that holds the grid to the front. The click on its button and the focus
        // of the cell editor need a visible page, and searching by ancestor avoids relying on page
        // numbers.
        auto *pages = card->findChild<QTabWidget *>();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(c.grid))
                pages->setCurrentIndex(i);
        QTest::mouseClick(c.add, Qt::LeftButton);
        // The add button is expected to open the first cell of the new row at once, so the editor
        // is found as the focus widget without a click on the grid.
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr) << "the period's editor is open";
        QTest::keyClicks(cell, c.typed);
        EXPECT_EQ(cell->displayText(), c.stored);
        QTest::keyClick(cell, Qt::Key_Return);
        QApplication::processEvents();
        // Return takes the period but the row stays in editing, so its number can still be asked
        // for here.
        const int row = c.grid->gridModel()->editingRow();
        ASSERT_GE(row, 0);
        // Column 5 is the check box column in both grids. Unticked, it must show a box without any
        // text and be unchecked, not without a state.
        const QModelIndex abroad = c.grid->model()->index(row, 5);
        EXPECT_EQ(abroad.data(Qt::DisplayRole).toString(), QString()) << "no 0 beside the box";
        EXPECT_EQ(abroad.data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
        if (c.abroad) {
            // The click goes to a pixel position, so the cell is scrolled into the viewport first.
            c.grid->scrollTo(abroad);
            QTest::mouseClick(c.grid->viewport(), Qt::LeftButton, {}, c.grid->visualRect(abroad).center());
            EXPECT_EQ(abroad.data(Qt::CheckStateRole), QVariant(Qt::Checked));
        }
    }
    {
        Driver driver;
        card->tbSave->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    }
    const int id = storedId(QStringLiteral("赵敏"));
    ASSERT_GT(id, 1);
    // The descending order puts the education row first. The box left alone in the work row is
    // stored as 0.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ISEDU, STARTSTOPTIME, ISABROAD FROM EDUCATIONWORKINFO WHERE USERID = %1 ORDER BY ISEDU DESC").arg(id)),
              (QStringList{QStringLiteral("1|2003-09至2007-07|1"), QStringLiteral("0|2007-08至2010-12|0")}));
}

TEST(UserCard, CopyAndAddSavesFirstThenCopiesAllButKeyDepartmentAndState)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    employee_testing::SeedDept(f, 20, QStringLiteral("销售部"), 0);
    SeedEmployees(f, {{10, QStringLiteral("ww"), QStringLiteral("王五"), 2, 20, QStringLiteral("13800000000")}});
    ASSERT_TRUE(LogInAdmin(f));
    auto card = openCard(TZKRDataInfo::ModeModify, 10);
    EXPECT_EQ(card->EdtUSERDEPT->text(), QStringLiteral("销售部"));
    // Leaves a change unsaved on purpose. That it reaches employee 10 below shows that the
    // original is saved before the copy is made.
    retype(card->findChild<QLineEdit *>(QStringLiteral("EdtHOMEPHONE")), QStringLiteral("010-1234"));
    {
        Driver driver;
        card->tbAddCopy->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT HOMEPHONE FROM USERINFO WHERE USERID = 10")), QStringList{QStringLiteral("010-1234")});
    EXPECT_EQ(card->Mode, TZKRDataInfo::ModeAdd);
    EXPECT_EQ(card->EdtUSERNAME->text(), QStringLiteral("王五"));
    EXPECT_EQ(card->findChild<QLineEdit *>(QStringLiteral("EdtCONTACTPHONE"))->text(), QStringLiteral("13800000000"));
    EXPECT_EQ(card->EdtUSERDEPT->text(), QString());
    // From here the checks are on the copy: it has the name and the phone of the original, no
    // department, state 1 and no positive key, as it is not stored yet.
    EXPECT_EQ(card->dtUserInfo->value(QStringLiteral("USERDEPT")).toInt(), 0);
    EXPECT_EQ(card->dtUserInfo->value(QStringLiteral("USERSTATE")).toInt(), 1);
    EXPECT_TRUE(card->dtUserInfo->value(QStringLiteral("USERID")).toInt() <= 0);
    {
        Driver driver;
        // The copied name is still 王五, so the copy cannot be saved until name and number are
        // changed.
        card->tbSave->trigger();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("当前输入的人员姓名[王五]已存在")});
    }
    retype(card->EdtUSERNAME, QStringLiteral("王六"));
    retype(card->EdtUSERNO, QStringLiteral("wl"));
    Driver driver;
    card->tbSave->trigger();
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    // COALESCE lets a department stored as NULL count the same as 0; both mean none here.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CONTACTPHONE, COALESCE(USERDEPT, 0), USERSTATE FROM USERINFO WHERE USERNAME = '王六'")),
              QStringList{QStringLiteral("13800000000|0|1")});
}

TEST(UserCard, TheRegionListsCascadeAndAStoredTextGivesEmptyLists)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("ww"), QStringLiteral("王五")}});
    // The doubled apostrophe is SQL for one, so the stored province is the text 北京' Or 1=1. It is
    // no id and holds a quote, and the card must still open with it. The country is a proper id.
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET COUNTRY = '1', PROVINCE = '北京'' Or 1=1' WHERE USERID = 10"));
    ASSERT_TRUE(LogInAdmin(f));
    auto fresh = openCard(TZKRDataInfo::ModeAdd, 0);
    EXPECT_GT(fresh->EdtCOUNTRY->count(), 0);
    EXPECT_EQ(fresh->EdtPROVINCE->count(), 0) << "no country yet";
    EXPECT_EQ(fresh->EdtCITY->count(), 0);
    // Choosing a country lists its provinces and clears the lower levels.
    const int china = fresh->EdtCOUNTRY->findText(QStringLiteral("中国"));
    ASSERT_GE(china, 0);
    fresh->EdtCOUNTRY->setCurrentIndex(china);
    // QComboBox sends activated for a choice by the user and not for setCurrentIndex, so the test
    // sends it itself to set off the cascade.
    emit fresh->EdtCOUNTRY->activated(china);
    QApplication::processEvents();
    EXPECT_GE(fresh->EdtPROVINCE->findText(QStringLiteral("北京市")), 0);
    fresh->EdtPROVINCE->setCurrentIndex(fresh->EdtPROVINCE->findText(QStringLiteral("北京市")));
    emit fresh->EdtPROVINCE->activated(fresh->EdtPROVINCE->currentIndex());
    EXPECT_GE(fresh->EdtCITY->findText(QStringLiteral("市辖区")), 0);
    // The same country chosen again, now with a province and its cities in place: the lower levels
    // must be cleared even though the index does not change.
    fresh->EdtCOUNTRY->setCurrentIndex(china);
    emit fresh->EdtCOUNTRY->activated(china);
    EXPECT_TRUE(fresh->dtUserInfo->value(QStringLiteral("PROVINCE")).isNull());
    EXPECT_EQ(fresh->EdtCITY->count(), 0);

    // A province stored as text (an import) is no id: the city list stays empty, nothing breaks.
    auto imported = openCard(TZKRDataInfo::ModeModify, 10);
    // The stored country 1 still fills the province list; the cascade stops at the province, whose
    // text matches no id.
    EXPECT_GT(imported->EdtPROVINCE->count(), 0);
    EXPECT_EQ(imported->EdtCITY->count(), 0);
    EXPECT_EQ(imported->EdtCOUNTIES->count(), 0);
}

TEST(UserCard, PreviousAndNextStopAtTheEndsOfTheList)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // With the administrator as 1 and the fixture's employee as 2, the list to walk is 1, 2, 10,
    // 11.
    SeedEmployees(f, {{10, QStringLiteral("a"), QStringLiteral("甲")}, {11, QStringLiteral("b"), QStringLiteral("乙")}});
    ASSERT_TRUE(LogInAdmin(f));
    // Puts the list on the record the card is opened with, so list and card start from the same
    // employee.
    DM->dtUserList->first();  // ADMIN
    auto card = openCard(TZKRDataInfo::ModeModify, 1);
    // tbLast goes to the previous record, not to the last one. On the first record it gives a
    // notice and the card stays where it is.
    card->tbLast->trigger();
    EXPECT_TRUE(NoticeShown(QStringLiteral("当前已是第一条记录")));
    EXPECT_EQ(card->RecordID, 1);
    card->tbNext->trigger();
    EXPECT_EQ(card->RecordID, 2) << "the fixture's employee 张三";
    card->tbNext->trigger();
    EXPECT_EQ(card->RecordID, 10);
    EXPECT_EQ(card->EdtUSERNAME->text(), QStringLiteral("甲"));
    card->tbNext->trigger();
    EXPECT_EQ(card->EdtUSERNAME->text(), QStringLiteral("乙"));
    // The step past the end likewise leaves the card on 11.
    card->tbNext->trigger();
    EXPECT_TRUE(NoticeShown(QStringLiteral("当前已是最后一条记录")));
    EXPECT_EQ(card->RecordID, 11);
    // An unsaved card asks before it walks; No keeps the input.
    retype(card->findChild<QLineEdit *>(QStringLiteral("EdtHOMEPHONE")), QStringLiteral("555"));
    Driver driver;
    // The driver says Yes unless told otherwise, so the refusal must be set before the action
    // runs.
    driver.answerYes = false;
    card->tbLast->trigger();
    EXPECT_EQ(driver.questions, QStringList{QStringLiteral("当前人员信息还未保存，是否继续？")});
    EXPECT_EQ(card->RecordID, 11);
    EXPECT_EQ(card->findChild<QLineEdit *>(QStringLiteral("EdtHOMEPHONE"))->text(), QStringLiteral("555"));
}

TEST(UserCard, AFailedSaveKeepsTheTyping)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("a"), QStringLiteral("甲")}});
    ASSERT_TRUE(LogInAdmin(f));
    auto card = openCard(TZKRDataInfo::ModeModify, 10);
    // Another client deletes the employee meanwhile.
    f.execOnAccount(QStringLiteral("DELETE FROM USERINFO WHERE USERID = 10"));
    auto *phone = card->findChild<QLineEdit *>(QStringLiteral("EdtHOMEPHONE"));
    retype(phone, QStringLiteral("020-5555"));
    const QString question = QStringLiteral("该记录已被他人删除，是否将当前内容另存为一条新记录？");
    {
        // No: nothing is saved, nothing more is said, the typing stays.
        Driver driver;
        driver.answerYes = false;
        card->tbSave->trigger();
        EXPECT_EQ(driver.questions, QStringList{question});
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
        EXPECT_EQ(phone->text(), QStringLiteral("020-5555"));
        // The typing must survive in the card's table as well as in the box, because the later
        // save takes it from the record.
        EXPECT_EQ(card->dtUserInfo->value(QStringLiteral("HOMEPHONE")).toString(), QStringLiteral("020-5555"));
        EXPECT_TRUE(card->HasUnsavedData());
        EXPECT_TRUE(Rows(QStringLiteral("SELECT USERID FROM USERINFO WHERE USERNAME = '甲'")).isEmpty());
    }
    // Yes: the employee is stored again as a new record, with the typing.
    Driver driver;
    // A new driver, with its default answer Yes. The same question comes again, which shows that
    // the earlier No did not use up the pending change.
    card->tbSave->trigger();
    EXPECT_EQ(driver.questions, QStringList{question});
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    // Looked up by name, since a record stored anew need not have the id 10.
    EXPECT_EQ(Rows(QStringLiteral("SELECT HOMEPHONE FROM USERINFO WHERE USERNAME = '甲'")),
              QStringList{QStringLiteral("020-5555")});
    EXPECT_FALSE(card->HasUnsavedData());
}

TEST(UserCard, TakesAJpegPhotoAndRefusesOtherFiles)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("a"), QStringLiteral("甲")}});
    ASSERT_TRUE(LogInAdmin(f));
    auto card = openCard(TZKRDataInfo::ModeModify, 10);
    // A real picture is encoded in memory, so the test needs no file and knows the exact number of
    // bytes.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    // The refused bytes come first, so the photo taken afterwards also shows that a refusal does
    // not block the next try.
    EXPECT_FALSE(card->TakePhoto("not a picture"));
    EXPECT_TRUE(card->TakePhoto(jpeg));
    Driver driver;
    card->tbSave->trigger();
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    // The stored length is compared with that of the JPEG handed in; a photo encoded again or cut
    // short would normally differ.
    EXPECT_EQ(Rows(QStringLiteral("SELECT OCTET_LENGTH(USERPHOTO) FROM USERINFO WHERE USERID = 10")),
              QStringList{QString::number(jpeg.size())});
}

TEST(UserCard, EditorsKeepTheirPagesAndPlacesOnceTheLayoutIsStored)
{
    ClientFixture f;
    ASSERT_TRUE(LogInAdmin(f));
    // The card is opened twice because the two openings take different paths: the first stores the
    // layout, the second places the editors from what was stored.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first open: the design is captured" : "second open: the stored layout applies");
        auto card = openCard(TZKRDataInfo::ModeModify, 1);
        // Applying a layout could move an editor to another page, pile the editors on one spot or
        // shrink them. The four checks look for these three results.
        EXPECT_EQ(card->EdtUSERNAME->parentWidget(), card->cxPageCtl->widget(0));
        EXPECT_EQ(card->EdtCOUNTRY->parentWidget()->objectName(), QStringLiteral("tsBasic"));
        EXPECT_NE(card->EdtUSERNO->geometry().topLeft(), card->EdtUSERNAME->geometry().topLeft());
        EXPECT_GT(card->EdtUSERNAME->width(), 50);
    }
    // One row for the column after two openings: the second one must reuse the stored layout and
    // not store it again.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM BILLCONFIG WHERE FORMNO = '1012F' AND COLUMNNAME = 'USERNAME'")),
              QStringList{QStringLiteral("1")});
}

TEST(UserCard, BrowseModeHidesSavingAndTheGridButtonsAndConfigNeedsItsRight)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // Logs in as employee 2 instead of the administrator, because the last part needs a user who
    // lacks the configuration rights.
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    zelkor::client::OpenSharedTables(2);
    auto card = openCard(TZKRDataInfo::ModeBrowse, 1);
    for (QAction *action : {card->tbAdd, card->tbAddCopy, card->tbSave, card->tbSaveAdd, card->tbSaveClose})
        EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
    EXPECT_FALSE(card->btnAddLink->isVisible());
    EXPECT_FALSE(card->BtnDelWork->isVisible());
    EXPECT_FALSE(card->Btn_EdtUSERDEPT->isVisible());
    Driver driver;
    // The configuration actions can still be set off in browse mode; the right is checked when
    // they run. The two warnings must come in the order of the clicks, 9008 for the list columns
    // and then 9009 for the form.
    card->BtnCfgFL->click();
    card->tbConfig->trigger();
    EXPECT_EQ(driver.warnings, (QStringList{NoRightBox(QStringLiteral("9008"), QStringLiteral("列表栏目配置")),
                                            NoRightBox(QStringLiteral("9009"), QStringLiteral("编辑界面配置"))}));
}

// A family member's 阴历生日 typed by keys into its empty cell (a double
// click opens the cell's date editor; Enter takes it), saved with the card:
// the database holds the date.
TEST(UserCard, AFamilyMembersBirthdayTypedIntoItsCellIsSaved)
{
    ClientFixture f;
    ASSERT_TRUE(LogInAdmin(f));
    auto card = openCard(TZKRDataInfo::ModeAdd, 0);
    retype(card->EdtUSERNAME, QStringLiteral("王芳"));
    retype(card->EdtUSERNO, QStringLiteral("E901"));
    card->AddRow(card->dtUserLinkMan);
    typeCell(card->gridLinkMan, 0, QStringLiteral("王母"));
    EditGrid *grid = card->gridLinkMan;
    const int row = grid->gridModel()->editingRow();
    ASSERT_GE(row, 0);
    // The grid's page, then a double click on the cell.
    auto *pages = card->findChild<QTabWidget *>();
    ASSERT_NE(pages, nullptr);
    // The clicks below are aimed at positions on the screen, so the grid's page must be in front
    // before the cell's rectangle means anything.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->isAncestorOf(grid))
            pages->setCurrentIndex(i);
    ASSERT_TRUE(grid->isVisible());
    const QPoint at = grid->visualRect(grid->model()->index(row, 2)).center();  // 阴历生日
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr) << "the cell's editor has the focus";
    EXPECT_TRUE(cell->text().isEmpty()) << "an empty date shows empty";
    // Eight digits without separators, year first: 19600501 is read as 1960-05-01. The column is
    // called a lunar birthday, but the date is stored as typed, with no conversion between
    // calendars.
    QTest::keyClicks(cell, "19600501");
    QTest::keyClick(cell, Qt::Key_Return);
    QApplication::processEvents();
    {
        Driver driver;
        card->tbSave->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    }
    const int id = storedId(QStringLiteral("王芳"));
    ASSERT_GT(id, 1);
    // The cast cuts off a time part, so the date alone is compared.
    EXPECT_EQ(Rows(QStringLiteral("SELECT USERNAME, CAST(BIRTHDAY AS DATE) FROM USERINFO WHERE USERPARENT = %1 AND USERTYPE = 2")
                       .arg(id)),
              QStringList{QStringLiteral("王母|1960-05-01")});
}

// 修改人员, 家庭电话 typed, then 教育经历 › the lower grid's 添加: 毕业院校 and
// 专业 typed, each taken by Enter, which opens the next cell; Esc in the open
// 学历 cell asks the close question once, and 否 leaves the card open with
// what was typed, which 保存 then stores.
TEST(UserCard, EscInAnOpenGridCellAnsweredNoKeepsTheCardWithItsTyping)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("a"), QStringLiteral("甲")}});
    ASSERT_TRUE(LogInAdmin(f));
    // Registered first, because the next line creates the list window by its class name.
    zelkor::client::RegisterEmployeeWindows();
    std::unique_ptr<QWidget> tab(zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmUserList"), {}));
    auto *list = qobject_cast<zelkor::client::TFrmUserList *>(tab.get());
    ASSERT_NE(list, nullptr);
    // The unique_ptr already owns the window. If closing also deleted it, it would be destroyed
    // twice.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    QApplication::processEvents();
    // Modify works on the list's current row, so the list is put on employee 10 first.
    ASSERT_TRUE(DM->dtUserList->locate({QStringLiteral("USERID")}, {10}));

    const QString question = QStringLiteral("当前人员信息还未保存，继续关闭当前窗口吗？");
    // An ASSERT that fails inside the callback leaves the callback and not the test. This flag
    // shows afterwards whether the steps ran to their end.
    bool reachedTheEnd = false;
    // The card is modal, so the trigger below does not return until it closes. The steps therefore
    // run from this callback while the card is open.
    ModalDriver<TFrmUserInfo> driver([&](TFrmUserInfo *card) {
        // However the steps end, the card's run ends with them.
        const auto closeCard = qScopeGuard([card = QPointer<TFrmUserInfo>(card)] {
            if (card && card->isVisible())
                card->done(QDialog::Rejected);
        });
        auto *phone = card->findChild<QLineEdit *>(QStringLiteral("EdtHOMEPHONE"));
        QTest::mouseClick(phone, Qt::LeftButton);
        QTest::keyClicks(phone, QStringLiteral("021-6543"));
        QTabBar *pages = card->cxPageCtl->tabBar();
        // The tab is clicked by its position, so the next line confirms by its caption that the
        // right page came up.
        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(2).center());
        ASSERT_EQ(card->cxPageCtl->tabText(card->cxPageCtl->currentIndex()), QStringLiteral("教育经历"));
        QTest::mouseClick(card->BtnAddEdu, Qt::LeftButton);
        pressAtFocus(Qt::Key_Return);  // the period left empty; 毕业院校 opens
        TypeText(QApplication::focusWidget(), QStringLiteral("复旦大学"));
        pressAtFocus(Qt::Key_Return);
        TypeText(QApplication::focusWidget(), QStringLiteral("计算机"));
        pressAtFocus(Qt::Key_Return);
        // The third Return must have moved on to the 学历 cell in column 3. Its editor is a
        // drop-down, a case of its own for Escape, which could also be taken as closing the list.
        ASSERT_NE(qobject_cast<QComboBox *>(QApplication::focusWidget()), nullptr) << "the 学历 cell's drop-down is open";
        ASSERT_EQ(card->gridEducation->currentIndex().column(), 3);
        pressAtFocus(Qt::Key_Escape);
        QApplication::processEvents();

        EXPECT_TRUE(card->isVisible());
        // Copied at once, before the save and the close can add to the driver's questions. Exactly
        // one question is expected for one Escape.
        const QStringList asked = driver.questions;
        EXPECT_EQ(asked, QStringList{question});
        EditGrid *grid = card->gridEducation;
        const int row = grid->gridModel()->editingRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(grid->model()->index(row, 1).data().toString(), QStringLiteral("复旦大学"));
        EXPECT_EQ(grid->model()->index(row, 2).data().toString(), QStringLiteral("计算机"));
        // The save has to come before the close: the close question is answered No in this test,
        // so an unsaved card would stay open.
        card->tbSave->trigger();
        card->tbClose->trigger();
        reachedTheEnd = true;
    });
    // Set before the trigger, since the questions come up while it runs. The close question gets
    // No; for other texts the function gives no answer of its own.
    driver.answerFor = [&question](const QString &text) -> std::optional<bool> {
        // As a window system has it: the question takes the keyboard (the
        // open cell's editor is closed when it loses it), and the question's
        // loop runs what that set off before the person answers.
        if (QWidget *box = QApplication::activeModalWidget()) {
            QApplication::setActiveWindow(box);
            QApplication::processEvents();
        }
        return text == question ? std::optional<bool>(false) : std::nullopt;
    };
    list->dxBLBModify->trigger();
    // One card window in all: the Escape and its answer must not have led to a second one.
    EXPECT_EQ(driver.windows, 1);
    EXPECT_TRUE(reachedTheEnd);
    // A single row with what was typed shows that the Escape neither lost the open row nor left an
    // extra empty one.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ISEDU, UNITNAME, DEPTFIELD FROM EDUCATIONWORKINFO WHERE USERID = 10")),
              QStringList{QStringLiteral("1|复旦大学|计算机")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT HOMEPHONE FROM USERINFO WHERE USERID = 10")), QStringList{QStringLiteral("021-6543")});
}

} // namespace userinfo_test
