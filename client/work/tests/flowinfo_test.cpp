// The approval phase settings over the real server: a flow's phases and
// approvers saved in one update, copied to every type, the refusals and the
// question on leaving a changed flow, and the next approval seeing the
// change without a new login; a save through a lost connection (all of it or
// nothing, and the question), texts too long for their columns, another
// operator's save in the conflict dialog, and a read that failed.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmflowinfo.h"
#include "client/work/workapproval.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/answerdropper.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "client/work/approvalwindows.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "server/core/servercore.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace flowinfo_test {

using zelkor::client::DM;
using zelkor::client::TFrmAddText;
using zelkor::client::TFrmFindOperator;
using zelkor::client::TFrmFlowInfo;
using zelkor::client::testing::AnswerDropper;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoticeShown;
using namespace zelkor::client::work::testing;

class FlowInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, PLANSTATE, CURPHASENUM) "
                                       "VALUES (1, 1, '2026-03-02 09:00:00', 2, '第10周工作计划', 1, 0)"));
        ASSERT_TRUE(f.LogIn(1));
        zelkor::client::OpenSharedTables(1);
        window = std::make_unique<TFrmFlowInfo>();
        window->InitFlows();
        window->show();
        ASSERT_EQ(window->dtFlowInfo->rowCount(), 3);
    }

    // Moves to the flow of the data type as a click in the grid does.
    void goToType(int dataType)
    {
        auto *flows = window->dtFlowInfo;
        for (int row = 0; row < flows->rowCount(); ++row) {
            if (flows->value(row, flows->fieldIndex(QStringLiteral("DATATYPE"))).toInt() == dataType)
                flows->setCurrentRow(row);
        }
    }

    // Picks the operators for phase n in the operator picker.
    void pickApprovers(int phase, const QList<int> &operators)
    {
        ModalDriver<TFrmFindOperator> driver([operators](TFrmFindOperator *picker) {
            for (int id : operators)
                picker->MarkOperator(id);
            picker->btnSelect->click();
        });
        window->btnUserClick(phase);
        ASSERT_EQ(driver.windows, 1);
    }

    static QStringList flowOf(int dataType)
    {
        QStringList lines;
        for (const auto &r : ReadRows(
                 QStringLiteral("SELECT F.PHASECOUNT, P.PHASENUM, P.PHASENAME, P.ISFINISH, P.PHASEUSER, "
                                "(SELECT CAST(LIST(U.USERID) AS VARCHAR(200)) FROM USERFLOWPHASE U WHERE U.FLOWID = F.ID "
                                "AND U.PHASENUM = P.PHASENUM) AS USERS FROM FLOWINFO F JOIN FLOWPHASE P ON P.FLOWID = F.ID "
                                "WHERE F.DATATYPE = %1 AND P.PHASENUM <= 3 ORDER BY P.PHASENUM").arg(dataType),
                 {QStringLiteral("PHASECOUNT"), QStringLiteral("PHASENUM"), QStringLiteral("PHASENAME"),
                  QStringLiteral("ISFINISH"), QStringLiteral("PHASEUSER"), QStringLiteral("USERS")})) {
            QStringList parts;
            for (const QVariant &v : r)
                parts << v.toString();
            lines << parts.join(QLatin1Char(' '));
        }
        return lines;
    }

    ClientFixture f;
    std::unique_ptr<TFrmFlowInfo> window;
};

