// The one failure path: the purpose and the reason in the daily error log, a
// warning only where the action was the user's, and no second box for a
// connection the user already knows is gone.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/uitesting.h"

#include "client/framework/data/errorlog.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/rpc/rpcerror.h"

#include <QDate>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace failurereport_test {

using zelkor::client::DM;
using zelkor::client::FailureAudience;
using zelkor::client::ReportFailure;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::TodaysErrorLog;
using zelkor::rpc::RpcError;

TEST(FailureReport, TheLogGetsThePurposeAndTheUserAWarningOnlyForHisAction)
{
    // Each row is one report with the text the log must hold and the exact warnings shown. An
    // empty warnings list means that no box may open.
    struct Case {
        const char *name;
        std::function<void()> report;
        QString logged;
        QStringList warnings;
    };
    // The row with a reason of two spaces shows that the two outputs treat a blank reason
    // differently: the log keeps it as it came, "删除分类：  ;", while the warning drops the colon and
    // the second line and reads "删除分类失败！".
    const Case cases[] = {
        {"the user's action, with a reason",
         [] { ReportFailure(QStringLiteral("保存客户"), std::runtime_error("磁盘已满"), FailureAudience::User); },
         QStringLiteral("保存客户：磁盘已满;"), {QStringLiteral("保存客户失败：\r\n磁盘已满")}},
        {"the user's action, without a reason",
         [] { ReportFailure(QStringLiteral("删除分类"), QStringLiteral("  "), FailureAudience::User); },
         QStringLiteral("删除分类：  ;"), {QStringLiteral("删除分类失败！")}},
        {"a server error reaches the user in the server's words",
         [] {
             ReportFailure(QStringLiteral("读取部门"), RpcError(RpcError::Kind::ServerError, QStringLiteral("表不存在")),
                           FailureAudience::User);
         },
         QStringLiteral("读取部门：表不存在;"), {QStringLiteral("读取部门失败：\r\n表不存在")}},
        {"background work goes to the log only",
         [] { ReportFailure(QStringLiteral("刷新公告"), std::runtime_error("超时"), FailureAudience::Log); },
         QStringLiteral("刷新公告：超时;"), {}},
        {"background work with a text of its own",
         [] { ReportFailure(QStringLiteral("关闭本机表格列配置"), QStringLiteral("文件被占用"), FailureAudience::Log); },
         QStringLiteral("关闭本机表格列配置：文件被占用;"), {}},
    };
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one home and one file per day, so the lines of the case before must go,
        // or the count of newlines below would take them in.
        QFile::remove(zelkor::client::ErrorLogFile(f.home(), QDate::currentDate()));
        // A new one for each case keeps its list of boxes to that case, and it has to be in place
        // before the report opens one.
        ModalBoxAnswerer answerer;
        c.report();
        const QString log = TodaysErrorLog(f.home());
        EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        // One report makes exactly one line, so a reason logged twice fails here though the text
        // is found.
        EXPECT_EQ(log.count(QLatin1Char('\n')), 1) << log.toStdString();
        EXPECT_EQ(answerer.texts(QMessageBox::Warning), c.warnings);
        // Counts boxes of every kind: one that is not a warning would pass the line above.
        EXPECT_EQ(answerer.boxes.size(), c.warnings.size());
    }
}

TEST(FailureReport, AConnectionKnownLostIsLoggedWithoutASecondBox)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Set up before the cut, so that the signal cannot come unseen.
    QSignalSpy lost(DM, &zelkor::client::TDM::disconnectedStateEntered);
    f.server().core().cutOff(DM->LoginOperInfo().SessionID);
    // The report must come after the client has entered the disconnected state, since only a loss
    // already known keeps the box away.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return lost.count() > 0; }));

    ModalBoxAnswerer answerer;
    ReportFailure(QStringLiteral("保存客户"), RpcError(RpcError::Kind::NoConnection, QStringLiteral("No connection")),
                  FailureAudience::User);
    EXPECT_TRUE(TodaysErrorLog(f.home()).contains(QStringLiteral("保存客户：No connection;")));
    EXPECT_TRUE(answerer.texts(QMessageBox::Warning).isEmpty());

    // Whatever else fails is still the user's to know.
    ReportFailure(QStringLiteral("导出"), std::runtime_error("磁盘已满"), FailureAudience::User);
    // The same answerer has been listening since before the first report, so a list of just this
    // text also proves that the lost connection added none.
    EXPECT_EQ(answerer.texts(QMessageBox::Warning), QStringList{QStringLiteral("导出失败：\r\n磁盘已满")});
}

// A trigger's exception in Chinese, longer than a short buffer holds, reaches
// the client's error log whole.
TEST(ReportFailure, AServerExceptionInChineseReachesTheLogWhole)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // 12 characters of 3 bytes in UTF-8 make 36, and 28 times that is 1008. The message carries
    // the part twice with "；" between, 2019 bytes in all.
    const QString part = QStringLiteral("该部门已有员工，不能删除").repeated(28);  // 1008 bytes
    f.execOnAccount(QStringLiteral("CREATE EXCEPTION E_DEPT_IN_USE '@1；@2'"));
    // One arg() call fills both places of %1, so the two values handed to the exception are the
    // same text.
    f.execOnAccount(QStringLiteral("CREATE TRIGGER DEPTINFO_IN_USE FOR DEPTINFO BEFORE DELETE AS "
                                   "BEGIN EXCEPTION E_DEPT_IN_USE USING ('%1', '%1'); END").arg(part));
    // The trigger fires for a row being deleted, so without this row the DELETE would touch
    // nothing and raise no exception.
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (91, 'd91', '销售部')"));

    EXPECT_FALSE(zelkor::client::ExecRemoteSQL(QStringLiteral("DELETE FROM DEPTINFO WHERE DEPTID = 91")));
    const QString log = TodaysErrorLog(f.home());
    // The "-" in front and the newline behind pin both ends, so a message cut short at either one
    // is not found.
    EXPECT_TRUE(log.contains(QStringLiteral("-") + part + QStringLiteral("；") + part + QStringLiteral("\n"))) << log.toStdString();
    // U+FFFD is what decoding leaves where a cut splits the bytes of a character.
    EXPECT_FALSE(log.contains(QChar(0xFFFD))) << log.toStdString();
}

} // namespace failurereport_test
