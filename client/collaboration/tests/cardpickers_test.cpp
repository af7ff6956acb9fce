// The pickers of the collaboration cards, used as a person uses them: the
// card opened from its list's 增加, each "…" clicked, a row chosen in the
// picker and 选择 pressed. The edit shows the pick at once, on the new record
// and again on the saved one, and 保存 stores it.
#include "client/collaboration/collaborationwindows.h"
#include "client/collaboration/documentwindows.h"
#include "client/collaboration/tests/knowledgetesting.h"
#include "client/collaboration/tfrm_suggestlist.h"
#include "client/collaboration/tfrmannouncelist.h"
#include "client/collaboration/tfrmdocmgrlist.h"
#include "client/collaboration/tfrmthesauruslist.h"

#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/pickertesting.h"

#include <gtest/gtest.h>

namespace cardpickers_test {

using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::CheckPickerCard;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::PickerCard;
using zelkor::client::testing::TypeKeys;
using Dialog = zelkor::client::testing::PickerDialog;
using namespace knowledgetesting;

// Checks that a value chosen in a picker dialog reaches its card and then the account. The fixture
// fills the account with departments, a second employee and two categories of each kind, then logs
// in and registers the windows. The test describes each card as one row of a table and passes the
// rows one by one to the shared checker, so the steps are the same for each card and only the data
// differs. Every pick is given twice with different values, so the second cannot pass on what the
// first left behind.
class CardPickers : public ::testing::Test
{
protected:
    // Runs before the test body; a failed ASSERT here makes GoogleTest skip that body. The account
    // is seeded first, then the login follows, then the registration of the windows.
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        AddDepartments(f);  // 张三 works in 10 销售部
        AddOperator(f, 4, QStringLiteral("E004"), QStringLiteral("王五"), 10);
        // Two categories of each kind, as kind, code and name: the first is picked on the new
        // record, the second on the saved one.
        const char *const categories[][3] = {{"知识类别", "01", "安装"}, {"知识类别", "02", "售后"},
                                             {"建议类别", "11", "办公"}, {"建议类别", "12", "福利"},
                                             {"文档类别", "21", "合同"}, {"文档类别", "22", "报告"}};
        for (const auto &c : categories)
            AddCategory(f, QString::fromUtf8(c[0]), QLatin1String(c[1]), QString(), QString::fromUtf8(c[2]));
        ASSERT_TRUE(f.LogIn());
        zelkor::client::RegisterCollaborationWindows();
        zelkor::client::RegisterDocumentWindows();
    }
    ClientFixture f;
};

TEST_F(CardPickers, APickShowsAtOnceOnNewAndSavedRecordsAndIsSaved)
{
    // Each row holds the list's factory, the typing that fills the card, the pickers with both
    // picks, the query and the values expected after each round. The stored form differs by
    // column: picking 安装 stores code 01 and 销售部 stores 10, but the suggestion keeps the name 办公,
    // not code 11. Likewise 张三 is stored by name in the knowledge item and as id 2 in the
    // announcement.
    const PickerCard cards[] = {
        {"知识宝库", [] { return new zelkor::client::TFrmThesaurusList; },
         [](TZKRDataInfo *card) {
             TypeKeys(card, "EdtQUESTION", QStringLiteral("How to reset"));
             TypeKeys(card, "EDTKEYWORD", QStringLiteral("reset"));
         },
         {{"EdtTHESAURUSTYPENAME", "Btn_EdtTHESAURUSTYPENAME", Dialog::Tree, QStringLiteral("安装"), QStringLiteral("售后")},
          {"EdtDEPTNAME", "Btn_EdtDEPTNAME", Dialog::Tree, QStringLiteral("销售部"), QStringLiteral("技术部")},
          {"cxDBTextEdit1", "SpeedButton1", Dialog::Employee, QStringLiteral("张三"), QStringLiteral("王五")}},
         QStringLiteral("SELECT THESAURUSTYPE, VISIBLEDEPT, EXTEXT3 FROM THESAURUSINFO WHERE ID = %1"),
         {QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("张三")},
         {QStringLiteral("02"), QStringLiteral("20"), QStringLiteral("王五")}},
        {"系统公告", [] { return new zelkor::client::TFrmAnnounceList; },
         [](TZKRDataInfo *card) { TypeKeys(card, "EdtSUBJECT", QStringLiteral("Holiday")); },
         {{"EdtRELEASEUSER", "Btn_EdtRELEASEUSER", Dialog::Employee, QStringLiteral("张三"), QStringLiteral("王五"), true},
          {"EdtDEPTNAME", "Btn_EdtDEPTNAME", Dialog::Tree, QStringLiteral("销售部"), QStringLiteral("技术部")}},
         QStringLiteral("SELECT RELEASEUSERID, ANNDEPT FROM ANNOUNCEINFO WHERE ANNID = %1"),
         {QStringLiteral("2"), QStringLiteral("10")},
         {QStringLiteral("4"), QStringLiteral("20")}},
        {"建议", [] { return new zelkor::client::TFrm_SuggestList; },
         [](TZKRDataInfo *card) { TypeKeys(card, "EdtQUESTION", QStringLiteral("More coffee")); },
         {{"EdtSUGGESTTYPE", "Btn_EdtSUGGESTTYPE", Dialog::Tree, QStringLiteral("办公"), QStringLiteral("福利")}},
         QStringLiteral("SELECT SUGGESTTYPE FROM SUGGESTINFO WHERE ID = %1"),
         {QStringLiteral("办公")},
         {QStringLiteral("福利")}},
        {"文档", [] { return new zelkor::client::TFrmDocMgrList; },
         [](TZKRDataInfo *card) { TypeKeys(card, "EdtDOCSUBJECT", QStringLiteral("Contract")); },
         {{"EdtDOCTYPENAME", "Btn_EdtDOCTYPENAME", Dialog::Tree, QStringLiteral("合同"), QStringLiteral("报告")}},
         QStringLiteral("SELECT DOCTYPE FROM DOCMGRINFO WHERE ID = %1"),
         {QStringLiteral("21")},
         {QStringLiteral("22")}},
    };
    for (const PickerCard &card : cards)
        CheckPickerCard(card);
}

} // namespace cardpickers_test
