// The dictionary window, the dictionary editor and the classification centre
// against the real server.
#include "client/admin/adminwindows.h"
#include "client/admin/datadictview.h"
#include "client/admin/editgrid.h"
#include "client/admin/tests/admintesting.h"
#include "client/admin/tfrm_classfy.h"
#include "client/admin/tfrmdatadictinfo.h"
#include "client/admin/tfrmdatadictlist.h"
#include "client/framework/classify/tzkrclassifyinfo.h"
#include "client/framework/dialogs/datadictlauncher.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/delta.h"
#include "platform/data/tablestream.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

namespace datadict_test {

using admin_testing::Rows;
using zelkor::client::DataDictView;
using zelkor::client::DM;
using zelkor::client::TFrm_Classfy;
using zelkor::client::TFrmDataDictInfo;
using zelkor::client::TFrmDataDictList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::data::MemTable;

// Tests the dictionary editor, the dictionary list and the classification window with a logged-in
// fixture, checking both the tables in memory and the rows stored in the account. Seeds go
// straight into the account by SQL, past the client's cached tables. Typed values go into a grid
// row that is being edited, are posted to the table in memory and reach the account with a save.
// Several tests hold the two apart by refusing, failing or cancelling that save. ModalDriver and
// ModalBoxAnswerer answer the dialogs and record their texts.
void seedValue(ClientFixture &f, int id, const QString &type, const QString &value, const QString &pym, int tag)
{
    f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, DTPYM, TAG) VALUES (%1, '%2', '%3', '%4', %5)")
                        .arg(id)
                        .arg(type, value, pym)
                        .arg(tag));
}

// Types a value into the grid's first column of the row being edited.
void typeValue(zelkor::client::EditGrid *grid, int column, const QString &text)
{
    // A row must already be in editing, as after tbAddClick, since editingRow() chooses the
    // target. A failed ASSERT leaves just this helper and not the calling test.
    auto *model = grid->gridModel();
    ASSERT_TRUE(model->setData(model->index(model->editingRow(), column), text));
}

// Lists the rows in the table's present order and under its present filter, so comparing two
// results shows whether the view has changed.
QStringList visibleValues(MemTable *table)
{
    QStringList values;
    for (int r = 0; r < table->rowCount(); ++r)
        values << table->value(r, table->fieldIndex(QStringLiteral("DTVALUE"))).toString();
    return values;
}

