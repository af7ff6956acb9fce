// The administrator's day end to end: ADMIN makes a role and an operator, the
// operator logs in and sees the menus of his rights only, maintains the
// departments and a dictionary type, and the pick lists offer the new values.
#include "client/admin/adminwindows.h"
#include "client/admin/datadictview.h"
#include "client/admin/editgrid.h"
#include "client/admin/rightchecklist.h"
#include "client/admin/tests/admintesting.h"
#include "client/admin/tfrmdatadictlist.h"
#include "client/admin/tfrmdeptinfo.h"
#include "client/admin/tfrmdeptlist.h"
#include "client/admin/tfrmoperinfo.h"
#include "client/admin/tfrmoperlist.h"
#include "client/admin/tfrmroleinfo.h"
#include "client/admin/tfrmrolelist.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace adminscenario_test {

using zelkor::client::DM;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// Plays one administration scenario through the windows: a role and an operator are made in their
// dialogs, then that operator logs in to the main window and works with the rights he was given.
// The employee row of kWang is inserted first, since the operator dialog picks him as its user.
// ModalDriver handlers fill the dialogs while the triggering action runs, and openTab reaches the
// list windows through the form's actions. What was saved is then checked in reread tables and in
// a combo.
constexpr int kWang = 10;

// Returns void because the ASSERT macros leave a function with a plain return; the caller has to
// look at HasFatalFailure to learn that it stopped early.
void makeRoleAndOperator()
{
    zelkor::client::TFrmRoleList roles;
    // The window lives on the stack, so closing it must not make Qt delete it.
    roles.setAttribute(Qt::WA_DeleteOnClose, false);
    roles.show();
    {
        // The driver has to exist before tbAdd is triggered, as the handler works on the dialog
        // while the trigger is still running. The inner block ends the driver before the list is
        // used again.
        ModalDriver<zelkor::client::TFrmRoleInfo> driver([](zelkor::client::TFrmRoleInfo *dialog) {
            dialog->cxRoleName->setText(QStringLiteral("行政文员"));
            // The menus that the test later expects to be usable or denied depend on this set of
            // ticked rights.
            dialog->LVRight->SetTicked({QStringLiteral("1011"), QStringLiteral("1013"), QStringLiteral("9001"),
                                        QStringLiteral("9002")});
            EXPECT_TRUE(dialog->SaveClick());
            dialog->btnCancel->click();
        });
        roles.tbAdd->trigger();
        ASSERT_EQ(driver.windows, 1);
    }
    ASSERT_TRUE(roles.SelectItem(0, QStringLiteral("行政文员")));
    // The id of the new role is not known beforehand, so it is taken from the second text of the
    // selected row and ticked in the operator dialog below.
    const QString roleId = roles.SelectedTexts().value(1);
    roles.close();

    zelkor::client::TFrmOperList operators;
    operators.setAttribute(Qt::WA_DeleteOnClose, false);
    operators.show();
    ModalDriver<zelkor::client::TFrmOperInfo> driver([&](zelkor::client::TFrmOperInfo *dialog) {
        // W005 is also the USERNO of the employee inserted by the test, and it is entered before
        // the user is selected.
        dialog->cxOperNo->setText(QStringLiteral("W005"));
        dialog->btnSelectUser->click();
        dialog->cxIsUse->setChecked(true);
        dialog->LVRoleInfo->SetTicked({roleId});
        EXPECT_TRUE(dialog->SaveClick());
        dialog->btnCancel->click();
    });
    operators.tbAdd->trigger();
    ASSERT_EQ(driver.windows, 1);
    operators.close();
}

// The action must exist, because the result of FindAction is used at once. The window is found by
// its type among the form's children, so the result is null when the action opened no such window,
// which the callers assert.
template <typename W>
W *openTab(zelkor::client::TFrmMainForm &form, const char *action)
{
    form.FindAction(QLatin1String(action))->trigger();
    return form.findChild<W *>();
}

