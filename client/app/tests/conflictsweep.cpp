// The passes of the two-operator sweep: the other session's change, the
// person's typing and 保存, the conflict dialog read and answered, and what
// is stored and shown after.
#include "conflictsweep.h"

#include "client/framework/layout/editlayout.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/data/schema.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/richtexteditor.h"
#include "platform/widgets/scopedflag.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>

namespace conflictsweep {

using zelkor::client::testing::TodaysErrorLog;
using zelkor::data::FieldDef;
using zelkor::data::MemTable;
using zelkor::widgets::RichTextEditor;

namespace {

// Walks the keys of a only: a key missing from b makes them differ, while extra keys of b go
// unnoticed. An empty a therefore equals anything, which is why otherValue tests for an empty
// stored map before it calls this.
bool sameValues(Kind kind, const QVariantMap &a, const QVariantMap &b)
{
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key()) || !SameStored(kind, it.value(), b.value(it.key())))
            return false;
    }
    return true;
}

// The first value whose fields differ from each of avoid; known: only a value whose fields are known.
std::optional<Candidate> otherValue(Kind kind, const QList<Candidate> &values, const QList<QVariantMap> &avoid, bool known)
{
    // Candidates are tried in list order and the first fit is taken. With "a", "b", "c" offered
    // and "a" and "b" to avoid, the answer is "c"; with only "a" and "b" offered it is nothing,
    // and the caller must handle that.
    for (const Candidate &value : values) {
        if (value.stored.isEmpty() && known)
            continue;
        bool differs = true;
        // A value whose fields are not known yet counts as different from everything to avoid, so
        // with known false an unlearned picker row can be chosen.
        for (const QVariantMap &each : avoid)
            differs = differs && (value.stored.isEmpty() || !sameValues(kind, value.stored, each));
        if (differs)
            return value;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- the conflict dialog

// One row of the conflict dialog: the field's caption, the three values and the two choices.
struct ConflictRow {
    // Texts as the dialog shows them, with read taken from the column 原值. The two buttons belong
    // to the dialog, so a row is of use only while that dialog exists.
    QString caption, yours, stored, read;
    QAbstractButton *takeYours = nullptr, *takeStored = nullptr;
};

// The model's own text wins; the widget set on the cell is asked only when that text is empty. For
// a compound widget the texts of its labels come first, then those of its buttons, joined with
// blanks.
QString cellText(QAbstractItemView *view, const QModelIndex &index)
{
    const QString text = index.data().toString();
    QWidget *widget = view->indexWidget(index);
    if (!text.isEmpty() || !widget)
        return text;
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    QStringList parts;
    for (auto *label : widget->findChildren<QLabel *>())
        parts << label->text();
    for (auto *button : widget->findChildren<QAbstractButton *>())
        parts << button->text();
    return parts.join(QLatin1Char(' '));
}

// The dialog's row of the field, found by its choice 您的输入; nothing when it has none.
std::optional<ConflictRow> conflictRowOf(QDialog *dialog, const QString &field)
{
    // The choices are found by object name, a prefix plus the field's name, and that lookup is
    // case sensitive. Grid, model and both buttons must all exist, or the field counts as having
    // no row.
    auto *grid = dialog->findChild<QAbstractItemView *>(QStringLiteral("gridConflict"));
    auto *yours = dialog->findChild<QAbstractButton *>(QStringLiteral("yours_") + field);
    auto *stored = dialog->findChild<QAbstractButton *>(QStringLiteral("stored_") + field);
    if (!grid || !grid->model() || !yours || !stored)
        return std::nullopt;
    const QAbstractItemModel *model = grid->model();
    // Columns go by their header captions, so the dialog may reorder them without breaking the
    // sweep; a renamed caption does break it.
    QMap<QString, int> columns;
    for (int column = 0; column < model->columnCount(); ++column)
        columns.insert(model->headerData(column, Qt::Horizontal).toString().trimmed(), column);
    for (int row = 0; row < model->rowCount(); ++row) {
        bool ours = false;
        for (int column = 0; column < model->columnCount() && !ours; ++column) {
            QWidget *cell = grid->indexWidget(model->index(row, column));
            // The button may be the cell's widget itself or sit deeper inside it, in a container
            // holding both choices, say. Either way the cell that holds it tells the row.
            ours = cell && (cell == yours || cell->isAncestorOf(yours));
        }
        if (!ours)
            continue;
        // A column the dialog lacks reads as an empty text instead of ending the search.
        // checkConflictRow then reports it as a wrong value, unless an empty value was expected.
        const auto text = [&](const char *caption) {
            const int column = columns.value(QString::fromUtf8(caption), -1);
            return column < 0 ? QString() : cellText(grid, model->index(row, column));
        };
        return ConflictRow{text("字段"), text("您的输入"), text("当前存储值"), text("原值"), yours, stored};
    }
    return std::nullopt;
}

// What the dialog's rows name their fields by, row by row.
QStringList askedCaptions(QDialog *dialog)
{
    // A missing grid, model or column 字段 gives an empty list, so the caller's loop over the
    // captions reports nothing; the missing row itself is reported by way of conflictRowOf.
    QStringList captions;
    auto *grid = dialog->findChild<QAbstractItemView *>(QStringLiteral("gridConflict"));
    const QAbstractItemModel *model = grid ? grid->model() : nullptr;
    int column = -1;
    for (int each = 0; model && each < model->columnCount(); ++each) {
        if (model->headerData(each, Qt::Horizontal).toString().trimmed() == QStringLiteral("字段"))
            column = each;
    }
    for (int row = 0; column >= 0 && row < model->rowCount(); ++row)
        captions << cellText(grid, model->index(row, column));
    return captions;
}

// Words a person reads hold a Chinese character: a name of Latin letters,
// digits and marks alone is a column's name ("ENDTIME", "OWNERID").
bool asciiOnly(const QString &text)
{
    // An empty text passes as ASCII too, as all_of holds for no characters, so a row without any
    // caption is reported like one that shows a column name.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// A caption without its marks: "客户名称*：" is "客户名称".
QString bareCaption(QString caption)
{
    // A label may mark itself up (a red star of a required field): its words as the user reads them.
    if (caption.contains(QLatin1Char('<')))
        caption = QTextDocumentFragment::fromHtml(caption).toPlainText();
    // The ampersand is Qt's mark for a shortcut key in a label and is no part of the words.
    for (const QString &mark : {QStringLiteral("*"), QStringLiteral(":"), QStringLiteral("："), QStringLiteral("&")})
        caption.remove(mark);
    // simplified turns line breaks and tabs into blanks first, so that removing blanks takes them
    // all: a caption wrapped between 客户 and 名称 still compares equal to 客户名称.
    return caption.simplified().remove(QLatin1Char(' '));
}

// The caption the window shows beside the editor: its label, its form row's, or a grid column's header.
QString captionOf(QWidget *window, QWidget *editor, const SweptEditor &swept)
{
    // A grid cell has no label of its own, so its column's header is the caption. The other kinds
    // try the label found by the editor's object name first and then a form layout.
    if (swept.kind == Kind::GridCell) {
        auto *grid = qobject_cast<QAbstractItemView *>(editor);
        const QModelIndex cell = grid ? swept.cell(grid) : QModelIndex();
        return cell.isValid() ? bareCaption(grid->model()->headerData(cell.column(), Qt::Horizontal).toString()) : QString();
    }
    if (auto *label = qobject_cast<QLabel *>(zelkor::client::FindEditLabel(editor->objectName(), window)))
        return bareCaption(label->text());
    // A form layout knows only the widget that was added to it, which may be a container around
    // the editor. The climb asks each ancestor in turn and stops below the window.
    for (QWidget *w = editor; w && w != window; w = w->parentWidget()) {
        auto *form = w->parentWidget() ? qobject_cast<QFormLayout *>(w->parentWidget()->layout()) : nullptr;
        if (auto *label = form ? qobject_cast<QLabel *>(form->labelForField(w)) : nullptr)
            return bareCaption(label->text());
    }
    // An empty caption means that none was found; checkConflictRow then skips comparing the two
    // captions.
    return {};
}

// A cell shows a value when it holds its text (or the same number).
bool showsValue(const QString &cell, const QString &shown)
{
    // The cell may hold more than the value, such as a unit or a second label. An empty expected
    // text is kept out of the search, because every string contains the empty one and any cell
    // would pass.
    if (cell.trimmed() == shown.trimmed() || (!shown.isEmpty() && cell.contains(shown)))
        return true;
    bool cellNumber = false, shownNumber = false;
    const double a = cell.trimmed().toDouble(&cellNumber), b = shown.trimmed().toDouble(&shownNumber);
    // A cell "12.5" matches "12.50" here although neither test above accepts it. One is added to
    // both sides because qFuzzyCompare is not usable against zero: "0" and "0.00" compare as 1 and
    // 1.
    return cellNumber && shownNumber && qFuzzyCompare(a + 1, b + 1);
}

// A SET list of a statement ("NOTE = '他改'").
QString assignments(const QVariantMap &values)
{
    // Each pair gets a KeyCondition call of its own, so that the pairs can be joined with commas
    // as SET needs. The map is sorted by key, which keeps the statement's text the same from run
    // to run.
    QStringList parts;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        parts << zelkor::client::testing::KeyCondition({{it.key(), it.value()}});
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Used to label failures. In pass A the two operators change different fields and no dialog may
// come; in the three B passes both change the same field, and the dialog must come exactly once.
QString PassName(Pass pass)
{
    switch (pass) {
    case Pass::OtherField: return QStringLiteral("A (another field)");
    case Pass::KeepStored: return QStringLiteral("B (same field, 当前存储值 kept)");
    case Pass::KeepYours: return QStringLiteral("B (same field, 您的输入 kept)");
    case Pass::Cancel: return QStringLiteral("B (same field, 取消)");
    }
    return {};
}

bool RecordSweep::UseDataset(const zelkor::data::Schema &schema, const QString &name)
{
    const zelkor::data::DatasetDef *definition = schema.dataset(name);
    // An unknown dataset, or one that cannot save, is refused before anything is assigned, so the
    // sweep keeps its former settings when this answers false.
    if (!definition || !definition->canSave())
        return false;
    dataset = definition->name;
    table = definition->table.toUpper();
    // Parameters are entered by name with empty values; RunPass fills them from the window's table
    // before the other session reads.
    params.clear();
    for (const zelkor::data::ParamDef &param : definition->params)
        params.insert(param.name, QVariant());
    // Parameters decide first, even when the SQL also holds a {where part; only a dataset with
    // neither is read whole.
    reading = !params.isEmpty() ? SecondSession::Reading::ByParams
              : definition->sql.contains(QLatin1String("{where"), Qt::CaseInsensitive) ? SecondSession::Reading::ByKey
                                                                                       : SecondSession::Reading::Whole;
    return true;
}

// One list for the whole process, created at the first call and handed out by reference. Checks
// append to it and go on, so a single run can gather the failures of many windows and passes.
QStringList &Failures()
{
    static QStringList list;
    return list;
}

// ---------------------------------------------------------------- the driver

void PassDriver::OnModal(QDialog *dialog)
{
    if (isWindow && isWindow(dialog)) {
        // Whatever the step meets, the window closes: an open modal window would hold the sweep.
        try {
            if (windowStep)
                windowStep(dialog);
        } catch (const std::exception &error) {
            // The exception ends here as an entry in the list, so closeWindow below still runs.
            // Only exceptions derived from std::exception are caught.
            Failures() << QStringLiteral("%1: the sweep failed in the window: %2").arg(m_sweep.name, QString::fromUtf8(error.what()));
        }
        if (closeWindow)
            closeWindow(dialog);
        return;
    }
    // A picker or the conflict dialog: the step that opened it answers it.
    if (m_answering || !dialog->isVisible() || QApplication::activeModalWidget() != dialog)
        return;
    // Reached only for a visible dialog that is the active modal one while no answerDuring is at
    // work. Rejecting it lets the code that waits on it continue.
    Failures() << QStringLiteral("%1: an unexpected window %2 opened").arg(m_sweep.name, QLatin1String(dialog->metaObject()->className()));
    dialog->reject();
}

// Needed because run may block in a modal dialog's event loop: the timer keeps firing inside that
// loop, finds the dialog and answers it, and so lets run return. The result is the number of
// dialogs answered, 0 when none matched.
int PassDriver::answerDuring(const std::function<bool(QDialog *)> &matches, const std::function<void(QDialog *)> &answer,
                             const std::function<void()> &run)
{
    int came = 0;
    // answer clicks and types, which can process events and fire the timer again; while busy is
    // set such a nested tick does nothing.
    bool busy = false;
    // A QPointer turns null when the dialog is deleted, so the visibility test never touches a
    // dead window. While the answered dialog stays visible it is not answered a second time.
    QPointer<QDialog> answered;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The same window may come again once it was closed (a picker is kept for the whole run).
        if (busy || (answered && answered->isVisible()))
            return;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Message boxes are passed over here whatever matches would say, so they are neither
        // answered nor counted.
        if (!dialog || !dialog->isVisible() || qobject_cast<QMessageBox *>(dialog) || !matches(dialog))
            return;
        answered = dialog;
        ++came;
        const zelkor::widgets::ScopedFlag answering(busy);
        answer(dialog);
    });
    // Tells OnModal to leave dialogs alone while run is at work; otherwise it would reject the
    // very picker or conflict dialog that is to be answered here.
    const zelkor::widgets::ScopedFlag answering(m_answering);
    timer.start();
    run();
    return came;
}

// Records only and stops nothing: the caller decides whether the pass goes on. An editor without a
// field of its own is named by its picker's fields, as in "OWNERID+OWNERNAME".
void PassDriver::fail(const SweptEditor &editor, Pass pass, const QString &what)
{
    Failures() << QStringLiteral("%1 %2 (%3, %4, %5) pass %6: %7")
                      .arg(m_sweep.name, m_sweep.windowClass, editor.name,
                           editor.field.isEmpty() ? editor.rows.fields.join(QLatin1Char('+')) : editor.field,
                           KindName(editor.kind), PassName(pass), what);
}

QVariantMap PassDriver::RowOf(const OpenWindow &window)
{
    QVariantMap row;
    // With a table, the window's own memory is read, including changes not saved yet. Names are
    // put in upper case so that two rows can be compared key by key.
    if (window.table) {
        for (const FieldDef &field : window.table->fields())
            row.insert(field.name.toUpper(), window.table->value(field.name));
        return row;
    }
    // Without a table, the stored record is the base and the texts now shown in the known editors
    // are laid over it. Such a row mixes stored values with shown texts, and an editor the window
    // lacks keeps its stored value.
    row = StoredRow();
    for (const SweptEditor &each : m_sweep.editors + m_sweep.witnesses) {
        if (QWidget *editor = window.window->findChild<QWidget *>(each.name))
            row.insert(each.field, ShownText(editor, each));
    }
    return row;
}

FieldDef PassDriver::fieldDef(const OpenWindow &window, const QString &field) const
{
    const zelkor::data::FieldList &fields = window.table ? window.table->fields() : m_sweep.columns;
    const int index = zelkor::data::fieldIndex(fields, field);
    // An unknown field gives a definition with an empty name; Offer tests for that name before it
    // relies on the definition.
    return index >= 0 ? fields[index] : FieldDef{};
}

// Opens the picker as a person would, picks one row and learns from the window's row before and
// after which fields the pick fills. The picked value stays in the window, so this changes the
// record being edited.
bool PassDriver::LearnPick(const OpenWindow &window, QLineEdit *edit, int row)
{
    QAbstractButton *opens = nullptr;
    // An edit without a usable button keeps a null or hidden one here, and the picker is then
    // opened by a double click on the edit.
    for (const auto &[each, button] : window.pickers) {
        if (each == edit)
            opens = button;
    }
    const QVariantMap before = RowOf(window);
    int offered = 0;
    BringToFront(edit);
    const int dialogs = answerDuring([&](QDialog *dialog) { return dialog != window.window; },
                                     [&](QDialog *dialog) { offered = PickRowAt(dialog, row); },
                                     [&] {
                                         if (opens && opens->isVisible() && opens->isEnabled())
                                             QTest::mouseClick(opens, Qt::LeftButton);
                                         else
                                             QTest::mouseDClick(edit, Qt::LeftButton);
                                     });
    if (dialogs == 0 || offered == 0)
        return false;
    const QVariantMap after = RowOf(window);
    PickerRows &rows = m_sweep.pickers[edit->objectName()];
    rows.offered = offered;
    // A row outside the list is recorded as the last one: with 5 rows offered, both -1 and 7 are
    // kept under index 4.
    const int chosen = row < 0 || row >= offered ? offered - 1 : row;
    // Fields gather over several picks, since a field that happens to keep its value in one pick
    // may change in the next.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!SameStored(Kind::Picker, it.value(), before.value(it.key())) && !rows.fields.contains(it.key()))
            rows.fields << it.key();
    }
    // The whole row is kept, not only the fields changed by this pick, so a field that joins the
    // list later can be looked up for this pick too.
    rows.values[chosen] = after;
    rows.shown[chosen] = edit->text();
    return true;
}

// Answers whether the entry took, judged by what the editor shows afterwards and not by the typing
// alone. The cases rely on the editor being of the widget class that its kind implies.
bool PassDriver::Enter(const OpenWindow &window, QWidget *editor, const SweptEditor &swept, const Candidate &value)
{
    BringToFront(editor);
    switch (swept.kind) {
    case Kind::Picker:
        // The text of a row picked for the first time cannot be known beforehand, so any text at
        // all counts as success; RunPass takes over the text that is really shown.
        return LearnPick(window, qobject_cast<QLineEdit *>(editor), value.item) && !ShownText(editor).isEmpty();
    case Kind::Combo: {
        auto *combo = qobject_cast<QComboBox *>(editor);
        combo->setFocus(Qt::TabFocusReason);
        combo->showPopup();
        Click(combo->view(), combo->model()->index(value.item, combo->modelColumn()));
        break;
    }
    case Kind::RichText:
        // The keys go to the inner view, which takes the typing, and not to the frame around it.
        TypeInto(qobject_cast<RichTextEditor *>(editor)->rve, value.chinese, value.keys);
        break;
    case Kind::Date:
        TypeInto(editor, value.chinese, value.keys);
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case Kind::GridCell: {
        // A double click opens the cell; Enter leaves it, as a person types a cell.
        auto *grid = qobject_cast<QAbstractItemView *>(editor);
        const QModelIndex cell = swept.cell(grid);
        Click(grid, cell);
        // visualRect answers in viewport coordinates, so the cell must be scrolled into view
        // before its centre is taken for the double click.
        grid->scrollTo(cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QWidget *typing = CellEditor(grid);
        // No editor opened means the grid refused the typing, which is reported to the caller as a
        // failed entry.
        if (!typing)
            return false;
        TypeInto(typing, value.chinese, value.keys);
        QTest::keyClick(typing, Qt::Key_Return);
        break;
    }
    default:
        TypeInto(editor, value.chinese, value.keys);
        break;
    }
    return ShownText(editor, swept) == value.shown;
}

// Sorts one editor: it is passed over with a reason, or kept as a witness for pass A, as the swept
// editor of its kind, or as both. Pickers must have been through LearnPick before, or they arrive
// here with no rows and are passed over.
void PassDriver::Offer(const OpenWindow &window, QWidget *editor, const QString &field, const FieldDef &def)
{
    const QString name = editor->objectName();
    const auto passOver = [&](const QString &why) { m_sweep.passedOver << name + QStringLiteral(": ") + why; };
    // Comes before the visibility test below, since an editor on a page that is not in front
    // counts as not visible.
    BringToFront(editor);
    if (m_sweep.notSwept.contains(field))
        return passOver(QStringLiteral("kept out of the passes: the window's rule fills it, or its notes keep it"));
    if (!editor->isVisible() || !editor->isEnabled() || EditorReadOnly(editor))
        return passOver(QStringLiteral("the window does not offer it for typing"));
    SweptEditor swept{Kind::Text, name, field, {}};
    bool picker = false;
    for (const auto &[edit, opens] : window.pickers)
        picker = picker || edit == editor;
    if (picker) {
        swept.kind = Kind::Picker;
        swept.rows = m_sweep.pickers.value(name);
        QStringList written;
        // A pick may also fill fields that are display only or kept out of the passes; only known,
        // writable ones are compared later.
        for (const QString &each : swept.rows.fields) {
            if (fieldDef(window, each).writable() && !fieldDef(window, each).name.isEmpty() && !m_sweep.notSwept.contains(each))
                written << each;
        }
        swept.rows.fields = written;
        // A pass on the same field needs three different values: the one read, the other session's
        // and the person's. Two rows must have been learned already, because the other session can
        // store only a row whose fields are known.
        if (written.isEmpty() || swept.rows.offered < 3 || swept.rows.values.size() < 2)
            return passOver(QStringLiteral("a picker that offers fewer than three rows or fills no stored field"));
    } else {
        QString why;
        const std::optional<Kind> kind = def.name.isEmpty() || !def.writable() ? std::nullopt : KindOf(editor, def, &why);
        if (!kind)
            return passOver(why.isEmpty() ? QStringLiteral("bound to no stored field") : why);
        swept.kind = *kind;
        // Three items for the same reason: read, other session, person.
        if (swept.kind == Kind::Combo && CandidatesOf(editor, swept, def).size() < 3)
            return passOver(QStringLiteral("a drop-down of fewer than three items"));
    }
    // Only editors that take typing serve as witnesses. They are added before the test for the
    // kind, so an editor that is not swept itself can still be the other field of pass A.
    if (swept.kind != Kind::Combo && swept.kind != Kind::Picker)
        m_sweep.witnesses << swept;
    // One editor of each kind is swept, the first that was offered; later ones of that kind end
    // here.
    for (const SweptEditor &each : std::as_const(m_sweep.editors)) {
        if (each.kind == swept.kind)
            return;
    }
    m_sweep.editors << swept;
}

void PassDriver::OfferCell(const SweptEditor &cell, bool swept)
{
    // Unlike Offer, this neither checks the cell nor looks for an earlier one of the same kind;
    // the caller has decided both.
    m_sweep.witnesses << cell;
    if (swept)
        m_sweep.editors << cell;
}

// ---------------------------------------------------------------- the passes

// What one pass does: the editor's fields as read, what the other session
// stores (in the editor's fields, or in pass A in the witness's), and what
// the person enters.
struct PassDriver::Plan {
    // fields holds several names for a picker and one for any other kind. other belongs to
    // otherKind, which in pass A is the witness's kind and not the swept editor's. The stored
    // values of person may be empty until a pick has shown them.
    QStringList fields;
    QVariantMap read;
    QString readShown;
    Kind otherKind = Kind::Text;
    Candidate other;
    SweptEditor witness;  // pass A: the editor of the field the other session changes
    Candidate person;
};

std::optional<PassDriver::Plan> PassDriver::plan(const OpenWindow &window, QWidget *editor, const SweptEditor &swept, Pass pass)
{
    const QVariantMap row = RowOf(window);
    Plan plan;
    plan.fields = swept.kind == Kind::Picker ? swept.rows.fields : QStringList{swept.field};
    // Rich text is reduced to its plain text, as the candidates hold text and not documents;
    // otherwise the value read would seem to differ from each candidate.
    for (const QString &each : plan.fields)
        plan.read.insert(each, swept.kind == Kind::RichText ? QVariant(DocumentText(row.value(each))) : row.value(each));
    plan.readShown = ShownText(editor, swept);
    const QList<Candidate> values = CandidatesOf(editor, swept, fieldDef(window, swept.field));
    std::optional<Candidate> other;
    if (pass == Pass::OtherField) {
        for (const SweptEditor &each : std::as_const(m_sweep.witnesses)) {
            // The empty name serves as the mark that none was found yet, so the first fitting
            // witness stays. It may not share a field with the swept editor, or pass A would turn
            // into a conflict on the same field.
            if (each.field != swept.field && !plan.fields.contains(each.field) && plan.witness.name.isEmpty())
                plan.witness = each;
        }
        if (plan.witness.name.isEmpty()) {
            // Noted as passed over and not as a failure, since a window with a single field to
            // type in is no fault.
            m_sweep.passedOver << swept.name + QStringLiteral(": pass A finds no other field the window lets a person type");
            return std::nullopt;
        }
        plan.otherKind = plan.witness.kind;
        QWidget *witness = window.window->findChild<QWidget *>(plan.witness.name);
        const QVariant stored = row.value(plan.witness.field);
        other = otherValue(plan.otherKind, CandidatesOf(witness, plan.witness, fieldDef(window, plan.witness.field)),
                           {{{plan.witness.field, plan.otherKind == Kind::RichText ? QVariant(DocumentText(stored)) : stored}}}, true);
    } else {
        plan.otherKind = swept.kind;
        other = otherValue(swept.kind, values, {plan.read}, true);
    }
    if (!other) {
        fail(swept, pass, QStringLiteral("no value the other session could store"));
        return std::nullopt;
    }
    plan.other = *other;
    QList<QVariantMap> avoid{plan.read};
    // In the B passes the person's value must differ from both others: with "a" read and "b"
    // stored by the other session, the person enters "c". Then each column of the dialog has a
    // text of its own and a mix-up shows.
    if (pass != Pass::OtherField)
        avoid << plan.other.stored;
    const std::optional<Candidate> person = otherValue(swept.kind, values, avoid, false);
    if (!person) {
        fail(swept, pass, QStringLiteral("no value left for the person"));
        return std::nullopt;
    }
    plan.person = *person;
    return plan;
}

// Without a dataset the change goes straight to the table by an UPDATE; with one it goes through
// read, set and save like another operator's. Exceptions on either way become the text in why and
// the answer false.
bool PassDriver::otherSessionWrites(Kind kind, const QVariantMap &values, QString *why)
{
    try {
        if (m_sweep.dataset.isEmpty()) {
            m_other.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(m_sweep.table, assignments(values), zelkor::client::testing::KeyCondition(m_sweep.key)));
            return true;
        }
        if (!m_other.Read(m_sweep.dataset, m_sweep.key, m_sweep.reading, m_sweep.params)) {
            *why = QStringLiteral("the other session found no record %1 in %2").arg(zelkor::client::testing::KeyCondition(m_sweep.key), m_sweep.dataset);
            return false;
        }
        const zelkor::data::FieldList &fields = m_other.Table().fields();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const int index = zelkor::data::fieldIndex(fields, it.key());
            // Fields the dataset does not know or may not write are left out silently, so a
            // picker's values may be stored in part.
            if (index < 0 || !fields[index].writable())
                continue;
            QVariant value = it.value();
            // Candidates carry plain text and plain dates; the field needs a document, or a date
            // value fitted to its type and to what it holds now.
            if (kind == Kind::RichText)
                value = DocumentOf(value.toString());
            else if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QTime || value.typeId() == QMetaType::QDateTime)
                value = zelkor::widgets::DateTimeFieldValue(value, fields[index].type, m_other.Value(it.key()));
            m_other.Set(it.key(), value);
        }
        m_other.Save();
        return true;
    } catch (const std::exception &error) {
        *why = QStringLiteral("the other session's save failed: ") + QString::fromUtf8(error.what());
        return false;
    }
}

