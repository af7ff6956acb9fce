// The work plan list over the real server: what each operator sees by his
// rights and the filters (quotes included), the pending items of the focused
// plan, and the rules for modifying and deleting.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrm_info.h"
#include "client/work/tfrmworkplanlist.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace workplanlist_test {

using zelkor::client::DM;
using zelkor::client::OperData;
using zelkor::client::TFrmWorkPlanList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoticeShown;
using zelkor::client::testing::RefusedForRight;
using namespace zelkor::client::work::testing;

// Built once during static initialization, so every row seeded in a run carries the same creation
// day, at nine o'clock.
const QString now = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00");

// Each test gets a new fixture with user 2 logged in and the list already open. User 2 starts with
// rights 9001 to 9003; a test that needs more grants them itself and reloads the rights.
class WorkPlanList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a server or a login.
        ASSERT_TRUE(f.ok());
        f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (5, 'D5', '销售部')"));
        // Users 2, 4 and 5 share department 5, while user 1 is not put in it. That is what
        // separates the department view from the view of all plans.
        f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 5 WHERE USERID = 2"));
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) "
                                       "VALUES (4, 'E004', '王五', 1, 1, 5)"));
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) "
                                       "VALUES (5, 'E005', '赵六', 2, 1, 5)"));
        // Plans: 1 of 管理员, 2 and 3 of 张三 (3 a year plan with a quote), 4 of 王五, 5 of departed 赵六.
        seed(1, 1, "管理员的计划", 2, "1", "0");
        // State and phase go into the statement as bare SQL text, so "NULL" stores a real null.
        // Plan 2 has neither and counts as never submitted, plan 3 has a state but no phase, and
        // plan 4 has phase 1, which the delete and modify rules tell apart.
        seed(2, 2, "张三的计划", 2, "NULL", "NULL");
        seed(3, 2, "O'Brien年度计划", 0, "1", "NULL");
        seed(4, 4, "王五的计划", 2, "1", "1");
        seed(5, 5, "赵六的计划", 2, "1", "0");
        // Pending and confirmed items lie in two tables. Both rows belong to plan 2 and even share
        // ID 1, so a list that read the wrong table would show the other text.
        f.execOnAccount(QStringLiteral("INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT, STATE) "
                                       "VALUES (1, 2, 0, '拜访客户', 1)"));
        f.execOnAccount(QStringLiteral("INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, STATE) "
                                       "VALUES (1, 2, 0, '已确认的', 1)"));
        for (const char *right : {"9001", "9002", "9003"})
            grant(right);
        ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
        // The list is created after the login and no search is started here: the first test reads
        // its rows straight away, so opening the list has to load them.
        list = std::make_unique<TFrmWorkPlanList>();
        list->show();
    }
    // Quotes in the subject are doubled, so O'Brien is stored with its single quote. The last
    // three values go through one arg call, which replaces them in a single pass; a percent sign
    // in the subject could not be taken for a later placeholder.
    void seed(int id, int user, const char *subject, int type, const char *state, const char *phase)
    {
        f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, PLANSTATE, CURPHASENUM) "
                                       "VALUES (%1, %2, '%3', %4, '%5', %6, %7)")
                            .arg(id).arg(user).arg(now).arg(type)
                            .arg(QString::fromUtf8(subject).replace(QLatin1Char('\''), QStringLiteral("''")),
                                 QLatin1String(state), QLatin1String(phase)));
    }
    // The row is matched on operator and right, so granting the same right again, as the filter
    // cases do with 9017, leaves one row. This changes the table only; a logged-in operator needs
    // LoadOperatorRights afterwards.
    void grant(const char *right)
    {
        f.execOnAccount(QStringLiteral("UPDATE OR INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '%1') MATCHING (OPERID, RIGHTCODE)").arg(QLatin1String(right)));
    }
    // Reads the shared table behind the list and sorts the IDs, so the expectations don't depend
    // on the order the list shows.
    QList<int> shownIds() const
    {
        QList<int> ids;
        zelkor::data::MemTable *t = DM->dtWorkPlanList;
        for (int row = 0; row < t->rowCount(); ++row)
            ids << t->value(row, t->fieldIndex(QStringLiteral("ID"))).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Moves the current record of the shared table, which the item tab and the modify and delete
    // buttons work on. The plan must be among the rows loaded by the last search.
    void focus(int id) { DM->dtWorkPlanList->locate({QStringLiteral("ID")}, {id}); }

    // Members are destroyed in reverse order, so the list goes before the fixture it works over.
    // Keep f declared first.
    ClientFixture f;
    std::unique_ptr<TFrmWorkPlanList> list;
};

TEST_F(WorkPlanList, EachOperatorSeesWhatHisRightsAndFiltersAllow)
{
    EXPECT_EQ(shownIds(), (QList<int>{2, 3}));  // his own only
    // Rights add up from case to case and are not taken back, so the department case has to stand
    // before the first one with 9017. With 9018 the result is 2, 3 and 4: plan 1 is outside the
    // department and the owner of plan 5 has left. The last text would match every plan if its
    // quote closed the literal, hence the empty list.
    const struct { const char *name; const char *right; const char *search; int type; bool hideDeparted; QList<int> ids; } cases[] = {
        {"department right", "9018", "", -1, true, {2, 3, 4}},
        {"all plans", "9017", "", -1, true, {1, 2, 3, 4}},
        {"departed employees too", "9017", "", -1, false, {1, 2, 3, 4, 5}},
        {"year plans", "9017", "", 0, false, {3}},
        {"subject with a quote", "9017", "O'Brien", -1, false, {3}},
        {"employee name", "9017", "王五", -1, false, {4}},
        {"department name", "9017", "销售", -1, false, {2, 3, 4, 5}},
        {"text that could end the literal", "9017", "' Or 1=1 Or ''='", -1, false, {}},
    };
    for (const auto &c : cases) {
        grant(c.right);
        OperData->LoadOperatorRights(2);
        // All three filters are set in each round, so nothing carries over from the case before.
        // The type is found by the item's data, not by its position in the box.
        list->cxFastFind->setText(QString::fromUtf8(c.search));
        list->TypeCombo->setCurrentIndex(list->TypeCombo->findData(c.type));
        list->cxNoLeave->setChecked(c.hideDeparted);
        list->dxBLBFindClick();
        EXPECT_EQ(shownIds(), c.ids) << c.name;
    }
}

