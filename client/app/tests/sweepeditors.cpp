// The person's hands on a window's editors, and the values an editor of each kind can take.
#include "conflictsweep.h"

#include "client/framework/testing/uitesting.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/gridcolumndelegate.h"
#include "platform/widgets/richtextcodec.h"
#include "platform/widgets/richtexteditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

namespace conflictsweep {

using zelkor::client::testing::TypeText;
using zelkor::data::FieldDef;
using zelkor::widgets::DataGrid;
using zelkor::widgets::DateTimeEditor;
using zelkor::widgets::RichTextEditor;

// ---------------------------------------------------------------- the person's hands

void BringToFront(QWidget *widget)
{
    // A tab widget keeps its pages in an inner QStackedWidget, so a page is found where a widget's
    // parent is a stack and its grandparent a tab widget. Pages are put at the front of the list,
    // which leaves the outermost first. A widget on no tab page leaves the list empty, and nothing
    // is clicked.
    QList<std::pair<QTabWidget *, QWidget *>> pages;
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
            pages.prepend({tabs, w});
    }
    // Outer tabs are turned before inner ones: an inner tab bar can take a real click only once
    // the page it lies on shows. A page already current gets no click.
    for (const auto &[tabs, page] : pages) {
        const int index = tabs->indexOf(page);
        if (tabs->currentIndex() != index)
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    }
}

void Click(QAbstractItemView *view, const QModelIndex &index, QPoint at)
{
    // Scrolling comes first because visualRect answers in viewport coordinates, which change with
    // the scroll position. The point counts from the cell's top left corner; a null point, which
    // (0, 0) is too, means the cell's centre.
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.isNull() ? cell.center() : cell.topLeft() + at);
}