// Presses 保存 and answers the conflict dialogs that come up; answers what
// the person was told meanwhile, with the error log's last line.
QStringList PassDriver::pressSave(const OpenWindow &window, const std::function<void(QDialog *)> &conflict, int *conflicts)
{
    // Both sizes are taken before 保存, so only boxes and log text that arrive during this save are
    // reported, not those of earlier passes.
    const qsizetype toldBefore = told ? told->boxes().size() : 0;
    const qsizetype loggedBefore = TodaysErrorLog(m_sweep.home).size();
    *conflicts = answerDuring([](QDialog *dialog) { return dialog->objectName() == QLatin1String("FrmSaveConflict"); }, conflict,
                              [&] { window.save(); });
    QStringList said = told ? told->boxes().mid(toldBefore) : QStringList();
    // Only the last new line is kept, without the part up to the first "] " and cut at 300
    // characters: "[10:02] save failed" becomes "save failed".
    if (const QString logged = TodaysErrorLog(m_sweep.home).mid(loggedBefore).trimmed(); !logged.isEmpty())
        said << QStringLiteral("(logged: ") + logged.section(QLatin1Char('\n'), -1).section(QStringLiteral("] "), 1).left(300) + QLatin1Char(')');
    return said;
}

void PassDriver::checkConflictRow(QDialog *dialog, const OpenWindow &window, const SweptEditor &swept, const Plan &plan, Pass pass)
{
    // A picker without a field of its own is looked up by the first field it fills.
    const QString field = swept.field.isEmpty() ? plan.fields.value(0) : swept.field;
    const std::optional<ConflictRow> row = conflictRowOf(dialog, field);
    if (!row) {
        fail(swept, pass, QStringLiteral("the conflict dialog has no row of ") + field);
        return;
    }
    for (const QString &asked : askedCaptions(dialog)) {
        if (asciiOnly(asked))
            fail(swept, pass, QStringLiteral("the conflict dialog names a field \"%1\", no caption a person reads").arg(asked));
    }
    QWidget *editor = window.window->findChild<QWidget *>(swept.name);
    const QString caption = editor ? captionOf(window.window, editor, swept) : QString();
    // An empty caption in the dialog fails in any case; a differing one fails only when the
    // window's own caption could be found.
    if (bareCaption(row->caption).isEmpty() || (!caption.isEmpty() && bareCaption(row->caption) != caption))
        fail(swept, pass, QStringLiteral("the conflict dialog names the field \"%1\", the window \"%2\"").arg(row->caption, caption));
    const struct {
        const char *column;
        QString cell, want;
    } values[] = {{"您的输入", row->yours, plan.person.shown},
                  {"当前存储值", row->stored, plan.other.shown},
                  {"原值", row->read, plan.readShown}};
    for (const auto &value : values) {
        if (!showsValue(value.cell, value.want))
            fail(swept, pass, QStringLiteral("%1 shows \"%2\", not \"%3\"").arg(QString::fromUtf8(value.column), value.cell, value.want));
    }
    // The KeepYours pass clicks no choice at all and relies on this default.
    if (!row->takeYours->isChecked())
        fail(swept, pass, QStringLiteral("您的输入 is not chosen at first"));
}

