// Every card of the client, used as a person uses it: opened new from its
// list, each editor it binds filled by the keyboard or the mouse (digits into
// dates and numbers, Chinese through the input method into texts, an item of
// a combo's drop-down clicked, a picker's "…" clicked, a row chosen and 选择
// pressed), saved, reopened from the list; what the card shows then and what
// the database holds must be what was entered. The editors come from the
// card's binder and its picker edits; the value entered follows from the
// editor's kind and its field's type and size.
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

// ---------------------------------------------------------------- picker dialogs

QModelIndex firstLeaf(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    if (model->rowCount(parent) == 0)
        return parent;
    return firstLeaf(model, model->index(0, 0, parent));
}

// Chooses the first row (a tree's first leaf; a list's row ticked where it
// has a tick column) and presses 选择. The dialog's class when it offered nothing.
void pickFirstRow(QDialog *dialog, QStringList &failures)
{
    QAbstractItemView *rows = conflictsweep::OfferedRows(dialog);
    auto *select = dialog->findChild<QAbstractButton *>(QStringLiteral("btnSelect"));
    if (!rows || !select) {
        failures << QStringLiteral("%1 offered no row to choose").arg(QLatin1String(dialog->metaObject()->className()));
        dialog->reject();
        return;
    }
    if (qobject_cast<QTreeView *>(rows)) {
        Click(rows, firstLeaf(rows->model()));
    } else {
        auto *grid = qobject_cast<DataGrid *>(rows);
        Click(rows, rows->model()->index(0, 0));
        for (int column = 0; grid && column < grid->model()->columnCount(); ++column) {
            auto *delegate = qobject_cast<zelkor::widgets::GridColumnDelegate *>(grid->itemDelegateForColumn(column));
            if (!delegate || !delegate->isCheckBox() || grid->isColumnHidden(column))
                continue;
            const QModelIndex tick = grid->model()->index(0, column);
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), grid->visualRect(tick).size());
            Click(rows, tick, delegate->checkRect(option).center());
        }
    }
    QTest::mouseClick(select, Qt::LeftButton);
}

// ---------------------------------------------------------------- the editors

// What an editor shows, as text.
QString shownText(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->currentText();
    if (const auto *whole = qobject_cast<const QSpinBox *>(editor))
        return QString::number(whole->value());
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(editor))
        return QString::number(real->value());
    if (const auto *box = qobject_cast<const QCheckBox *>(editor))
        return box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(editor))
        return rich->toPlainText();
    return {};
}

bool editorReadOnly(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(editor))
        return spin->isReadOnly();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(editor))
        return rich->isReadOnly();
    return false;
}

// One editor filled: what it must show and what its field must hold (invalid: not stored by the card).
struct Entry {
    QString kind;    // "picker" or the editor's class
    QString editor;  // object name
    QString field;   // empty for a picker edit bound to no field
    FieldType type = FieldType::Text;
    QString shown;
    QVariant stored;
};

// A text for a field of that size: Chinese first, then Latin from the field's name.
std::pair<QString, QString> textFor(const QString &field, int size)
{
    const int room = qBound(2, size > 0 ? size : 20, 14);
    return {QStringLiteral("测试"), field.toLower().left(room - 2)};
}