TEST_F(FlowInfo, PhasesAndApproversAreSavedCopiedAndHoldAtOnce)
{
    // Every type got a flow in force with one finishing phase.
    EXPECT_EQ(flowOf(3), (QStringList{QStringLiteral("1 1 一级审核 1  "), QStringLiteral("1 2 二级审核 0  "),
                                      QStringLiteral("1 3 三级审核 0  ")}));
    goToType(2);
    EXPECT_EQ(window->cbxPhaseNum->currentIndex(), 0);
    EXPECT_FALSE(window->edtName[1]->isEnabled());

    window->cbxPhaseNum->setCurrentIndex(1);  // 二级审核
    EXPECT_TRUE(window->edtName[1]->isEnabled());
    EXPECT_FALSE(window->edtName[2]->isEnabled());
    window->edtName[0]->setText(QStringLiteral(" 部门审核 "));
    pickApprovers(1, {1});
    pickApprovers(2, {1, 2});
    pickApprovers(2, {1});  // 张三 not picked again loses his row; 管理员 keeps his one row
    EXPECT_EQ(window->edtUser[1]->text(), QStringLiteral("管理员"));
    window->cxButton1Click();
    EXPECT_TRUE(NoticeShown(QStringLiteral("审核环节设置保存成功")));
    EXPECT_EQ(flowOf(2), (QStringList{QStringLiteral("2 1 部门审核 0 管理员 1"), QStringLiteral("2 2 二级审核 1 管理员 1"),
                                      QStringLiteral("2 3 三级审核 0  ")}));

    // Copied to every other type.
    {
        ModalDriver<QWidget> driver;
        window->btnSaveAllClick();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("确定将当前的审核环节设置应用到所有数据类型吗？")});
    }
    EXPECT_TRUE(NoticeShown(QStringLiteral("当前审核环节设置已成功应用到所有数据类型")));
    for (int type : {1, 3})
        EXPECT_EQ(flowOf(type), flowOf(2)) << type;
    EXPECT_EQ(window->dtFlowInfo->value(QStringLiteral("DATATYPE")).toInt(), 2);

    // Closing reads the operator's approver rows again: the plan can be approved twice.
    window->reject();
    DM->dtWorkPlanList->close();
    DM->dtWorkPlanList->open();
    for (const char *opinion : {"同意", "准"}) {
        ModalDriver<TFrmAddText> driver([opinion](TFrmAddText *prompt) {
            zelkor::client::testing::TypeText(prompt->EdtValue, QString::fromUtf8(opinion));
            prompt->btnOK->click();
        });
        EXPECT_TRUE(zelkor::client::ApproveWorkRecord(zelkor::client::WorkKind::Plan, nullptr)) << opinion;
    }
    EXPECT_EQ(DM->dtWorkPlanList->value(QStringLiteral("PLANSTATE")).toInt(), 2);
}

TEST_F(FlowInfo, BlankNamesAndUnsavedChangesAreCaught)
{
    goToType(2);
    window->cbxPhaseNum->setCurrentIndex(2);
    window->edtName[2]->clear();
    {
        ModalDriver<QWidget> driver;
        window->cxButton1Click();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("三级审核环节名称不能为空")});
        // Leaving the flow is refused as well: the grid stays.
        goToType(3);
        EXPECT_EQ(window->dtFlowInfo->value(QStringLiteral("DATATYPE")).toInt(), 2);
        window->btnSaveAllClick();
        EXPECT_EQ(driver.warnings.size(), 3);
    }
    EXPECT_EQ(flowOf(2).value(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("1"));

    // A row that is no longer in use may stay blank; leaving asks, No discards.
    window->cbxPhaseNum->setCurrentIndex(1);
    window->edtName[1]->setText(QStringLiteral("经理审核"));
    {
        ModalDriver<QWidget> driver;
        driver.answerYes = false;
        goToType(3);
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("审核环节信息已修改，是否保存？")});
    }
    EXPECT_EQ(window->dtFlowInfo->value(QStringLiteral("DATATYPE")).toInt(), 3);
    EXPECT_EQ(flowOf(2).value(1), QStringLiteral("1 2 二级审核 0  "));
    // Answered Yes, the changes are saved on leaving.
    goToType(2);
    window->cbxPhaseNum->setCurrentIndex(1);
    {
        ModalDriver<QWidget> driver;
        goToType(1);
        EXPECT_EQ(driver.questions.size(), 1);
    }
    EXPECT_EQ(flowOf(2).value(1), QStringLiteral("2 2 二级审核 1  "));
}

TEST_F(FlowInfo, AFlowWithAnImpossibleCountOpensWithNoLevel)
{
    window->reject();
    window.reset();
    f.execOnAccount(QStringLiteral("UPDATE FLOWINFO SET PHASECOUNT = 7 WHERE DATATYPE = 3"));
    TFrmFlowInfo again;
    again.InitFlows();
    again.show();
    for (int row = 0; row < again.dtFlowInfo->rowCount(); ++row) {
        if (again.dtFlowInfo->value(row, again.dtFlowInfo->fieldIndex(QStringLiteral("DATATYPE"))).toInt() == 3)
            again.dtFlowInfo->setCurrentRow(row);
    }
    EXPECT_EQ(again.cbxPhaseNum->currentIndex(), -1);
    EXPECT_TRUE(again.edtName[0]->isEnabled());
    EXPECT_FALSE(again.edtName[1]->isEnabled());
    again.cbxPhaseNum->setCurrentIndex(0);
    again.cxButton1Click();
    EXPECT_EQ(flowOf(3).value(0), QStringLiteral("1 1 一级审核 1  "));
}