// The conflict dialog's answer for the pass: 当前存储值 of every field of the editor, 您的输入 as it comes, or 取消.
void PassDriver::answerConflict(QDialog *dialog, const OpenWindow &window, const SweptEditor &swept, const Plan &plan, Pass pass)
{
    if (pass == Pass::OtherField) {
        fail(swept, pass, QStringLiteral("a conflict dialog showed although the other session changed another field"));
        dialog->reject();
        return;
    }
    // Must come before the clicks below, as choosing 当前存储值 would change the state that the check
    // looks at.
    checkConflictRow(dialog, window, swept, plan, pass);
    if (pass == Pass::KeepStored) {
        // A picker's row goes by the field its edit shows (the name), its other fields by their own.
        QStringList taken = plan.fields;
        if (!taken.contains(swept.field.toUpper()))
            taken << swept.field.toUpper();
        for (const QString &each : std::as_const(taken)) {
            // Not every filled field need have a row in the dialog, so a missing choice is
            // skipped.
            if (auto *take = dialog->findChild<QAbstractButton *>(QStringLiteral("stored_") + each))
                Click(take);
        }
    }
    const QString name = pass == Pass::Cancel ? QStringLiteral("btnCancel") : QStringLiteral("btnSave");
    auto *press = dialog->findChild<QAbstractButton *>(name);
    if (!press)
        fail(swept, pass, QStringLiteral("the conflict dialog has no ") + name);
    else
        Click(press);
    // The save waits for this dialog to close. If the button was missing or did not close it,
    // rejecting lets the sweep go on, at the price of a second failure entry.
    if (dialog->isVisible()) {
        fail(swept, pass, QStringLiteral("the conflict dialog stayed open after ") + name);
        dialog->reject();
    }
}

