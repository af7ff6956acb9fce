// Delay applications: the card's wording and checks, submitting, approving in
// two phases by two approvers, taking back and voiding, and the server's own
// refusals, through the real server on an embedded account.
#include "client/customers/tfrmgoseaapplist.h"
#include "client/customers/tfrmgoseaapprovalinfo.h"
#include "client/customers/tgoseaapprovaldata.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include <QBrush>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace delayapplication_test {

using zelkor::client::AfterGoSeaAppApply;
using zelkor::client::DM;
using zelkor::client::TFrmGoSeaApprovalInfo;
using zelkor::client::TFrmGoSeaAppList;
using zelkor::client::TGoSeaApprovalData;
using zelkor::client::testing::ClickAction;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;

QVariant storedValue(const QString &sql)
{
    zelkor::data::MemTable t;
    t.setDataSource(&zelkor::client::DM->DADataAdapter());
    if (!zelkor::client::OpenTableBySQL(sql, &t) || t.isEmpty())
        return QVariant();
    return t.value(0, 0);
}

// A flow of data type 1 in two phases: 管理员 approves phase 1, 张三 phase 2.
void SeedFlow(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (1, 1, '归海延期', 2, 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '部门审批', 0)"));
    f.execOnAccount(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (2, 1, 2, '总经理审批', 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (1, 1, 1, 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (2, 1, 2, 2)"));
}

// An application of the customer stored as the card stores it, then submitted.
int Submit(int clientId, int days, const QString &reason)
{
    TGoSeaApprovalData a(zelkor::client::DM);
    a.Clear();
    a.CLIENTID = clientId;
    a.APPLYUSERID = 1;
    a.APPLYDAYS = days;
    a.APPLYREASONS = reason;
    QString result;
    a.Save(1, reason, result);
    EXPECT_EQ(result, QStringLiteral("0"));
    return a.ID;
}

// Runs the card of the mode over the application, types the text, presses
// the action button (answering its question) and returns what the card showed.
struct CardRun {
    QStringList warnings;
    bool buttonEnabledAfter = true;
    QString button;
};

CardRun RunCard(int mode, int id, const QString &text, int days = 0)
{
    CardRun run;
    ModalDriver<TFrmGoSeaApprovalInfo> driver([&](TFrmGoSeaApprovalInfo *card) {
        if (mode == 1) {
            card->EdtAPPLYDAYS->setValue(days);
            card->EdtAPPLYREASONS->setPlainText(text);
        } else {
            card->EdtAPPROVALIDEA->setPlainText(text);
        }
        run.button = card->tbSave->text();
        card->tbSave->trigger();
        run.buttonEnabledAfter = card->tbSave->isEnabled();
        card->tbClose->trigger();
    });
    TGoSeaApprovalData a(zelkor::client::DM);
    if (id > 0) {
        a.Load(id);
    } else {
        a.CLIENTID = 10;
        a.CLIENTNAME = QStringLiteral("甲客户");
        a.APPLYUSERID = zelkor::client::OperData->OperID;
    }
    TFrmGoSeaApprovalInfo::Run(nullptr, mode, &a);
    run.warnings = driver.warnings;
    return run;
}

class DelayApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        customerseed::AddDepartments(f);
        customerseed::AddClient(f, {.id = 10, .name = QStringLiteral("甲客户"), .owner = 1});
        f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET GOSEADELAYDAYS = 5 WHERE CLIENTID = 10"));
        SeedFlow(f);
        ASSERT_TRUE(LogIn(1));
    }
    // Logs in and reads the operator's approval phases, as the main window's login does.
    bool LogIn(int operId, const QString &password = QString())
    {
        if (!f.LogIn(operId, password))
            return false;
        zelkor::client::OpenSharedTables(operId);
        return true;
    }
    QVariant app(int id, const QString &column)
    {
        return storedValue(QStringLiteral("SELECT %1 FROM GOSEAAPPROVALINFO WHERE ID = %2").arg(column).arg(id));
    }
    // The approval history of the application as "phase:operator:opinion,...".
    QString history(int id)
    {
        return storedValue(QStringLiteral("SELECT LIST(PHASENUM || ':' || WORKUSERID || ':' || WORKOPINION, ',') FROM "
                                          "(SELECT PHASENUM, WORKUSERID, WORKOPINION FROM WORKPHASE WHERE DATAID = %1 ORDER BY ID)")
                               .arg(id))
            .toString();
    }
    int delayDays() { return storedValue(QStringLiteral("SELECT GOSEADELAYDAYS FROM CLIENTINFO WHERE CLIENTID = 10")).toInt(); }

    using ListButton = QAction *TFrmGoSeaAppList::*;
    struct Meanwhile {
        int cards = 0;
        QStringList questions, warnings;
        bool lateButtonEnabledAfter = false;
        int lateListState = 0;  // 张三's list after his card closed
    };
    // 张三 opens the card of his list's button late on the application and types
    // his opinion; while it is open 管理员 presses first on his own list and
    // steps the application on its card; then 张三 presses his card's button.
    Meanwhile StepMeanwhile(int id, ListButton late, ListButton first)
    {
        Meanwhile m;
        if (!LogIn(2, QStringLiteral("secret")))
            return m;
        TFrmGoSeaAppList lateList;
        lateList.show();
        EXPECT_TRUE(lateList.dtGoSeaApp->locate({QStringLiteral("ID")}, {id}));
        ModalDriver<TFrmGoSeaApprovalInfo> driver([&](TFrmGoSeaApprovalInfo *card) {
            if (++m.cards > 1) {
                // 管理员's card: he steps the application and closes it.
                TypeText(card->EdtAPPROVALIDEA, QStringLiteral("同意"));
                ClickAction(card->tbSave);
                ClickAction(card->tbClose);
                return;
            }
            TypeText(card->EdtAPPROVALIDEA, QStringLiteral("我也处理"));
            EXPECT_TRUE(LogIn(1));
            {
                TFrmGoSeaAppList firstList;
                firstList.show();
                EXPECT_TRUE(firstList.dtGoSeaApp->locate({QStringLiteral("ID")}, {id}));
                ClickAction(firstList.*first);
            }
            EXPECT_TRUE(LogIn(2, QStringLiteral("secret")));
            ClickAction(card->tbSave);
            m.lateButtonEnabledAfter = card->tbSave->isEnabled();
            ClickAction(card->tbClose);
        });
        ClickAction(lateList.*late);
        m.questions = driver.questions;
        m.warnings = driver.warnings;
        m.lateListState = lateList.dtGoSeaApp->value(QStringLiteral("APPLYSTATE")).toInt();
        return m;
    }
    ClientFixture f;
};

const QString kMovedMeanwhile = QStringLiteral("操作失败！\r\n\r\n该申请已被他人处理，请刷新后重试！");
const QStringList kTwoQuestions = {QStringLiteral("你确定要执行当前操作吗？"), QStringLiteral("你确定要执行当前操作吗？")};

TEST_F(DelayApplication, IsSubmittedApprovedInTwoPhasesByTwoApproversAndLengthensTheGrace)
{
    // 管理员 applies on the card.
    CardRun applied = RunCard(1, 0, QStringLiteral("客户下月签约"), 30);
    EXPECT_TRUE(applied.warnings.isEmpty()) << applied.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(applied.button, QStringLiteral("保存(&S)"));
    EXPECT_TRUE(applied.buttonEnabledAfter);
    const int id = storedValue(QStringLiteral("SELECT MAX(ID) FROM GOSEAAPPROVALINFO")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(app(id, QStringLiteral("APPLYSTATE")).toInt(), 1);
    EXPECT_EQ(app(id, QStringLiteral("APPLYDAYS")).toInt(), 30);
    EXPECT_EQ(app(id, QStringLiteral("CURPHASENAME")).toString(), QStringLiteral("待审核"));
    // Nobody has approved it yet: no approval time.
    EXPECT_TRUE(app(id, QStringLiteral("CURPHASEDATE")).isNull());

    // He approves phase 1 from the approvals list.
    {
        TFrmGoSeaAppList list;
        list.show();
        ASSERT_TRUE(list.dtGoSeaApp->locate({QStringLiteral("ID")}, {id}));
        const QModelIndex time = list.cxGrid1DBTableView1->currentIndex().siblingAtColumn(
            list.cxGrid1DBTableView1->columnOf(QStringLiteral("CURPHASEDATE")));
        ASSERT_TRUE(time.isValid());
        EXPECT_TRUE(time.data().toString().isEmpty()) << "审批时间 of a pending application";
        EXPECT_TRUE(list.dxBLBAdd->isEnabled());
        EXPECT_TRUE(list.dxBLBDelete->isEnabled());
        EXPECT_FALSE(list.dxBLBModify->isEnabled());
        {
            bool disabledAfterStep = false;
            ModalDriver<TFrmGoSeaApprovalInfo> driver([&](TFrmGoSeaApprovalInfo *card) {
                EXPECT_EQ(card->tbSave->text(), QStringLiteral("审批(&S)"));
                card->EdtAPPROVALIDEA->setPlainText(QStringLiteral("同意"));
                card->tbSave->trigger();
                disabledAfterStep = !card->tbSave->isEnabled();
                EXPECT_EQ(card->EdtCURPHASENAME->text(), QStringLiteral("部门审批"));
                card->tbClose->trigger();
            });
            list.dxBLBAdd->trigger();
            EXPECT_EQ(driver.windows, 1);
            EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(disabledAfterStep);
        }
        // The list was queried again and stands on the same application.
        EXPECT_EQ(list.dtGoSeaApp->value(QStringLiteral("ID")).toInt(), id);
        EXPECT_EQ(list.dtGoSeaApp->value(QStringLiteral("CURPHASENUM")).toInt(), 1);
        EXPECT_TRUE(list.dxBLBModify->isEnabled());
        EXPECT_FALSE(list.dxBLBDelete->isEnabled());
        // Phase 2 is not his: the list refuses before the card opens.
        ModalDriver<TFrmGoSeaApprovalInfo> refused;
        list.dxBLBAddClick();
        EXPECT_EQ(refused.windows, 0);
        EXPECT_EQ(refused.warnings, QStringList{QStringLiteral("你没有权限审批该记录！")});
    }
    EXPECT_EQ(app(id, QStringLiteral("CURPHASENUM")).toInt(), 1);
    EXPECT_EQ(storedValue(QStringLiteral("SELECT GOSEADELAYDAYS FROM CLIENTINFO WHERE CLIENTID = 10")).toInt(), 5);

    // 张三 approves phase 2, the last one.
    ASSERT_TRUE(LogIn(2, QStringLiteral("secret")));
    TFrmGoSeaAppList list;
    list.show();
    ASSERT_TRUE(list.dtGoSeaApp->locate({QStringLiteral("ID")}, {id}));
    {
        ModalDriver<TFrmGoSeaApprovalInfo> driver([&](TFrmGoSeaApprovalInfo *card) {
            card->EdtAPPROVALIDEA->setPlainText(QStringLiteral("同意延期"));
            card->tbSave->trigger();
            card->tbClose->trigger();
        });
        list.dxBLBAdd->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(app(id, QStringLiteral("APPLYSTATE")).toInt(), 2);
    EXPECT_EQ(app(id, QStringLiteral("CURPHASEUSERID")).toInt(), 2);
    EXPECT_EQ(app(id, QStringLiteral("APPROVALIDEA")).toString(), QStringLiteral("同意延期"));
    EXPECT_EQ(storedValue(QStringLiteral("SELECT GOSEADELAYDAYS FROM CLIENTINFO WHERE CLIENTID = 10")).toInt(), 35);
    EXPECT_EQ(storedValue(QStringLiteral("SELECT COUNT(*) FROM WORKPHASE WHERE DATATYPE = 1 AND DATAID = %1").arg(id)).toInt(), 3);
    EXPECT_EQ(storedValue(QStringLiteral("SELECT LIST(PHASENUM || ':' || WORKUSERID, ',') FROM "
                                         "(SELECT PHASENUM, WORKUSERID FROM WORKPHASE WHERE DATAID = %1 ORDER BY ID)")
                              .arg(id))
                  .toString(),
              QStringLiteral("0:1,1:1,2:2"));

    // The finished application: green, and no step offered.
    ASSERT_TRUE(list.dtGoSeaApp->locate({QStringLiteral("ID")}, {id}));
    EXPECT_FALSE(list.dxBLBAdd->isEnabled());
    EXPECT_FALSE(list.dxBLBModify->isEnabled());
    EXPECT_FALSE(list.dxBLBDelete->isEnabled());
    auto *model = list.cxGrid1DBTableView1->tableModel();
    const QVariant colour = model->data(model->index(list.dtGoSeaApp->currentRow(), 1), Qt::ForegroundRole);
    EXPECT_EQ(colour.value<QBrush>().color(), QColor(Qt::darkGreen));
    // The state column never shows.
    EXPECT_TRUE(list.cxGrid1DBTableView1->isColumnHidden(list.cxGrid1DBTableView1->columnOf(QStringLiteral("APPLYSTATE"))));
    // Reached without the button (a stale row): refused in words.
    ModalDriver<TFrmGoSeaApprovalInfo> none;
    list.dxBLBAddClick();
    EXPECT_EQ(none.warnings, QStringList{QStringLiteral("当前申请记录已审批完成，不能进行审批操作")});
}

TEST_F(DelayApplication, TheServerRefusesANonApproverEvenWithoutTheClientsTest)
{
    const int id = Submit(10, 10, QStringLiteral("理由"));
    ASSERT_TRUE(LogIn(2, QStringLiteral("secret")));
    {
        ModalBoxAnswerer boxes;
        EXPECT_FALSE(AfterGoSeaAppApply(id, 1, 2, 2, QStringLiteral("越权")));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您不是“部门审批”环节的审批人！")});
    }
    EXPECT_EQ(app(id, QStringLiteral("CURPHASENUM")).toInt(), 0);
    EXPECT_EQ(app(id, QStringLiteral("APPLYSTATE")).toInt(), 1);
    // Through the card the refusal reaches the user as well, and nothing changes.
    CardRun run = RunCard(2, id, QStringLiteral("越权"));
    EXPECT_EQ(run.warnings, QStringList{QStringLiteral("操作失败！\r\n\r\n您不是“部门审批”环节的审批人！")});
    EXPECT_TRUE(run.buttonEnabledAfter);
    EXPECT_EQ(app(id, QStringLiteral("CURPHASENUM")).toInt(), 0);
}

TEST_F(DelayApplication, TakeBackVoidAndAChangeInApprovalRefused)
{
    const int voided = Submit(10, 10, QStringLiteral("作废的申请"));
    const int taken = Submit(10, 20, QStringLiteral("反审的申请"));

    CardRun run = RunCard(3, voided, QStringLiteral("不需要了"));
    EXPECT_TRUE(run.warnings.isEmpty()) << run.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(run.button, QStringLiteral("作废(&S)"));
    EXPECT_FALSE(run.buttonEnabledAfter);
    EXPECT_EQ(app(voided, QStringLiteral("APPLYSTATE")).toInt(), 3);

    ASSERT_TRUE(AfterGoSeaAppApply(taken, 1, 2, 1, QStringLiteral("同意")));
    // The applicant's change of an application in approval is refused and the days stay.
    TGoSeaApprovalData a(zelkor::client::DM);
    ASSERT_TRUE(a.Load(taken));
    a.APPLYDAYS = 300;
    QString result;
    a.Save(1, a.APPLYREASONS, result);
    // The user reads the server's reason, not a bare failure.
    const QString fixed = QStringLiteral("申请已进入审批或已结束，不能修改申请天数和申请理由！");
    EXPECT_EQ(result, QStringLiteral("-1~") + fixed);
    EXPECT_EQ(app(taken, QStringLiteral("APPLYDAYS")).toInt(), 20);
    EXPECT_EQ(app(taken, QStringLiteral("CURPHASENUM")).toInt(), 1);
    // So does the applicant whose card was opened before the approval began.
    run = RunCard(1, taken, QStringLiteral("改理由"), 40);
    EXPECT_EQ(run.warnings, QStringList{QStringLiteral("操作失败！\r\n\r\n") + fixed});
    EXPECT_TRUE(run.buttonEnabledAfter);
    EXPECT_EQ(app(taken, QStringLiteral("APPLYDAYS")).toInt(), 20);
    EXPECT_EQ(app(taken, QStringLiteral("APPLYREASONS")).toString(), QStringLiteral("反审的申请"));

    run = RunCard(4, taken, QStringLiteral("再议"));
    EXPECT_TRUE(run.warnings.isEmpty()) << run.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(run.button, QStringLiteral("反审(&S)"));
    EXPECT_EQ(app(taken, QStringLiteral("CURPHASENUM")).toInt(), 0);
    EXPECT_EQ(app(taken, QStringLiteral("CURPHASENAME")).toString(), QStringLiteral("待审核"));
    EXPECT_TRUE(app(taken, QStringLiteral("CURPHASEDATE")).isNull()) << "no approval stands";

    // Back at the start the applicant may change it again.
    ASSERT_TRUE(a.Load(taken));
    a.APPLYDAYS = 25;
    a.Save(1, a.APPLYREASONS, result);
    EXPECT_EQ(result, QStringLiteral("0"));
    EXPECT_EQ(app(taken, QStringLiteral("APPLYDAYS")).toInt(), 25);

    // The voided row is red in the list; a void of it is refused there.
    TFrmGoSeaAppList list;
    list.show();
    ASSERT_TRUE(list.dtGoSeaApp->locate({QStringLiteral("ID")}, {voided}));
    auto *model = list.cxGrid1DBTableView1->tableModel();
    EXPECT_EQ(model->data(model->index(list.dtGoSeaApp->currentRow(), 1), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::red));
    EXPECT_FALSE(list.dxBLBDelete->isEnabled());
    ModalBoxAnswerer boxes;
    list.dxBLBDeleteClick();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("待审批的申请数据才能进行作废操作！")});
}

// Two managers step one application: the second from a card he opened on his
// approvals list before the first acted on his. The second step is refused in
// one message, and the application, its history and the customer's days show
// the first step only (the days given once, none for a voided application).
TEST_F(DelayApplication, AStepFromACardReadBeforeAnotherStepChangesNothing)
{
    // One phase, which finishes the application; both operators approve it.
    f.execOnAccount(QStringLiteral("DELETE FROM FLOWPHASE WHERE ID = 2"));
    f.execOnAccount(QStringLiteral("UPDATE FLOWINFO SET PHASECOUNT = 1 WHERE ID = 1"));
    f.execOnAccount(QStringLiteral("UPDATE FLOWPHASE SET ISFINISH = 1 WHERE ID = 1"));
    f.execOnAccount(QStringLiteral("DELETE FROM USERFLOWPHASE WHERE ID = 2"));
    f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (3, 1, 1, 2)"));
    struct Case {
        const char *what;
        bool lateApproves;   // 张三's card, opened first: approve, else void
        bool firstApproves;  // 管理员's step meanwhile
    };
    const Case cases[] = {
        {"two approvals", true, true},
        {"a void after an approval", false, true},
        {"an approval after a void", true, false},
    };
    const auto button = [](bool approve) { return approve ? &TFrmGoSeaAppList::dxBLBAdd : &TFrmGoSeaAppList::dxBLBDelete; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LogIn(1));
        const int id = Submit(10, 7, QStringLiteral("客户下月签约"));
        const int daysBefore = delayDays();

        const Meanwhile m = StepMeanwhile(id, button(c.lateApproves), button(c.firstApproves));
        EXPECT_EQ(m.cards, 2);
        EXPECT_EQ(m.questions, kTwoQuestions);
        EXPECT_EQ(m.warnings, QStringList{kMovedMeanwhile});
        EXPECT_TRUE(m.lateButtonEnabledAfter);

        EXPECT_EQ(app(id, QStringLiteral("APPLYSTATE")).toInt(), c.firstApproves ? 2 : 3);
        EXPECT_EQ(app(id, QStringLiteral("CURPHASEUSERID")).toInt(), 1);
        EXPECT_EQ(app(id, QStringLiteral("APPROVALIDEA")).toString(), QStringLiteral("同意"));
        EXPECT_EQ(history(id), c.firstApproves ? QStringLiteral("0:1:客户下月签约,1:1:同意")
                                               : QStringLiteral("0:1:客户下月签约,0:1:同意"));
        EXPECT_EQ(delayDays(), daysBefore + (c.firstApproves ? 7 : 0));
        // His list, queried again after the card, shows where the application stands.
        EXPECT_EQ(m.lateListState, c.firstApproves ? 2 : 3);
    }
}

