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
#include "platform/widgets/datagrid.h"
#include "server/core/servercore.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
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

// 保存 says in the window that it saved, also when nothing had changed, and
// keeps saying it beside the buttons until the next change: the corner
// notice slides away after a few seconds, far from the window.
TEST_F(FlowInfo, SaveSaysItSavedInTheWindowUntilTheNextChange)
{
    const QRegularExpression saved(QStringLiteral("^审核环节设置保存成功（\\d{1,2}:\\d{2}:\\d{2}）$"));
    goToType(2);
    EXPECT_TRUE(window->lblSaved->text().isEmpty());
    QTest::mouseClick(window->cxButton1, Qt::LeftButton);
    EXPECT_TRUE(saved.match(window->lblSaved->text()).hasMatch()) << window->lblSaved->text().toStdString();
    EXPECT_TRUE(window->lblSaved->isVisible());

    // Typing a phase's name takes it back; the next 保存 says it again, over what it stored.
    window->edtName[0]->setFocus();
    window->edtName[0]->selectAll();
    zelkor::client::testing::TypeText(window->edtName[0], QStringLiteral("部门审核"));
    EXPECT_TRUE(window->lblSaved->text().isEmpty());
    QTest::mouseClick(window->cxButton1, Qt::LeftButton);
    EXPECT_TRUE(saved.match(window->lblSaved->text()).hasMatch()) << window->lblSaved->text().toStdString();
    EXPECT_EQ(flowOf(2).value(0), QStringLiteral("1 1 部门审核 1  "));

    // So does a changed count, and another flow.
    window->cbxPhaseNum->setCurrentIndex(1);
    EXPECT_TRUE(window->lblSaved->text().isEmpty());
    QTest::mouseClick(window->cxButton1, Qt::LeftButton);
    EXPECT_TRUE(saved.match(window->lblSaved->text()).hasMatch());
    goToType(3);
    EXPECT_TRUE(window->lblSaved->text().isEmpty());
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
// the fields as the window shows them, with their phase, and the choice made
// there is stored.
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
    EXPECT_EQ(captions, (QStringList{QStringLiteral("一级审核环节的环节名称"), QStringLiteral("一级审核环节的审核人员")}));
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


// A click on the flow of the data type in the grid, as a person clicks.
void clickType(TFrmFlowInfo &w, int dataType)
{
    zelkor::widgets::DataGrid *grid = w.cxGrid1DBTableView1;
    auto *flows = w.dtFlowInfo;
    int row = -1;
    for (int r = 0; r < flows->rowCount(); ++r) {
        if (flows->value(r, flows->fieldIndex(QStringLiteral("DATATYPE"))).toInt() == dataType)
            row = r;
    }
    ASSERT_GE(row, 0);
    int column = 0;
    while (column < grid->model()->columnCount() && grid->isColumnHidden(column))
        ++column;
    const QModelIndex at = grid->model()->index(row, column);
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
}

int shownType(const TFrmFlowInfo &w)
{
    return w.dtFlowInfo->value(QStringLiteral("DATATYPE")).toInt();
}

// What the grid's 审核级数 column shows of the data type's flow.
QString gridCount(const TFrmFlowInfo &w, int dataType)
{
    zelkor::widgets::DataGrid *grid = w.cxGrid1DBTableView1;
    auto *flows = w.dtFlowInfo;
    for (int r = 0; r < flows->rowCount(); ++r) {
        if (flows->value(r, flows->fieldIndex(QStringLiteral("DATATYPE"))).toInt() != dataType)
            continue;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("审核级数"))
                return grid->model()->index(r, c).data().toString();
        }
    }
    return QString();
}

