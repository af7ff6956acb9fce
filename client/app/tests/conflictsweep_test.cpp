// Two operators on one record, through the windows. Every card of the client
// (those of the card notes and the card of every registered list whose 增加
// opens one, as the card sweep takes them) and the editing dialogs of the
// administration (department, classification, role, operator, dictionary)
// are opened on a saved record as a person opens them, while a second operator's session (a connection of its own to the
// same server) changes the same row. For one editor of each kind a window
// has (line edit, memo, rich text, date, number, drop-down, picker, grid cell):
// - A: the other session changed another field; the person's 保存 stores both
//   values, asks nothing, and the window then shows the stored row;
// - B: the other session changed the same field; 保存 shows the conflict
//   dialog with what the person typed, what is stored now and what was read;
//   the person keeps the stored value, keeps their own, or cancels and keeps
//   the typing. Nothing is stored that nobody chose. Every field the dialog
//   asks about is named by words the person reads, never a column's name.
// Each window is one test (one ctest entry): the windows run side by side and
// a failure names its window; within it every gap is collected and told at
// the end, by editor, field and pass.
#include "cardhands.h"
#include "conflictsweep.h"

#include "client/admin/datadictview.h"
#include "client/admin/objectlistform.h"
#include "client/admin/tfrmdatadictlist.h"
#include "client/admin/tfrmdeptinfo.h"
#include "client/admin/tfrmdeptlist.h"
#include "client/admin/tfrmoperinfo.h"
#include "client/admin/tfrmroleinfo.h"
#include "client/framework/classify/tzkrclassifyinfo.h"
#include "client/framework/classify/tzkrclassifylist.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/testing/pickertesting.h"
#include "platform/data/memtable.h"
#include "platform/data/schema.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/richtexteditor.h"
#include "server/core/servercore.h"
#include "testserver.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace conflictsweep_test {

using namespace conflictsweep;
using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::ClickAction;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::OwnAction;
using zelkor::client::testing::PellardFixture;
using zelkor::client::testing::Press;
using zelkor::data::FieldDef;
using zelkor::data::MemTable;
using zelkor::server::testing::TestServer;
using zelkor::widgets::DataGrid;
using zelkor::widgets::RichTextEditor;

// What the windows' pickers and lists need: three departments, three
// employees in one, three classifications of every kind the pickers offer and
// three customers, so that the record, the person and the other session can
// each have a value of their own.
void seed(ClientFixture &f)
{
    // The test server's employee 2 came without its number drawn.
    QStringList rows{QStringLiteral("ALTER SEQUENCE GEN_USERINFO RESTART WITH 100")};
    const QStringList departments{QStringLiteral("销售部"), QStringLiteral("技术部"), QStringLiteral("财务部")};
    for (int dept = 0; dept < departments.size(); ++dept)
        rows << QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (%1, 'D%1', '%2')").arg((dept + 1) * 10).arg(departments[dept]);
    rows << QStringLiteral("UPDATE USERINFO SET USERDEPT = 10 WHERE USERID IN (1, 2, 3)");
    const char *const kinds[] = {"知识类别", "建议类别", "文档类别", "办公类别", "客户分类", "行业分类", "客户来源", "地区编码"};
    int code = 31;
    for (const char *kind : kinds) {
        for (const char *name : {"甲", "乙", "丙"})
            rows << QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('%1', '%2', '%3%1')")
                        .arg(QString::fromUtf8(kind))
                        .arg(code++)
                        .arg(QString::fromUtf8(name));
    }
    for (int customer = 900; customer < 903; ++customer)
        rows << QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER) "
                               "VALUES (%1, '000000000%1', '老客户%1', '老客户%1', '潜在客户', 1)")
                    .arg(customer);
    f.execOnAccount(rows);
}

// ---------------------------------------------------------------- lists

using cardsweep::Opener;

// A tool-bar button of the list, by the list's member.
template <typename L>
Opener listAction(QAction *L::*member)
{
    return [member](QWidget *list) { ClickAction(qobject_cast<L *>(list)->*member); };
}

