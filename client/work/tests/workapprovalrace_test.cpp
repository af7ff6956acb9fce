// Two people on one plan (or summary) at the same moment, the way two managers
// do: one in this client's list and card (管理员, operator 1, the author and an
// approver of both phases), the other (张三, operator 2, an approver of both
// phases) on a client channel of his own to the same server. At once: a third
// connection holds the record's row until both requests wait for it, then lets
// it go, so that they overlap. One after the other: the window was read before
// the other person acted. Either way exactly one step applies, the record and
// its approval history agree, and the one who lost is told in Chinese.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmworkplanlist.h"
#include "client/work/tfrmworksummarylist.h"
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
#include "testing/eventwait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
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
using zelkor::client::TFrmWorkPlanList;
using zelkor::client::TFrmWorkSummaryList;
using zelkor::client::TZKRDataInfo;
using zelkor::client::WorkRecordList;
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
    int startPhase;  // the record is pending (0) or approved once by 管理员 (1)
    Step window;
    // The record ("state phase last-actor 附加文本1", empty when it is gone) and the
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

// Plans and summaries go through the same steps on their own tables and windows.
struct Kind {
    const char *name;
    int dataType;
    const char *table, *stateField, *typeField, *subjectField;
    std::function<std::unique_ptr<WorkRecordList>()> list;
};

