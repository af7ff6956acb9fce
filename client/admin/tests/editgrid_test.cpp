// The in-place editing grid through its cell editors, as the user types.
#include "client/admin/datadictview.h"
#include "client/admin/editgrid.h"
#include "client/admin/tests/admintesting.h"
#include "client/admin/tfrmdatadictinfo.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace editgrid_test {

using admin_testing::Rows;
using zelkor::client::TFrmDataDictInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::data::MemTable;

// Opens the cell's editor, types the text and commits it with Enter.
void typeIntoCell(zelkor::client::EditGrid *grid, int row, int column, const QString &text)
{
    const QModelIndex at = grid->model()->index(row, column);
    grid->setCurrentIndex(at);
    grid->edit(at);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the cell's editor has the focus";
    editor->selectAll();
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
}

TEST(EditGrid, CellEditorsWriteExistingAndNewRowsAndLeavingARowPostsIt)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QString type = QStringLiteral("测试类型丁");
    f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, DTPYM, TAG) VALUES (9101, '%1', '甲', 'J', 1)").arg(type));
    TFrmDataDictInfo editor;
    editor.LoadDictType(type);
    editor.show();
    QApplication::setActiveWindow(&editor);
    MemTable *table = editor.View()->Table();

    // An existing row: the value goes into its edit buffer and stays shown.
    typeIntoCell(editor.cxGrid1, 0, 0, QStringLiteral("乙"));
    EXPECT_EQ(table->state(), MemTable::State::Edit);
    EXPECT_EQ(editor.cxGrid1->model()->index(0, 0).data().toString(), QStringLiteral("乙"));

    // A new row shows as the last line while it is added; moving back to the
    // first row posts it through the rule (its code computed).
    editor.tbAddClick();
    ASSERT_EQ(editor.cxGrid1->model()->rowCount(), 2);
    typeIntoCell(editor.cxGrid1, 1, 0, QStringLiteral("丙丁"));
    EXPECT_EQ(table->state(), MemTable::State::Insert);
    editor.cxGrid1->setCurrentIndex(editor.cxGrid1->model()->index(0, 2));
    EXPECT_EQ(table->state(), MemTable::State::Browse);
    ASSERT_TRUE(editor.SaveDict(false));
    EXPECT_EQ(Rows(QStringLiteral("SELECT DTVALUE, DTPYM FROM DATADICTINFO WHERE DTTYPE = '%1' ORDER BY DTVALUE").arg(type)),
              (QStringList{"丙丁|BD", "乙|Y"}));

    // A new row left without a value is refused and keeps the user on it.
    editor.tbAddClick();
    {
        ModalBoxAnswerer answerer;
        editor.cxGrid1->setCurrentIndex(editor.cxGrid1->model()->index(0, 0));
        ASSERT_TRUE(ClientFixture::waitFor([&] { return !answerer.texts().isEmpty(); }));
        EXPECT_EQ(answerer.texts(), QStringList{"名称 不能为空！"});
    }
    EXPECT_EQ(table->state(), MemTable::State::Insert);
    ASSERT_TRUE(ClientFixture::waitFor([&] { return editor.cxGrid1->currentIndex().row() == 2; }));
    table->cancel();
    editor.close();
}

} // namespace editgrid_test
