// Two people on one plan at the same moment, the way two managers do: one in
// this client's plan list and card (管理员, operator 1, the plan's author and
// an approver of both phases), the other (张三, operator 2, an approver of both
// phases) on a client channel of his own to the same server. At once: a third
// connection holds the plan's row until both requests wait for it, then lets
// it go, so that they overlap. One after the other: the window was read before
// the other person acted. Either way exactly one step applies, the plan and its
// approval history agree, and the one who lost is told in Chinese.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmworkplaninfo.h"
#include "client/work/tfrmworkplanlist.h"
#include "client/work/approvalwindows.h"
#include "client/work/workwindows.h"

#include "client/framework/data/tdm.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <thread>

namespace workapprovalrace_test {

using zelkor::client::TFrmAddText;
using zelkor::client::TFrmWorkPlanInfo;
using zelkor::client::TFrmWorkPlanList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;
using zelkor::server::testing::TestClient;
using zelkor::server::testing::TestServer;
using namespace zelkor::client::work::testing;
namespace db = zelkor::db;

// What 管理员 does in his window; 张三 always approves the phase after the one he saw.
enum class Step { Approve, TakeBack, Delete, EditAndSave };

struct Case {
    const char *name;
    int startPhase;  // the plan is pending (0) or approved once by 管理员 (1)
    Step window;
    // The plan ("state phase last-actor 附加文本1", empty when it is gone) and the
    // history row added to the start's, when the window's step applied or 张三's.
    const char *planIfWindow, *addedIfWindow;
    const char *planIfOther, *addedIfOther;
};

const Case kCases[] = {
    {"two approvers of one phase", 0, Step::Approve, "1 1 1 -", "1 一级审核 1 0", "1 1 2 -", "1 一级审核 2 0"},
    {"an approval against a take-back", 1, Step::TakeBack, "1 0 1 -", "1 一级审核反审 1 1", "2 2 2 -", "2 二级审核 2 0"},
    {"an approval against the author's delete", 0, Step::Delete, "", "", "1 1 2 -", "1 一级审核 2 0"},
    {"an approval against an edit saved on the card", 0, Step::EditAndSave, "1 0 0 改过的", "0 提交审批 1 0", "1 1 2 -",
     "1 一级审核 2 0"},
};

struct Outcome {
    bool applied = false;
    QString message;
};

// The system's own words: Chinese, nothing of the engine's or the channel's English.
bool readsChinese(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            return false;
    }
    return true;
}