void PassDriver::checkStored(const SweptEditor &swept, const Plan &plan, Pass pass, const QVariantMap &before,
                             const QStringList &personChanged, const QString &toldNote)
{
    const QVariantMap after = StoredRow();
    // After 取消 nothing of the person's may be stored, so Cancel expects the other session's value
    // just as KeepStored does.
    const bool personWins = pass == Pass::OtherField || pass == Pass::KeepYours;
    const QVariantMap &want = personWins ? plan.person.stored : plan.other.stored;
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        if (!after.contains(it.key()) || SameStored(swept.kind, it.value(), after.value(it.key())))
            continue;
        const QVariant got = after.value(it.key());
        fail(swept, pass, QStringLiteral("%1 holds \"%2\", not %3's \"%4\"%5")
                              .arg(it.key(), swept.kind == Kind::RichText ? DocumentText(got) : got.toString(),
                                   personWins ? QStringLiteral("the person") : QStringLiteral("the other session"),
                                   it.value().toString(), pass == Pass::OtherField ? toldNote : QString()));
    }
    if (pass == Pass::OtherField) {
        for (auto it = plan.other.stored.cbegin(); it != plan.other.stored.cend(); ++it) {
            // In pass A both changes must survive: a save that wrote the whole row back would undo
            // the other session's field, and that shows here.
            if (!SameStored(plan.otherKind, it.value(), after.value(it.key())))
                fail(swept, pass, QStringLiteral("the other session's %1 became \"%2\"%3").arg(it.key(), after.value(it.key()).toString(), toldNote));
        }
        // What the window's save writes of its own (a time of change, say) counts as chosen from now on;
        // any change counts, as a time stamped within the same minute compares equal as a date.
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // windowOwn is filled only in pass A. A B pass run before it would report a time stamp
            // of the window's own as a change nobody chose.
            if (it.value() != before.value(it.key()) && !plan.fields.contains(it.key()) &&
                !plan.other.stored.contains(it.key()) && !personChanged.contains(it.key()) && !m_sweep.windowOwn.contains(it.key()))
                m_sweep.windowOwn << it.key();
        }
        return;
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // The editor's own fields were compared above. What the person's typing changed besides is
        // allowed except after 取消, when nothing was to be saved.
        const bool chosen = plan.fields.contains(it.key()) || m_sweep.windowOwn.contains(it.key()) ||
                            (pass != Pass::Cancel && personChanged.contains(it.key()));
        if (!chosen && !SameStored(Kind::Picker, it.value(), before.value(it.key())))
            fail(swept, pass, QStringLiteral("%1 became \"%2\" (was \"%3\"), which nobody chose")
                                  .arg(it.key(), it.value().toString(), before.value(it.key()).toString()));
    }
}

