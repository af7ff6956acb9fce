// Every card of the client, used as a person uses it: opened new from its
// list, each editor it binds filled by the keyboard or the mouse (digits into
// dates and numbers, Chinese through the input method into texts, an item of
// a combo's drop-down clicked, a picker's "…" clicked, a row chosen and 选择
// pressed), saved, reopened from the list; what the card shows then and what
// the database holds must be what was entered. The editors come from the
// card's binder and its picker edits; the value entered follows from the
// editor's kind and its field's type and size.
#include "cardhands.h"
#include "pellardfixture.h"

#include "conflictsweep.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "common/tzkrform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/gridcolumndelegate.h"
#include "platform/widgets/richtexteditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>

namespace cardsweep_test {

using zelkor::client::DM;
using zelkor::client::TZKRDataInfo;
using zelkor::data::FieldDef;
using zelkor::data::FieldType;
using zelkor::data::MemTable;
using zelkor::widgets::DataGrid;
using zelkor::widgets::DateTimeEditor;
using namespace zelkor::client::testing;

// ---------------------------------------------------------------- the person's hands

// The hands are the conflict sweep's (conflictsweep.h): BringToFront,
// Click, TypeInto.
using conflictsweep::BringToFront;
using conflictsweep::Click;
using conflictsweep::TypeInto;
using namespace cardsweep;

// What every card's pickers and lists need: two departments, an employee in
// one, the classifications the pickers offer and a customer.
void seed(ClientFixture &f)
{
    // The test server's employee 2 came without its number drawn.
    f.execOnAccount(QStringLiteral("ALTER SEQUENCE GEN_USERINFO RESTART WITH 100"));
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, 'D10', '销售部')"));
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (20, 'D20', '技术部')"));
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 10 WHERE USERID IN (1, 2)"));
    const char *const kinds[] = {"知识类别", "建议类别", "文档类别", "办公类别", "客户分类", "行业分类", "客户来源", "地区编码"};
    int code = 31;
    for (const char *kind : kinds)
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('%1', '%2', '甲%1')")
                            .arg(QString::fromUtf8(kind))
                            .arg(code++));
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER) "
                                   "VALUES (900, '000000000900', '老客户', '老客户', '潜在客户', 1)"));
}

// ---------------------------------------------------------------- one card

bool sameStored(const QVariant &want, const QVariant &got)
{
    switch (want.typeId()) {
    case QMetaType::QDate:
        return got.toDate() == want.toDate() || got.toDateTime().date() == want.toDate();
    case QMetaType::QDateTime:
        return got.toDateTime().date() == want.toDateTime().date() && got.toDateTime().time() == want.toDateTime().time();
    case QMetaType::QTime:
        return got.toTime() == want.toTime() || got.toDateTime().time() == want.toTime();
    case QMetaType::Int:
    case QMetaType::Double:
        return qFuzzyCompare(got.toDouble() + 1, want.toDouble() + 1);
    default:
        return got.toString().trimmed() == want.toString();
    }
}

// Selects the list's row of the saved record, querying the list first when it does not show it.
bool selectSaved(QWidget *list, const SweptCard &c, const Sweep &sweep)
{
    auto *grid = list->findChild<DataGrid *>(QLatin1String(c.grid));
    if (!grid || !grid->table()) {
        ADD_FAILURE() << "the list has no grid " << c.grid;
        return false;
    }
    const auto rowOf = [&]() {
        MemTable *rows = grid->table();
        const int key = rows->fieldIndex(sweep.key);
        for (int row = 0; key >= 0 && row < rows->rowCount(); ++row) {
            if (rows->value(row, key).toInt() == sweep.recordId)
                return row;
        }
        return -1;
    };
    if (c.showSaved)
        c.showSaved(list);
    int row = rowOf();
    if (row < 0) {
        if (QAction *query = OwnAction(list, QStringLiteral("查询")))
            Press(query);
        row = rowOf();
    }
    if (row < 0) {
        QStringList keys;
        for (int each = 0; each < grid->table()->rowCount(); ++each)
            keys << grid->table()->value(each, grid->table()->fieldIndex(sweep.key)).toString();
        ADD_FAILURE() << "the list does not show the saved record " << sweep.recordId << " of " << sweep.key.toStdString()
                      << "; it shows " << keys.join(QLatin1Char(',')).toStdString();
        return false;
    }
    BringToFront(grid);
    int column = 0;
    while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    Click(grid, grid->model()->index(row, column));
    return grid->table()->currentRow() == row;
}