TEST(DataDictEditor, AValueAddedForACardsTypeIsOfferedByItsComboAndTheWindowKeepsItsView)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    zelkor::client::RegisterAdminWindows();
    DM->dtDataDictInfo->open();  // as the login of the program opens it
    // Inserted after the cached dictionary was opened; the window must still show 经理 when it comes
    // up.
    seedValue(f, 9001, QStringLiteral("职务"), QStringLiteral("经理"), QStringLiteral("JL"), 1);
    const QString type = QStringLiteral("任务[扩展字段3]");

    std::unique_ptr<QWidget> tab(zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmDataDictList")));
    auto *list = qobject_cast<TFrmDataDictList *>(tab.get());
    ASSERT_NE(list, nullptr);
    // The unique_ptr owns the window, so deletion on close would destroy it a second time.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    ASSERT_EQ(list->DictType(), QStringLiteral("职务"));
    // The filter and the values are noted before the editor opens, because the editor works on
    // another type and must leave this window's view as it was.
    const QString listFilter = list->View()->Table()->filter();
    const QStringList listValues = visibleValues(list->View()->Table());
    EXPECT_TRUE(listValues.contains(QStringLiteral("经理")));

    QString caption, columnCaption;
    // The handler runs inside ShowDataDictInfo, so the captions are copied out to be compared
    // after the editor has closed.
    ModalDriver<TFrmDataDictInfo> driver([&](TFrmDataDictInfo *editor) {
        caption = editor->windowTitle();
        columnCaption = editor->cxGrid1->gridModel()->headerData(0, Qt::Horizontal).toString();
        editor->tbAddClick();
        typeValue(editor->cxGrid1, 0, QStringLiteral("高优先"));
        // Column 2 ends up in TAG and column 0 in DTVALUE, as the stored row below shows.
        typeValue(editor->cxGrid1, 2, QStringLiteral("3"));
        editor->tbClose->trigger();  // asks to save; Yes
    });
    zelkor::client::ShowDataDictInfo(type);
    EXPECT_EQ(driver.windows, 1);
    EXPECT_EQ(caption, type + QStringLiteral("维护"));
    EXPECT_EQ(columnCaption, type);
    EXPECT_EQ(driver.questions, QStringList{"当前数据还未保存，保存当前数据吗？"});
    // The code GYX was not typed: it is made from the initials of 高优先 (gao, you, xian) when the
    // row is posted.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DTTYPE, DTVALUE, DTPYM, TAG FROM DATADICTINFO WHERE DTTYPE = '%1'").arg(type)),
              QStringList{type + QStringLiteral("|高优先|GYX|3")});

    // A card refills its combo from the dictionary after the editor closes.
    DM->dtIniDataDict->close();
    DM->dtIniDataDict->open();
    // The type contains brackets, and the filter has to match it as plain text.
    DM->dtIniDataDict->setFilter(QStringLiteral("DTTYPE = '%1'").arg(type));
    DM->dtIniDataDict->setFiltered(true);
    QComboBox combo;
    zelkor::client::FillComboFromTable(&combo, DM->dtIniDataDict, QStringLiteral("DTVALUE"));
    EXPECT_EQ(zelkor::client::testing::ComboItems(&combo), QStringList{"高优先"});
    // The cached dictionary holds it too, and the window shows what it showed.
    EXPECT_TRUE(DM->dtDataDictInfo->locate({QStringLiteral("DTVALUE")}, {QStringLiteral("高优先")}));
    EXPECT_EQ(list->View()->Table()->filter(), listFilter);
    EXPECT_EQ(visibleValues(list->View()->Table()), listValues);
    list->close();
}

TEST(DataDictEditor, TheBeforePostRuleRefusesEmptyAndOverlongValuesAndKeepsTheCodeOfBlanks)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QString type = QStringLiteral("测试类型甲");
    seedValue(f, 9002, type, QStringLiteral("汉族"), QStringLiteral("HZ"), 1);
    DataDictView view;
    view.Open();
    view.SetType(type);
    MemTable *table = view.Table();
    // With a single row in view, the edit that follows is sure to work on 汉族.
    ASSERT_EQ(table->rowCount(), 1);

    // A blank value passes and keeps the code it had.
    table->edit();
    // Three blanks are not the same as empty: the value is accepted as it stands, and the row
    // keeps HZ although blanks yield no code of their own.
    table->setValue(QStringLiteral("DTVALUE"), QStringLiteral("   "));
    ASSERT_TRUE(view.PostRow());
    EXPECT_EQ(table->value(QStringLiteral("DTPYM")).toString(), QStringLiteral("HZ"));

    const struct {
        const char *what;
        // A QVariant, so that the first case can be a null value. The second case has 51
        // characters, one more than the 50 its warning allows.
        QVariant value;
        const char *warning;
    } refused[] = {
        {"empty", QVariant(), "名称 不能为空！"},
        {"longer than its column", QString(51, QChar(0x6C49)), "名称 的长度不能超过50个字符！"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        // A new answerer for each case, so that its texts hold the warning of that case alone.
        ModalBoxAnswerer answerer;
        view.NewRecord();
        table->setValue(QStringLiteral("DTVALUE"), c.value);
        EXPECT_FALSE(view.PostRow());
        EXPECT_EQ(answerer.texts(), QStringList{QString::fromUtf8(c.warning)});
        EXPECT_EQ(table->state(), MemTable::State::Insert) << "the row stays for the user to put right";
        // Drops the refused row; otherwise it would still be in editing when the next record is
        // begun.
        table->cancel();
    }
    // A good value gets its code and the new row its type.
    view.NewRecord();
    table->setValue(QStringLiteral("DTVALUE"), QStringLiteral(" 回族 "));
    ASSERT_TRUE(view.PostRow());
    // PostRow settles the row in the table in memory; Save is what writes it to the account.
    ASSERT_TRUE(view.Save());
    // The blanks around 回族 are stored with the value but add nothing to its code HZ. The two
    // refused rows are absent because they were cancelled before the save.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DTVALUE, DTPYM FROM DATADICTINFO WHERE DTTYPE = '测试类型甲' ORDER BY DTVALUE")),
              (QStringList{"   |HZ", " 回族 |HZ"}));
}

