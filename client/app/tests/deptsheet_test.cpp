// The department list and card the tests build by the framework's document
// alone (client/framework/tests/newwindow), used as a person uses them, on
// what the sweeps do not look at: the conflict dialog of two operators opens
// over this card and names the field by the card's caption; a save the
// restarted server met is stored once after 是; a delete run again after the
// login deletes the department chosen before the list was read anew. The
// sweeps take the pair from the registry like every other list and card.
// After the login the list reads its rows again whatever the press that
// logged in did to them, and says they are old until it has.
#include "conflictsweep.h"
#include "pellardfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/framework/testing/pickertesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "testserver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace deptsheet_test {

using zelkor::client::DM;
using zelkor::client::TZKRDataInfo;
using zelkor::client::TZKRDataList;
using zelkor::widgets::DataGrid;
using namespace zelkor::client::testing;

const QString kList = QStringLiteral("TFrmDeptSheetList");

void seedDepartments(ClientFixture &f)
{
    f.execOnAccount(QStringList{
        QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTMANAGER, DEPTPARENT) VALUES (10, 'D10', '销售部', '张三', 0)"),
        QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTMANAGER, DEPTPARENT) VALUES (11, 'D11', '技术部', '张三', 0)"),
        QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTMANAGER, DEPTPARENT) VALUES (12, 'D12', '财务部', '张三', 0)")});
}

// The list opened from the registry, showing the seeded departments.
DataGrid *openList(PellardFixture &f, QWidget **list)
{
    *list = f.OpenTab(kList);
    auto *form = qobject_cast<TZKRDataList *>(*list);
    if (!form)
        return nullptr;
    DataGrid *grid = form->cxGrid1DBTableView1;
    ClientFixture::waitFor([&] { return grid->table() && grid->table()->isOpen() && grid->table()->rowCount() == 3; });
    return grid;
}

// Clicks the grid's row of the department, as a person does.
bool clickDepartment(DataGrid *grid, int id)
{
    zelkor::data::MemTable *table = grid->table();
    const int key = table->fieldIndex(QStringLiteral("DEPTID"));
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->value(row, key).toInt() != id)
            continue;
        int column = 0;
        while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
            ++column;
        const QModelIndex at = grid->model()->index(row, column);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        return table->currentRow() == row;
    }
    return false;
}

// The card's box of a field, found by the field it is bound to.
QLineEdit *boxOf(TZKRDataInfo *card, const char *field)
{
    for (QLineEdit *box : card->findChildren<QLineEdit *>()) {
        if (box->property("DataField").toString() == QLatin1String(field))
            return box;
    }
    return nullptr;
}

// The fields the conflict dialog asks about, by the captions it shows.
QStringList askedCaptions(QDialog *dialog)
{
    QStringList captions;
    auto *grid = dialog->findChild<QAbstractItemView *>(QStringLiteral("gridConflict"));
    const QAbstractItemModel *model = grid ? grid->model() : nullptr;
    for (int column = 0; model && column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString().trimmed() != QStringLiteral("字段"))
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            captions << model->index(row, column).data().toString();
    }
    return captions;
}

// Two operators change one department's manager: the person's 保存 shows the
// conflict dialog over the card that saved, the field named 负责人 as the card
// shows it; the choice made there is what is stored.
struct ConflictCase {
    const char *name;
    const char *choice;  // the dialog's button that takes a side
    const char *stored;
};
const ConflictCase kConflictCases[] = {{"the stored value kept", "stored_DEPTMANAGER", "王五"},
                                       {"the person's value kept", "yours_DEPTMANAGER", "李四"}};