void compareReopened(TZKRDataInfo *card, const Sweep &sweep)
{
    for (const Entry &entry : sweep.entries) {
        SCOPED_TRACE(entry.editor.toStdString());
        auto *editor = card->findChild<QWidget *>(entry.editor);
        ASSERT_TRUE(editor);
        EXPECT_EQ(CardShownText(editor).toStdString(), entry.shown.toStdString()) << "what the reopened card shows";
    }
}

void compareStored(const Sweep &sweep)
{
    MemTable stored;
    stored.setDataSource(&DM->RemoteDataAdapter());
    ASSERT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = %3").arg(sweep.table, sweep.key).arg(sweep.recordId), &stored));
    ASSERT_FALSE(stored.isEmpty()) << "no record " << sweep.recordId << " in " << sweep.table.toStdString();
    for (const Entry &entry : sweep.entries) {
        if (!entry.stored.isValid())
            continue;
        SCOPED_TRACE(entry.editor.toStdString() + " / " + entry.field.toStdString());
        const int field = stored.fieldIndex(entry.field);
        ASSERT_GE(field, 0);
        const QVariant got = stored.value(0, field);
        EXPECT_TRUE(sameStored(entry.stored, got))
            << "stored " << got.toString().toStdString() << ", entered " << entry.stored.toString().toStdString();
    }
}

// Each card of the notes and of the registry's lists, one test each.
std::vector<std::string> cardParams()
{
    // A list with two cards (customers and their contacts) names the second by its place.
    std::vector<std::string> lists;
    QMap<QString, int> seen;
    for (const SweptCard &c : SweptCards()) {
        if (ListsWhoseAddOpensNoWindow().contains(c.list.toUpper()))
            continue;
        const int nth = ++seen[c.list];
        lists.push_back((nth == 1 ? c.list : c.list + QStringLiteral("#%1").arg(nth)).toStdString());
    }
    return lists;
}

// The kinds of editor a sweep must reach, each in a card known to bind one
// (by the card's parameter): a sweep that reaches no editor of a kind proves
// nothing of it.
const QMap<QString, QStringList> kKindsByList = {
    {QStringLiteral("TFRMCLIENTLIST"), {"picker", "DateTimeEditor", "QLineEdit", "QComboBox", "QDoubleSpinBox", "QPlainTextEdit"}},
    {QStringLiteral("TFRM_TASKLIST"), {"QSpinBox", "QCheckBox"}},
};

class CardSweep : public ::testing::TestWithParam<std::string>
{
};