// Two windows open on the settings (two operators). The first sets a flow to
// 二级审核 with approvers and saves; the other, opened earlier, renames phase 1
// of that flow and saves, having clicked the flow before or after the first
// one's save. The flow still ends after phase 2, and the second window shows
// the stored count when it clicks the flow and after its save.
TEST_F(FlowInfo, AFlowIsReadWholeWhenClickedAndAStaleCountNeverEndsItEarly)
{
    for (const bool clickedBefore : {false, true}) {
        SCOPED_TRACE(clickedBefore ? "clicked before the other's save" : "clicked after the other's save");
        f.execOnAccount(QStringLiteral("DELETE FROM USERFLOWPHASE"));
        f.execOnAccount(QStringLiteral("UPDATE FLOWINFO SET PHASECOUNT = 1"));
        f.execOnAccount(QStringLiteral("UPDATE FLOWPHASE SET PHASENAME = CASE PHASENUM WHEN 1 THEN '一级审核' WHEN 2 "
                                       "THEN '二级审核' ELSE PHASENAME END, PHASEUSER = '', ISFINISH = IIF(PHASENUM = 1, 1, 0)"));
        window = std::make_unique<TFrmFlowInfo>();
        window->InitFlows();
        window->show();
        clickType(*window, 1);
        ASSERT_EQ(shownType(*window), 1);
        if (clickedBefore)
            clickType(*window, 2);

        TFrmFlowInfo first;
        first.InitFlows();
        first.show();
        clickType(first, 2);
        ASSERT_EQ(shownType(first), 2);
        chooseLevel(first, 2);
        pickByButton(first, 1, {1});
        pickByButton(first, 2, {2});
        pressSave(first);
        ASSERT_EQ(storedFlow(f, 2), (QStringList{QStringLiteral("2"), QStringLiteral("1 一级审核 0 管理员"),
                                                 QStringLiteral("2 二级审核 1 张三"), QStringLiteral("3 三级审核 0 "),
                                                 QStringLiteral("1:1"), QStringLiteral("2:2")}));
        first.reject();

        if (!clickedBefore) {
            clickType(*window, 2);
            EXPECT_EQ(window->cbxPhaseNum->currentIndex(), 1);
            EXPECT_EQ(gridCount(*window, 2), QStringLiteral("2"));
            EXPECT_EQ(window->edtUser[1]->text(), QStringLiteral("张三"));
        }
        ASSERT_EQ(shownType(*window), 2);
        typeName(*window, 1, QStringLiteral("部门审核"));
        {
            ModalDriver<QWidget> person;
            pressSave(*window);
            EXPECT_EQ(person.warnings, QStringList());
        }
        EXPECT_TRUE(NoticeShown(QStringLiteral("审核环节设置保存成功")));
        EXPECT_EQ(storedFlow(f, 2), (QStringList{QStringLiteral("2"), QStringLiteral("1 部门审核 0 管理员"),
                                                 QStringLiteral("2 二级审核 1 张三"), QStringLiteral("3 三级审核 0 "),
                                                 QStringLiteral("1:1"), QStringLiteral("2:2")}));
        // What is stored is what the window shows now.
        EXPECT_EQ(window->cbxPhaseNum->currentIndex(), 1);
        EXPECT_EQ(gridCount(*window, 2), QStringLiteral("2"));
        EXPECT_TRUE(window->edtName[1]->isEnabled());
        EXPECT_EQ(window->edtUser[1]->text(), QStringLiteral("张三"));
        window->reject();
    }
}