// In the two-phase flow (管理员 phase 1, 张三 phase 2): 张三 opens the approval
// of phase 2 while 管理员 takes phase 1 back. The take-back stands; the
// approval, decided on phase 1, is refused and gives no days.
TEST_F(DelayApplication, AnApprovalFromACardReadBeforeATakeBackChangesNothing)
{
    const int id = Submit(10, 7, QStringLiteral("客户下月签约"));
    ASSERT_TRUE(AfterGoSeaAppApply(id, 1, 2, 1, QStringLiteral("部门同意")));
    const int daysBefore = delayDays();

    const Meanwhile m = StepMeanwhile(id, &TFrmGoSeaAppList::dxBLBAdd, &TFrmGoSeaAppList::dxBLBModify);
    EXPECT_EQ(m.cards, 2);
    EXPECT_EQ(m.questions, kTwoQuestions);
    EXPECT_EQ(m.warnings, QStringList{kMovedMeanwhile});
    EXPECT_TRUE(m.lateButtonEnabledAfter);

    EXPECT_EQ(app(id, QStringLiteral("APPLYSTATE")).toInt(), 1);
    EXPECT_EQ(app(id, QStringLiteral("CURPHASENUM")).toInt(), 0);
    EXPECT_EQ(app(id, QStringLiteral("CURPHASENAME")).toString(), QStringLiteral("待审核"));
    EXPECT_EQ(history(id), QStringLiteral("0:1:客户下月签约,1:1:部门同意,1:1:同意"));
    EXPECT_EQ(storedValue(QStringLiteral("SELECT MAX(ISRETURN) FROM WORKPHASE WHERE DATAID = %1").arg(id)).toInt(), 1);
    EXPECT_EQ(delayDays(), daysBefore);
}