TEST(DeptSheet, TwoOperatorsOnOneFieldMeetTheConflictDialogOverTheCard)
{
    for (const ConflictCase &c : kConflictCases) {
        SCOPED_TRACE(c.name);
        PellardFixture f(&seedDepartments);
        ASSERT_TRUE(f.ok());
        SecondSession other(f.client().port(), ClientFixture::accountName(), zelkor::server::testing::TestServer::kZhangId,
                            QStringLiteral("secret"));
        ASSERT_TRUE(other.ok());
        QWidget *list = nullptr;
        DataGrid *grid = openList(f, &list);
        ASSERT_TRUE(grid && clickDepartment(grid, 11));
        TZKRDataInfo *savingCard = nullptr;
        QWidget *dialogOver = nullptr;
        QStringList asked;
        int conflicts = 0;
        ToldUser told(true, [&](QDialog *dialog) {
            if (dialog->objectName() == QLatin1String("FrmSaveConflict")) {
                ++conflicts;
                dialogOver = dialog->parentWidget();
                asked = askedCaptions(dialog);
                if (auto *take = dialog->findChild<QAbstractButton *>(QLatin1String(c.choice)))
                    conflictsweep::Click(take);
                conflictsweep::Click(dialog->findChild<QAbstractButton *>(QStringLiteral("btnSave")));
                return;
            }
            savingCard = qobject_cast<TZKRDataInfo *>(dialog);
            if (!savingCard) {
                dialog->reject();
                return;
            }
            conflictsweep::TypeInto(boxOf(savingCard, "DEPTMANAGER"), QStringLiteral("李四"), {});
            // The other operator stores his manager while the person types.
            ASSERT_TRUE(other.Read(QStringLiteral("DEPTINFO"), {{QStringLiteral("DEPTID"), 11}}));
            other.Set(QStringLiteral("DEPTMANAGER"), QStringLiteral("王五"));
            other.Save();
            ClickAction(savingCard->tbSave);
            ClickAction(savingCard->tbClose);
        });
        Press(OwnAction(list, QStringLiteral("修改")));
        EXPECT_EQ(conflicts, 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(savingCard && dialogOver == savingCard) << "the conflict dialog opened over another window";
        EXPECT_EQ(asked, QStringList{QStringLiteral("负责人")});
        EXPECT_EQ(other.StoredRow(QStringLiteral("DEPTINFO"), {{QStringLiteral("DEPTID"), 11}}).value(QStringLiteral("DEPTMANAGER")).toString(),
                  QString::fromUtf8(c.stored));
        EXPECT_TRUE(told.boxes().isEmpty()) << told.boxes().join(QStringLiteral(" | ")).toStdString();
        f.CloseTabs();
    }
}

// The server restarted under the open new card: 保存 asks once whether to
// log in again, 是 logs in and the save runs again; the department is stored
// once and the card holds it as saved.
TEST(DeptSheet, ASaveTheRestartedServerMetIsStoredOnceAfterLoggingInAgain)
{
    PellardFixture f(&seedDepartments);
    ASSERT_TRUE(f.ok());
    QWidget *list = nullptr;
    ASSERT_TRUE(openList(f, &list));
    int savedAs = 0;
    bool heldAsSaved = false;
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
        auto *card = qobject_cast<TZKRDataInfo *>(dialog);
        if (!card) {
            dialog->reject();
            return;
        }
        conflictsweep::TypeInto(boxOf(card, "DEPTNO"), {}, QStringLiteral("D20"));
        conflictsweep::TypeInto(boxOf(card, "DEPTNAME"), QStringLiteral("市场部"), {});
        f.RestartServer();
        told->AnswerLogInAgain(true);
        ClickAction(card->tbSave);
        savedAs = card->RecordID;
        heldAsSaved = card->Mode == TZKRDataInfo::ModeModify && !card->HasUnsavedData();
        ClickAction(card->tbClose);
    });
    Press(OwnAction(list, QStringLiteral("增加")));
    EXPECT_EQ(told->logInQuestions().size(), 1) << told->texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(told->boxes().size(), 1) << told->boxes().join(QStringLiteral(" | ")).toStdString();
    told.reset();
    EXPECT_FALSE(DM->Disconnected());
    const QList<int> stored = KeysOf(f.client(), QStringLiteral("SELECT DEPTID FROM DEPTINFO WHERE DEPTNAME = '市场部'"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front(), savedAs);
    EXPECT_TRUE(heldAsSaved);
}

