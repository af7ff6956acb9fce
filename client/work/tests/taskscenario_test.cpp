// The way through the task windows as the administrator walks it: a task of
// type 开发 made on the card, passed and assigned to himself, found in his
// personal list, announced by the alarms and drawn with its progress in the
// progress view; then the same through the main window's actions and tabs.
#include "client/work/tests/tasktesting.h"
#include "client/work/tests/worktesting.h"
#include "client/work/tfrm_alltasklist.h"
#include "client/work/tfrm_taskalarm.h"
#include "client/work/tfrm_taskinfo.h"
#include "client/work/tfrm_tasklistself.h"

#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/work/taskwindows.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/schedulerview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace taskscenario_test {

using zelkor::client::DM;
using zelkor::client::TFrm_AllTaskList;
using zelkor::client::TFrm_TaskAlarm;
using zelkor::client::TFrm_TaskInfo;
using zelkor::client::TFrm_TaskListSelf;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::TypeText;
using namespace zelkor::client::work::testing;

TEST(TaskScenario, AnAssignedTaskOfTheAdministratorShowsInHisListHisAlarmsAndTheProgressView)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QDate today = DatabaseToday();
    int id = 0;
    {
        TFrm_TaskInfo card;
        card.RecordID = 0;
        card.Mode = 1;
        card.InitForm();
        card.show();
        // The account comes with the task types.
        EXPECT_TRUE(zelkor::client::testing::ComboItems(card.cxDBComboBox3).contains(QStringLiteral("开发")));
        TypeText(card.edtName1, QStringLiteral("完成登录页"));
        PickText(card.cxDBComboBox3, QStringLiteral("开发"));
        QTest::keyClicks(card.cxDBDateEdit3, today.addDays(-2).toString(Qt::ISODate) + QStringLiteral(" 9:00"));
        QTest::keyClicks(card.cxDBDateEdit2, today.addDays(3).toString(Qt::ISODate) + QStringLiteral(" 18:00"));
        card.cxDBCalcEdit1->setValue(60);
        card.cbkValid->click();
        card.edtBusiuser_id->setText(QStringLiteral("管理员"));  // what the picker leaves for the administrator
        card.PickedOwnerID = 1;
        ModalBoxAnswerer boxes;
        card.tbSaveClose->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        id = card.RecordID;
    }
    ASSERT_GT(id, 0);
    EXPECT_EQ(TaskValue(id, "TASKSTATE").toString(), QStringLiteral("已分派"));

    {
        TFrm_TaskListSelf self;
        self.QueryList(QString());
        EXPECT_TRUE(self.Table()->locate({QStringLiteral("TASKID")}, {id}));
        self.QueryList(QStringLiteral("开发"));
        EXPECT_EQ(self.Table()->rowCount(), 1);
        // The grid shows the list's own columns, not every field of the rows.
        zelkor::widgets::DataGrid *grid = self.cxGrid1DBTableView1;
        EXPECT_FALSE(grid->isColumnHidden(grid->columnOf(QStringLiteral("EXFIELD2"))));
        EXPECT_TRUE(grid->isColumnHidden(grid->columnOf(QStringLiteral("TASKNO"))));
        self.close();
    }

    TFrm_TaskAlarm alarms;
    alarms.LoadAlarms();
    QStringList names;
    for (int row = 0; row < DM->dtAlarmList->rowCount(); ++row)
        names << DM->dtAlarmList->value(row, DM->dtAlarmList->fieldIndex(QStringLiteral("ALARMNAME"))).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("当前任务"), QStringLiteral("一周内任务"), QStringLiteral("一月内任务")}));

    {
        TFrm_AllTaskList progress;
        progress.show();
        ASSERT_EQ(progress.cxScheduler1->events().size(), 1);
        EXPECT_EQ(progress.cxScheduler1->events()[0].caption, QStringLiteral("完成登录页"));
        EXPECT_EQ(progress.cxScheduler1->events()[0].progress, 60);
        EXPECT_EQ(progress.cxScheduler1->placements().size(), 1);
        zelkor::widgets::DataGrid *grid = progress.cxGrid1DBTableView1;
        EXPECT_FALSE(grid->isColumnHidden(grid->columnOf(QStringLiteral("TASKPERCENT"))));
        // The task's rich text is not in the grid: the view does not even read it.
        const int detail = grid->columnOf(QStringLiteral("TASKDETAIL"));
        EXPECT_TRUE(detail < 0 || grid->isColumnHidden(detail));
        progress.close();
    }

    // Through the main window: the actions open the windows in tabs, an alarm opens the personal list.
    zelkor::client::RegisterTaskWindows();
    zelkor::client::TZKRMainForm::SetLoginRunner([&f](QWidget *) { return f.LogIn(); });
    auto form = std::make_unique<zelkor::client::TFrmMainForm>();
    form->exitWithoutQuestion = true;
    ASSERT_TRUE(form->InitApplication());
    form->show();
    form->FindAction(QStringLiteral("Action6"))->trigger();
    auto *alarmTab = form->findChild<TFrm_TaskAlarm *>();
    ASSERT_NE(alarmTab, nullptr);
    ASSERT_EQ(DM->dtAlarmList->rowCount(), 3) << "read before the tab shows";
    ASSERT_TRUE(DM->dtAlarmList->locate({QStringLiteral("ALARMTYPE")}, {3}));
    alarmTab->dxBarLargeButton1->trigger();
    auto *selfTab = form->findChild<TFrm_TaskListSelf *>();
    ASSERT_NE(selfTab, nullptr);
    EXPECT_EQ(selfTab->DeadlineKind(), 3);
    EXPECT_TRUE(selfTab->Table()->locate({QStringLiteral("TASKID")}, {id}));
    EXPECT_TRUE(form->cxPageControl()->currentWidget()->isAncestorOf(selfTab));
    // A second alarm only activates the open list.
    form->FindAction(QStringLiteral("Action6"))->trigger();
    ASSERT_TRUE(DM->dtAlarmList->locate({QStringLiteral("ALARMTYPE")}, {2}));
    alarmTab->dxBarLargeButton1->trigger();
    EXPECT_EQ(form->findChildren<TFrm_TaskListSelf *>().size(), 1);
    EXPECT_EQ(selfTab->DeadlineKind(), 3);
    EXPECT_TRUE(form->cxPageControl()->currentWidget()->isAncestorOf(selfTab));
    form->FindAction(QStringLiteral("Action5"))->trigger();
    auto *progressTab = form->findChild<TFrm_AllTaskList *>();
    ASSERT_NE(progressTab, nullptr);
    EXPECT_EQ(progressTab->cxScheduler1->events().size(), 1);
    form.reset();
    zelkor::client::TZKRMainForm::SetLoginRunner({});
}

} // namespace taskscenario_test
