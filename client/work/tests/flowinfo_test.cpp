// The approval phase settings over the real server: a flow's phases and
// approvers saved in one update, copied to every type, the refusals and the
// question on leaving a changed flow, and the next approval seeing the
// change without a new login.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmflowinfo.h"
#include "client/work/workapproval.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>

namespace flowinfo_test {

using zelkor::client::DM;
using zelkor::client::TFrmAddText;
using zelkor::client::TFrmFindOperator;
using zelkor::client::TFrmFlowInfo;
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

} // namespace flowinfo_test
