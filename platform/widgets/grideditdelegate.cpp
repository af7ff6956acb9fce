// How the cells of a grid are edited.
#include "platform/widgets/grideditdelegate.h"

#include "platform/data/memtablemodel.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/scopedflag.h"

#include <QAbstractItemView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <limits>

namespace zelkor::widgets {

namespace {

const char kCellIndexProperty[] = "zelkorCellIndex";
const char kNumberTypeProperty[] = "zelkorNumberType";

qlonglong smallestOf(data::FieldType type)
{
    switch (type) {
    case data::FieldType::SmallInt: return std::numeric_limits<qint16>::min();
    case data::FieldType::Integer: return std::numeric_limits<qint32>::min();
    default: return std::numeric_limits<qlonglong>::min();
    }
}

qlonglong largestOf(data::FieldType type)
{
    switch (type) {
    case data::FieldType::SmallInt: return std::numeric_limits<qint16>::max();
    case data::FieldType::Integer: return std::numeric_limits<qint32>::max();
    default: return std::numeric_limits<qlonglong>::max();
    }
}

// Whether a cell's text is a value of its number type; an empty text is null.
bool takesNumber(const QString &text, data::FieldType type)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    if (type == data::FieldType::Float) {
        text.toDouble(&ok);
        return ok;
    }
    const qlonglong value = text.toLongLong(&ok);
    return ok && value >= smallestOf(type) && value <= largestOf(type);
}

// What a number of one field type can be while it is typed: digits, a
// leading minus and, for a real number, one decimal point; a whole number
// within its type's range. A lone "-" or "." is let through as the start of
// a number; whether the text is a number is asked when it is written.
class NumberValidator : public QValidator
{
public:
    NumberValidator(data::FieldType type, QObject *parent) : QValidator(parent), m_type(type) {}

    State validate(QString &input, int &) const override
    {
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]*$"));
        static const QRegularExpression real(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
        const bool isReal = m_type == data::FieldType::Float;
        if (!(isReal ? real : whole).match(input).hasMatch())
            return Invalid;
        if (isReal || input.isEmpty() || input == QLatin1String("-"))
            return Acceptable;
        return takesNumber(input, m_type) ? Acceptable : Invalid;
    }

private:
    data::FieldType m_type;
};

// The number type of a number cell's editor; none for other editors.
std::optional<data::FieldType> numberTypeOf(const QObject *editor)
{
    const QVariant type = qobject_cast<const QLineEdit *>(editor) ? editor->property(kNumberTypeProperty) : QVariant();
    return type.isValid() ? std::optional(static_cast<data::FieldType>(type.toInt())) : std::nullopt;
}

// The text a key press or an input method's commit would leave in a line
// edit; nothing for input that types no text (moves, deletions, shortcuts).
std::optional<QString> textAfterTyping(const QLineEdit *line, const QEvent *event)
{
    QString typed;
    if (event->type() == QEvent::InputMethod) {
        typed = static_cast<const QInputMethodEvent *>(event)->commitString();
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            typed = key->text();
    }
    if (typed.isEmpty() || !typed.front().isPrint())
        return std::nullopt;
    QString text = line->text();
    const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    text.replace(start, line->hasSelectedText() ? line->selectedText().size() : 0, typed);
    return text;
}

bool isInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::FocusOut:
        return true;
    default:
        return false;
    }
}

bool leavesCell(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<const QKeyEvent *>(event)->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

QAbstractItemView *viewOf(QWidget *editor)
{
    for (QWidget *w = editor->parentWidget(); w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            return view;
    }
    return nullptr;
}

// A refusal told in a box takes the window's activation, which comes back
// only after the cell's editor has closed: the grid is made the window's
// focus meanwhile, or nothing would have the keyboard when it does.
void keepKeyboardOnView(QWidget *editor)
{
    if (editor->hasFocus())
        return;  // closing the editor hands the focus to the view
    if (QAbstractItemView *view = viewOf(editor))
        view->setFocus(Qt::OtherFocusReason);
}

} // namespace

std::optional<data::FieldType> GridEditDelegate::cellFieldType(const QModelIndex &index)
{
    if (const auto *model = qobject_cast<const data::MemTableModel *>(index.model()); model && model->table()) {
        const QList<data::FieldDef> &fields = model->table()->fields();
        if (index.column() >= 0 && index.column() < fields.size())
            return fields[index.column()].type;
    }
    if (const QVariant declared = index.data(FieldTypeRole); declared.isValid())
        return static_cast<data::FieldType>(declared.toInt());
    switch (index.data(Qt::EditRole).typeId()) {
    case QMetaType::QDate: return data::FieldType::Date;
    case QMetaType::QTime: return data::FieldType::Time;
    case QMetaType::QDateTime: return data::FieldType::DateTime;
    default: return std::nullopt;
    }
}