TEST_F(DelayApplication, TheCardWordsItsLabelsByStateAndMode)
{
    struct Case {
        int state, mode;
        QString time, who, why, button;
    };
    const QList<Case> cases = {
        {1, 1, "审批时间", "审 批 人", "审批原因", "保存(&S)"}, {1, 2, "审批时间", "审 批 人", "审批原因", "审批(&S)"},
        {1, 3, "作废时间", "作 废 人", "作废原因", "作废(&S)"}, {1, 4, "反审时间", "反 审 人", "反审原因", "反审(&S)"},
        {1, 5, "审批日期", "审 批 人", "审批意见*", " 保存(S)"}, {2, 3, "审批时间", "审 批 人", "审批原因", "审批(&S)"},
        {3, 2, "作废时间", "作 废 人", "作废原因", "作废(&S)"},
    };
    for (const Case &c : cases) {
        TGoSeaApprovalData a(zelkor::client::DM);
        a.APPLYSTATE = c.state;
        TFrmGoSeaApprovalInfo card;
        card.FormMode = c.mode;
        card.Application = &a;
        card.ApplyMode();
        card.ShowApplication();
        SCOPED_TRACE(QStringLiteral("state %1 mode %2").arg(c.state).arg(c.mode).toStdString());
        EXPECT_EQ(card.LblCURPHASEDATE->text(), c.time);
        EXPECT_EQ(card.LblCURPHASEUSER->text(), c.who);
        EXPECT_EQ(card.LblAPPROVALIDEA->text(), c.why);
        EXPECT_EQ(card.tbSave->text(), c.button);
        EXPECT_EQ(card.EdtAPPROVALIDEA->isReadOnly(), c.mode == 1 || c.mode == 5);
        EXPECT_EQ(card.EdtAPPLYREASONS->isReadOnly(), c.mode != 1);
    }
}