TEST(DataDictEditor, AnotherClientsSaveMarksTheCacheStaleAndTheEditorReadsItAgain)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    DM->dtDataDictInfo->open();  // as the login of the program opens it
    // The starting point: without it, the wait below could succeed on a mark that was there before
    // the colleague saved.
    ASSERT_FALSE(DM->TableChanged(QStringLiteral("DATADICTINFO")));

    // A colleague saves a value through the data service.
    zelkor::server::testing::TestClient colleague(f.port());
    ASSERT_TRUE(colleague.logIn(ClientFixture::accountName(), zelkor::server::testing::TestServer::kZhangId,
                                QStringLiteral("secret")));
    zelkor::contract::StringArray names;
    names.push_back(QStringLiteral("DATADICTINFO"));
    // The condition 1 = 0 matches no row, so the answer brings the table's fields alone, which is
    // what the delta needs.
    zelkor::contract::TableRequestInfoArray requests;
    requests.push_back(zelkor::contract::TableRequestInfo{QStringLiteral("1 = 0"), true, -1, {}});
    const auto tables = zelkor::data::TableStreamReader::decode(colleague.data.GetData(names, requests).bytes());
    zelkor::data::DatasetDelta delta{QStringLiteral("DATADICTINFO"), tables.front().fields, {}};
    zelkor::data::Row row;
    // The row needs one value per field in the order of delta.fields. The type and the value are
    // filled in, and the other fields stay null.
    for (const auto &field : delta.fields) {
        const QString name = field.name.toUpper();
        row << (name == QLatin1String("DTTYPE") ? QVariant(QStringLiteral("测试类型乙"))
                : name == QLatin1String("DTVALUE") ? QVariant(QStringLiteral("博士后甲"))
                                                    : QVariant());
    }
    delta.changes.append(zelkor::data::DeltaChange{1, zelkor::data::ChangeKind::Insert,
                                                   zelkor::data::ChangeStatus::Pending, {}, {}, row});
    colleague.data.UpdateData(zelkor::data::DeltaCodec::encode({delta}));
    // The news of the save reaches this client some time after UpdateData returns, hence the wait.
    // It marks the cached table as changed but does not read it, so the new value cannot be found
    // yet.
    ASSERT_TRUE(ClientFixture::waitFor([] { return DM->TableChanged(QStringLiteral("DATADICTINFO")); }));
    EXPECT_FALSE(DM->dtDataDictInfo->locate({QStringLiteral("DTVALUE")}, {QStringLiteral("博士后甲")}));

    TFrmDataDictInfo editor;
    // Loading a type is the point at which the stale cache is read again: the mark is cleared, and
    // both the cache and the editor's own table now hold the value.
    editor.LoadDictType(QStringLiteral("测试类型乙"));
    EXPECT_FALSE(DM->TableChanged(QStringLiteral("DATADICTINFO")));
    EXPECT_TRUE(DM->dtDataDictInfo->locate({QStringLiteral("DTVALUE")}, {QStringLiteral("博士后甲")}));
    EXPECT_EQ(visibleValues(editor.View()->Table()), QStringList{"博士后甲"});
}