class WorkApprovalRace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        zelkor::client::RegisterWorkWindows();
        zelkor::client::RegisterApprovalWindows();
        f.execOnAccount(QStringLiteral("INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (1, 2, '工作计划', 2, 1)"));
        f.execOnAccount(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '一级审核', 0)"));
        f.execOnAccount(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (2, 1, 2, '二级审核', 1)"));
        int row = 0;
        for (int phase : {1, 2}) {
            for (int user : {1, 2})
                f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (%1, 1, %2, %3)")
                                    .arg(++row).arg(phase).arg(user));
        }
        ASSERT_TRUE(f.LogIn(1));
        zelkor::client::OpenSharedTables(1);
        other = std::make_unique<TestClient>(f.port());
        ASSERT_TRUE(other->logIn(ClientFixture::accountName(), TestServer::kZhangId, QStringLiteral("secret")));
    }

    void TearDown() override { list.reset(); }

    // Plan 1 of 管理员, submitted, and approved once when the case starts there; the list read afresh.
    void startCase(const Case &c)
    {
        list.reset();
        // The plan of the case before, approved or not, goes with its history.
        f.execOnAccount(QStringLiteral("UPDATE WORKPLANINFO SET PLANSTATE = NULL, CURPHASENUM = 0"));
        f.execOnAccount(QStringLiteral("DELETE FROM WORKPLANINFO"));
        f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT) "
                                       "VALUES (1, 1, '%1', 2, '本周工作计划')")
                            .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:00:00"))));
        f.execOnAccount(QStringLiteral("EXECUTE PROCEDURE PR_AFTERWORKAPPLY(1, 2, 1, 1, '')"));
        if (c.startPhase == 1)
            f.execOnAccount(QStringLiteral("EXECUTE PROCEDURE PR_AFTERWORKAPPLY(1, 2, 2, 1, '同意')"));
        start = history();
        list = std::make_unique<TFrmWorkPlanList>();
        list->show();
        ASSERT_EQ(list->ListTable()->rowCount(), 1);
    }

    // 张三 approves the phase after the one he saw, on his own channel.
    Outcome otherApproves(int seenPhase)
    {
        using zelkor::contract::DataParameter;
        const zelkor::contract::DataParameterArray in{
            DataParameter{QStringLiteral("ID"), 1}, DataParameter{QStringLiteral("DATATYPE"), 2},
            DataParameter{QStringLiteral("FLAG"), 2}, DataParameter{QStringLiteral("USERID"), TestServer::kZhangId},
            DataParameter{QStringLiteral("APPROVALIDEA"), QStringLiteral("张三同意")},
            DataParameter{QStringLiteral("EXPECTSTATE"), 1}, DataParameter{QStringLiteral("EXPECTPHASE"), seenPhase}};
        zelkor::contract::DataParameterArray out;
        Outcome outcome;
        try {
            other->data.ExecuteCommandEx(QStringLiteral("PR_AFTERWORKAPPLY"), in, out);
            outcome.applied = out.Items(0).Value.toInt() == 1;
            outcome.message = out.Items(1).Value.toString();
        } catch (const zelkor::rpc::RpcError &e) {
            outcome.message = e.message();
        }
        return outcome;
    }

    // 管理员's step in his window, as he does it; meanwhile runs after the window
    // has read what it shows and before he acts. Answers the boxes he was shown.
    QStringList windowStep(Step step, const std::function<void()> &meanwhile)
    {
        if (step == Step::Approve || step == Step::TakeBack) {
            ModalDriver<TFrmAddText> driver([](TFrmAddText *prompt) {
                TypeText(prompt->EdtValue, QStringLiteral("管理员的意见"));
                prompt->btnOK->click();
            });
            meanwhile();
            (step == Step::Approve ? list->ApproveAction : list->UnapproveAction)->trigger();
            return driver.warnings;
        }
        if (step == Step::Delete) {
            ModalDriver<QWidget> driver;
            meanwhile();
            list->dxBLBDelete->trigger();
            return driver.warnings;
        }
        ModalDriver<TFrmWorkPlanInfo> driver([&](TFrmWorkPlanInfo *card) {
            meanwhile();
            showPage(card, QStringLiteral("附加信息"));
            TypeText(card->findChild<QLineEdit *>(QStringLiteral("EdtEXTEXT1")), QStringLiteral("改过的"));
            QTest::mouseClick(card->dxBarManager1Bar1->widgetForAction(card->tbSave), Qt::LeftButton);
            card->tbClose->trigger();
        });
        list->dxBLBModify->trigger();
        EXPECT_EQ(driver.windows, 1);
        return driver.warnings;
    }

    static void showPage(QWidget *card, const QString &caption)
    {
        for (QTabWidget *pages : card->findChildren<QTabWidget *>()) {
            for (int page = 0; page < pages->count(); ++page) {
                if (pages->tabText(page) == caption)
                    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier, pages->tabBar()->tabRect(page).center());
            }
        }
    }

    QString plan() const
    {
        const auto rows = ReadRows(
            QStringLiteral("SELECT COALESCE(PLANSTATE, 0) || ' ' || COALESCE(CURPHASENUM, 0) || ' ' || COALESCE(CURPHASEUSERID, 0) "
                           "|| ' ' || COALESCE(EXTEXT1, '-') AS R FROM WORKPLANINFO WHERE ID = 1"),
            {QStringLiteral("R")});
        return rows.isEmpty() ? QString() : rows[0][0].toString();
    }

    QStringList history() const
    {
        QStringList lines;
        for (const QVariantList &row : ReadRows(QStringLiteral("SELECT PHASENUM || ' ' || PHASENAME || ' ' || WORKUSERID || ' ' "
                                                               "|| ISRETURN AS R FROM WORKPHASE WHERE DATAID = 1 ORDER BY ID"),
                                                {QStringLiteral("R")}))
            lines << row[0].toString();
        return lines;
    }

    // Exactly one of the two applied; the plan and its history are what that one left.
    void checkOneApplied(const Case &c, const Outcome &others, const QStringList &windowWarnings)
    {
        const bool windowApplied = windowWarnings.isEmpty();
        EXPECT_NE(windowApplied, others.applied) << "window: " << windowWarnings.join('|').toStdString()
                                                 << " / 张三: " << others.message.toStdString();
        const bool windowWon = windowApplied && !others.applied;
        EXPECT_EQ(plan(), QString::fromUtf8(windowWon ? c.planIfWindow : c.planIfOther));
        QStringList expected = start;
        const char *added = windowWon ? c.addedIfWindow : c.addedIfOther;
        if (*(windowWon ? c.planIfWindow : c.planIfOther) == '\0')
            expected.clear();  // the plan went with its history
        else
            expected << QString::fromUtf8(added);
        EXPECT_EQ(history(), expected);
        if (others.applied) {
            EXPECT_FALSE(windowWarnings.isEmpty());
            for (const QString &warning : windowWarnings)
                EXPECT_TRUE(readsChinese(warning.simplified().remove(u' '))) << warning.toStdString();
        } else {
            EXPECT_TRUE(readsChinese(others.message)) << others.message.toStdString();
        }
    }

    ClientFixture f;
    std::unique_ptr<TestClient> other;
    std::unique_ptr<TFrmWorkPlanList> list;
    QStringList start;
};