// Clicks the row of the list's visible view that shows the text; false when none does.
bool clickRowShowing(QWidget *list, const QString &text)
{
    QList<QAbstractItemView *> views = list->findChildren<QAbstractItemView *>();
    if (auto *itself = qobject_cast<QAbstractItemView *>(list))
        views.prepend(itself);
    for (QAbstractItemView *view : views) {
        if (!view->isVisible() || !view->model())
            continue;
        QAbstractItemModel *model = view->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            QModelIndexList hits =
                model->match(model->index(0, column), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
            if (hits.isEmpty())
                hits = model->match(model->index(0, column), Qt::DisplayRole, text, 1, Qt::MatchContains | Qt::MatchRecursive);
            if (hits.isEmpty())
                continue;
            Click(view, hits.front());
            return view->currentIndex() == hits.front();
        }
    }
    return false;
}

// Opens the record's window from the list as a person does and hands it to the driver's
// window step; false when no window opened.
bool openWindow(PassDriver &driver, const std::function<bool()> &select, const std::function<void()> &open,
                const std::function<void(QDialog *)> &step)
{
    bool ran = false;
    driver.windowStep = [&](QDialog *dialog) {
        ran = true;
        step(dialog);
    };
    ToldUser told(true, [&](QDialog *dialog) { driver.OnModal(dialog); });
    driver.told = &told;
    if (select())
        open();
    driver.told = nullptr;
    return ran;
}

void report(const RecordSweep &sweep, const QElapsedTimer &timer, QStringList &covered)
{
    QStringList kinds;
    for (const SweptEditor &editor : sweep.editors) {
        kinds << KindName(editor.kind) + QLatin1Char(' ') + editor.name;
        covered << KindName(editor.kind);
    }
    std::cout << sweep.name.toStdString() << " (" << sweep.windowClass.toStdString() << ", " << timer.elapsed()
              << " ms): " << kinds.join(QStringLiteral(", ")).toStdString()
              << "; passed over: " << sweep.passedOver.join(QStringLiteral("; ")).toStdString() << std::endl;
}

const QString kNotOpened = QStringLiteral("%1 %2: the list did not open the record for %3");

// ---------------------------------------------------------------- the cards

using cardsweep::SweptCard;

// Fields no pass changes: those the notes keep out of the round trip, those
// whose item the notes choose (another would start more than a save) and
// those the card's own rule fills.
QStringList notSwept(const SweptCard &c, const TZKRDataInfo *card)
{
    QStringList fields = c.notRoundTrip.keys() + c.choose.keys() + cardsweep::CardRules(card).keys();
    fields.removeDuplicates();
    return fields;
}

OpenWindow cardWindow(TZKRDataInfo *card)
{
    return {card, card->Binder()->table(), [card] { ClickAction(card->tbSave); }, [card] { return card->HasUnsavedData(); },
            card->PickerEdits()};
}

// Every editor the new record offers is filled but those the notes keep out
// of the round trip or the card's rule fills, each rich text with a text of
// its own, the pickers twice (the second row first, so that the sweep knows
// two of their rows); then the record is saved.
void fillNewCard(PassDriver &driver, TZKRDataInfo *card, const SweptCard &c)
{
    const OpenWindow window = cardWindow(card);
    QList<QWidget *> pickers;
    for (const auto &[edit, opens] : window.pickers)
        pickers << edit;
    const QMap<QString, QString> rules = cardsweep::CardRules(card);
    for (QWidget *editor : card->Binder()->editors()) {
        const QString field = editor->property("DataField").toString().toUpper();
        const int index = window.table->fieldIndex(field);
        if (c.notRoundTrip.contains(field) || rules.contains(field))
            continue;
        BringToFront(editor);
        if (pickers.contains(editor) || index < 0 || !editor->isVisible() || !editor->isEnabled() || EditorReadOnly(editor))
            continue;
        if (auto *box = qobject_cast<QCheckBox *>(editor)) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            continue;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && !line->inputMask().isEmpty()) {
            TypeInto(line, {}, QStringLiteral("203003120930"));
            continue;
        }
        const FieldDef def = window.table->fields()[index];
        QString why;
        const std::optional<Kind> kind = KindOf(editor, def, &why);
        if (!kind)
            continue;
        const SweptEditor swept{*kind, editor->objectName(), field, {}};
        const QList<Candidate> values = CandidatesOf(editor, swept, def);
        std::optional<Candidate> value;
        for (const Candidate &each : values) {
            if (each.shown == c.choose.value(field))
                value = each;
        }
        if (!value && !values.isEmpty() && !c.choose.contains(field))
            value = *kind == Kind::Combo ? values.back() : values.front();
        if (value)
            driver.Enter(window, editor, swept, *value);
    }
    if (c.typeTheRest)
        c.typeTheRest(card);
    const QList<RichTextEditor *> documents = card->findChildren<RichTextEditor *>();
    for (int i = 0; i < documents.size(); ++i) {
        BringToFront(documents[i]);
        if (documents[i]->isVisible() && !documents[i]->IsReadOnly())
            TypeInto(documents[i]->rve, QStringLiteral("文档"), QStringLiteral("seed%1").arg(i));
    }
    for (QWidget *edit : pickers) {
        BringToFront(edit);
        if (edit->isVisible() && driver.LearnPick(window, qobject_cast<QLineEdit *>(edit), 1))
            driver.LearnPick(window, qobject_cast<QLineEdit *>(edit), 0);
    }
    ClickAction(c.save(card));
}