TEST_F(WorkPlanList, TheEmployeeDrillDownSearchesAndTheBossViewCannotEdit)
{
    // Plan 4 belongs to user 4, so without 9017 the search for its owner would find nothing.
    grant("9017");
    OperData->LoadOperatorRights(2);
    list->ApplyRequest({{QStringLiteral("FindText"), QStringLiteral("王五")}, {QStringLiteral("HideEditButtons"), true}});
    list->dxBLBFindClick();
    EXPECT_EQ(shownIds(), (QList<int>{4}));
    for (QAction *action : {list->dxBLBAdd, list->dxBLBModify, list->dxBLBDelete, list->ApproveAction})
        EXPECT_FALSE(action->isVisible()) << action->text().toStdString();
    // An open list is searched again by name, as the boss view does.
    ASSERT_TRUE(QMetaObject::invokeMethod(list.get(), "SearchByUserName", Q_ARG(QString, QStringLiteral("张三"))));
    // No click on the search button comes before this: the invoked method has to run the search
    // itself, and replace the earlier name filter with the new one.
    EXPECT_EQ(shownIds(), (QList<int>{2, 3}));
}

TEST_F(WorkPlanList, TheItemsTabShowsThePendingItemsOfTheFocusedPlan)
{
    focus(2);
    ASSERT_TRUE(list->dtWorkPlanDetail->isOpen());
    ASSERT_EQ(list->dtWorkPlanDetail->rowCount(), 1);
    EXPECT_EQ(list->dtWorkPlanDetail->value(QStringLiteral("DETAILCONTEXT")).toString(), QStringLiteral("拜访客户"));
    // A press on the item shows its text in the shared preview.
    emit list->cxGrid2DBTableView2->pressed(list->cxGrid2DBTableView2->model()->index(0, 0));
    ASSERT_NE(zelkor::client::Tfrm_info::Instance(), nullptr);
    EXPECT_EQ(zelkor::client::Tfrm_info::Instance()->cxMemo1->toPlainText(), QStringLiteral("拜访客户"));
    EXPECT_TRUE(zelkor::client::Tfrm_info::Instance()->isVisible());
    // Plan 3 has no items, so the item table must empty when the focus moves and not keep the row
    // of plan 2.
    focus(3);
    EXPECT_EQ(list->dtWorkPlanDetail->rowCount(), 0);
}

TEST_F(WorkPlanList, ModifyAndDeleteFollowTheApprovalState)
{
    grant("9017");
    OperData->LoadOperatorRights(2);
    list->cxNoLeave->setChecked(false);
    list->dxBLBFindClick();
    // Plan 4 is both another's and already in approval. Without 9023 the ownership refusal is the
    // one expected, which fixes the order of the two checks. Plan 2 is the operator's own, so its
    // deletion gets as far as the check of the state.
    const struct { const char *name; int id; bool modify; const char *message; } cases[] = {
        {"another's plan", 1, true, "对不起，您不能修改他人数据！"},
        {"approved in part", 4, true, "对不起，您不能修改他人数据！"},
        {"delete another's plan", 4, false, "对不起，您不能删除他人数据！"},
        {"delete a plan never submitted", 2, false, "待审批的工作计划才能进行删除操作！"},
    };
    for (const auto &c : cases) {
        focus(c.id);
        // A new driver for each case starts with no warnings, so the comparison below sees only
        // the box of this click.
        ModalDriver<QWidget> driver;
        if (c.modify)
            list->dxBLBModifyClick();
        else
            list->dxBLBDeleteClick();
        // Refused for a missing 9023, the box names it.
        const QString refusal = QString::fromUtf8(c.message);
        EXPECT_EQ(driver.warnings, QStringList{refusal == QStringLiteral("对不起，您不能修改他人数据！")
                                                   ? RefusedForRight(refusal, QStringLiteral("9023"), QStringLiteral("修改他人数据"))
                                                   : refusal})
            << c.name;
    }
    // With 9023 the ownership check lets the same click on plan 4 through, and the approval check
    // behind it now answers.
    grant("9023");
    OperData->LoadOperatorRights(2);
    focus(4);
    {
        ModalDriver<QWidget> driver;
        list->dxBLBModifyClick();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("该工作计划已进入审批流程，无法进行修改！")});
    }
    // A submitted plan with a null phase can be deleted.
    focus(3);
    {
        ModalDriver<QWidget> driver;
        list->dxBLBDeleteClick();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您确定要删除当前记录吗？")});
    }
    EXPECT_TRUE(NoticeShown(QStringLiteral("删除成功！")));
    // Asks the database and not the list, so a row that only vanished from the screen would fail
    // here.
    EXPECT_TRUE(ReadRows(QStringLiteral("SELECT ID FROM WORKPLANINFO WHERE ID = 3"), {QStringLiteral("ID")}).isEmpty());
}

} // namespace workplanlist_test