// What the account holds of a flow, read beside the client (whose
// connection may be gone): its count, each phase (number, name, finishing,
// approvers' names) and its approver rows as "phase:operator", in order.
QStringList storedFlow(ClientFixture &f, int dataType)
{
    zelkor::db::Attachment a = zelkor::db::Attachment::open(f.accountParams());
    zelkor::db::Transaction t = a.begin();
    QStringList lines;
    const auto read = [&](const QString &sql, int columns) {
        zelkor::db::Statement s = a.prepare(t, sql.arg(dataType), QStringLiteral("read the stored flow"));
        zelkor::db::ResultSet rows = s.openCursor(t);
        while (rows.fetch()) {
            QStringList values;
            for (int c = 0; c < columns; ++c)
                values << rows.value(c).toString();
            lines << values.join(QLatin1Char(' '));
        }
    };
    read(QStringLiteral("SELECT PHASECOUNT FROM FLOWINFO WHERE DATATYPE = %1"), 1);
    read(QStringLiteral("SELECT P.PHASENUM, P.PHASENAME, P.ISFINISH, P.PHASEUSER FROM FLOWPHASE P JOIN FLOWINFO F "
                        "ON F.ID = P.FLOWID WHERE F.DATATYPE = %1 AND P.PHASENUM <= 3 ORDER BY P.PHASENUM"), 4);
    read(QStringLiteral("SELECT U.PHASENUM || ':' || U.USERID FROM USERFLOWPHASE U JOIN FLOWINFO F ON F.ID = U.FLOWID "
                        "WHERE F.DATATYPE = %1 ORDER BY U.PHASENUM, U.USERID"), 1);
    t.commit();
    return lines;
}

// A person at the window: keys into the editors, the picker opened by its
// button, 保存 clicked.
void chooseLevel(TFrmFlowInfo &w, int level)
{
    w.cbxPhaseNum->setFocus();
    while (w.cbxPhaseNum->currentIndex() < level - 1)
        QTest::keyClick(w.cbxPhaseNum, Qt::Key_Down);
}

void typeName(TFrmFlowInfo &w, int phase, const QString &name)
{
    QLineEdit *editor = w.edtName[phase - 1];
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    zelkor::client::testing::TypeText(editor, name);
}

void pickByButton(TFrmFlowInfo &w, int phase, const QList<int> &operators)
{
    ModalDriver<TFrmFindOperator> driver([operators](TFrmFindOperator *picker) {
        for (int id : operators)
            picker->MarkOperator(id);
        picker->btnSelect->click();
    });
    QTest::mouseClick(w.btnUser[phase - 1], Qt::LeftButton);
    EXPECT_EQ(driver.windows, 1);
}

void pressSave(TFrmFlowInfo &w)
{
    QTest::mouseClick(w.cxButton1, Qt::LeftButton);
}

// The client reaches the server through a relay that can lose an answer; the
// server can also go away and come back on its port knowing no session.
class FlowInfoLostConnection : public FlowInfo
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(relay.listening());
        DM->SetServer(QStringLiteral("127.0.0.1"), quint16(relay.port()));
        zelkor::client::PubVars->Port = relay.port();
        FlowInfo::SetUp();
        zelkor::client::SetLogInAgain([this] { return f.LogIn(1); }, [] { return QStringLiteral("管理员"); });
        goToType(2);
    }
    void TearDown() override { zelkor::client::SetLogInAgain({}); }

    void restartServer()
    {
        zelkor::server::ServerCore &core = f.server().core();
        core.stopPorts();
        core.sessions().removeAll();
        zelkor::server::StartOptions options;
        options.listenAddress = QStringLiteral("127.0.0.1");
        options.tcpPort = f.port();
        options.webPort = 0;
        options.workerThreads = 2;
        core.start(options);
        ASSERT_TRUE(ClientFixture::waitFor([] { return DM->Disconnected(); }));
        // The client comes back straight to the server, as to a restarted one.
        DM->SetServer(QStringLiteral("127.0.0.1"), f.port());
        zelkor::client::PubVars->Port = f.port();
    }

    AnswerDropper relay {f.port()};
};