// The record the new card saved: where it is stored and how it is read.
void noteRecord(RecordSweep &sweep, TZKRDataInfo *card, const zelkor::data::Schema &schema)
{
    MemTable *table = card->Binder()->table();
    const zelkor::data::DatasetDef *dataset = schema.dataset(table->logicalName());
    if (!sweep.UseDataset(schema, table->logicalName()) || dataset->keyFields.size() != 1) {
        Failures() << QStringLiteral("%1: the card's dataset %2 saves no table by one key").arg(sweep.name, table->logicalName());
        return;
    }
    sweep.key = {{dataset->keyFields.front().toUpper(), card->RecordID}};
    sweep.windowClass = QString::fromLatin1(card->metaObject()->className()).section(QLatin1Char(':'), -1);
}

// The editors the card offers once the record is opened for changing: those
// its binder binds, its documents (the field whose stored text the editor
// shows) and its pickers.
void surveyCard(PassDriver &driver, TZKRDataInfo *card)
{
    const OpenWindow window = cardWindow(card);
    MemTable *table = window.table;
    QList<std::pair<QWidget *, QString>> offered;
    QList<QWidget *> pickers;
    for (const auto &[edit, opens] : window.pickers)
        pickers << edit;
    for (QWidget *editor : card->Binder()->editors()) {
        if (!pickers.contains(editor))
            offered.append({editor, editor->property("DataField").toString().toUpper()});
    }
    const QVariantMap row = driver.RowOf(window);
    for (RichTextEditor *document : card->findChildren<RichTextEditor *>()) {
        for (const FieldDef &field : table->fields()) {
            const QString text = document->rve->toPlainText();
            if (!text.isEmpty() && DocumentText(row.value(field.name.toUpper())) == text)
                offered.append({document, field.name.toUpper()});
        }
    }
    for (QWidget *edit : pickers)
        offered.append({edit, edit->property("DataField").toString().toUpper()});
    for (const auto &[editor, field] : offered) {
        const int index = field.isEmpty() ? -1 : table->fieldIndex(field);
        driver.Offer(window, editor, field, index >= 0 ? table->fields()[index] : FieldDef{});
    }
}

// Selects the list's row of the record after querying the list again: a
// card edits its list's row, and each pass starts from what is stored.
bool selectCardRecord(QWidget *list, const SweptCard &c, const RecordSweep &sweep)
{
    auto *grid = list->findChild<DataGrid *>(QLatin1String(c.grid));
    if (!grid || !grid->table())
        return false;
    if (c.showSaved)
        c.showSaved(list);
    if (QAction *query = OwnAction(list, QStringLiteral("查询")))
        Press(query);
    MemTable *rows = grid->table();
    const QString keyField = sweep.key.firstKey();
    if (!rows->locate({keyField}, {sweep.key.first()}))
        return false;
    const int row = rows->currentRow();
    int column = 0;
    while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    BringToFront(grid);
    Click(grid, grid->model()->index(row, column));
    return rows->currentRow() == row;
}

