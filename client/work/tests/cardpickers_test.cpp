// The pickers of the work cards, used as a person uses them: the card opened
// from its list's 增加, each "…" clicked, a row chosen in the picker and 选择
// pressed. The edit shows the pick at once, on the new record and again on
// the saved one, and 保存 stores it.
#include "client/work/tests/worktesting.h"
#include "client/work/tfmreminder.h"
#include "client/work/tfrm_tasklistself.h"
#include "client/work/tfrmofficeloglist.h"
#include "client/work/workwindows.h"

#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/pickertesting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

namespace work_cardpickers_test {

using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::CheckPickerCard;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::PickerCard;
using zelkor::client::testing::TypeKeys;
using Dialog = zelkor::client::testing::PickerDialog;

class WorkCardPickers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        const char *const statements[] = {
            "INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, 'D10', '销售部')",
            "INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (20, 'D20', '技术部')",
            "UPDATE USERINFO SET USERDEPT = 10 WHERE USERID = 2",
            "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERDEPT, USERSTATE, USERTYPE, CREATEDATE) "
            "VALUES (4, 'E004', '王五', 'WW', 10, 1, 1, '2026-01-01 00:00:00')",
            "INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('办公类别', '31', '拜访')",
            "INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('办公类别', '32', '会议')",
        };
        for (const char *sql : statements)
            f.execOnAccount(QString::fromUtf8(sql));
        ASSERT_TRUE(f.LogIn());
        zelkor::client::RegisterWorkWindows();
    }
    ClientFixture f;
};

TEST_F(WorkCardPickers, APickShowsAtOnceOnNewAndSavedRecordsAndIsSaved)
{
    const PickerCard cards[] = {
        {"办公日志", [] { return new zelkor::client::TFrmOfficeLogList; },
         [](TZKRDataInfo *card) { TypeKeys(card, "EdtSUBJECT", QStringLiteral("Visit")); },
         {{"EdtLOGTYPENAME", "Btn_EdtLOGTYPENAME", Dialog::Tree, QStringLiteral("拜访"), QStringLiteral("会议")}},
         QStringLiteral("SELECT LOGTYPE FROM OFFICELOGINFO WHERE ID = %1"),
         {QStringLiteral("31")},
         {QStringLiteral("32")}},
        // The owner (分派给) is written as the task is saved.
        {"任务", [] { return new zelkor::client::TFrm_TaskListSelf; },
         [](TZKRDataInfo *card) { TypeKeys(card, "edtName1", QStringLiteral("Login page")); },
         {{"edtDept_id1", "btn_edtDept_id1", Dialog::Tree, QStringLiteral("销售部"), QStringLiteral("技术部")},
          {"edtBusiuser_id1", "btn_edtBusiuser_id", Dialog::Employee, QStringLiteral("张三"), QStringLiteral("王五")},
          {"edtBusiuser_id", "SpeedButton1", Dialog::Employee, QStringLiteral("王五"), QStringLiteral("张三")}},
         QStringLiteral("SELECT DEPTID, CREATERID, OWNERID FROM TASKINFO WHERE TASKID = %1"),
         {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("4")},
         {QStringLiteral("20"), QStringLiteral("4"), QStringLiteral("2")}},
    };
    for (const PickerCard &card : cards)
        CheckPickerCard(card);
}

// The reminder dialog of the customer card (设置提醒) is no card, but its
// category is picked the same way and shows at once on a new reminder too.
TEST_F(WorkCardPickers, TheReminderDialogShowsThePickedCategoryAtOnce)
{
    zelkor::client::Tfmreminder dialog;
    dialog.InitForm();
    dialog.show();
    TypeKeys(&dialog, "EdtSUBJECT", QStringLiteral("Call back"));
    ASSERT_TRUE(zelkor::client::testing::PickRow(dialog.Btn_EdtLOGTYPENAME, Dialog::Tree, QStringLiteral("拜访")));
    EXPECT_EQ(dialog.EdtLOGTYPENAME->text().toStdString(), "拜访");
    dialog.cxRadioGroup1->button(0)->click();
    dialog.Button1->click();
    ASSERT_EQ(dialog.Mode, 2);
    EXPECT_EQ(zelkor::client::work::testing::LogValue(dialog.RecordID, QStringLiteral("LOGTYPE")).toString().toStdString(), "31");
}

} // namespace work_cardpickers_test