// 二级审核, both phases named and given approvers, saved while the connection
// goes: the answer lost after the server stored it, or the server restarted
// before. After 是 and the login the same save runs again: exactly the chosen
// phases and approvers, once. After 否 nothing is stored, the window keeps
// all of it (the grid's 审核级数 as the drop-down), and the next 保存 asks again.
TEST_F(FlowInfoLostConnection, TwoPhasesWithApproversAreStoredWhole)
{
    const QStringList chosen = {QStringLiteral("2"), QStringLiteral("1 部门审核 0 管理员"),
                                QStringLiteral("2 经理审核 1 管理员,张三"), QStringLiteral("3 三级审核 0 "),
                                QStringLiteral("1:1"), QStringLiteral("2:1"), QStringLiteral("2:2")};
    const QStringList before = storedFlow(f, 2);
    ASSERT_EQ(before.value(0), QStringLiteral("1"));
    const struct {
        const char *name;
        bool answerLost;  // else the server restarts
        bool logIn;
    } cases[] = {{"answer lost, 是", true, true}, {"server restarted, 是", false, true}, {"server restarted, 否", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.execOnAccount(QStringLiteral("DELETE FROM USERFLOWPHASE"));
        f.execOnAccount(QStringLiteral("UPDATE FLOWINFO SET PHASECOUNT = 1"));
        f.execOnAccount(QStringLiteral("UPDATE FLOWPHASE SET PHASENAME = CASE PHASENUM WHEN 1 THEN '一级审核' WHEN 2 "
                                       "THEN '二级审核' ELSE PHASENAME END, PHASEUSER = '', ISFINISH = IIF(PHASENUM = 1, 1, 0)"));
        ASSERT_EQ(storedFlow(f, 2), before);
        window = std::make_unique<TFrmFlowInfo>();
        window->InitFlows();
        ASSERT_TRUE(window->dtFlowInfo->isOpen());
        window->show();
        goToType(2);
        chooseLevel(*window, 2);
        typeName(*window, 1, QStringLiteral("部门审核"));
        typeName(*window, 2, QStringLiteral("经理审核"));
        pickByButton(*window, 1, {1});
        pickByButton(*window, 2, {1, 2});

        if (c.answerLost)
            relay.dropNextAnswerOf(QStringLiteral("UpdateData"));
        else
            restartServer();
        {
            ModalDriver<QWidget> person;
            person.answerYes = c.logIn;
            pressSave(*window);
            EXPECT_EQ(person.questions, QStringList{zelkor::client::LogInAgainQuestion()});
            EXPECT_EQ(person.warnings, QStringList());
        }
        if (c.logIn) {
            EXPECT_TRUE(NoticeShown(QStringLiteral("审核环节设置保存成功")));
            EXPECT_EQ(storedFlow(f, 2), chosen);
            continue;
        }
        EXPECT_EQ(storedFlow(f, 2), before);
        EXPECT_EQ(window->dtFlowInfo->value(QStringLiteral("PHASECOUNT")).toInt(), 2);
        EXPECT_EQ(window->cbxPhaseNum->currentIndex(), 1);
        EXPECT_EQ(window->edtUser[1]->text(), QStringLiteral("管理员,张三"));
        // The next press asks again; 是 stores all of it.
        ModalDriver<QWidget> person;
        pressSave(*window);
        EXPECT_EQ(person.questions, QStringList{zelkor::client::LogInAgainQuestion()});
        EXPECT_TRUE(NoticeShown(QStringLiteral("审核环节设置保存成功")));
        EXPECT_EQ(storedFlow(f, 2), chosen);
    }
}

// A name or approvers' text longer than its column is refused by name, its
// editor keeping all of it; one that fits is stored as typed.
TEST_F(FlowInfo, ATextLongerThanItsColumnIsRefusedNeverCut)
{
    goToType(2);
    const QString fits(50, QChar(0x5BA1));
    typeName(*window, 1, fits);
    ASSERT_EQ(window->edtName[0]->text(), fits);
    {
        ModalDriver<QWidget> person;
        pressSave(*window);
        EXPECT_EQ(person.warnings, QStringList());
    }
    EXPECT_EQ(flowOf(2).value(0), QStringLiteral("1 1 %1 1  ").arg(fits));

    for (const int length : {51, 5000}) {
        SCOPED_TRACE(length);
        const QString name(length, QChar(0x6838));
        typeName(*window, 1, name);
        EXPECT_EQ(window->edtName[0]->text(), name);
        ModalDriver<QWidget> person;
        pressSave(*window);
        EXPECT_EQ(person.warnings, QStringList{QStringLiteral("一级审核环节名称 的长度不能超过50个字符！")});
        EXPECT_EQ(window->edtName[0]->text(), name);
        EXPECT_EQ(flowOf(2).value(0), QStringLiteral("1 1 %1 1  ").arg(fits));
    }
}

// Another operator saved the same phase meanwhile: the conflict dialog names
// the fields as the window shows them, and the choice made there is stored.
TEST_F(FlowInfo, TheConflictDialogNamesThePhaseFieldsByTheirCaptions)
{
    goToType(2);
    const auto phaseId = ReadRows(QStringLiteral("SELECT P.ID FROM FLOWPHASE P JOIN FLOWINFO F ON F.ID = P.FLOWID "
                                                 "WHERE F.DATATYPE = 2 AND P.PHASENUM = 1"),
                                  {QStringLiteral("ID")});
    ASSERT_EQ(phaseId.size(), 1);
    zelkor::client::testing::SecondSession other(f.port(), ClientFixture::accountName(), 2, QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.Read(QStringLiteral("FLOWPHASE"), {{QStringLiteral("ID"), phaseId[0][0]}}));
    other.Set(QStringLiteral("PHASENAME"), QStringLiteral("经理审核"));
    other.Set(QStringLiteral("PHASEUSER"), QStringLiteral("张三"));
    other.Save();

    typeName(*window, 1, QStringLiteral("部门审核"));
    pickByButton(*window, 1, {1});
    QStringList captions;
    ModalDriver<zelkor::client::TFrmSaveConflict> dialog([&](zelkor::client::TFrmSaveConflict *conflict) {
        for (int row = 0; row < conflict->gridConflict->rowCount(); ++row)
            captions << conflict->gridConflict->item(row, 0)->text();
        conflict->findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
    });
    pressSave(*window);
    EXPECT_EQ(dialog.windows, 1);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("环节名称"), QStringLiteral("审核人员")}));
    EXPECT_TRUE(NoticeShown(QStringLiteral("审核环节设置保存成功")));
    EXPECT_EQ(flowOf(2).value(0), QStringLiteral("1 1 部门审核 1 管理员 1"));
}