void Click(QAbstractButton *button)
{
    // The click lands at a place inside the button, so a button on a hidden tab page needs its
    // page turned up first.
    BringToFront(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

namespace {

// Where the keyboard's keys for the editor go now: an open drop-down takes them first.
QWidget *keyTarget(QWidget *editor)
{
    // Inside a popup the keys belong to the child that has the focus, such as a list or a filter
    // box; a popup without one takes them itself.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return editor;
}

void collectLeaves(const QAbstractItemModel *model, const QModelIndex &parent, QModelIndexList &leaves)
{
    // Goes depth first and gathers only rows without children: a category 001 with the one child
    // 001001 yields just 001001. The test for a valid parent keeps the invisible root of an empty
    // model from counting as a leaf.
    const int rows = model->rowCount(parent);
    if (rows == 0 && parent.isValid())
        leaves << parent;
    for (int row = 0; row < rows; ++row)
        collectLeaves(model, model->index(row, 0, parent), leaves);
}


// Ticks the row in every tick column a list shows.
void tickRow(DataGrid *grid, const QModelIndex &row)
{
    // A null grid, which PickRowAt passes for a view that is no DataGrid, ends the loop at once.
    // Hidden columns and boxes already ticked are passed over, so no click falls on a box that is
    // set.
    for (int tick = 0; grid && tick < grid->model()->columnCount(); ++tick) {
        auto *delegate = qobject_cast<zelkor::widgets::GridColumnDelegate *>(grid->itemDelegateForColumn(tick));
        const QModelIndex box = row.siblingAtColumn(tick);
        if (!delegate || !delegate->isCheckBox() || grid->isColumnHidden(tick) ||
            box.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            continue;
        // The delegate is asked about a cell of the same size moved to (0, 0). The centre of its
        // check box is then an offset from the cell's top left, which is the form Click expects.
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), grid->visualRect(box).size());
        Click(grid, box, delegate->checkRect(option).center());
    }
}

} // namespace

QAbstractItemView *OfferedRows(QDialog *dialog)
{
    // The grid is tried before the tree, and a view that is hidden or has no rows counts as not
    // there. A view returned here therefore has at least one row, which PickRowAt relies on.
    for (const char *name : {"cxGrid1DBTableView1", "TreeList"}) {
        auto *view = dialog->findChild<QAbstractItemView *>(QLatin1String(name));
        if (view && view->isVisible() && view->model() && view->model()->rowCount() > 0)
            return view;
    }
    return nullptr;
}

void TypeInto(QWidget *editor, const QString &chinese, const QString &keys)
{
    // Replaces what the editor holds: focus, select all, delete, then the Chinese text in one go
    // and the rest key by key. The target is looked up again for each key because the key before
    // may have opened or closed a drop-down. The keys must be Latin-1, since toLatin1 turns other
    // characters into 0.
    editor->activateWindow();
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(keyTarget(editor), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(keyTarget(editor), Qt::Key_Delete);
    if (!chinese.isEmpty())
        TypeText(keyTarget(editor), chinese);
    for (const QChar key : keys)
        QTest::keyClick(keyTarget(editor), key.toLatin1());
}

QWidget *CellEditor(QAbstractItemView *grid)
{
    // An in-place editor is a child of the view's viewport while it is open. Null means that no
    // cell is being edited in a line edit or a combo.
    for (auto *editor : grid->viewport()->findChildren<QWidget *>()) {
        if (editor->isVisible() && (qobject_cast<QLineEdit *>(editor) || qobject_cast<QComboBox *>(editor)))
            return editor;
    }
    return nullptr;
}

int PickRowAt(QDialog *dialog, int index)
{
    // Returns how many rows were offered, or 0 when nothing could be picked or the picker refused;
    // in both of those cases the dialog is closed by reject, so it does not stay open under the
    // caller.
    QAbstractItemView *rows = OfferedRows(dialog);
    auto *select = dialog->findChild<QAbstractButton *>(QStringLiteral("btnSelect"));
    if (!rows || !select) {
        dialog->reject();
        return 0;
    }
    QModelIndexList offered;
    // In a tree only the leaves count as choices, so index and the returned count leave the
    // branches out.
    if (qobject_cast<QTreeView *>(rows))
        collectLeaves(rows->model(), {}, offered);
    // A view that is no tree has gathered nothing yet and offers its top-level rows.
    if (offered.isEmpty()) {
        for (int row = 0; row < rows->model()->rowCount(); ++row)
            offered << rows->model()->index(row, 0);
    }
    // An index below 0 or past the end takes the last row: with 3 rows offered, both -1 and 5
    // choose row 2. The list is never empty here, as OfferedRows returns only views with rows.
    const int chosen = index < 0 || index >= offered.size() ? int(offered.size()) - 1 : index;
    const QModelIndex row = offered[chosen];
    auto *grid = qobject_cast<DataGrid *>(rows);
    int column = 0;
    // The click needs a column that shows, as a hidden one has no area to hit. The search stops at
    // the last column at the latest.
    while (grid && column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    // A row below the picker's edge is scrolled to first, as a person scrolls.
    rows->scrollTo(row.siblingAtColumn(column));
    Click(rows, row.siblingAtColumn(column));
    tickRow(grid, row);
    QTest::mouseClick(select, Qt::LeftButton);
    // A picker that took no choice stays open: it is closed, as a person closes it.
    if (dialog->isVisible()) {
        dialog->reject();
        return 0;
    }
    return int(offered.size());
}

// ---------------------------------------------------------------- editors and values

QString KindName(Kind kind)
{
    switch (kind) {
    case Kind::Text: return QStringLiteral("line edit");
    case Kind::Memo: return QStringLiteral("memo");
    case Kind::RichText: return QStringLiteral("rich text");
    case Kind::Date: return QStringLiteral("date");
    case Kind::Number: return QStringLiteral("number");
    case Kind::Combo: return QStringLiteral("combo");
    case Kind::Picker: return QStringLiteral("picker");
    case Kind::GridCell: return QStringLiteral("grid cell");
    }
    return {};
}

std::optional<Kind> KindOf(QWidget *editor, const FieldDef &field, QString *why)
{
    // The project's own editors are asked for before the plain Qt classes, so one that is built on
    // a Qt editor still gets its own kind. The reason is written only when nothing is returned,
    // and then the pointer must not be null. Picker and GridCell never come from here; a caller
    // has to set them.
    if (qobject_cast<RichTextEditor *>(editor))
        return Kind::RichText;
    if (qobject_cast<DateTimeEditor *>(editor))
        return Kind::Date;
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (!line->inputMask().isEmpty()) {
            *why = QStringLiteral("a masked edit");
            return std::nullopt;
        }
        // Either a numeric field or a validator makes the line edit a number, since a validator
        // may refuse the letters a text candidate would type.
        return zelkor::data::isNumericType(field.type) || line->validator() ? Kind::Number : Kind::Text;
    }
    if (qobject_cast<QAbstractSpinBox *>(editor))
        return Kind::Number;
    if (qobject_cast<QComboBox *>(editor))
        return Kind::Combo;
    if (qobject_cast<QPlainTextEdit *>(editor) || qobject_cast<QTextEdit *>(editor))
        return Kind::Memo;
    *why = QStringLiteral("an editor kind no pass changes (%1)").arg(QLatin1String(editor->metaObject()->className()));
    return std::nullopt;
}

QString ShownText(QWidget *editor, const SweptEditor &swept)
{
    // For a grid cell the editor passed in is the view itself, and the swept entry finds the index
    // within it.
    if (swept.kind == Kind::GridCell) {
        auto *grid = qobject_cast<QAbstractItemView *>(editor);
        return grid ? swept.cell(grid).data().toString() : QString();
    }
    if (const auto *rich = qobject_cast<const RichTextEditor *>(editor))
        return rich->rve->toPlainText();
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->currentText();
    // Spin boxes give their bare value without prefix or suffix, the same form addNumbers writes
    // as the shown text: 12.5 reads "12.5" in both.
    if (const auto *whole = qobject_cast<const QSpinBox *>(editor))
        return QString::number(whole->value());
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(editor))
        return QString::number(real->value());
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->toPlainText();
    if (const auto *text = qobject_cast<const QTextEdit *>(editor))
        return text->toPlainText();
    return {};
}

bool EditorReadOnly(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(editor))
        return spin->isReadOnly();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(editor))
        return text->isReadOnly();
    if (const auto *rich = qobject_cast<const RichTextEditor *>(editor))
        return rich->IsReadOnly();
    // Combos and other kinds have no read-only state asked about here and count as editable.
    return false;
}

