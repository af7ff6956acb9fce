// The work plan card over the real server: the week subject, the prefill by
// plan type on an injected date, the items of all three grids saved in one
// update with the plan and its submission, what counts as unsaved, and the
// item grid showing an item from the moment it is added.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmworkplaninfo.h"

#include "client/framework/calendar/weeksubject.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace workplaninfo_test {

using zelkor::client::DM;
using zelkor::client::TFrmWorkPlanInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using namespace zelkor::client::work::testing;

TEST(WeekSubject, NamesTheMonthOfTheWeeksThursday)
{
    const struct { QDate day; const char *subject; } cases[] = {
        {QDate(2026, 5, 4), "2026年05月第1周工作计划"},   // Monday, Thursday the 7th
        {QDate(2026, 5, 1), "2026年04月第5周工作计划"},   // Friday whose Thursday is April 30
        {QDate(2026, 5, 31), "2026年05月第4周工作计划"},  // Sunday, Thursday the 28th
        {QDate(2027, 1, 1), "2026年12月第5周工作计划"},   // the year before as well
        {QDate(2026, 10, 1), "2026年10月第1周工作计划"},  // a Thursday itself
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::client::WeekSubject(c.day, QStringLiteral("工作计划")), QString::fromUtf8(c.subject))
            << c.day.toString(Qt::ISODate).toStdString();
}

class WorkPlanCard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn(1));
        DM->Styles().masks.insert(QStringLiteral("cxEditRepositoryMaskWeekPlan"), QStringLiteral("9999\\年99\\月第9\\周工作计划"));
        card = std::make_unique<TFrmWorkPlanInfo>();
        card->Today = [] { return QDate(2026, 5, 1); };
        card->RecordID = 0;
        card->Mode = TFrmWorkPlanInfo::ModeAdd;
        card->InitForm();
    }

    static int count(const QString &sql)
    {
        return ReadRows(sql, {QStringLiteral("N")}).value(0).value(0).toInt();
    }

    ClientFixture f;
    std::unique_ptr<TFrmWorkPlanInfo> card;
};

TEST_F(WorkPlanCard, ChoosingATypePrefillsSubjectAndPeriod)
{
    // A new plan is a week plan with the week's subject and period, its subject editable through the week's mask.
    EXPECT_EQ(card->EdtPLANTYPE->currentData().toInt(), 2);
    EXPECT_FALSE(card->EdtPLANSUBJECT->isReadOnly());
    EXPECT_EQ(card->EdtPLANSUBJECT->text(), QStringLiteral("2026年04月第5周工作计划"));
    EXPECT_FALSE(card->EdtPLANSUBJECT->inputMask().isEmpty());
    EXPECT_EQ(card->dtWorkPlanInfo->value(QStringLiteral("STARTTIME")).toDateTime().date(), QDate(2026, 4, 27));
    EXPECT_EQ(card->dtWorkPlanInfo->value(QStringLiteral("ENDTIME")).toDateTime().date(), QDate(2026, 5, 3));

    const struct { int type; const char *subject; QDate start, end; } cases[] = {
        {0, "2026年工作计划", QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {1, "2026年05月工作计划", QDate(2026, 5, 1), QDate(2026, 5, 31)},
        {2, "2026年04月第5周工作计划", QDate(2026, 4, 27), QDate(2026, 5, 3)},
        {3, "2026年04月第5周工作计划", QDate(2026, 4, 27), QDate(2026, 5, 3)},  // a day plan changes nothing
    };
    for (const auto &c : cases) {
        PickData(card->EdtPLANTYPE, c.type);
        EXPECT_FALSE(card->EdtPLANSUBJECT->isReadOnly()) << c.type;
        EXPECT_EQ(card->dtWorkPlanInfo->value(QStringLiteral("PLANSUBJECT")).toString(), QString::fromUtf8(c.subject)) << c.type;
        EXPECT_EQ(card->dtWorkPlanInfo->value(QStringLiteral("STARTTIME")).toDateTime().date(), c.start) << c.type;
        EXPECT_EQ(card->dtWorkPlanInfo->value(QStringLiteral("ENDTIME")).toDateTime().date(), c.end) << c.type;
    }
    // The week subject fits the account's week mask.
    PickData(card->EdtPLANTYPE, 2);
    EXPECT_FALSE(card->EdtPLANSUBJECT->inputMask().isEmpty());
    EXPECT_TRUE(card->EdtPLANSUBJECT->hasAcceptableInput()) << card->EdtPLANSUBJECT->text().toStdString();
}

TEST_F(WorkPlanCard, ASubjectThatDoesNotFitItsMaskIsRefusedAtTheEditorAndAtSaving)
{
    // A mask of required digits, as 系统配置 may store one.
    DM->Styles().masks.insert(QStringLiteral("cxEditRepositoryMaskWeekPlan"), QStringLiteral("0000\\年00\\月第0\\周工作计划"));
    PickData(card->EdtPLANTYPE, 2);
    ASSERT_FALSE(card->EdtPLANSUBJECT->inputMask().isEmpty());
    card->EdtPLANSUBJECT->setText(QStringLiteral("2026年04月第周工作计划"));
    ASSERT_FALSE(card->EdtPLANSUBJECT->hasAcceptableInput());
    zelkor::client::testing::ModalBoxAnswerer answerer;
    emit card->EdtPLANSUBJECT->editingFinished();
    card->tbSaveClick();
    EXPECT_EQ(answerer.texts(), (QStringList{QStringLiteral("输入格式不对！"),
                                             QStringLiteral("保存失败，请检查计划主题是否格式不对再重试！")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM WORKPLANINFO")), 0);
}

TEST_F(WorkPlanCard, ItemsAreSavedWithThePlanWhichIsSubmitted)
{
    PickData(card->EdtPLANTYPE, 2);
    // 添加 stores the plan first, without submitting it.
    card->BtnAddDetailClick();
    const int id = card->RecordID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(card->Mode, TFrmWorkPlanInfo::ModeModify);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM WORKPLANINFO WHERE ID = %1 AND PLANSTATE IS NULL").arg(id)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM WORKPHASE")), 0);
    card->dtWorkPlanDetail->setValue(QStringLiteral("DETAILCONTEXT"), QStringLiteral("拜访三家客户"));
    card->dtWorkPlanDetail->post();
    {
        ModalDriver<QWidget> driver;
        card->cxButton1Click();
        card->cxButton1Click();
        EXPECT_EQ(driver.questions.size(), 2);
    }
    card->cxButton4Click();
    card->DAMemDataTable2->setValue(QStringLiteral("DETAILCONTEXT"), QStringLiteral("整理报价单"));
    EXPECT_TRUE(card->HasUnsavedData());
    ASSERT_TRUE(card->SaveData(true));
    EXPECT_FALSE(card->HasUnsavedData());

    EXPECT_EQ(ReadRows(QStringLiteral("SELECT STATE, DETAILCONTEXT FROM WORKDETAILINFOOLD WHERE WORKID = %1").arg(id),
                       {QStringLiteral("STATE"), QStringLiteral("DETAILCONTEXT")}),
              (QList<QVariantList>{{1, QStringLiteral("拜访三家客户")}}));
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT STATE, DETAILCONTEXT FROM WORKDETAILINFO WHERE WORKID = %1 ORDER BY ID").arg(id),
                       {QStringLiteral("STATE"), QStringLiteral("DETAILCONTEXT")}),
              (QList<QVariantList>{{1, QStringLiteral("拜访三家客户")},
                                   {1, QStringLiteral("拜访三家客户")},
                                   {2, QStringLiteral("整理报价单")}}));
    // Submitted: the card shows the approval state the server gave.
    EXPECT_EQ(card->EdtCURPHASENAME->text(), QStringLiteral("待审核"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM WORKPLANINFO WHERE ID = %1 AND PLANSTATE = 1 AND CURPHASENUM = 0").arg(id)), 1);
    EXPECT_FALSE(card->dtWorkPlanInfo->hasPendingChanges());

    // Changes in the extra items alone count as unsaved: closing asks, No keeps the card open.
    card->cxButton4Click();
    card->DAMemDataTable2->setValue(QStringLiteral("DETAILCONTEXT"), QStringLiteral("补一条"));
    card->show();
    {
        ModalDriver<QWidget> driver;
        driver.answerYes = false;
        card->tbCloseClick();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("当前计划信息还未保存，继续关闭当前窗口吗？")});
    }
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->HasUnsavedData());
}