// Another operator stored 张三 as phase 1's approver (and a second phase)
// while this window picked 管理员: the dialog names the phase, and the
// approvers stored are exactly the ones chosen there, with the window showing
// what is stored after the save.
TEST_F(FlowInfo, AnApproverConflictNamesThePhaseAndStoresExactlyTheChoice)
{
    const auto ids = ReadRows(QStringLiteral("SELECT F.ID, P.ID AS PHASEID FROM FLOWINFO F JOIN FLOWPHASE P ON P.FLOWID = F.ID "
                                             "WHERE F.DATATYPE = 2 AND P.PHASENUM = 1"),
                              {QStringLiteral("ID"), QStringLiteral("PHASEID")});
    ASSERT_EQ(ids.size(), 1);
    for (const bool keepMine : {true, false}) {
        SCOPED_TRACE(keepMine ? "您的输入" : "当前存储值");
        f.execOnAccount(QStringLiteral("DELETE FROM USERFLOWPHASE"));
        f.execOnAccount(QStringLiteral("UPDATE FLOWINFO SET PHASECOUNT = 1"));
        f.execOnAccount(QStringLiteral("UPDATE FLOWPHASE SET PHASEUSER = '', ISFINISH = IIF(PHASENUM = 1, 1, 0)"));
        window = std::make_unique<TFrmFlowInfo>();
        window->InitFlows();
        window->show();
        clickType(*window, 2);
        ASSERT_EQ(shownType(*window), 2);

        zelkor::client::testing::SecondSession other(f.port(), ClientFixture::accountName(), 2, QStringLiteral("secret"));
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other.Read(QStringLiteral("FLOWPHASE"), {{QStringLiteral("ID"), ids[0][1]}}));
        other.Set(QStringLiteral("PHASEUSER"), QStringLiteral("张三"));
        other.Set(QStringLiteral("ISFINISH"), 0);
        other.Save();
        ASSERT_TRUE(other.Read(QStringLiteral("FLOWINFO"), {{QStringLiteral("ID"), ids[0][0]}}));
        other.Set(QStringLiteral("PHASECOUNT"), 2);
        other.Save();
        other.Execute(QStringLiteral("UPDATE FLOWPHASE SET ISFINISH = 1 WHERE FLOWID = %1 AND PHASENUM = 2").arg(ids[0][0].toInt()));
        other.Execute(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) "
                                     "VALUES (GEN_ID(Gen_USERFLOWPHASE, 1), %1, 1, 2)").arg(ids[0][0].toInt()));

        pickByButton(*window, 1, {1});
        QStringList captions;
        ModalDriver<zelkor::client::TFrmSaveConflict> dialog([&](zelkor::client::TFrmSaveConflict *conflict) {
            for (int row = 0; row < conflict->gridConflict->rowCount(); ++row)
                captions << conflict->gridConflict->item(row, 0)->text();
            if (!keepMine) {
                for (QRadioButton *stored : conflict->findChildren<QRadioButton *>()) {
                    if (stored->objectName().startsWith(QStringLiteral("stored_")))
                        stored->click();
                }
            }
            conflict->findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        });
        pressSave(*window);
        EXPECT_EQ(dialog.windows, 1);
        EXPECT_EQ(captions, QStringList{QStringLiteral("一级审核环节的审核人员")});
        EXPECT_TRUE(NoticeShown(QStringLiteral("审核环节设置保存成功")));
        const QString approver = keepMine ? QStringLiteral("管理员") : QStringLiteral("张三");
        EXPECT_EQ(storedFlow(f, 2), (QStringList{QStringLiteral("2"), QStringLiteral("1 一级审核 0 ") + approver,
                                                 QStringLiteral("2 二级审核 1 "), QStringLiteral("3 三级审核 0 "),
                                                 keepMine ? QStringLiteral("1:1") : QStringLiteral("1:2")}));
        EXPECT_EQ(window->cbxPhaseNum->currentIndex(), 1);
        EXPECT_EQ(window->edtUser[0]->text(), approver);
        window->reject();
    }
}

// A click on another flow while the server was restarted asks; after 是 and
// the login the click runs again on the flow clicked, the grid, its marker
// and the editors on it; after 否 the grid shows the flow the editors show.
TEST_F(FlowInfoLostConnection, AClickThatAskedRunsAgainOnTheFlowClicked)
{
    for (const bool logIn : {true, false}) {
        SCOPED_TRACE(logIn ? "是" : "否");
        if (!logIn) {
            // Back on a flow other than the one to be clicked, while connected.
            clickType(*window, 2);
            ASSERT_EQ(shownType(*window), 2);
        }
        ASSERT_EQ(shownType(*window), 2);
        const QString shownName = window->lblDataName->text();
        restartServer();
        {
            ModalDriver<QWidget> person;
            person.answerYes = logIn;
            clickType(*window, 3);
            EXPECT_EQ(person.questions, QStringList{zelkor::client::LogInAgainQuestion()});
            EXPECT_EQ(person.warnings, QStringList());
        }
        const int expected = logIn ? 3 : 2;
        EXPECT_EQ(shownType(*window), expected);
        EXPECT_EQ(window->cxGrid1DBTableView1->currentIndex().row(), window->dtFlowInfo->currentRow());
        if (logIn)
            EXPECT_NE(window->lblDataName->text(), shownName);
        else
            EXPECT_EQ(window->lblDataName->text(), shownName);
        EXPECT_EQ(window->lblDataName->text(), window->dtFlowInfo->value(QStringLiteral("DATANAME")).toString());
        if (!logIn) {
            // The next click asks again; 是 moves.
            ModalDriver<QWidget> person;
            clickType(*window, 3);
            EXPECT_EQ(person.questions, QStringList{zelkor::client::LogInAgainQuestion()});
            EXPECT_EQ(shownType(*window), 3);
        }
    }
}