// Sweeps the list's card; why not when the list came from the registry and
// its 增加 opens no card (none shows, or it opens another window first).
std::optional<QString> sweepCard(PellardFixture &f, SecondSession &other, const SweptCard &c, QStringList &covered)
{
    QElapsedTimer timer;
    timer.start();
    QWidget *list = f.OpenTab(c.list);
    if (!list) {
        Failures() << QStringLiteral("%1: the list %2 did not open").arg(c.name, c.list);
        return std::nullopt;
    }
    if (c.fromRegistry) {
        QAction *add = OwnAction(list, QStringLiteral("增加"));
        if (!add || !add->isVisible() || !add->isEnabled()) {
            f.CloseTabs();
            return QStringLiteral("no 增加");
        }
    }
    if (QAction *query = OwnAction(list, QStringLiteral("查询")))
        Press(query);
    RecordSweep sweep;
    sweep.name = c.name;
    sweep.home = f.client().home();
    PassDriver driver(other, sweep);
    bool cardSeen = false;
    QString opened;
    driver.isWindow = [&](QDialog *dialog) {
        if (qobject_cast<TZKRDataInfo *>(dialog))
            return cardSeen = true;
        // What a registered list's 增加 opens before any card is no card: it is closed unused.
        if (!c.fromRegistry || cardSeen)
            return false;
        opened = QString::fromLatin1(dialog->metaObject()->className()).section(QLatin1Char(':'), -1);
        return true;
    };
    driver.closeWindow = [](QDialog *dialog) {
        if (auto *card = qobject_cast<TZKRDataInfo *>(dialog))
            ClickAction(card->tbClose);
        else if (dialog->isVisible())
            dialog->reject();
    };
    const auto select = [&] { return selectCardRecord(list, c, sweep); };
    const auto modify = [&] { c.reopen(list); };
    // The new record, made through the card as a person makes it.
    openWindow(driver, [] { return true; }, [&] { c.add(list); }, [&](QDialog *dialog) {
        auto *card = qobject_cast<TZKRDataInfo *>(dialog);
        if (!card)
            return;
        sweep.notSwept = notSwept(c, card);
        fillNewCard(driver, card, c);
        if (card->RecordID > 0)
            noteRecord(sweep, card, f.client().server().core().dataSchema());
    });
    if (!cardSeen && c.fromRegistry) {
        f.CloseTabs();
        return opened.isEmpty() ? QStringLiteral("增加 opens no window") : QStringLiteral("增加 opens ") + opened;
    }
    if (sweep.key.isEmpty()) {
        Failures() << QStringLiteral("%1: the new record was not saved").arg(sweep.name);
        f.CloseTabs();
        return std::nullopt;
    }
    if (!openWindow(driver, select, modify, [&](QDialog *dialog) { surveyCard(driver, qobject_cast<TZKRDataInfo *>(dialog)); }))
        Failures() << kNotOpened.arg(sweep.name, sweep.windowClass, QStringLiteral("changing"));
    for (const SweptEditor &editor : QList<SweptEditor>(sweep.editors)) {
        for (const Pass pass : kPasses) {
            const auto run = [&](QDialog *dialog) { driver.RunPass(cardWindow(qobject_cast<TZKRDataInfo *>(dialog)), editor, pass); };
            if (!openWindow(driver, select, modify, run))
                Failures() << kNotOpened.arg(sweep.name, sweep.windowClass, PassName(pass));
        }
    }
    report(sweep, timer, covered);
    f.CloseTabs();
    return std::nullopt;
}

// ---------------------------------------------------------------- the editing dialogs

// An editing dialog of a list: how the record is made and found, and the editors of its fields.
struct SweptDialog {
    const char *name;
    const char *list;          // the list window's class
    const char *windowClass;   // the dialog's
    const char *table;         // where the record is stored
    const char *dataset;       // what the other session writes through; null: a statement, as the dialog writes
    QStringList key;           // the key fields
    QList<std::pair<const char *, const char *>> editors;  // editor, field
    QStringList notSwept;      // fields the dialog's rule fills
    Opener add, modify, refresh;
    // The field the list shows the record by, and the name the new record gets (or the account's record has).
    std::pair<const char *, QString> named;
    // The table the dialog edits (null: its editors hold what is typed).
    std::function<MemTable *(QDialog *dialog, QWidget *list)> tableOf;
    // The dialog's 保存.
    std::function<void(QDialog *dialog)> save;
};