void PassDriver::checkShown(const OpenWindow &window, QWidget *editor, const SweptEditor &swept, const Plan &plan, Pass pass)
{
    const QString shows = ShownText(editor, swept);
    // After 取消 the person's typing must still stand in the window, so only KeepStored expects the
    // other session's text.
    const QString want = pass == Pass::KeepStored ? plan.other.shown : plan.person.shown;
    if (shows != want)
        fail(swept, pass, QStringLiteral("the window shows \"%1\", not \"%2\"").arg(shows, want));
    if (pass == Pass::OtherField) {
        // The saved window must also have taken over the field that the other session changed.
        const QString witness = ShownText(window.window->findChild<QWidget *>(plan.witness.name), plan.witness);
        if (witness != plan.other.shown)
            fail(swept, pass, QStringLiteral("the window's %1 (%2) shows \"%3\", not the other session's stored \"%4\"")
                                  .arg(plan.witness.name, plan.witness.field, witness, plan.other.shown));
    }
    if (pass == Pass::Cancel && !window.unsaved())
        fail(swept, pass, QStringLiteral("the typing is no longer unsaved after 取消"));
    if (pass != Pass::Cancel && window.unsaved())
        fail(swept, pass, QStringLiteral("the window still holds unsaved changes after 保存"));
}