TEST(DataDictEditor, AFailedSaveKeepsTheRowsAndTheEditorOpen)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TFrmDataDictInfo editor;
    editor.LoadDictType(QStringLiteral("测试类型丙"));
    editor.show();
    editor.tbAddClick();
    typeValue(editor.cxGrid1, 0, QStringLiteral("V1.0"));
    // The ports stop after the type was loaded and the row typed, so that the save is the step
    // that fails.
    f.server().core().stopPorts();
    {
        ModalDriver<QWidget> driver;
        EXPECT_FALSE(editor.SaveDict(true));
        // The message is looked for among the warnings, so others that come with the lost server
        // do not matter.
        EXPECT_TRUE(driver.warnings.contains(QStringLiteral("保存失败！请检查数据填写是否完整！"))) << driver.warnings.join('\n').toStdString();
        // Closing asks to save, the save fails again: the editor stays with the row.
        editor.tbClose->trigger();
        // The question is answered with Yes, which starts a second save; as that fails too, the
        // close must not go through.
        EXPECT_EQ(driver.questions, QStringList{"当前数据还未保存，保存当前数据吗？"});
    }
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(visibleValues(editor.View()->Table()), QStringList{"V1.0"});
    // The row still counts as unsaved, so the user can try to save it again later.
    EXPECT_TRUE(editor.View()->Unsaved());
}

TEST(DataDictList, ListsTheTypesKeepsTheRootUnselectableAndAsksBeforeDroppingChanges)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TFrmDataDictList list;
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.show();
    QTreeWidgetItem *root = list.TreeView->topLevelItem(0);
    ASSERT_EQ(root->text(0), QStringLiteral("数据资料"));
    QStringList types;
    for (int i = 0; i < root->childCount(); ++i)
        types << root->child(i)->text(0);
    EXPECT_EQ(types, TFrmDataDictList::DictTypes());
    // The tree was compared with DictTypes() just before, which would not notice an entry missing
    // from both; the fixed number does.
    EXPECT_EQ(types.size(), 32);
    EXPECT_EQ(list.DictType(), QStringLiteral("职务"));

    // The root goes back to the type shown.
    list.TreeView->setCurrentItem(root);
    // The tree does not have to leave the root within setCurrentItem itself, so the test waits
    // until the current item has changed.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return list.TreeView->currentItem() != root; }));
    EXPECT_EQ(list.TreeView->currentItem()->text(0), QStringLiteral("职务"));

    // Noted before the deletion, to be compared with the account once the window has closed.
    const QStringList stored = Rows(QStringLiteral("SELECT DTVALUE FROM DATADICTINFO WHERE DTTYPE = '学历' ORDER BY DTID"));
    ASSERT_TRUE(list.SelectDictType(QStringLiteral("学历")));
    ASSERT_EQ(visibleValues(list.View()->Table()).size(), stored.size());
    // Taken from the table's current row, which is the row tbDeleteClick removes and whose value
    // the question names.
    const QString first = list.View()->Table()->value(QStringLiteral("DTVALUE")).toString();
    {
        ModalDriver<QWidget> driver;
        // The driver answers Yes here, but the row goes from the table in memory alone until a
        // save, and that makes the later questions about unsaved data appear.
        list.tbDeleteClick();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您确定要删除[学历--%1]吗？").arg(first)});
        // Refreshing answered No keeps the deletion.
        driver.answerYes = false;
        list.tbRefreshClick();
        EXPECT_TRUE(list.View()->Unsaved());
        // Closing answered No keeps the window open.
        EXPECT_FALSE(list.close());
        EXPECT_TRUE(list.isVisible());
        // Yes drops the deletion.
        driver.answerYes = true;
        EXPECT_TRUE(list.close());
        EXPECT_EQ(driver.questions.last(), QStringLiteral("当前数据还未保存，关闭窗口后数据不被保存，是否继续？"));
    }
    // The deletion was confirmed but never saved, so the account must hold the same values as
    // before.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DTVALUE FROM DATADICTINFO WHERE DTTYPE = '学历' ORDER BY DTID")), stored);
    EXPECT_TRUE(admin_testing::LogNotes().contains(QStringLiteral("退出数据资料维护")));
}