TEST_P(CardSweep, TheCardKeepsWhatAPersonEntersInEachOfItsEditors)
{
    const QString param = QString::fromStdString(GetParam());
    const QString listClass = param.section(QLatin1Char('#'), 0, 0);
    const int nth = param.contains(QLatin1Char('#')) ? param.section(QLatin1Char('#'), 1).toInt() : 1;
    const QList<SweptCard> cards = SweptCards();
    const SweptCard *found = nullptr;
    for (int i = 0, seen = 0; i < cards.size() && !found; ++i) {
        if (cards[i].list == listClass && ++seen == nth)
            found = &cards[i];
    }
    ASSERT_TRUE(found);
    const SweptCard &c = *found;
    SCOPED_TRACE(c.name.toStdString());
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    const bool fromNotes = !c.fromRegistry;
    QWidget *list = f.OpenTab(c.list);
    ASSERT_TRUE(list);
    // A registered list without an 增加 of its own that shows has no card to sweep.
    QAction *add = OwnAction(list, QStringLiteral("增加"));
    if (!fromNotes && (!add || !add->isVisible() || !add->isEnabled()))
        GTEST_SKIP() << "no 增加 of its own shows";
    if (QAction *query = OwnAction(list, QStringLiteral("查询")))
        Press(query);
    // A card of the list's records (a contact of a customer) is added to a
    // record the list shows: the list's first card saves one first.
    if (nth > 1) {
        const auto first = std::find_if(cards.cbegin(), cards.cend(), [&](const SweptCard &each) { return each.list == listClass; });
        Sweep before;
        ToldUser told(true, [&](QDialog *dialog) {
            if (auto *card = qobject_cast<TZKRDataInfo *>(dialog)) {
                FillCard(card, *first, before);
                ClickAction(first->save(card));
                ClickAction(card->tbClose);
            } else {
                PickFirstRow(dialog, before.failures);
            }
        });
        first->add(list);
        ASSERT_TRUE(before.failures.isEmpty()) << before.failures.join(QStringLiteral(" | ")).toStdString();
    }
    Sweep sweep;
    int phase = 0;
    ToldUser told(true, [&](QDialog *dialog) {
        auto *card = qobject_cast<TZKRDataInfo *>(dialog);
        // A list found in the registry whose 增加 opens no card.
        if (!card && !sweep.cardSeen && !fromNotes) {
            dialog->reject();
            return;
        }
        sweep.cardSeen = sweep.cardSeen || card;
        if (!card) {
            ++sweep.pickerDialogs;
            PickFirstRow(dialog, sweep.failures);
            return;
        }
        if (phase == 0) {
            FillCard(card, c, sweep);
            ClickAction(c.save(card));
            sweep.recordId = card->RecordID;
        } else {
            compareReopened(card, sweep);
        }
        sweep.reopened = phase == 1;
        ClickAction(card->tbClose);
    });
    c.add(list);
    // A card of the notes is reached; a list of the registry may open none.
    ASSERT_TRUE(sweep.cardSeen || !fromNotes) << "its 增加 opened no card";
    if (!sweep.cardSeen)
        GTEST_SKIP() << "its 增加 opens no card";
    const QStringList afterSave = told.boxes();
    EXPECT_TRUE(sweep.failures.isEmpty()) << sweep.failures.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(afterSave.isEmpty()) << afterSave.join(QStringLiteral(" | ")).toStdString();
    ASSERT_GT(sweep.recordId, 0) << "not saved; passed over: " << sweep.passedOver.join(QStringLiteral("; ")).toStdString()
                                 << "\nthe error log: " << TodaysErrorLog(f.client().home()).right(1500).toStdString();
    compareStored(sweep);
    phase = 1;
    if (selectSaved(list, c, sweep))
        c.reopen(list);
    EXPECT_TRUE(sweep.reopened) << "the list did not open the saved record again";
    QSet<QString> kinds;
    for (const Entry &entry : sweep.entries)
        kinds.insert(entry.kind);
    for (const QString &kind : kKindsByList.value(param))
        EXPECT_TRUE(kinds.contains(kind)) << "no editor of the kind " << kind.toStdString() << " was swept";
    std::cout << c.name.toStdString() << ": " << sweep.entries.size() << " editors swept (" << QStringList(kinds.values()).join(QLatin1Char(',')).toStdString()
              << "); passed over: " << sweep.passedOver.join(QStringLiteral("; ")).toStdString() << std::endl;
    f.CloseTabs();
}

INSTANTIATE_TEST_SUITE_P(Cards, CardSweep, ::testing::ValuesIn(cardParams()), &PellardFixture::ParamName);

} // namespace cardsweep_test