template <typename D>
std::function<void(QDialog *)> pressAction(QAction *D::*member)
{
    return [member](QDialog *dialog) { ClickAction(qobject_cast<D *>(dialog)->*member); };
}

template <typename D>
std::function<void(QDialog *)> pressButton(QPushButton *D::*member)
{
    return [member](QDialog *dialog) { Click(qobject_cast<D *>(dialog)->*member); };
}

const QList<SweptDialog> &dialogs()
{
    using zelkor::client::ObjectListForm;
    using zelkor::client::TFrmDeptInfo;
    using zelkor::client::TFrmDeptList;
    using zelkor::client::TZKRClassifyList;
    using zelkor::client::TFrmOperInfo;
    using zelkor::client::TFrmRoleInfo;
    using zelkor::client::TZKRClassifyInfo;
    static const QList<SweptDialog> table{
        {"部门", "TFRMDEPTLIST", "TFrmDeptInfo", "DEPTINFO", "DEPTINFO", {QStringLiteral("DEPTID")},
         {{"cxName", "DEPTNAME"}, {"cxManager", "DEPTMANAGER"}, {"cxPhone", "DEPTPHONE"}, {"cxMember", "DEPTMEMBER"},
          {"cxNOTE", "DEPTNOTE"}, {"cxEXFIELD1", "DEPTEXFIELD1"}},
         {QStringLiteral("DEPTNO"), QStringLiteral("DEPTPYM")}, listAction(&TFrmDeptList::tbAdd), listAction(&TFrmDeptList::tbEdit),
         listAction(&TFrmDeptList::tbRefresh),
         {"DEPTNAME", QStringLiteral("测试部")},
         [](QDialog *, QWidget *list) { return qobject_cast<TFrmDeptList *>(list)->Table(); }, pressAction(&TFrmDeptInfo::tbSave)},
        {"分类", "TFRMOFFICELOGTYPE", "TZKRClassifyInfo", "CLASSIFYINFO", "CLASSIFYINFO",
         {QStringLiteral("CLASSIFY"), QStringLiteral("CODE")},
         {{"cxName", "NAME"}, {"cxEXFIELD1", "EXFIELD1"}, {"cxEXFIELD2", "EXFIELD2"}, {"cxNOTE", "NOTE"}},
         {QStringLiteral("PYM"), QStringLiteral("CODE")}, listAction(&TZKRClassifyList::tbAdd), listAction(&TZKRClassifyList::tbEdt),
         listAction(&TZKRClassifyList::tbRefresh),
         {"NAME", QStringLiteral("测试类别")},
         [](QDialog *dialog, QWidget *) { return qobject_cast<TZKRClassifyInfo *>(dialog)->Table(); },
         pressAction(&TZKRClassifyInfo::tbSave)},
        {"角色", "TFRMROLELIST", "TFrmRoleInfo", "ROLEINFO", nullptr, {QStringLiteral("ROLEID")},
         {{"cxRoleName", "ROLENAME"}, {"cxNote", "NOTE"}}, {}, listAction(&ObjectListForm::tbAdd),
         listAction(&ObjectListForm::tbModify), listAction(&ObjectListForm::tbRefresh),
         {"ROLENAME", QStringLiteral("测试角色")}, {}, pressButton(&TFrmRoleInfo::btnSave)},
        // The account's operator 李四: a new operator is an employee who is none yet.
        {"操作员", "TFRMOPERLIST", "TFrmOperInfo", "OPERINFO", nullptr, {QStringLiteral("OPERID")},
         {{"cxOperName", "OPERNAME"}, {"cxOperPYM", "OPERPYM"}}, {}, {}, listAction(&ObjectListForm::tbModify),
         listAction(&ObjectListForm::tbRefresh),
         {"OPERNAME", QStringLiteral("李四")}, {}, pressButton(&TFrmOperInfo::btnSave)},
    };
    return table;
}