// Both operators changed the count: the dialog asks about the count alone (by
// its levels), and the phase that ends the flow follows the count chosen.
TEST_F(FlowInfo, ACountBothChangedIsAskedAndTheFlowEndsWhereTheChosenCountSays)
{
    const auto ids = ReadRows(QStringLiteral("SELECT F.ID FROM FLOWINFO F WHERE F.DATATYPE = 2"), {QStringLiteral("ID")});
    ASSERT_EQ(ids.size(), 1);
    const int flowId = ids[0][0].toInt();
    for (const bool keepMine : {true, false}) {
        SCOPED_TRACE(keepMine ? "您的输入" : "当前存储值");
        f.execOnAccount(QStringLiteral("UPDATE FLOWINFO SET PHASECOUNT = 1"));
        f.execOnAccount(QStringLiteral("UPDATE FLOWPHASE SET ISFINISH = IIF(PHASENUM = 1, 1, 0)"));
        window = std::make_unique<TFrmFlowInfo>();
        window->InitFlows();
        window->show();
        clickType(*window, 2);
        ASSERT_EQ(window->cbxPhaseNum->currentIndex(), 0);

        zelkor::client::testing::SecondSession other(f.port(), ClientFixture::accountName(), 2, QStringLiteral("secret"));
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other.Read(QStringLiteral("FLOWINFO"), {{QStringLiteral("ID"), flowId}}));
        other.Set(QStringLiteral("PHASECOUNT"), 2);
        other.Save();
        other.Execute(QStringLiteral("UPDATE FLOWPHASE SET ISFINISH = IIF(PHASENUM = 2, 1, 0) WHERE FLOWID = %1").arg(flowId));

        chooseLevel(*window, 3);
        QStringList lines;
        ModalDriver<zelkor::client::TFrmSaveConflict> dialog([&](zelkor::client::TFrmSaveConflict *conflict) {
            for (int row = 0; row < conflict->gridConflict->rowCount(); ++row) {
                QStringList texts{conflict->gridConflict->item(row, 0)->text()};
                for (QRadioButton *choice : conflict->gridConflict->findChildren<QRadioButton *>())
                    texts << choice->text();
                lines << texts.join(QLatin1Char('|'));
            }
            if (!keepMine)
                conflict->findChild<QRadioButton *>(QStringLiteral("stored_PHASECOUNT"))->click();
            conflict->findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        });
        pressSave(*window);
        EXPECT_EQ(dialog.windows, 1);
        EXPECT_EQ(lines, QStringList{QStringLiteral("审核环节数|三级审核|二级审核")});
        EXPECT_TRUE(NoticeShown(QStringLiteral("审核环节设置保存成功")));
        const int count = keepMine ? 3 : 2;
        const QStringList stored = storedFlow(f, 2);
        EXPECT_EQ(stored.value(0), QString::number(count));
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(stored.value(n).section(QLatin1Char(' '), 2, 2), n == count ? QStringLiteral("1") : QStringLiteral("0")) << n;
        EXPECT_EQ(window->cbxPhaseNum->currentIndex(), count - 1);
        window->reject();
    }
}

} // namespace flowinfo_test