// The chosen department, and another operator adds departments that come
// before it: the list read anew shows them above it, the chosen department
// still chosen further down. The server restarts; 删除 asks, 是 logs in and
// the delete runs again on the department chosen, not on the row that stands
// where it stood when it was chosen.
TEST(DeptSheet, ADeleteRunAgainAfterTheLoginDeletesTheChosenDepartment)
{
    PellardFixture f(&seedDepartments);
    ASSERT_TRUE(f.ok());
    QWidget *list = nullptr;
    DataGrid *grid = openList(f, &list);
    ASSERT_TRUE(grid && clickDepartment(grid, 12));
    const int chosenAt = grid->table()->currentRow();
    f.client().execOnAccount(QStringList{
        QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (1, 'D01', '总经办', 0)"),
        QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (2, 'D02', '行政部', 0)")});
    Press(OwnAction(list, QStringLiteral("查询")));
    ASSERT_EQ(grid->table()->rowCount(), 5);
    ASSERT_EQ(grid->table()->value(QStringLiteral("DEPTID")).toInt(), 12) << "the read moved the choice";
    ASSERT_NE(grid->table()->currentRow(), chosenAt);
    f.RestartServer();
    {
        ToldUser told(true);
        told.AnswerLogInAgain(true);
        Press(OwnAction(list, QStringLiteral("删除")));
        EXPECT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(told.questions().contains(QStringLiteral("您确定要删除当前记录吗？")));
        EXPECT_TRUE(told.warningsBeforeLogInQuestion().isEmpty())
            << told.warningsBeforeLogInQuestion().join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_FALSE(DM->Disconnected());
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT DEPTID FROM DEPTINFO ORDER BY 1")), QList<int>({1, 2, 10, 11}));
    EXPECT_EQ(grid->table()->rowCount(), 4);
}

// Whether the list says its rows may be old.
bool saysOld(const DataGrid *grid)
{
    return grid->footerNote().contains(QStringLiteral("未连接，数据可能不是最新的"));
}

// The departments the list shows, by key, in key order.
QList<int> shownDepartments(const DataGrid *grid)
{
    QList<int> keys;
    const zelkor::data::MemTable *table = grid->table();
    if (!table || !table->isOpen())
        return keys;
    for (int row = 0; row < table->rowCount(); ++row)
        keys << table->value(row, table->fieldIndex(QStringLiteral("DEPTID"))).toInt();
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string keysText(const QList<int> &keys)
{
    QStringList texts;
    for (int key : keys)
        texts << QString::number(key);
    return texts.join(QLatin1Char(',')).toStdString();
}

// The press that asks to log in again, after another operator added two
// departments and the server restarted: 删除 of the chosen department
// answered 否 (the rows kept with the note) and pressed again and answered
// 是, or answered 是 at once; 查询 answered 是. After the login the list reads
// its rows once: the departments added show, the one deleted is gone, and
// the note is gone, the department chosen still chosen where it is left. A
// press whose run again is the read reads no second time.
struct LoginCase {
    const char *name;
    const char *press;
    bool noFirst;  // the first press answers 否; the same press again answers 是
    QList<int> stored;
    int chosenAfter;  // the department current after the read (0: none left to keep)
};
const LoginCase kLoginCases[] = {{"删除, 否, 删除 again, 是", "删除", true, {1, 2, 10, 11}, 0},
                                 {"删除, 是", "删除", false, {1, 2, 10, 11}, 0},
                                 {"查询, 是", "查询", false, {1, 2, 10, 11, 12}, 12}};

TEST(DeptSheet, TheListReadsItsRowsAgainAfterTheLoginWhateverThePressDid)
{
    for (const LoginCase &c : kLoginCases) {
        SCOPED_TRACE(c.name);
        PellardFixture f(&seedDepartments);
        ASSERT_TRUE(f.ok());
        QWidget *list = nullptr;
        DataGrid *grid = openList(f, &list);
        ASSERT_TRUE(grid && clickDepartment(grid, 12));
        QAction *press = OwnAction(list, QString::fromUtf8(c.press));
        ASSERT_NE(press, nullptr);
        // Another operator's departments, unseen by the list.
        f.client().execOnAccount(QStringList{
            QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (1, 'D01', '总经办', 0)"),
            QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (2, 'D02', '行政部', 0)")});
        f.RestartServer();
        if (c.noFirst) {
            ToldUser told(true);
            told.AnswerLogInAgain(false);
            Press(press);
            EXPECT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(DM->Disconnected());
            EXPECT_EQ(shownDepartments(grid), QList<int>({10, 11, 12}));
            EXPECT_TRUE(saysOld(grid)) << grid->footerNote().toStdString();
            EXPECT_EQ(grid->table()->value(QStringLiteral("DEPTID")).toInt(), 12);
        }
        const quint64 readsBefore = grid->table()->readCount();
        {
            ToldUser told(true);
            told.AnswerLogInAgain(true);
            Press(press);
            EXPECT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
            ASSERT_FALSE(DM->Disconnected());
            EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT DEPTID FROM DEPTINFO ORDER BY 1")), c.stored);
            EXPECT_TRUE(ClientFixture::waitFor([&] { return shownDepartments(grid) == c.stored && !saysOld(grid); }))
                << "shown " << keysText(shownDepartments(grid)) << ", the note " << grid->footerNote().toStdString();
            // What the login left queued has run: no second read.
            QCoreApplication::processEvents();
            told.texts();
        }
        EXPECT_EQ(shownDepartments(grid), c.stored);
        EXPECT_FALSE(saysOld(grid));
        EXPECT_EQ(grid->table()->readCount() - readsBefore, 1u);
        if (c.chosenAfter)
            EXPECT_EQ(grid->table()->value(QStringLiteral("DEPTID")).toInt(), c.chosenAfter);
        f.CloseTabs();
    }
}

} // namespace deptsheet_test