TEST(DataDictList, ItsTabStaysWhenTheUserKeepsUnsavedChanges)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    QTabWidget pages;
    // The QPointer turns null when the window is destroyed, so the test can tell a tab that was
    // kept from one that was really closed.
    QPointer<TFrmDataDictList> list = new TFrmDataDictList;
    zelkor::client::ShowFormInTab(QStringLiteral("TFRMDATADICTLIST"), list, &pages);
    pages.show();
    ASSERT_TRUE(list->isVisible());
    list->tbAddClick();
    // Typing into the new row leaves unsaved data behind, which is what makes closing the tab ask.
    typeValue(list->cxGrid1, 0, QStringLiteral("未保存的值"));
    ModalDriver<QWidget> driver;
    // Answering No must keep both the tab and its window; answering Yes must remove the tab and
    // destroy the window.
    driver.answerYes = false;
    zelkor::client::CloseActiveFormTab(&pages);
    EXPECT_EQ(pages.count(), 1);
    ASSERT_FALSE(list.isNull());
    driver.answerYes = true;
    zelkor::client::CloseActiveFormTab(&pages);
    EXPECT_EQ(pages.count(), 0);
    EXPECT_TRUE(list.isNull());
    // One question for each attempt to close: a refused close does not suppress the next question,
    // and closing the tab does not ask twice.
    EXPECT_EQ(driver.questions.size(), 2);
}

TEST(ClassifyCentre, ARowAddedUnderAKindTakesThatKind)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // This row has code 001 under another kind, which shows below that codes are counted
    // separately for each kind.
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('地区编码', '001', '华东')"));
    TFrm_Classfy centre;
    centre.setAttribute(Qt::WA_DeleteOnClose, false);
    centre.show();
    EXPECT_EQ(centre.windowTitle(), QStringLiteral("类别中心"));
    EXPECT_EQ(centre.Classify(), QStringLiteral("地区编码"));
    EXPECT_EQ(centre.cxDBTreeList1->topLevelItemCount(), 1);

    ASSERT_TRUE(centre.SelectKind(QStringLiteral("办公类别")));
    // Compared as exact text, including the leading blank.
    EXPECT_EQ(centre.Table()->filter(), QStringLiteral(" CLASSIFY = '办公类别'"));
    EXPECT_EQ(centre.cxDBTreeList1->topLevelItemCount(), 0);
    // The handler enters a name and nothing else, so the kind and the code of the stored row come
    // from the window and its editor.
    ModalDriver<zelkor::client::TZKRClassifyInfo> driver([](zelkor::client::TZKRClassifyInfo *editor) {
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("办公类别信息"));
        editor->cxName->setText(QStringLiteral("会议"));
        editor->tbSave->trigger();
    });
    centre.tbAdd->trigger();
    EXPECT_EQ(driver.windows, 1);
    // The new row is the first of its kind and gets 001 as well; HY comes from the initials of 会议
    // (hui, yi). The seeded row has no PYM, so its text ends with the separator.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CLASSIFY, CODE, NAME, PYM FROM CLASSIFYINFO ORDER BY CLASSIFY, CODE")),
              (QStringList{"办公类别|001|会议|HY", "地区编码|001|华东|"}));
    EXPECT_EQ(centre.cxDBTreeList1->topLevelItemCount(), 1);
    EXPECT_EQ(centre.cxDBTreeList1->topLevelItem(0)->text(1), QStringLiteral("会议"));
    EXPECT_FALSE(centre.SelectKind(QStringLiteral("数据资料")));
    centre.close();
    // Read after the window has closed, because the note about leaving it is written on the way
    // out.
    const QStringList notes = admin_testing::LogNotes();
    EXPECT_TRUE(notes.contains(QStringLiteral("进入类别中心")));
    EXPECT_TRUE(notes.contains(QStringLiteral("退出类别中心")));
}

} // namespace datadict_test