// The order makes the conflict: the window already holds the record, the other session then stores
// its change, and only after that does the person type and save. Entries go to the failure list,
// and a step that cannot be done ends the pass early.
void PassDriver::RunPass(const OpenWindow &window, const SweptEditor &swept, Pass pass)
{
    QWidget *editor = window.window->findChild<QWidget *>(swept.name);
    if (!editor) {
        fail(swept, pass, QStringLiteral("the window has no such editor"));
        return;
    }
    BringToFront(editor);
    if (!editor->isEnabled() || EditorReadOnly(editor)) {
        fail(swept, pass, QStringLiteral("the record opened for changing offers the editor not for typing"));
        return;
    }
    // The other session reads the record as the window read it.
    for (auto it = m_sweep.params.begin(); window.table && it != m_sweep.params.end(); ++it)
        it.value() = window.table->param(it.key());
    // Taken before any typing, to tell later which fields the person's entry changed.
    const QVariantMap read = RowOf(window);
    std::optional<Plan> plan = this->plan(window, editor, swept, pass);
    if (!plan)
        return;
    QString why;
    if (!otherSessionWrites(plan->otherKind, plan->other.stored, &why)) {
        fail(swept, pass, why);
        return;
    }
    // Read after the other session's write, so its change is part of the starting point and is not
    // taken for something the window's save did.
    const QVariantMap before = StoredRow();
    if (!Enter(window, editor, swept, plan->person)) {
        fail(swept, pass, QStringLiteral("the editor shows \"%1\" after \"%2\" was entered").arg(ShownText(editor, swept), plan->person.shown));
        return;
    }
    if (swept.kind == Kind::Picker) {
        // What the pick filled, now that its row was picked.
        const QVariantMap picked = m_sweep.pickers.value(swept.name).values.value(plan->person.item);
        // The plan's values may be empty for a row not learned before, so they are replaced by
        // what this pick really filled, limited to the fields that are compared.
        plan->person.stored.clear();
        for (const QString &each : plan->fields)
            plan->person.stored.insert(each, picked.value(each));
        plan->person.shown = ShownText(editor);
    }
    // What the person's typing changed of the row (a picker fills several fields).
    QStringList personChanged = plan->fields;
    // Without a table the row would mix stored values with shown texts, so nothing is compared and
    // only the planned fields count as changed.
    const QVariantMap typed = window.table ? RowOf(window) : QVariantMap();
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        if (!SameStored(Kind::Picker, it.value(), read.value(it.key())) && !personChanged.contains(it.key()))
            personChanged << it.key();
    }

    int shown = 0;
    const QStringList said =
        pressSave(window, [&](QDialog *dialog) { answerConflict(dialog, window, swept, *plan, pass); }, &shown);
    // Exactly one dialog is expected: none means the conflict went unnoticed, and more than one
    // means the answer did not settle it. What the person was told is added to help explain it.
    if (pass != Pass::OtherField && shown != 1)
        fail(swept, pass, QStringLiteral("the conflict dialog showed %1 times; the person was told: %2")
                              .arg(shown)
                              .arg(said.isEmpty() ? QStringLiteral("nothing") : said.join(QStringLiteral(" | "))));
    const QString toldNote = said.isEmpty() ? QString() : QStringLiteral(" (the person was told: %1)").arg(said.join(QStringLiteral(" | ")));
    checkStored(swept, *plan, pass, before, personChanged, toldNote);
    // Without the dialog what the window shows tells nothing more.
    if (pass == Pass::OtherField || shown == 1)
        checkShown(window, editor, swept, *plan, pass);
}

} // namespace conflictsweep