TEST_F(WorkPlanCard, AddingAnItemToAPlanWithoutSubjectIsRefusedWithAWord)
{
    // A new plan comes with the week's subject: the person deletes it (an
    // account without a subject mask lets the subject go blank).
    DM->Styles().masks.remove(QStringLiteral("cxEditRepositoryMaskWeekPlan"));
    card = std::make_unique<TFrmWorkPlanInfo>();
    card->Today = [] { return QDate(2026, 5, 1); };
    card->Mode = TFrmWorkPlanInfo::ModeAdd;
    card->InitForm();
    card->show();
    QTest::mouseClick(card->EdtPLANSUBJECT, Qt::LeftButton);
    QTest::keyClick(card->EdtPLANSUBJECT, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(card->EdtPLANSUBJECT, Qt::Key_Delete);
    ASSERT_TRUE(card->dtWorkPlanInfo->value(QStringLiteral("PLANSUBJECT")).toString().isEmpty());
    zelkor::client::testing::ModalBoxAnswerer answerer;
    card->BtnAddDetail->click();
    EXPECT_EQ(answerer.texts(), QStringList{QStringLiteral("数据项[计划主题]不能为空，请输入！")});
    EXPECT_EQ(card->dtWorkPlanDetail->state(), zelkor::data::MemTable::State::Browse) << "no item was added";
    EXPECT_EQ(card->cxGridDetail->model()->rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM WORKPLANINFO")), 0);
}

TEST_F(WorkPlanCard, AnAddedItemIsTheGridsCurrentRowWhileItIsFilledIn)
{
    PickData(card->EdtPLANTYPE, 2);
    zelkor::widgets::DataGrid *grid = card->cxGridDetail;
    const int context = grid->columnOf(QStringLiteral("DETAILCONTEXT"));
    const auto contextShown = [&](int row) { return grid->model()->index(row, context).data().toString(); };

    card->BtnAddDetailClick();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    card->EdtDETAILCONTEXT->setFocus();
    QTest::sendKeyEvent(QTest::Click, card->EdtDETAILCONTEXT, Qt::Key_unknown, QStringLiteral("拜访客户"), Qt::NoModifier);
    EXPECT_EQ(contextShown(0), QStringLiteral("拜访客户")) << "the grid shows what is typed below it";

    // The next 添加 posts the first item and shows the second as the current row, not the first.
    card->BtnAddDetailClick();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(contextShown(0), QStringLiteral("拜访客户"));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(card->EdtDETAILCONTEXT->text().isEmpty());

    // 删除 of the item being added takes its row away.
    {
        ModalDriver<QWidget> driver;
        card->BtnDelDetailClick();
    }
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

} // namespace workplaninfo_test