QString DocumentText(const QVariant &stored)
{
    // Stored plain text comes back as it is and a document loses its formatting; whatever else the
    // decoder reports gives an empty string.
    const zelkor::widgets::DecodedRichText decoded = zelkor::widgets::DecodeRichText(stored.toByteArray());
    if (decoded.kind == zelkor::widgets::StoredTextKind::PlainText)
        return decoded.plainText;
    if (decoded.kind != zelkor::widgets::StoredTextKind::Document)
        return {};
    QTextDocument document;
    document.setHtml(decoded.content.html);
    return document.toPlainText();
}

QByteArray DocumentOf(const QString &text)
{
    QTextDocument document;
    document.setPlainText(text);
    return zelkor::widgets::EncodeRichText({document.toHtml(), {}});
}

bool SameStored(Kind kind, const QVariant &want, const QVariant &got)
{
    // The two sides differ for rich text: want is the plain text that was typed, got the stored
    // bytes. Swapping the arguments would decode the wrong one.
    if (kind == Kind::RichText)
        return DocumentText(got).trimmed() == want.toString().trimmed();
    // Two nulls match, and so do a null and a blank text, because a null reads as an empty string.
    // A null and a 0 differ.
    if (zelkor::data::isNullValue(want) || zelkor::data::isNullValue(got))
        return zelkor::data::isNullValue(want) == zelkor::data::isNullValue(got) ||
               want.toString().trimmed() == got.toString().trimmed();
    // The type of the wanted value picks the comparison, so a candidate must carry a real date,
    // time or number and not its text.
    switch (want.typeId()) {
    case QMetaType::QDate:
        return got.toDate() == want.toDate() || got.toDateTime().date() == want.toDate();
    // Seconds are left out, as addDates types moments to the minute only: 09:30:00 matches
    // 09:30:45.
    case QMetaType::QDateTime:
        return got.toDateTime().date() == want.toDateTime().date() &&
               got.toDateTime().time().toString(u"HHmm") == want.toDateTime().time().toString(u"HHmm");
    case QMetaType::QTime:
        return got.toTime() == want.toTime() || got.toDateTime().time() == want.toTime();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Bool:
        // qFuzzyCompare is relative and leaves no tolerance at zero; adding 1 to both sides lets 0
        // match a rounding rest such as 1e-15.
        return qFuzzyCompare(got.toDouble() + 1, want.toDouble() + 1);
    default:
        return got.toString().trimmed() == want.toString().trimmed();
    }
}