QWidget *GridEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const std::optional<data::FieldType> type = cellFieldType(index);
    if (type && data::isNumericType(*type))
        return createNumberEditor(parent, *type, index);
    const std::optional<DateTimeEditor::Kind> kind = type ? DateTimeKindOf(*type) : std::nullopt;
    if (!kind)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *editor = new DateTimeEditor(*kind, parent);
    editor->setFrame(false);
    auto *self = const_cast<GridEditDelegate *>(this);
    // A picked day is a finished choice: it goes into the model at once (a typed one when the cell is left).
    connect(editor, &DateTimeEditor::picked, self, [self, editor] { emit self->commitData(editor); });
    return editor;
}

QWidget *GridEditDelegate::createNumberEditor(QWidget *parent, data::FieldType type, const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setValidator(new NumberValidator(type, editor));
    if (const QVariant alignment = index.data(Qt::TextAlignmentRole); alignment.isValid())
        editor->setAlignment(Qt::Alignment(alignment.toInt()));
    editor->setProperty(kNumberTypeProperty, int(type));
    editor->setProperty(kCellIndexProperty, QVariant::fromValue(QPersistentModelIndex(index)));
    // Typed keys are sifted before they arrive (eventFilter), so what the
    // line edit itself rejects came by the clipboard or a drop.
    auto *self = const_cast<GridEditDelegate *>(this);
    connect(editor, &QLineEdit::inputRejected, self, [self, editor] {
        self->refuse(editor, QStringLiteral("pasted or dropped text that is no number"));
    });
    return editor;
}

void GridEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *date = qobject_cast<DateTimeEditor *>(editor)) {
        date->setValue(index.data(Qt::EditRole));
        return;
    }
    if (numberTypeOf(editor)) {
        const QVariant value = index.data(Qt::EditRole);
        static_cast<QLineEdit *>(editor)->setText(data::isNullValue(value) ? QString() : value.toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *date = qobject_cast<DateTimeEditor *>(editor)) {
        const std::optional<data::FieldType> type = cellFieldType(index);
        const QVariant value = type ? DateTimeFieldValue(date->value(), *type, index.data(Qt::EditRole)) : date->value();
        model->setData(index, value, Qt::EditRole);
        return;
    }
    if (!numberTypeOf(editor)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = static_cast<QLineEdit *>(editor)->text();
    if (refuseUntakenNumber(editor) || !model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole))
        keepKeyboardOnView(editor);
}

bool GridEditDelegate::refuseUntakenNumber(QWidget *editor) const
{
    const std::optional<data::FieldType> type = numberTypeOf(editor);
    const QString text = static_cast<QLineEdit *>(editor)->text();
    if (!type || takesNumber(text, *type))
        return false;
    refuse(editor, QStringLiteral("\"%1\" is no %2").arg(text, data::fieldTypeName(*type)));
    return true;
}

void GridEditDelegate::refuse(QWidget *editor, const QString &message) const
{
    const auto index = editor->property(kCellIndexProperty).value<QPersistentModelIndex>();
    // The box that tells the user takes the window's activation: the editor
    // is not to be closed (and its text written) for that.
    const ScopedFlag refusing(m_refusing);
    emit const_cast<GridEditDelegate *>(this)->inputRefused(index, message);
}

bool GridEditDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *line = qobject_cast<QLineEdit *>(watched);
    const std::optional<data::FieldType> type = numberTypeOf(watched);
    if (!type)
        return QStyledItemDelegate::eventFilter(watched, event);
    // A view that fits its editors after they are made may have given this
    // one a validator of its own; the cell's number rule is this one's.
    if (isInput(event) && !dynamic_cast<const NumberValidator *>(line->validator()))
        line->setValidator(new NumberValidator(*type, line));
    if (m_refusing && event->type() == QEvent::FocusOut)
        return true;
    // A key that would make no number does nothing.
    if (const std::optional<QString> typed = textAfterTyping(line, event)) {
        QString text = *typed;
        int at = 0;
        if (line->validator()->validate(text, at) == QValidator::Invalid)
            return true;
    }
    // Left by a key with what is no number: refused, and the editor stays for
    // the user to type again. Left by the mouse, the cell's value is refused
    // when it is written (setModelData) and the cell closes as it was.
    if (leavesCell(event) && refuseUntakenNumber(line)) {
        line->selectAll();
        return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace zelkor::widgets
