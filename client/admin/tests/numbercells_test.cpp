// The number cells of the administration grids typed into as a person does,
// against the real server: the 数量 of a role's work item and the 排序码 of a
// dictionary value. Letters typed among the digits do nothing, a paste with
// letters is refused in Chinese (never the data layer's English), the
// keyboard stays on the cell, and the digits typed after the refusal are what
// the database holds after 保存.
#include "client/admin/datadictview.h"
#include "client/admin/editgrid.h"
#include "client/admin/tests/admintesting.h"
#include "client/admin/tfrmdatadictlist.h"
#include "client/admin/tfrmroleinfo.h"
#include "client/admin/troledata.h"
#include "client/admin/workitemspage.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/uitesting.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace numbercells_test {

using admin_testing::Rows;
using zelkor::client::EditGrid;
using zelkor::client::TFrmDataDictList;
using zelkor::client::TFrmRoleInfo;
using zelkor::client::TRoleData;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::TypeKeysAtFocus;
using zelkor::client::testing::TypeText;

const QString kRefused = QStringLiteral("输入的数据无效，请重新输入！");

QLineEdit *openEditor(EditGrid *grid)
{
    return qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
}

// With the number cell current and the grid holding the keyboard: "x5y"
// typed, "3z" pasted with Ctrl+V, then "2" typed. The cell's editor holds
// "52" afterwards, still open. The boxes go to the answerer.
void typeDigitsLettersAndAPaste(EditGrid *grid, int column, const ModalBoxAnswerer &answerer)
{
    EXPECT_EQ(grid->currentIndex().column(), column);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    TypeKeysAtFocus(QStringLiteral("x5y"));
    QLineEdit *editor = openEditor(grid);
    ASSERT_NE(editor, nullptr) << "the cell opened its editor";
    EXPECT_EQ(editor->text(), QStringLiteral("5")) << "letters typed do nothing";
    EXPECT_TRUE(answerer.texts().isEmpty()) << "letters typed are no refusal to tell";

    QGuiApplication::clipboard()->setText(QStringLiteral("3z"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(answerer.texts(), QStringList{kRefused});
    // The window manager gives the window its activation back when the box closes.
    QApplication::setActiveWindow(grid->window());
    EXPECT_EQ(openEditor(grid), editor) << "the cell stays open";
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the keyboard is back on the cell";
    EXPECT_EQ(editor->text(), QStringLiteral("5")) << "the refused paste changed nothing";

    TypeKeysAtFocus(QStringLiteral("2"));
    EXPECT_EQ(editor->text(), QStringLiteral("52"));
}

// No box of the windows shows English (the data layer's words).
void expectChineseOnly(const QStringList &texts)
{
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    for (const QString &text : texts)
        EXPECT_FALSE(latinWord.match(text).hasMatch()) << text.toStdString();
}

TEST(NumberCells, TheCountOfARolesWorkItemTakesDigitsOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    for (const char *table : {"OPERROLE", "ROLEWORK", "ROLERIGHT", "ROLEINFO"})
        f.execOnAccount(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    f.execOnAccount(QStringLiteral("INSERT INTO WORKINFO (WORKID, WORKNAME, WORKLEVEL) VALUES (11, '拜访客户', 1)"));

    TRoleData role;
    role.ClearRole();
    TFrmRoleInfo dialog(&role);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ModalBoxAnswerer answerer;
    dialog.cxRoleName->setFocus();
    TypeText(dialog.cxRoleName, QStringLiteral("区域经理"));
    QTabBar *tabs = dialog.PageControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(dialog.PageControl->currentIndex(), 1);

    // 添加 opens the work cell of a new row; its name is typed and Enter goes on to 数量.
    EditGrid *grid = dialog.WorkPage->Grid;
    QTest::mouseClick(dialog.WorkPage->btnAdd, Qt::LeftButton);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    TypeText(QApplication::focusWidget(), QStringLiteral("拜访客户"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();  // the view writes an Enter's value once control returns

    typeDigitsLettersAndAPaste(grid, 2, answerer);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    EXPECT_EQ(answerer.texts(), (QStringList{kRefused, QStringLiteral("角色信息 数据保存完成！")}));
    expectChineseOnly(answerer.texts());
    EXPECT_EQ(Rows(QStringLiteral("SELECT WORKID, NUM FROM ROLEWORK")), QStringList{"11|52"});
}

TEST(NumberCells, TheSortCodeOfADictionaryValueTakesDigitsOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.execOnAccount(QStringLiteral("DELETE FROM DATADICTINFO WHERE DTTYPE = '职务'"));
    TFrmDataDictList list;
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    ModalBoxAnswerer answerer;
    ASSERT_EQ(list.DictType(), QStringLiteral("职务"));
    auto *bar = list.findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);

    // 增加 opens the name cell of a new row; Enter goes on cell by cell to 排序码.
    QTest::mouseClick(bar->widgetForAction(list.tbAdd), Qt::LeftButton);
    EditGrid *grid = list.cxGrid1;
    ASSERT_NE(openEditor(grid), nullptr);
    TypeText(openEditor(grid), QStringLiteral("高级经理"));
    for (int cell = 0; cell < 3; ++cell) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }

    typeDigitsLettersAndAPaste(grid, 3, answerer);
    // 保存 from the tool bar with the cell still open.
    QTest::mouseClick(bar->widgetForAction(list.tbSave), Qt::LeftButton);
    EXPECT_EQ(answerer.texts(), QStringList{kRefused});
    expectChineseOnly(answerer.texts());
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("保存成功")));
    EXPECT_EQ(Rows(QStringLiteral("SELECT DTVALUE, TAG FROM DATADICTINFO WHERE DTTYPE = '职务'")),
              QStringList{"高级经理|52"});
    list.close();
}

} // namespace numbercells_test