bool isDialogOf(QDialog *dialog, const SweptDialog &d)
{
    return QString::fromLatin1(dialog->metaObject()->className()).section(QLatin1Char(':'), -1) == QLatin1String(d.windowClass);
}

OpenWindow dialogWindow(QDialog *dialog, QWidget *list, const SweptDialog &d, PassDriver &driver)
{
    OpenWindow window{dialog, d.tableOf ? d.tableOf(dialog, list) : nullptr, [dialog, &d] { d.save(dialog); }, {}, {}};
    MemTable *table = window.table;
    window.unsaved = [table, dialog, &d, &driver] {
        if (table)
            return table->state() != MemTable::State::Browse || table->hasPendingChanges();
        // Without a table of its own the dialog holds typing its editors show and the database does not.
        const QVariantMap stored = driver.StoredRow();
        for (const auto &[name, field] : d.editors) {
            auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(name));
            if (edit && edit->text().trimmed() != stored.value(QLatin1String(field)).toString().trimmed())
                return true;
        }
        return false;
    };
    return window;
}

void sweepDialog(PellardFixture &f, SecondSession &other, const SweptDialog &d, QStringList &covered)
{
    QElapsedTimer timer;
    timer.start();
    QWidget *list = f.OpenTab(QLatin1String(d.list));
    if (!list) {
        Failures() << QStringLiteral("%1: the list %2 did not open").arg(QString::fromUtf8(d.name), QLatin1String(d.list));
        return;
    }
    RecordSweep sweep;
    sweep.name = QString::fromUtf8(d.name);
    sweep.windowClass = QLatin1String(d.windowClass);
    sweep.home = f.client().home();
    sweep.notSwept = d.notSwept;
    sweep.table = QLatin1String(d.table);
    if (d.dataset)
        sweep.UseDataset(f.client().server().core().dataSchema(), QLatin1String(d.dataset));
    sweep.columns = other.Columns(sweep.table);
    PassDriver driver(other, sweep);
    driver.isWindow = [&d](QDialog *dialog) { return isDialogOf(dialog, d); };
    driver.closeWindow = [](QDialog *dialog) {
        if (dialog->isVisible())
            dialog->reject();
    };
    const QString name = d.named.second;
    // The list shows the record by the name stored now, which a pass may have changed.
    const auto select = [&] {
        d.refresh(list);
        return clickRowShowing(list, driver.StoredRow().value(QLatin1String(d.named.first)).toString());
    };
    const auto modify = [&] { d.modify(list); };
    if (d.add) {
        // The new record, made through the dialog as a person makes it.
        openWindow(driver, [] { return true; }, [&] { d.add(list); }, [&](QDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(d.editors.front().first));
            TypeInto(edit, name, {});
            d.save(dialog);
        });
    }
    const QVariantMap row = other.StoredRow(sweep.table, {{QLatin1String(d.named.first), name}});
    for (const QString &field : d.key)
        sweep.key.insert(field, row.value(field));
    if (row.isEmpty()) {
        Failures() << QStringLiteral("%1: no record %2 was stored").arg(sweep.name, name);
        f.CloseTabs();
        return;
    }
    const auto survey = [&](QDialog *dialog) {
        const OpenWindow window = dialogWindow(dialog, list, d, driver);
        for (const auto &[editor, field] : d.editors) {
            QWidget *edit = dialog->findChild<QWidget *>(QLatin1String(editor));
            const int index = zelkor::data::fieldIndex(window.table ? window.table->fields() : sweep.columns, QLatin1String(field));
            if (edit && index >= 0)
                driver.Offer(window, edit, QLatin1String(field), (window.table ? window.table->fields() : sweep.columns)[index]);
            else
                sweep.passedOver << QLatin1String(editor) + QStringLiteral(": not in the dialog");
        }
    };
    if (!openWindow(driver, select, modify, survey))
        Failures() << kNotOpened.arg(sweep.name, sweep.windowClass, QStringLiteral("changing"));
    for (const SweptEditor &editor : QList<SweptEditor>(sweep.editors)) {
        for (const Pass pass : kPasses) {
            const auto run = [&](QDialog *dialog) { driver.RunPass(dialogWindow(dialog, list, d, driver), editor, pass); };
            if (!openWindow(driver, select, modify, run))
                Failures() << kNotOpened.arg(sweep.name, sweep.windowClass, PassName(pass));
        }
    }
    report(sweep, timer, covered);
    f.CloseTabs();
}