namespace {

const QStringList kChinese{QStringLiteral("测试"), QStringLiteral("您改"), QStringLiteral("他改"), QStringLiteral("又改"),
                           QStringLiteral("再改")};

bool isPhone(const QString &field)
{
    for (const char *part : {"PHONE", "TEL", "FAX", "MOBILE", "QQ"}) {
        if (field.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void addTexts(QList<Candidate> &values, QWidget *editor, const SweptEditor &swept, const FieldDef &def)
{
    // The length is the field's size, or 20 if it has none, cut to the line edit's limit; editors
    // that are no line edit stop at 20.
    auto *line = qobject_cast<QLineEdit *>(editor);
    const int size = qMin<int>(def.size > 0 ? int(def.size) : 20, line ? line->maxLength() : 20);
    for (const QString &chinese : kChinese) {
        if (isPhone(swept.field)) {
            // The end of the number is kept because the counter stands there: with size 6 the
            // first two are 138000 and 138001. Cutting from the left would make short ones all
            // alike. The list must start empty for the counter to run from 0.
            const QString digits = (QStringLiteral("1380013800") + QString::number(values.size())).right(qMax(1, size));
            values << Candidate{{}, digits, -1, digits, {{swept.field, digits}}};
            continue;
        }
        // Two places are kept for the Chinese characters and the whole is held to 14: size 20
        // leaves up to 12 letters of the field's name, size 5 leaves 3 and size 2 none.
        const QString latin = swept.kind == Kind::RichText ? QStringLiteral("ok") : swept.field.toLower().left(qBound(2, size, 14) - 2);
        values << Candidate{chinese, latin, -1, chinese + latin, {{swept.field, chinese + latin}}};
    }
}

void addDates(QList<Candidate> &values, const DateTimeEditor *date, const QString &field)
{
    for (int i = 0; i < 5; ++i) {
        // Year, month, day, hour and minute all change with each step, from 2030-03-12 09:30 to
        // 2034-07-16 13:10, so the five differ whichever part the editor keeps.
        const QDate day(2030 + i, 3 + i, 12 + i);
        const QTime time(9 + i, 30 - 5 * i);
        const QDateTime moment(day, time);
        const QString format = date->displayFormat();
        switch (date->kind()) {
        case DateTimeEditor::Kind::Date:
            values << Candidate{{}, day.toString(u"yyyyMMdd"), -1, day.toString(format), {{field, day}}};
            break;
        case DateTimeEditor::Kind::DateTime:
            values << Candidate{{}, moment.toString(u"yyyy-MM-dd HH:mm"), -1, moment.toString(format), {{field, moment}}};
            break;
        case DateTimeEditor::Kind::Time:
            values << Candidate{{}, time.toString(u"HHmm"), -1, time.toString(format), {{field, time}}};
            break;
        }
    }
}

void addNumbers(QList<Candidate> &values, QWidget *editor, const QString &field)
{
    for (int i = 0; i < 5; ++i) {
        // Line edits get 85 to 89. Spin boxes are held to their own range, so values can repeat: a
        // maximum of 44 gives 42, 43, 44, 44, 44.
        QVariant value = 85 + i;
        if (auto *whole = qobject_cast<QSpinBox *>(editor))
            value = qBound(whole->minimum(), 42 + i, whole->maximum());
        else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor))
            value = qBound(real->minimum(), 12.5 + i, real->maximum());
        values << Candidate{{}, value.toString(), -1, value.toString(), {{field, value}}};
    }
}

} // namespace

QList<Candidate> CandidatesOf(QWidget *editor, const SweptEditor &swept, const FieldDef &def)
{
    // The kind must fit the editor, as the date and combo branches use the cast result without a
    // null check. A combo may give no candidates at all.
    QList<Candidate> values;
    switch (swept.kind) {
    case Kind::Text:
    case Kind::Memo:
    case Kind::RichText:
    case Kind::GridCell:
        addTexts(values, editor, swept, def);
        break;
    case Kind::Date:
        addDates(values, qobject_cast<DateTimeEditor *>(editor), swept.field);
        break;
    case Kind::Number:
        addNumbers(values, editor, swept.field);
        break;
    case Kind::Combo: {
        auto *combo = qobject_cast<QComboBox *>(editor);
        // With ValueTexts set, the field is expected to store the item's data instead of the text
        // shown.
        const bool valueTexts = combo->property("ValueTexts").toBool();
        for (int item = 0; item < combo->count(); ++item) {
            const QString text = combo->itemText(item);
            // Blank items are skipped but the others keep their index in the combo: with a blank
            // item 0, the first candidate carries item 1.
            if (!text.trimmed().isEmpty())
                values << Candidate{{}, {}, item, text, {{swept.field, valueTexts ? combo->itemData(item) : QVariant(text)}}};
        }
        break;
    }
    case Kind::Picker:
        // One pick can fill several fields, so each candidate maps all of them to the values noted
        // for its row. A row with nothing noted keeps its place with an empty map.
        for (int row = 0; row < swept.rows.offered; ++row) {
            QVariantMap stored;
            for (const QString &each : swept.rows.fields) {
                if (swept.rows.values.contains(row))
                    stored.insert(each, swept.rows.values[row].value(each));
            }
            values << Candidate{{}, {}, row, swept.rows.shown.value(row), stored};
        }
        break;
    }
    return values;
}

} // namespace conflictsweep