const Kind kKinds[] = {
    {"plan", 2, "WORKPLANINFO", "PLANSTATE", "PLANTYPE", "PLANSUBJECT",
     [] { return std::unique_ptr<WorkRecordList>(std::make_unique<TFrmWorkPlanList>()); }},
    {"summary", 3, "WORKSUMMARYINFO", "SUMMSTATE", "SUMMTYPE", "SUMMSUBJECT",
     [] { return std::unique_ptr<WorkRecordList>(std::make_unique<TFrmWorkSummaryList>()); }},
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
        // One two-phase flow per data type, both operators approving both phases.
        int row = 0;
        for (int type : {2, 3}) {
            f.execOnAccount(QStringLiteral("INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (%1, %1, '流程', 2, 1)")
                                .arg(type));
            for (int phase : {1, 2}) {
                f.execOnAccount(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) "
                                               "VALUES (%1, %2, %3, '%4', %5)")
                                    .arg(type * 10 + phase).arg(type).arg(phase)
                                    .arg(phase == 1 ? QStringLiteral("一级审核") : QStringLiteral("二级审核"))
                                    .arg(phase == 2 ? 1 : 0));
                for (int user : {1, 2})
                    f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (%1, %2, %3, %4)")
                                        .arg(++row).arg(type).arg(phase).arg(user));
            }
        }
        ASSERT_TRUE(f.LogIn(1));
        zelkor::client::OpenSharedTables(1);
        other = std::make_unique<TestClient>(f.port());
        ASSERT_TRUE(other->logIn(ClientFixture::accountName(), TestServer::kZhangId, QStringLiteral("secret")));
    }

    void TearDown() override { list.reset(); }

    // Record 1 of 管理员, submitted, and approved once when the case starts there; the list read afresh.
    void startCase(const Kind &k, const Case &c)
    {
        kind = &k;
        list.reset();
        // The record of the case before, approved or not, goes with its history.
        f.execOnAccount(QStringLiteral("UPDATE %1 SET %2 = NULL, CURPHASENUM = 0").arg(QLatin1String(k.table), QLatin1String(k.stateField)));
        f.execOnAccount(QStringLiteral("DELETE FROM %1").arg(QLatin1String(k.table)));
        f.execOnAccount(QStringLiteral("INSERT INTO %1 (ID, USERID, CREATEDATE, %2, %3) VALUES (1, 1, '%4', 2, '本周工作')")
                            .arg(QLatin1String(k.table), QLatin1String(k.typeField), QLatin1String(k.subjectField),
                                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:00:00"))));
        f.execOnAccount(QStringLiteral("EXECUTE PROCEDURE PR_AFTERWORKAPPLY(1, %1, 1, 1, '')").arg(k.dataType));
        if (c.startPhase == 1)
            f.execOnAccount(QStringLiteral("EXECUTE PROCEDURE PR_AFTERWORKAPPLY(1, %1, 2, 1, '同意')").arg(k.dataType));
        start = history();
        list = k.list();
        list->show();
        ASSERT_EQ(list->ListTable()->rowCount(), 1);
    }

    // 张三 approves the phase after the one he saw, on his own channel.
    Outcome otherApproves(int seenPhase)
    {
        using zelkor::contract::DataParameter;
        const zelkor::contract::DataParameterArray in{
            DataParameter{QStringLiteral("ID"), 1}, DataParameter{QStringLiteral("DATATYPE"), kind->dataType},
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
        ModalDriver<TZKRDataInfo> driver([&](TZKRDataInfo *card) {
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
            QStringLiteral("SELECT COALESCE(%1, 0) || ' ' || COALESCE(CURPHASENUM, 0) || ' ' || COALESCE(CURPHASEUSERID, 0) "
                           "|| ' ' || COALESCE(EXTEXT1, '-') AS R FROM %2 WHERE ID = 1")
                .arg(QLatin1String(kind->stateField), QLatin1String(kind->table)),
            {QStringLiteral("R")});
        return rows.isEmpty() ? QString() : rows[0][0].toString();
    }

    QStringList history() const
    {
        QStringList lines;
        for (const QVariantList &row : ReadRows(QStringLiteral("SELECT PHASENUM || ' ' || PHASENAME || ' ' || WORKUSERID || ' ' "
                                                               "|| ISRETURN AS R FROM WORKPHASE WHERE DATAID = 1 AND DATATYPE = %1 "
                                                               "ORDER BY ID").arg(kind->dataType),
                                                {QStringLiteral("R")}))
            lines << row[0].toString();
        return lines;
    }

    // Exactly one of the two applied; the record and its history are what that one left.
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
            expected.clear();  // the record went with its history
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

    static void forEachCase(const std::function<void(const Kind &, const Case &)> &run)
    {
        for (const Kind &k : kKinds) {
            for (const Case &c : kCases) {
                SCOPED_TRACE(std::string(k.name) + ": " + c.name);
                run(k, c);
            }
        }
    }

    ClientFixture f;
    std::unique_ptr<TestClient> other;
    const Kind *kind = nullptr;
    std::unique_ptr<WorkRecordList> list;
    QStringList start;
};

TEST_F(WorkApprovalRace, OneAfterTheOtherTheWindowReadBeforeIsRefusedInChinese)
{
    forEachCase([&](const Kind &k, const Case &c) {
        startCase(k, c);
        Outcome others;
        const QStringList warnings = windowStep(c.window, [&] { others = otherApproves(c.startPhase); });
        EXPECT_TRUE(others.applied) << others.message.toStdString();
        checkOneApplied(c, others, warnings);
    });
}

TEST_F(WorkApprovalRace, AtOnceExactlyOneApplies)
{
    forEachCase([&](const Kind &k, const Case &c) {
        startCase(k, c);
        // A third connection holds the record's row until both steps wait for it.
        db::Attachment keeper = db::Attachment::open(f.accountParams());
        db::Transaction hold = keeper.begin();
        keeper.execute(hold, QStringLiteral("UPDATE %1 SET CURPHASENUM = CURPHASENUM WHERE ID = 1").arg(QLatin1String(k.table)),
                       QStringLiteral("hold the record"));
        bool overlapped = false;
        std::thread release([&] {
            for (QDeadlineTimer until(zelkor::testing::kEventWaitMs); !overlapped && !until.hasExpired();) {
                db::Transaction t = keeper.begin();
                db::Statement s = keeper.prepare(
                    t, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> "
                                      "CURRENT_CONNECTION AND (MON$SQL_TEXT CONTAINING 'PR_AFTERWORKAPPLY' OR "
                                      "MON$SQL_TEXT STARTING WITH 'UPDATE \"%1\"' OR "
                                      "MON$SQL_TEXT STARTING WITH 'DELETE FROM \"%1\"')").arg(QLatin1String(k.table)),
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
    });
}

} // namespace workapprovalrace_test