namespace datadict_test {

// Two operators change 职务 › 主管's 备注. The second's 保存 brings the
// conflict dialog, which names the field by its row's value ("主管的备注");
// 取消 stores nothing and keeps his typing, and a later 保存 asks again (the
// other's value still stands) and stores what he chooses.
TEST(DataDictList, ACancelledConflictIsAskedAgainOnTheNextSaveAndNamesTheRowByItsValue)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TFrmDataDictList list;
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    // The note cell is reached with real mouse events, so the window is made large enough for the
    // cell to lie inside the viewport.
    list.resize(1200, 800);
    list.show();
    // QApplication::focusWidget() gives a widget of the active window, and the cell editor is
    // found through it below.
    QApplication::setActiveWindow(&list);
    ASSERT_EQ(list.DictType(), QStringLiteral("职务"));
    const QString stored = QStringLiteral("SELECT DTNOTE FROM DATADICTINFO WHERE DTTYPE = '职务' AND DTVALUE = '主管'");

    // The person types his note into 主管's 备注 cell.
    zelkor::client::EditGrid *grid = list.cxGrid1;
    // Stays -1 when no row shows 主管, and the assertion after the loop then stops the test before
    // an invalid index is used.
    int row = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->model()->index(r, 0).data().toString() == QStringLiteral("主管"))
            row = r;
    }
    ASSERT_GE(row, 0);
    int noteColumn = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("备注"))
            noteColumn = c;
    }
    ASSERT_GE(noteColumn, 0);
    const QModelIndex cell = grid->model()->index(row, noteColumn);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // The click makes the cell current and the double click opens its editor, which then has the
    // focus.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the cell opens";
    zelkor::client::testing::TypeText(editor, QStringLiteral("我的备注"));
    // Return hands the text to the grid but stores nothing. The row was read before the other
    // operator's save, and that is what turns the later save into a conflict.
    QTest::keyClick(editor, Qt::Key_Return);

    // Meanwhile the other operator stores his note of the same row.
    zelkor::client::testing::SecondSession other(f.port(), ClientFixture::accountName(),
                                                 zelkor::server::testing::TestServer::kZhangId, QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.Read(QStringLiteral("DATADICTINFO"), {{QStringLiteral("DTID"), 4}}));
    // The row was read by its key, so this makes sure that DTID 4 is the same 主管 that was edited
    // in the grid.
    ASSERT_EQ(other.Value(QStringLiteral("DTVALUE")).toString(), QStringLiteral("主管"));
    other.Set(QStringLiteral("DTNOTE"), QStringLiteral("他的备注"));
    other.Save();

    // 保存, 取消; 保存 again, 保存 (his input, the default).
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "取消" : "保存");
        QStringList captions;
        ModalDriver<zelkor::client::TFrmSaveConflict> driver([&](zelkor::client::TFrmSaveConflict *dialog) {
            // The captions are copied before a button is clicked, since the click ends the dialog.
            for (int r = 0; r < dialog->gridConflict->rowCount(); ++r)
                captions << dialog->gridConflict->item(r, 0)->text();
            QTest::mouseClick(dialog->findChild<QPushButton *>(cancel ? QStringLiteral("btnCancel") : QStringLiteral("btnSave")),
                              Qt::LeftButton);
        });
        zelkor::client::testing::ClickAction(list.tbSave);
        EXPECT_EQ(driver.windows, 1) << "the conflict is asked";
        // The one conflicting field is named by the row's value and the column's caption, joined
        // by 的.
        EXPECT_EQ(captions, QStringList{QStringLiteral("主管的备注")});
        // Cancelling is the user's own choice, so it must not be reported as a failed save.
        EXPECT_EQ(driver.warnings, QStringList());
        // After 取消 the account still holds the other operator's note; after 保存 it holds the one
        // typed here.
        EXPECT_EQ(Rows(stored), QStringList{cancel ? QStringLiteral("他的备注") : QStringLiteral("我的备注")});
        EXPECT_EQ(list.View()->Unsaved(), cancel) << "取消 keeps the typing unsaved";
        // The grid shows his own text in both rounds, first as unsaved typing and then as the
        // stored value.
        EXPECT_EQ(grid->model()->index(row, noteColumn).data().toString(), QStringLiteral("我的备注"));
    }
}

} // namespace datadict_test