// ---------------------------------------------------------------- the dictionary

// The dictionary window edits its values in the grid's cells; each pass
// starts from what is stored (刷新) and types into the record's cell.
void sweepDictionary(PellardFixture &f, SecondSession &other, QStringList &covered)
{
    QElapsedTimer timer;
    timer.start();
    using zelkor::client::EditGrid;
    using zelkor::client::TFrmDataDictList;
    auto *list = qobject_cast<TFrmDataDictList *>(f.OpenTab(QStringLiteral("TFRMDATADICTLIST")));
    if (!list) {
        Failures() << QStringLiteral("数据字典: the dictionary window did not open");
        return;
    }
    RecordSweep sweep;
    sweep.name = QStringLiteral("数据字典");
    sweep.windowClass = QStringLiteral("TFrmDataDictList");
    sweep.home = f.client().home();
    sweep.UseDataset(f.client().server().core().dataSchema(), QStringLiteral("DATADICTINFO"));
    PassDriver driver(other, sweep);
    ToldUser told(true, [&](QDialog *dialog) { driver.OnModal(dialog); });
    driver.told = &told;
    const QString type = TFrmDataDictList::DictTypes().front();
    if (!clickRowShowing(list->TreeView, type)) {
        Failures() << QStringLiteral("数据字典: the type %1 cannot be chosen").arg(type);
        return;
    }
    MemTable *table = list->View()->Table();
    OpenWindow window{list, table, [list] { ClickAction(list->tbSave); },
                      [table] { return table->state() != MemTable::State::Browse || table->hasPendingChanges(); }, {}};
    // The new value, typed into the new row's first cell.
    ClickAction(list->tbAdd);
    if (QWidget *cell = CellEditor(list->cxGrid1)) {
        TypeInto(cell, QStringLiteral("测试值"), {});
        QTest::keyClick(cell, Qt::Key_Return);
    }
    ClickAction(list->tbSave);
    const QVariantMap row = other.StoredRow(sweep.table, {{QStringLiteral("DTVALUE"), QStringLiteral("测试值")}});
    if (row.isEmpty()) {
        Failures() << QStringLiteral("数据字典: the new value was not stored; told: ") + told.boxes().join(QStringLiteral(" | "));
        return;
    }
    sweep.key = {{QStringLiteral("DTID"), row.value(QStringLiteral("DTID"))}};
    const auto cell = [table, key = sweep.key](const QString &field) {
        return [table, key, field](QAbstractItemView *grid) {
            auto *model = qobject_cast<zelkor::client::EditGridModel *>(grid->model());
            int column = -1;
            for (int each = 0; model && each < model->columns().size(); ++each) {
                if (model->columns()[each].field.compare(field, Qt::CaseInsensitive) == 0)
                    column = each;
            }
            const int keyField = table->fieldIndex(key.firstKey());
            for (int at = 0; keyField >= 0 && at < table->rowCount(); ++at) {
                if (table->value(at, keyField) == key.first())
                    return model->index(at, column);
            }
            return QModelIndex();
        };
    };
    // The value's cell is swept; its note's is the one the other session changes in pass A.
    driver.OfferCell({Kind::GridCell, list->cxGrid1->objectName(), QStringLiteral("DTVALUE"), {}, cell(QStringLiteral("DTVALUE"))}, true);
    driver.OfferCell({Kind::GridCell, list->cxGrid1->objectName(), QStringLiteral("DTNOTE"), {}, cell(QStringLiteral("DTNOTE"))}, false);
    for (const Pass pass : kPasses) {
        ClickAction(list->tbRefresh);
        driver.RunPass(window, sweep.editors.front(), pass);
    }
    driver.told = nullptr;
    report(sweep, timer, covered);
    f.CloseTabs();
}