TEST(AdminScenario, AnOperatorMadeByTheAdministratorSeesHisMenusAndMaintainsWhatThePickListsOffer)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    zelkor::client::RegisterAdminWindows();
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE) "
                                   "VALUES (%1, 'W005', '王五', 'WW', 1, 1)").arg(kWang));
    makeRoleAndOperator();
    // A failed ASSERT ends just the helper; without this check the test would go on without the
    // role or the operator.
    if (HasFatalFailure())
        return;

    // From here a login through the main form is kWang's. The runner holds a reference to f, so it
    // must be taken away before f goes out of scope.
    zelkor::client::TZKRMainForm::SetLoginRunner([&f](QWidget *) { return f.LogIn(kWang, QStringLiteral("415306")); });
    auto form = std::make_unique<zelkor::client::TFrmMainForm>();
    form->exitWithoutQuestion = true;
    ASSERT_TRUE(form->InitApplication());
    const auto usable = [&](const char *name) {
        QAction *action = form->FindAction(QLatin1String(name));
        // The null test comes first, so an action that is missing counts as not usable, just like
        // a hidden or disabled one.
        return action && action->isVisible() && action->isEnabled();
    };
    EXPECT_TRUE(usable("ActDeptList"));
    EXPECT_TRUE(usable("ActDataDictList"));
    for (const char *denied : {"ActRoleList", "ActOperList", "ActSysConfig", "ActClassfy", "ActClientList"}) {
        SCOPED_TRACE(denied);
        EXPECT_FALSE(usable(denied));
    }

    // The departments: a new one is in the cached department table once it is read again.
    auto *depts = openTab<zelkor::client::TFrmDeptList>(*form, "ActDeptList");
    ASSERT_NE(depts, nullptr);
    {
        ModalDriver<zelkor::client::TFrmDeptInfo> driver([](zelkor::client::TFrmDeptInfo *dialog) {
            zelkor::client::testing::TypeText(dialog->cxName, QStringLiteral("行政部"));
            dialog->tbSave->trigger();
        });
        depts->tbAdd->trigger();
        ASSERT_EQ(driver.windows, 1);
    }
    DM->dtDeptInfo->close();
    DM->dtDeptInfo->open();
    EXPECT_TRUE(DM->dtDeptInfo->locate({QStringLiteral("DEPTNAME")}, {QStringLiteral("行政部")}));

    // A dictionary type: the new value is what the card's combo offers.
    auto *dict = openTab<zelkor::client::TFrmDataDictList>(*form, "ActDataDictList");
    ASSERT_NE(dict, nullptr);
    ASSERT_TRUE(dict->SelectDictType(QStringLiteral("付款方式")));
    dict->tbAddClick();
    auto *model = dict->cxGrid1->gridModel();
    // tbAddClick has put a new row into editing, and column 0 of that row takes the value; tbSave
    // then stores it.
    ASSERT_TRUE(model->setData(model->index(model->editingRow(), 0), QStringLiteral("月结九十天")));
    dict->tbSave->trigger();
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("保存成功")));
    DM->dtIniDataDict->close();
    DM->dtIniDataDict->open();
    // The dictionary table holds values of many types, so the filter is set and switched on before
    // the combo is filled from it.
    DM->dtIniDataDict->setFilter(QStringLiteral("DTTYPE = '付款方式'"));
    DM->dtIniDataDict->setFiltered(true);
    QComboBox combo;
    zelkor::client::FillComboFromTable(&combo, DM->dtIniDataDict, QStringLiteral("DTVALUE"));
    EXPECT_TRUE(zelkor::client::testing::ComboItems(&combo).contains(QStringLiteral("月结九十天")));

    // The form goes first, while the fixture it worked with still exists; then the runner that
    // refers to f is cleared so that no later test calls it.
    form.reset();
    zelkor::client::TZKRMainForm::SetLoginRunner({});
}

} // namespace adminscenario_test