// Phone and QQ numbers take digits only.
bool isPhone(const QString &field)
{
    for (const char *part : {"PHONE", "TEL", "FAX", "MOBILE", "QQ"}) {
        if (field.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isNumber(FieldType type)
{
    return zelkor::data::isNumericType(type);
}

// The value typed into a date editor, by kind, and the value it stands for.
std::pair<QString, QVariant> dateFor(DateTimeEditor::Kind kind)
{
    switch (kind) {
    case DateTimeEditor::Kind::Date:
        return {QStringLiteral("20300312"), QDate(2030, 3, 12)};
    case DateTimeEditor::Kind::DateTime:
        return {QStringLiteral("2030-03-12 09:30"), QDateTime(QDate(2030, 3, 12), QTime(9, 30))};
    case DateTimeEditor::Kind::Time:
        return {QStringLiteral("0930"), QTime(9, 30)};
    }
    return {};
}

QString shownDate(const DateTimeEditor *editor, const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(editor->displayFormat());
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().toString(editor->displayFormat());
    return value.toDateTime().toString(editor->displayFormat());
}

// Fills one editor by its kind; the reason when it is passed over.
std::optional<QString> fill(QWidget *editor, const FieldDef &field, const QString &choice, Entry &entry)
{
    if (auto *date = qobject_cast<DateTimeEditor *>(editor)) {
        const auto [typed, value] = dateFor(date->kind());
        TypeInto(date, QString(), typed);
        QTest::keyClick(date, Qt::Key_Return);
        entry.shown = shownDate(date, value);
        entry.stored = value;
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (!line->inputMask().isEmpty()) {
            // The mask places the digits; the text is what it shows then.
            TypeInto(line, QString(), QStringLiteral("203003120930"));
            entry.shown = line->text();
            entry.stored = entry.shown;
        } else if (isNumber(field.type) || line->validator()) {
            TypeInto(line, QString(), QStringLiteral("85"));
            entry.shown = QStringLiteral("85");
            entry.stored = 85;
        } else if (isPhone(field.name)) {
            const QString digits = QStringLiteral("13800138000").left(qMax<int>(1, qMin<int>(field.size, line->maxLength())));
            TypeInto(line, QString(), digits);
            entry.shown = digits;
            entry.stored = digits;
        } else {
            const auto [chinese, latin] = textFor(field.name, qMin<int>(field.size, line->maxLength()));
            TypeInto(line, chinese, latin);
            entry.shown = chinese + latin;
            entry.stored = entry.shown;
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        int item = choice.isEmpty() ? -1 : combo->findText(choice);
        for (int i = combo->count() - 1; i >= 0 && item < 0; --i) {
            if (!combo->itemText(i).trimmed().isEmpty() && i != combo->currentIndex())
                item = i;
        }
        if (item >= 0) {
            combo->setFocus(Qt::TabFocusReason);
            combo->showPopup();
            Click(combo->view(), combo->model()->index(item, combo->modelColumn()));
            entry.shown = combo->itemText(item);
            const bool valueTexts = combo->property("ValueTexts").toBool();
            entry.stored = valueTexts ? combo->itemData(item) : QVariant(entry.shown);
        } else if (combo->isEditable() && !combo->property("ListOnly").toBool()) {
            const auto [chinese, latin] = textFor(field.name, field.size);
            TypeInto(combo->lineEdit(), chinese, latin);
            entry.shown = chinese + latin;
            entry.stored = entry.shown;
        } else {
            return QStringLiteral("a list-only drop-down without items");
        }
    } else if (auto *whole = qobject_cast<QSpinBox *>(editor)) {
        const int value = qBound(whole->minimum(), 42, whole->maximum());
        TypeInto(whole, QString(), QString::number(value));
        entry.shown = QString::number(value);
        entry.stored = value;
    } else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor)) {
        const double value = qBound(real->minimum(), real->decimals() > 0 ? 12.5 : 12.0, real->maximum());
        TypeInto(real, QString(), QString::number(value));
        entry.shown = QString::number(value);
        entry.stored = value;
    } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        entry.shown = shownText(box);
        const QVariant checked = box->property("CheckedValue"), clear = box->property("UncheckedValue");
        entry.stored = box->isChecked() ? (checked.isValid() ? checked : 1) : (clear.isValid() ? clear : 0);
    } else if (qobject_cast<QPlainTextEdit *>(editor) || qobject_cast<QTextEdit *>(editor)) {
        const auto [chinese, latin] = textFor(field.name, field.size);
        TypeInto(editor, chinese, latin);
        entry.shown = chinese + latin;
        entry.stored = qobject_cast<QTextEdit *>(editor) ? QVariant() : QVariant(entry.shown);
    } else {
        return QStringLiteral("an editor kind the sweep does not know");
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- the cards

using Opener = std::function<void(QWidget *list)>;

// The list's own tool-bar action with that caption.
Opener action(const QString &caption)
{
    return [caption](QWidget *list) {
        if (QAction *own = OwnAction(list, caption))
            Press(own);
        else
            ADD_FAILURE() << "the list has no " << caption.toStdString();
    };
}

// A button of the list (on a page the person turns to first).
Opener button(const char *name)
{
    return [name](QWidget *list) {
        auto *pressed = list->findChild<QAbstractButton *>(QLatin1String(name));
        if (!pressed) {
            ADD_FAILURE() << "the list has no button " << name;
            return;
        }
        BringToFront(pressed);
        Press(pressed);
    };
}

struct SweptCard {
    QString name;
    QString list;             // the list window's class (upper case)
    Opener add, reopen;
    const char *grid;         // the list's grid that shows the saved record
    // Fields not compared, and why.
    QMap<QString, QString> notRoundTrip = {};
    // The item chosen in a field's drop-down where the last one would start more than a save.
    QMap<QString, QString> choose = {};
    // The table that stores the record where the card's dataset is named otherwise.
    const char *storedIn = nullptr;
    // What else the card needs before it saves, typed into editors it binds to no field.
    std::function<void(TZKRDataInfo *card)> typeTheRest = {};
    // What the person does on the list to see the saved record (none: the list shows it).
    Opener showSaved = {};
    // The button that saves (保存 unless the card names it otherwise).
    std::function<QAction *(TZKRDataInfo *card)> save = [](TZKRDataInfo *card) { return card->tbSave; };
};

const QString kFilledByRule = QStringLiteral("the card's rule fills it from another field");

// What the cards need beyond their editors, by list; every other registered
// list whose 增加 opens a card is swept as it is (sweptCards).
const QList<SweptCard> &cardNotes()
{
    static const QList<SweptCard> table{
        {"系统公告", "TFRMANNOUNCELIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        {"客户", "TFRMCLIENTLIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1",
         {{QStringLiteral("CLIENTPYM"), kFilledByRule}},
         // A customer turned 成交客户 is pushed to the web shop, which the tests have not.
         {{QStringLiteral("CLIENTSTATE"), QStringLiteral("意向客户")},
          {QStringLiteral("CLIENTFINISH"), QStringLiteral("了解客户需求-20%")}}},
        {"联系人", "TFRMCLIENTLIST", button("btnLinkAdd"), button("btnLinkModify"), "grdLinkMan", {}, {}, "USERINFO"},
        {"文档", "TFRMDOCMGRLIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        {"办公日志", "TFRMOFFICELOGLIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        // Department knowledge: its department is picked.
        {"知识", "TFRMTHESAURUSLIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1", {},
         {{QStringLiteral("VISIBLERIGHT"), QStringLiteral("部门知识")}}},
        {"工作计划", "TFRMWORKPLANLIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        {"工作总结", "TFRMWORKSUMMARYLIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        {"BUG", "TFRM_BUGLIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1", {}, {},
         nullptr, [](TZKRDataInfo *card) {
             // A customisation is described on the pages before and after it.
             for (auto *page : card->findChildren<zelkor::widgets::RichTextEditor *>()) {
                 BringToFront(page);
                 TypeInto(page->rve, QStringLiteral("界面"), QStringLiteral("ok"));
             }
         }},
        // Seen by all; answered, so it is among the answered ones of the list.
        {"建议", "TFRM_SUGGESTLIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1", {},
         {{QStringLiteral("VISIBLERIGHT"), QStringLiteral("全部可见")}}, nullptr, {}, button("cxIsCheck")},
        {"任务", "TFRM_TASKLIST", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        // 备用任务 shows the tasks not passed yet: a task ticked 是否通过 leaves it.
        {"备用任务", "TFRM_TASKBETA", action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1",
         {{QStringLiteral("IS_VALID"), QStringLiteral("a task passed leaves the list of tasks not passed yet")}}},
        {"人员", "TFRMUSERLIST", action(QStringLiteral("增加人员")), action(QStringLiteral("修改人员")), "cxGrid1DBTableView1"},
        {"短消息", "TFRMNEWSCOMMLIST", action(QStringLiteral("发送")), action(QStringLiteral("阅读")), "cxGrid1DBTableView1", {}, {},
         nullptr, {}, {}, [](TZKRDataInfo *card) { return card->tbAdd; }},
    };
    return table;
}

// Fields a card's own rule sets whichever list opened it, by the card's class.
const QMap<QString, QMap<QString, QString>> &cardRules()
{
    static const QMap<QString, QMap<QString, QString>> rules{
        {QStringLiteral("TFRM_TASKINFO"),
         {{QStringLiteral("TASKSTATE"), QStringLiteral("the first owner picked makes the task 已分派")}}},
    };
    return rules;
}

// The cards to sweep: those of the notes, then a card for every registered
// list with an 增加 of its own that the notes do not name (a list whose 增加
// opens no card is passed over when the sweep meets it).
QList<SweptCard> sweptCards()
{
    QList<SweptCard> all = cardNotes();
    QSet<QString> noted;
    for (const SweptCard &c : all)
        noted.insert(c.list.toUpper());
    for (const QString &list : PellardFixture::TabClasses()) {
        if (!noted.contains(list))
            all.append({list, list, action(QStringLiteral("增加")), action(QStringLiteral("修改")), "cxGrid1DBTableView1"});
    }
    return all;
}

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

struct Sweep {
    QStringList failures;   // what a picker or the card could not do
    QList<Entry> entries;
    QStringList passedOver; // editor: reason
    int pickerDialogs = 0;
    bool cardSeen = false;
    bool reopened = false;
    int recordId = 0;
    QString table, key;
};

void fillCard(TZKRDataInfo *card, const SweptCard &c, Sweep &sweep)
{
    MemTable *table = card->Binder()->table();
    sweep.table = c.storedIn ? QLatin1String(c.storedIn) : table->logicalName();
    for (const FieldDef &f : table->fields()) {
        if (f.has(zelkor::data::FieldKey))
            sweep.key = f.name;
    }
    QMap<QWidget *, QAbstractButton *> pickers;
    for (const auto &[edit, opens] : card->PickerEdits())
        pickers.insert(edit, opens);
    // The pickers last, as a person picks once the rest is filled (some save the card first).
    QList<QWidget *> editors;
    for (QWidget *editor : card->Binder()->editors()) {
        if (!pickers.contains(editor))
            editors << editor;
    }
    for (const auto &[edit, opens] : card->PickerEdits())
        editors << edit;
    const QMap<QString, QString> cardRule =
        cardRules().value(QString::fromLatin1(card->metaObject()->className()).section(QLatin1Char(':'), -1).toUpper());
    bool restTyped = false;
    for (QWidget *editor : editors) {
        if (!restTyped && pickers.contains(editor) && c.typeTheRest) {
            c.typeTheRest(card);
            restTyped = true;
        }
        const QString field = editor->property("DataField").toString().toUpper();
        const QString name = editor->objectName();
        const int index = field.isEmpty() ? -1 : table->fieldIndex(field);
        const FieldDef def = index >= 0 ? table->fields()[index] : FieldDef{};
        const auto passOver = [&](const QString &why) { sweep.passedOver << name + QStringLiteral(": ") + why; };
        if (c.notRoundTrip.contains(field) || cardRule.contains(field)) {
            passOver(c.notRoundTrip.value(field, cardRule.value(field)));
            continue;
        }
        BringToFront(editor);
        if (!editor->isVisible() || !editor->isEnabled()) {
            passOver(QStringLiteral("the card's layout does not offer it"));
            continue;
        }
        const QString kind = pickers.contains(editor) ? QStringLiteral("picker")
                                                      : QString::fromLatin1(editor->metaObject()->className()).section(QLatin1Char(':'), -1);
        Entry entry{kind, name, index >= 0 ? field : QString(), def.type, {}, {}};
        if (pickers.contains(editor)) {
            auto *edit = qobject_cast<QLineEdit *>(editor);
            const int dialogs = sweep.pickerDialogs;
            if (QAbstractButton *opens = pickers.value(editor); opens && opens->isVisible() && opens->isEnabled())
                QTest::mouseClick(opens, Qt::LeftButton);
            else
                QTest::mouseDClick(edit, Qt::LeftButton);
            if (sweep.pickerDialogs == dialogs) {
                passOver(QStringLiteral("the card offers no pick with the other choices made"));
                continue;
            }
            entry.shown = edit->text();
            entry.stored = entry.shown;
            if (entry.shown.isEmpty())
                sweep.failures << name + QStringLiteral(": the pick shows nothing");
        } else if (editorReadOnly(editor)) {
            passOver(QStringLiteral("read-only: the card fills it"));
            continue;
        } else if (const std::optional<QString> why = fill(editor, def, c.choose.value(field), entry)) {
            passOver(*why);
            continue;
        }
        if (index < 0 || !def.writable())
            entry.stored = QVariant();
        sweep.entries << entry;
    }
    if (!restTyped && c.typeTheRest)
        c.typeTheRest(card);
    ClickAction(c.save(card));
    sweep.recordId = card->RecordID;
}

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
        EXPECT_EQ(shownText(editor).toStdString(), entry.shown.toStdString()) << "what the reopened card shows";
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

TEST(CardSweep, EveryCardKeepsWhatAPersonEntersInEachOfItsEditors)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    QMap<QString, int> kinds;  // the editor kinds swept, over all cards
    QStringList sweptNames, noCard;
    const QSet<QString> noted = [] {
        QSet<QString> names;
        for (const SweptCard &c : cardNotes())
            names.insert(c.name);
        return names;
    }();
    for (const SweptCard &c : sweptCards()) {
        SCOPED_TRACE(c.name.toStdString());
        const bool fromNotes = noted.contains(c.name);
        QWidget *list = f.OpenTab(c.list);
        ASSERT_TRUE(list);
        // A registered list without an 增加 of its own that shows has no card to sweep.
        QAction *add = OwnAction(list, QStringLiteral("增加"));
        if (!fromNotes && (!add || !add->isVisible() || !add->isEnabled())) {
            f.CloseTabs();
            continue;
        }
        if (QAction *query = OwnAction(list, QStringLiteral("查询")))
            Press(query);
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
                pickFirstRow(dialog, sweep.failures);
                return;
            }
            if (phase == 0)
                fillCard(card, c, sweep);
            else
                compareReopened(card, sweep);
            sweep.reopened = phase == 1;
            ClickAction(card->tbClose);
        });
        c.add(list);
        if (!sweep.cardSeen && !fromNotes) {
            noCard << c.name;
            f.CloseTabs();
            continue;
        }
        sweptNames << c.name;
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
        for (const Entry &entry : sweep.entries)
            kinds[entry.kind]++;
        std::cout << c.name.toStdString() << ": " << sweep.entries.size() << " editors swept; passed over: "
                  << sweep.passedOver.join(QStringLiteral("; ")).toStdString() << std::endl;
        f.CloseTabs();
    }
    std::cout << "swept: " << sweptNames.join(QStringLiteral("、")).toStdString()
              << "\nregistered lists whose 增加 opens no card: " << noCard.join(QStringLiteral(", ")).toStdString() << std::endl;
    // Every card of the notes was reached (a list renamed in the registry is no card less).
    for (const QString &name : noted)
        EXPECT_TRUE(sweptNames.contains(name)) << name.toStdString();
    // A sweep that reaches no editor of a kind proves nothing of it.
    for (const char *kind : {"picker", "DateTimeEditor", "QLineEdit", "QComboBox", "QSpinBox", "QDoubleSpinBox", "QCheckBox",
                             "QPlainTextEdit"})
        EXPECT_GT(kinds.value(QLatin1String(kind)), 0) << kind;
}

} // namespace cardsweep_test