// Opened while the server is away: the question; after 否 the window shows
// no value as read and 保存 cannot be pressed; after 是 the press opens it
// again with what is stored.
TEST_F(FlowInfoLostConnection, AWindowThatCouldNotReadHoldsNoValues)
{
    window->reject();
    window.reset();
    zelkor::client::RegisterApprovalWindows();
    for (const bool logIn : {false, true}) {
        SCOPED_TRACE(logIn ? "是" : "否");
        restartServer();
        QList<std::pair<QString, bool>> shown;  // the data type label and whether 保存 could be pressed
        QStringList names;
        ModalDriver<TFrmFlowInfo> opened([&](TFrmFlowInfo *w) {
            shown.append({w->lblDataName->text(), w->cxButton1->isEnabled()});
            for (QLineEdit *editor : w->edtName)
                names << editor->text();
            w->reject();
        });
        opened.answerYes = logIn;
        zelkor::client::RunAction([] {
            zelkor::client::FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmFlowInfo"),
                                                                   QStringLiteral("审核环节设置"), nullptr, {});
        });
        EXPECT_EQ(opened.questions, QStringList{zelkor::client::LogInAgainQuestion()});
        EXPECT_EQ(opened.warnings, QStringList());
        ASSERT_EQ(shown.size(), 1);
        if (logIn) {
            EXPECT_TRUE(shown[0].second);
            EXPECT_FALSE(shown[0].first.isEmpty());
            EXPECT_EQ(names.value(0), QStringLiteral("一级审核"));
        } else {
            EXPECT_FALSE(shown[0].second);
            EXPECT_EQ(names, QStringList(TFrmFlowInfo::kPhases, QString()));
        }
    }
}

} // namespace flowinfo_test