// The windows of the sweep, one test each: the cards (a list with two cards
// names the second by its place), the editing dialogs by their class, and the
// dictionary.
std::vector<std::string> windowParams()
{
    std::vector<std::string> params;
    QMap<QString, int> seen;
    for (const SweptCard &c : cardsweep::SweptCards()) {
        if (cardsweep::ListsWhoseAddOpensNoWindow().contains(c.list.toUpper()))
            continue;
        const int nth = ++seen[c.list];
        params.push_back((QStringLiteral("Card_") + (nth == 1 ? c.list : c.list + QStringLiteral("#%1").arg(nth))).toStdString());
    }
    for (const SweptDialog &d : dialogs())
        params.push_back(std::string("Dialog_") + d.windowClass);
    params.push_back("Dictionary");
    return params;
}

// The kinds of editor a sweep must reach, each in a window known to offer
// one (by the window's parameter): a sweep that reaches no editor of a kind
// proves nothing of it.
const QMap<QString, QList<Kind>> kKindsByWindow = {
    {QStringLiteral("Card_TFRMCLIENTLIST"), {Kind::Text, Kind::Memo, Kind::Date, Kind::Number, Kind::Combo}},
    {QStringLiteral("Card_TFRM_TASKLIST"), {Kind::RichText, Kind::Picker}},
    {QStringLiteral("Dictionary"), {Kind::GridCell}},
};

const SweptCard *cardOf(const QString &param)
{
    const QString listClass = param.section(QLatin1Char('#'), 0, 0);
    const int nth = param.contains(QLatin1Char('#')) ? param.section(QLatin1Char('#'), 1).toInt() : 1;
    static const QList<SweptCard> cards = cardsweep::SweptCards();
    for (int i = 0, seen = 0; i < cards.size(); ++i) {
        if (cards[i].list == listClass && ++seen == nth)
            return &cards[i];
    }
    return nullptr;
}

class ConflictSweep : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ConflictSweep, TheWindowMergesOtherFieldsAndLetsThePersonChooseOnTheSameField)
{
    const QString param = QString::fromStdString(GetParam());
    QElapsedTimer timer;
    timer.start();
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    SecondSession other(f.client().port(), ClientFixture::accountName(), TestServer::kZhangId, QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());
    Failures().clear();
    QStringList covered;
    if (param.startsWith(QLatin1String("Card_"))) {
        const SweptCard *c = cardOf(param.mid(5));
        ASSERT_TRUE(c);
        // A card of the list's records (a contact of a customer) is added to a
        // record the list shows: the list's first card saves one first.
        if (const SweptCard *first = cardOf(c->list); first != c) {
            QWidget *list = f.OpenTab(first->list);
            ASSERT_TRUE(list);
            cardsweep::Sweep before;
            ToldUser told(true, [&](QDialog *dialog) {
                if (auto *card = qobject_cast<TZKRDataInfo *>(dialog)) {
                    cardsweep::FillCard(card, *first, before);
                    ClickAction(first->save(card));
                    ClickAction(card->tbClose);
                } else {
                    cardsweep::PickFirstRow(dialog, before.failures);
                }
            });
            first->add(list);
            ASSERT_TRUE(before.failures.isEmpty()) << before.failures.join(QStringLiteral(" | ")).toStdString();
            f.CloseTabs();
        }
        // A registered list whose 增加 opens no card has nothing to sweep.
        if (const std::optional<QString> why = sweepCard(f, other, *c, covered))
            GTEST_SKIP() << why->toStdString();
    } else if (param.startsWith(QLatin1String("Dialog_"))) {
        const auto &all = dialogs();
        const auto d = std::find_if(all.cbegin(), all.cend(), [&](const SweptDialog &each) {
            return param.mid(7) == QLatin1String(each.windowClass);
        });
        ASSERT_NE(d, all.cend());
        sweepDialog(f, other, *d, covered);
    } else {
        sweepDictionary(f, other, covered);
    }
    for (const Kind kind : kKindsByWindow.value(param))
        EXPECT_TRUE(covered.contains(KindName(kind))) << "no editor of the kind " << KindName(kind).toStdString() << " was swept";
    std::cout << "swept in " << timer.elapsed() << " ms" << std::endl;
    EXPECT_TRUE(Failures().isEmpty()) << Failures().size() << " gaps:\n" << Failures().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, ConflictSweep, ::testing::ValuesIn(windowParams()), &PellardFixture::ParamName);

} // namespace conflictsweep_test
