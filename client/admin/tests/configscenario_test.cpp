// An administrator's afternoon through the main window: logged in as ADMIN,
// the operation log open in its tab, the grid and focus colours changed in
// 系统配置 and seen at once in the open list, then last month's log cleared.
#include "client/admin/adminconfigwindows.h"
#include "client/admin/sysconfigcolorcombo.h"
#include "client/admin/tfrmoperlog.h"
#include "client/admin/tfrmsysconfig.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/forms/conditionrow.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <memory>

namespace configscenario_test {

using zelkor::client::DM;
using zelkor::client::TFrmMainForm;
using zelkor::client::TFrmOperLog;
using zelkor::client::TfrmSysConfig;
using zelkor::client::TZKRMainForm;
using zelkor::client::testing::ClientFixture;

// Follows an administrator through the main window: colours saved in the configuration dialog must
// reach a list that is already open, and clearing last month's log must leave the neighbouring
// months alone. The test seeds log rows around the borders of last month, works through the form's
// actions, and lets ModalDriver handle the dialogs and the question. storedNotes then reads the
// surviving rows back from the account. The login runner is set before InitApplication and cleared
// after the form is gone.
QStringList storedNotes()
{
    zelkor::data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    // The prefix limits the result to the seeded rows, so notes that the program logs by itself do
    // not disturb the comparison.
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT OPERNOTE FROM OPERLOGINFO WHERE OPERNOTE STARTING WITH '测试' ORDER BY OPERNOTE"), &table));
    QStringList notes;
    for (int r = 0; r < table.rowCount(); ++r)
        notes << table.value(r, 0).toString();
    return notes;
}

TEST(ConfigScenario, AdminChangesTheColoursSeesThemAtOnceAndClearsLastMonthsLog)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const QDate monthStart(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // The seeds below are built from these two days. Run on 15 March of a common year, they fall
    // on 31 January, 1 February, 21 February and 2 March; adding 20 days stays inside last month
    // even when it is February.
    const QDate lastMonth = monthStart.addMonths(-1);
    // The server's generator supplies the LOGID, so the seeds cannot collide with numbers it has
    // already handed out.
    const auto seed = [&f](const QDate &day, const char *note) {
        f.execOnAccount(QStringLiteral("INSERT INTO OPERLOGINFO (LOGID, OPERID, OPERTIME, OPERDEV, OPERNOTE) "
                                       "VALUES (GEN_ID(GEN_OPERLOGINFO, 1), 1, '%1 09:00:00', 'PC-01', '%2')")
                            .arg(day.toString(QStringLiteral("yyyy-MM-dd")), QString::fromUtf8(note)));
    };
    // The program's start-up: the login, then the main window with the account's colours.
    TZKRMainForm::SetLoginRunner([&f](QWidget *) { return f.LogIn(1, QString()); });
    zelkor::client::RegisterAdminConfigWindows();
    auto form = std::make_unique<TFrmMainForm>();
    form->exitWithoutQuestion = true;
    ASSERT_TRUE(form->InitApplication());
    form->show();
    // Rows on either side of last month and inside it.
    seed(lastMonth.addDays(-1), "测试上上月");
    seed(lastMonth, "测试上月初");
    seed(lastMonth.addDays(20), "测试上月中");
    seed(monthStart.addDays(1), "测试本月");

    form->FindAction(QStringLiteral("ActOperLog"))->trigger();
    auto *list = form->findChild<TFrmOperLog *>();
    ASSERT_NE(list, nullptr);
    zelkor::widgets::DataGrid *grid = list->cxGrid1DBTableView1;

    const QColor odd(0xFF, 0xF0, 0xE0), even(0xE0, 0xFF, 0xF0), selected(0x20, 0x40, 0x80), focus(0xFF, 0xFF, 0xC0);
    // The grid must not have the new colour yet, or the comparison after saving would prove
    // nothing.
    ASSERT_NE(grid->palette().color(QPalette::Base), odd);
    {
        zelkor::client::testing::ModalDriver<TfrmSysConfig> driver([&](TfrmSysConfig *config) {
            // setColor selects the colour without the activated signal, so no colour dialog opens;
            // a colour missing from the list gets its own item.
            config->cbFocusColor->setColor(focus);
            config->cbOddColor->setColor(odd);
            config->cbEvenColor->setColor(even);
            config->cbSelColor->setColor(selected);
            config->btnSave->click();
            config->BtnClose->click();
        });
        form->FindAction(QStringLiteral("ActSysConfig"))->trigger();
        ASSERT_EQ(driver.windows, 1);
        // Checked while the driver is still in scope, since it holds the messages that appeared
        // during the dialog.
        EXPECT_TRUE(driver.warnings.contains(QStringLiteral("保存完成！")));
    }

    // The open list's grid and every focused editor take them without a new login.
    QApplication::processEvents();
    // Odd rows are painted with the Base role, even rows with AlternateBase and the selection with
    // Highlight, so each configured colour is checked under its own role.
    EXPECT_EQ(grid->palette().color(QPalette::Base), odd);
    EXPECT_EQ(grid->palette().color(QPalette::AlternateBase), even);
    EXPECT_EQ(grid->palette().color(QPalette::Highlight), selected);
    // The focus colour is not part of the grid's palette: it must appear in the application's
    // style sheet and in the data module's styles.
    EXPECT_TRUE(qApp->styleSheet().contains(focus.name()));
    EXPECT_EQ(DM->Styles().editFocused, focus);

    // Last month's log, from its first day to its last.
    list->period->cbxDate->setCurrentText(QStringLiteral("上一月"));
    list->dxBLBFind->trigger();
    {
        zelkor::client::testing::ModalDriver<QWidget> answer;
        list->dxBLBBtn1->trigger();
        ASSERT_EQ(answer.questions.size(), 1);
        // The limits cover whole days. Run on 15 March of a common year, the question names 1
        // February 00:00:00 and 28 February 23:59:59.
        EXPECT_TRUE(answer.questions[0].contains(lastMonth.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")));
        EXPECT_TRUE(answer.questions[0].contains(monthStart.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")));
    }
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("日志清空完成！")));
    // The rows of the first and the twenty-first day of last month are gone, while the day before
    // it and the second day of this month remain, which tests both borders.
    EXPECT_EQ(storedNotes(), (QStringList{QStringLiteral("测试上上月"), QStringLiteral("测试本月")}));

    // The form is destroyed while f still exists, and the runner that refers to f is removed
    // before f goes out of scope.
    form.reset();
    TZKRMainForm::SetLoginRunner({});
}

} // namespace configscenario_test