TEST_F(WorkApprovalRace, OneAfterTheOtherTheWindowReadBeforeIsRefusedInChinese)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        startCase(c);
        Outcome others;
        const QStringList warnings = windowStep(c.window, [&] { others = otherApproves(c.startPhase); });
        EXPECT_TRUE(others.applied) << others.message.toStdString();
        checkOneApplied(c, others, warnings);
    }
}

TEST_F(WorkApprovalRace, AtOnceExactlyOneApplies)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        startCase(c);
        // A third connection holds the plan's row until both steps wait for it.
        db::Attachment keeper = db::Attachment::open(f.accountParams());
        db::Transaction hold = keeper.begin();
        keeper.execute(hold, QStringLiteral("UPDATE WORKPLANINFO SET CURPHASENUM = CURPHASENUM WHERE ID = 1"),
                       QStringLiteral("hold the plan"));
        bool overlapped = false;
        std::thread release([&] {
            for (int i = 0; i < 2000 && !overlapped; ++i) {
                db::Transaction t = keeper.begin();
                db::Statement s = keeper.prepare(
                    t, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> "
                                      "CURRENT_CONNECTION AND (MON$SQL_TEXT CONTAINING 'PR_AFTERWORKAPPLY' OR "
                                      "MON$SQL_TEXT STARTING WITH 'UPDATE \"WORKPLANINFO\"' OR "
                                      "MON$SQL_TEXT STARTING WITH 'DELETE FROM \"WORKPLANINFO\"')"),
                    QStringLiteral("watch the steps"));
                db::ResultSet rs = s.openCursor(t);
                overlapped = rs.fetch() && rs.row().integer(0) >= 2;
                rs.close();
                t.commit();
                if (!overlapped)
                    QThread::msleep(10);
            }
            hold.rollback();
        });
        Outcome others;
        std::thread otherPerson([&] { others = otherApproves(c.startPhase); });
        const QStringList warnings = windowStep(c.window, [] {});
        otherPerson.join();
        release.join();
        EXPECT_TRUE(overlapped) << "the two steps did not wait for the row together";
        checkOneApplied(c, others, warnings);
    }
}

} // namespace workapprovalrace_test