TEST_F(DelayApplication, TheCardChecksEmptyAndLongTextsAndTheDays)
{
    struct Case {
        int mode;
        int days;
        QString text;
        QString warning;  // empty: accepted
    };
    const QString chinese250(250, QChar(0x4E2D));
    const QList<Case> cases = {
        {1, 10, QStringLiteral("   "), QStringLiteral("申请理由 不能为空！")},
        {1, 10, chinese250, QString()},
        {1, 10, chinese250 + QStringLiteral("a"), QStringLiteral("申请理由过长，超过500个字，请修改！")},
        {1, 0, QStringLiteral("理由"), QStringLiteral("申请天数必须在1到3650天之间！")},
        {1, 3651, QStringLiteral("理由"), QStringLiteral("申请天数必须在1到3650天之间！")},
        {1, 3650, QStringLiteral("理由"), QString()},
        {2, 0, QStringLiteral("\n "), QStringLiteral("审批原因 不能为空！")},
        {3, 0, QString(501, QLatin1Char('x')), QStringLiteral("作废原因过长，超过500个字，请修改！")},
        {4, 0, QString(500, QLatin1Char('x')), QString()},
    };
    for (const Case &c : cases) {
        TGoSeaApprovalData a(zelkor::client::DM);
        TFrmGoSeaApprovalInfo card;
        card.FormMode = c.mode;
        card.Application = &a;
        card.ApplyMode();
        card.ShowApplication();
        card.EdtAPPLYDAYS->setValue(c.days);
        (c.mode == 1 ? card.EdtAPPLYREASONS : card.EdtAPPROVALIDEA)->setPlainText(c.text);
        ModalBoxAnswerer boxes;
        const bool ok = card.ValidateInput();
        SCOPED_TRACE(QStringLiteral("mode %1 days %2 length %3").arg(c.mode).arg(c.days).arg(c.text.size()).toStdString());
        EXPECT_EQ(ok, c.warning.isEmpty());
        EXPECT_EQ(boxes.texts(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    }
}

TEST(DelayApplicationFromTheCustomerList, ApplyChangeVoidAndViewThroughTheApplicationTab)
{
    customerworld::CustomerWorld w;
    ASSERT_TRUE(w.f.ok());
    customerseed::AddClient(w.f, {.id = 10, .name = QStringLiteral("甲客户"), .owner = 1});
    SeedFlow(w.f);
    ASSERT_TRUE(w.open());
    w.query();
    ASSERT_TRUE(DM->dtClientInfo->locate({QStringLiteral("CLIENTID")}, {10}));

    // 申请: a new application of the focused customer by the operator.
    {
        ModalDriver<TFrmGoSeaApprovalInfo> driver([](TFrmGoSeaApprovalInfo *card) {
            EXPECT_EQ(card->EdtCLIENTNAME->text(), QStringLiteral("甲客户"));
            EXPECT_EQ(card->EdtAPPLYUSER->text(), QStringLiteral("管理员"));
            EXPECT_EQ(card->EdtCURPHASENAME->text(), QStringLiteral("待审核"));
            card->EdtAPPLYDAYS->setValue(15);
            card->EdtAPPLYREASONS->setPlainText(QStringLiteral("客户'还在%谈"));
            card->tbSave->trigger();
            card->tbClose->trigger();
        });
        w.list->ApplyDelay();
        EXPECT_EQ(driver.windows, 1);
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    }
    zelkor::data::MemTable *apps = w.list->dtGOSEAAPPROVALINFO;
    ASSERT_EQ(apps->rowCount(), 1);
    const int id = apps->value(QStringLiteral("ID")).toInt();
    EXPECT_EQ(apps->value(QStringLiteral("APPLYREASONS")).toString(), QStringLiteral("客户'还在%谈"));
    EXPECT_EQ(apps->value(QStringLiteral("CLIENTID")).toInt(), 10);

    // 修改 of the pending application: the same row, submitted again.
    {
        ModalDriver<TFrmGoSeaApprovalInfo> driver([](TFrmGoSeaApprovalInfo *card) {
            EXPECT_EQ(card->EdtAPPLYDAYS->value(), 15);
            card->EdtAPPLYDAYS->setValue(25);
            card->tbSave->trigger();
            card->tbClose->trigger();
        });
        w.list->ModifyDelay();
        EXPECT_EQ(driver.windows, 1);
    }
    EXPECT_EQ(storedValue(QStringLiteral("SELECT COUNT(*) FROM GOSEAAPPROVALINFO")).toInt(), 1);
    EXPECT_EQ(storedValue(QStringLiteral("SELECT APPLYDAYS FROM GOSEAAPPROVALINFO WHERE ID = %1").arg(id)).toInt(), 25);

    // In approval: 修改 and 作废 are refused with their texts; view still opens.
    ASSERT_TRUE(AfterGoSeaAppApply(id, 1, 2, 1, QStringLiteral("同意")));
    w.list->RefreshApplications();
    {
        ModalDriver<TFrmGoSeaApprovalInfo> driver([](TFrmGoSeaApprovalInfo *card) {
            EXPECT_FALSE(card->tbSave->isVisible());
            EXPECT_EQ(card->EdtAPPROVALIDEA->toPlainText(), QStringLiteral("同意"));
            card->tbClose->trigger();
        });
        w.list->ModifyDelay();
        w.list->CancelDelay();
        w.list->BrowseDelay();
        EXPECT_EQ(driver.windows, 1);
        EXPECT_EQ(driver.warnings, (QStringList{QStringLiteral("该申请数据已进入审批流程，无法进行修改！"),
                                                QStringLiteral("待审批的申请数据才能进行作废操作！")}));
    }

    // Taken back to the start, 作废 opens the card in its void wording and voids it.
    ASSERT_TRUE(AfterGoSeaAppApply(id, 1, 4, 1, QStringLiteral("再议")));
    w.list->RefreshApplications();
    {
        ModalDriver<TFrmGoSeaApprovalInfo> driver([](TFrmGoSeaApprovalInfo *card) {
            EXPECT_EQ(card->tbSave->text(), QStringLiteral("作废(&S)"));
            card->EdtAPPROVALIDEA->setPlainText(QStringLiteral("客户已签约"));
            card->tbSave->trigger();
            card->tbClose->trigger();
        });
        w.list->CancelDelay();
        EXPECT_EQ(driver.windows, 1);
    }
    EXPECT_EQ(storedValue(QStringLiteral("SELECT APPLYSTATE FROM GOSEAAPPROVALINFO WHERE ID = %1").arg(id)).toInt(), 3);
}

} // namespace delayapplication_test

namespace delayapplication_test {

// After 审批 (and 作废 of an approved one) the card shows the time and the
// operator of the step as they were stored, as the approvals list shows them.
TEST_F(DelayApplication, TheCardShowsTheStoredTimeAndApproverAfterTheStep)
{
    const int id = Submit(10, 20, QStringLiteral("续签"));
    TFrmGoSeaAppList list;
    list.show();
    ASSERT_TRUE(list.dtGoSeaApp->locate({QStringLiteral("ID")}, {id}));
    QStringList shownBefore, shownAfter;
    {
        ModalDriver<TFrmGoSeaApprovalInfo> driver([&](TFrmGoSeaApprovalInfo *card) {
            shownBefore << card->EdtCURPHASEDATE->text() << card->EdtCURPHASEUSER->text();
            card->EdtAPPROVALIDEA->setFocus();
            QTest::keyClicks(card->EdtAPPROVALIDEA, QStringLiteral("OK"));
            ClickAction(card->tbSave);
            shownAfter << card->EdtCURPHASEDATE->text() << card->EdtCURPHASEUSER->text();
            card->tbClose->trigger();
        });
        ClickAction(list.dxBLBAdd);
        ASSERT_EQ(driver.windows, 1);
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    }
    // Nothing stored before the step; afterwards the stored time and the approver, as the list shows them.
    EXPECT_EQ(shownBefore.join(QLatin1Char('|')), QStringLiteral("|"));
    const QVariant storedTime = app(id, QStringLiteral("CURPHASEDATE"));
    ASSERT_FALSE(storedTime.isNull());
    ASSERT_FALSE(app(id, QStringLiteral("CURPHASEUSERID")).isNull());
    ASSERT_TRUE(list.dtGoSeaApp->locate({QStringLiteral("ID")}, {id}));
    const auto listShows = [&](const char *field) {
        return list.cxGrid1DBTableView1->currentIndex()
            .siblingAtColumn(list.cxGrid1DBTableView1->columnOf(QLatin1String(field)))
            .data()
            .toString();
    };
    ASSERT_EQ(shownAfter.size(), 2);
    EXPECT_EQ(shownAfter[0], storedTime.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    EXPECT_EQ(shownAfter[0], listShows("CURPHASEDATE"));
    EXPECT_FALSE(shownAfter[1].isEmpty());
    EXPECT_EQ(shownAfter[1], listShows("CURPHASEUSER"));
}

} // namespace delayapplication_test
