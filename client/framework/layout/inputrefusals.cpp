// What the editors of a window refuse, in the client's words.
#include "client/framework/layout/inputrefusals.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/layout/editlayout.h"
#include "common/messagebox.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/grideditdelegate.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocumentFragment>

#include <algorithm>

namespace zelkor::client {

namespace {

const char kCellRefusalsTold[] = "zelkorCellRefusalsTold";

// A date or time editor left with a text that is no value is named in its
// box as the save that stops at it names it.
[[maybe_unused]] const bool refusedEditorsNamed = [] {
    SetRefusedEditorNamer([](QWidget *editor) { return EditorCaption(editor); });
    return true;
}();


QString labelText(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label ? label->text() : QString();
}

QString buddyCaption(QWidget *editor)
{
    for (const QLabel *label : editor->window()->findChildren<QLabel *>()) {
        if (label->buddy() == editor)
            return label->text();
    }
    return {};
}

// Whether the layout holds the editor, itself or in a layout inside it.
bool holds(QLayout *layout, QWidget *editor)
{
    for (int at = 0; at < layout->count(); ++at) {
        QLayoutItem *item = layout->itemAt(at);
        if (item->widget() == editor || (item->layout() && holds(item->layout(), editor)))
            return true;
    }
    return false;
}

// The label in the grid cell left of the item at the layout's index.
QString labelLeftOf(QGridLayout *grid, int at)
{
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    QLayoutItem *left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
    return left ? labelText(left->widget()) : QString();
}

// The label a layout places beside the editor: a form row's, the grid cell
// left of it, the widget before it in a row.
QString layoutCaption(QWidget *editor)
{
    QWidget *parent = editor->parentWidget();
    QLayout *layout = parent ? parent->layout() : nullptr;
    if (!layout)
        return {};
    const QList<QLayout *> layouts = QList<QLayout *>{layout} + layout->findChildren<QLayout *>();
    for (QLayout *each : layouts) {
        const int at = each->indexOf(editor);
        if (at < 0)
            continue;
        if (auto *form = qobject_cast<QFormLayout *>(each))
            return labelText(form->labelForField(editor));
        if (auto *grid = qobject_cast<QGridLayout *>(each))
            return labelLeftOf(grid, at);
        if (qobject_cast<QBoxLayout *>(each) && at > 0)
            return labelText(each->itemAt(at - 1)->widget());
    }
    // An editor in a row of its own (with its button) that sits in a cell of
    // a grid or form: the label of that cell's row.
    for (QLayout *each : layouts) {
        for (int at = 0; at < each->count(); ++at) {
            QLayout *inner = each->itemAt(at)->layout();
            if (!inner || !holds(inner, editor))
                continue;
            if (auto *form = qobject_cast<QFormLayout *>(each))
                return labelText(form->labelForField(inner));
            if (auto *grid = qobject_cast<QGridLayout *>(each))
                return labelLeftOf(grid, at);
        }
    }
    return {};
}

// An editor placed by its position alone: the label left of its first line.
QString placedCaption(QWidget *editor)
{
    QWidget *parent = editor->parentWidget();
    if (!parent || (parent->layout() && holds(parent->layout(), editor)))
        return {};
    const QRect at = editor->geometry();
    const int firstLine = std::min(at.height(), 28);
    const QLabel *nearest = nullptr;
    for (const QLabel *label : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        const QRect r = label->geometry();
        if (r.right() > at.left() || r.bottom() < at.top() || r.top() > at.top() + firstLine)
            continue;
        if (!nearest || r.right() > nearest->geometry().right())
            nearest = label;
    }
    return nearest ? nearest->text() : QString();
}

// An editor that fills a page of a tab control alone: the page's title.
QString pageCaption(QWidget *editor)
{
    QWidget *page = editor->parentWidget();
    auto *stack = page ? qobject_cast<QStackedWidget *>(page->parentWidget()) : nullptr;
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    if (!tabs || !page->layout() || page->layout()->count() != 1 || !holds(page->layout(), editor))
        return {};
    return tabs->tabText(tabs->indexOf(page));
}

QString gridColumnCaption(QWidget *editor, const QString &field)
{
    for (const widgets::DataGrid *grid : editor->window()->findChildren<widgets::DataGrid *>()) {
        const int column = grid->columnOf(field);
        if (column >= 0 && grid->model())
            return grid->model()->headerData(column, Qt::Horizontal).toString();
    }
    return {};
}

// The bound editor that refused: the one with the keyboard when several show the field.
QWidget *editorOf(const widgets::DataBinder *binder, const QString &field)
{
    QWidget *found = nullptr;
    for (QWidget *editor : binder->editors()) {
        if (GetEditDataField(editor).compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (editor->hasFocus())
            return editor;
        if (!found)
            found = editor;
    }
    return found;
}

} // namespace

QString CaptionWords(QString caption)
{
    // A label may mark itself up (a red star of a required field).
    if (caption.contains(u'<'))
        caption = QTextDocumentFragment::fromHtml(caption).toPlainText();
    caption.remove(u'*').remove(u'：').remove(u':').remove(u'&');
    caption.removeIf([](QChar c) { return c.isSpace(); });
    return caption;
}

QString EditorCaption(QWidget *editor)
{
    const QString field = GetEditDataField(editor);
    const QString captions[] = {labelText(FindEditLabel(editor->objectName(), editor->window())), buddyCaption(editor),
                                layoutCaption(editor), placedCaption(editor), pageCaption(editor),
                                gridColumnCaption(editor, field)};
    for (const QString &caption : captions) {
        if (const QString clean = CaptionWords(caption); !clean.isEmpty())
            return clean;
    }
    return field;
}

void TellBinderRefusals(widgets::DataBinder *binder)
{
    QObject::connect(binder, &widgets::DataBinder::writeRefused, binder, &ReportRefusedInput);
    QObject::connect(binder, &widgets::DataBinder::lengthRefused, binder, [binder](const QString &field, int limit) {
        QWidget *editor = editorOf(binder, field);
        const QString caption = editor ? EditorCaption(editor) : field;
        ShowWarning(QStringLiteral("%1 的长度不能超过%2个字符！").arg(caption).arg(limit));
    });
}

QList<widgets::DateTimeEditor *> DateTimeEditorsOf(QWidget *form)
{
    QList<widgets::DateTimeEditor *> editors;
    for (widgets::DateTimeEditor *editor : form->findChildren<widgets::DateTimeEditor *>()) {
        bool inCell = false;
        for (QWidget *up = editor->parentWidget(); up && up != form && !inCell; up = up->parentWidget())
            inCell = qobject_cast<QAbstractItemView *>(up) != nullptr;
        if (!inCell && editor->window() == form->window())
            editors.append(editor);
    }
    return editors;
}

bool RefuseInvalidDateTexts(const QList<widgets::DateTimeEditor *> &editors,
                            const std::function<QString(widgets::DateTimeEditor *)> &caption)
{
    for (widgets::DateTimeEditor *editor : editors) {
        if (!editor || !editor->isEnabled() || editor->isReadOnly() || !editor->hasInvalidText())
            continue;
        // Bring up the pages it lies on, outermost last.
        for (QWidget *page = editor; page; page = page->parentWidget()) {
            QWidget *stack = page->parentWidget();
            auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
            if (tabs && tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
        }
        editor->noteRefusalTold();
        if (editor->isVisibleTo(editor->window()) && editor->focusPolicy() != Qt::NoFocus) {
            editor->setFocus(Qt::OtherFocusReason);
            editor->selectAll();
        }
        ShowWarning(NamedRefusal(caption ? caption(editor) : EditorCaption(editor), editor->refusalText()));
        return true;
    }
    return false;
}

void TellCellRefusals(QAbstractItemView *grid)
{
    QList<QAbstractItemDelegate *> delegates{grid->itemDelegate()};
    for (int column = 0; grid->model() && column < grid->model()->columnCount(); ++column)
        delegates.append(grid->itemDelegateForColumn(column));
    for (QAbstractItemDelegate *each : delegates) {
        auto *delegate = qobject_cast<widgets::GridEditDelegate *>(each);
        if (!delegate || delegate->property(kCellRefusalsTold).toBool())
            continue;
        delegate->setProperty(kCellRefusalsTold, true);
        QObject::connect(delegate, &widgets::GridEditDelegate::inputRefused, grid,
                         [](const QModelIndex &index, const QString &message) {
                             const QString caption = index.isValid()
                                 ? index.model()->headerData(index.column(), Qt::Horizontal).toString() : QString();
                             ReportRefusedInput(caption, message);
                         });
    }
}

} // namespace zelkor::client
