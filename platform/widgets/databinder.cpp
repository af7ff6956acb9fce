// The data-aware editors of a form over one memory table.
#include "platform/widgets/databinder.h"

#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/listonlyvalidator.h"
#include "platform/widgets/scopedflag.h"
#include "platform/widgets/storedvalue.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>

#include <optional>

namespace zelkor::widgets {

namespace {

const char kDataFieldProperty[] = "DataField";
const char kValueTextsProperty[] = "ValueTexts";
const char kListOnlyProperty[] = "ListOnly";
const char kCheckedValueProperty[] = "CheckedValue";
const char kUncheckedValueProperty[] = "UncheckedValue";
const char kOwnMaxLengthProperty[] = "zelkorOwnMaxLength";
constexpr int kUnlimitedLineLength = 32767;  // QLineEdit's default maximum

bool isEditorKind(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QCheckBox *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool belowNestedWindow(const QWidget *editor, const QWidget *form)
{
    for (const QWidget *w = editor->parentWidget(); w && w != form; w = w->parentWidget()) {
        if (w->isWindow())
            return true;
    }
    return false;
}

bool isValueTextCombo(const QComboBox *combo)
{
    return combo->property(kValueTextsProperty).toBool();
}

// Value-to-text combos take only their list too: a typed text stands for no value.
bool isListOnlyCombo(const QComboBox *combo)
{
    return combo->property(kListOnlyProperty).toBool() || isValueTextCombo(combo);
}

void ensureListOnlyValidator(QComboBox *combo)
{
    if (combo->isEditable() && !qobject_cast<const ListOnlyValidator *>(combo->validator()))
        combo->setValidator(new ListOnlyValidator(combo));
}

// The text a masked line edit holds with nothing typed: its literals only.
QString emptyMaskedText(const QString &mask)
{
    static QHash<QString, QString> known;
    auto it = known.constFind(mask);
    if (it != known.cend())
        return it.value();
    QLineEdit probe;
    probe.setInputMask(mask);
    return known.insert(mask, probe.text()).value();
}

bool lineIsEmpty(const QLineEdit *line)
{
    const QString text = line->text();
    return text.isEmpty() || (!line->inputMask().isEmpty() && text == emptyMaskedText(line->inputMask()));
}

QVariant spinValue(const QAbstractSpinBox *spin)
{
    if (!spin->specialValueText().isEmpty() && spin->text() == spin->specialValueText())
        return {};
    if (const auto *whole = qobject_cast<const QSpinBox *>(spin))
        return whole->value();
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(spin))
        return real->value();
    return {};
}

QVariant checkValue(const QCheckBox *box, bool checked)
{
    const QVariant stored = box->property(checked ? kCheckedValueProperty : kUncheckedValueProperty);
    return stored.isValid() ? stored : QVariant(checked ? 1 : 0);
}

QVariant plainTextValue(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool editorIsReadOnly(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(editor))
        return spin->isReadOnly();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(editor))
        return rich->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->lineEdit() && combo->lineEdit()->isReadOnly();
    return false;
}

void setEditorReadOnly(QWidget *editor, bool readOnly)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setReadOnly(readOnly);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
        spin->setReadOnly(readOnly);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        memo->setReadOnly(readOnly);
    else if (auto *rich = qobject_cast<QTextEdit *>(editor))
        rich->setReadOnly(readOnly);
    else if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->lineEdit())
        combo->lineEdit()->setReadOnly(readOnly);
}

// The editors whose text a field's size limits: line edits (not the date
// editor, whose text is a date), plain-text and rich-text editors.
bool isTextEditor(const QWidget *editor)
{
    return (qobject_cast<const QLineEdit *>(editor) && !qobject_cast<const DateTimeEditor *>(editor))
           || qobject_cast<const QPlainTextEdit *>(editor) || qobject_cast<const QTextEdit *>(editor);
}

// Characters as the database counts them: a surrogate pair (an emoji) is one.
qsizetype characterCount(QStringView text)
{
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    }
    return count;
}

// A text editor's text and the part of it selected now.
std::pair<QString, QString> textAndSelection(const QObject *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return {line->text(), line->selectedText()};
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return {memo->toPlainText(), memo->textCursor().selectedText()};
    if (const auto *rich = qobject_cast<const QTextEdit *>(editor))
        return {rich->toPlainText(), rich->textCursor().selectedText()};
    return {};
}

// What a key press or an input method's commit puts in place of the
// selection of a text editor; nothing for input that inserts no text.
std::optional<QString> insertedText(const QObject *editor, const QEvent *event)
{
    if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<const QInputMethodEvent *>(event)->commitString();
        return commit.isEmpty() ? std::nullopt : std::optional<QString>(commit);
    }
    if (event->type() != QEvent::KeyPress)
        return std::nullopt;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->matches(QKeySequence::Paste))
        return QGuiApplication::clipboard()->text();
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const bool multiLine = !qobject_cast<const QLineEdit *>(editor);
    if (multiLine && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
        return QStringLiteral("\n");
    const QString text = key->text();
    if (text.isEmpty() || !text.front().isPrint())
        return std::nullopt;
    return text;
}

int cursorPosition(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->cursorPosition();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->textCursor().position();
    if (const auto *rich = qobject_cast<const QTextEdit *>(editor))
        return rich->textCursor().position();
    return 0;
}

void placeCursor(QWidget *editor, int position)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setCursorPosition(position);
        return;
    }
    const auto place = [position](auto *text) {
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(qBound(0, position, text->document()->characterCount() - 1));
        text->setTextCursor(cursor);
        text->ensureCursorVisible();
    };
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        place(memo);
    else if (auto *rich = qobject_cast<QTextEdit *>(editor))
        place(rich);
}

// Input that would change a combo box or a check box; moving the focus on is not.
bool changesValue(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        return key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape && key != Qt::Key_Return
               && key != Qt::Key_Enter;
    }
    default:
        return false;
    }
}

// The editor whose write is under way, for the time of the write.
class WritingEditor
{
public:
    WritingEditor(QObject *&slot, QObject *editor) : m_slot(slot), m_was(slot) { m_slot = editor; }
    ~WritingEditor() { m_slot = m_was; }
    WritingEditor(const WritingEditor &) = delete;
    WritingEditor &operator=(const WritingEditor &) = delete;

private:
    QObject *&m_slot;
    QObject *m_was;
};

} // namespace

DataBinder::DataBinder(data::MemTable *table, QWidget *form, QObject *parent)
    : QObject(parent), m_table(table), m_form(form)
{
    followTable();
    rebind();
}

DataBinder::~DataBinder()
{
    unbind();
}

data::MemTable *DataBinder::table() const
{
    return m_table;
}

void DataBinder::followTable()
{
    if (!m_table)
        return;
    connect(m_table, &data::MemTable::currentRowChanged, this, [this] { refreshAll(false); });
    connect(m_table, &data::MemTable::stateChanged, this, [this] { refreshAll(false); });
    connect(m_table, &data::MemTable::tableReset, this, &DataBinder::fieldsMayHaveChanged);
    connect(m_table, &data::MemTable::rowChanged, this, [this](int row) {
        if (m_table && row == m_table->currentRow())
            refreshAll(false);
    });
    // A new record's row is no row of the table until posted: what code
    // writes into it (defaults, rules, picks) is heard here.
    connect(m_table, &data::MemTable::insertedRowChanged, this, [this] { refreshAll(false); });
}

void DataBinder::fieldsMayHaveChanged()
{
    QStringList names;
    for (const data::FieldDef &f : m_table->fields())
        names.append(f.name.toUpper());
    // A table opened after binding brings the fields its editors name.
    if (names != m_boundFieldNames)
        rebind();
    else
        refreshAll(false);
}

// ---- Binding ----

void DataBinder::rebind()
{
    unbind();
    if (!m_table || !m_form)
        return;
    for (const data::FieldDef &f : m_table->fields())
        m_boundFieldNames.append(f.name.toUpper());
    const QList<QWidget *> widgets = m_form->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QString field = w->property(kDataFieldProperty).toString();
        if (field.isEmpty() || m_table->fieldIndex(field) < 0 || !isEditorKind(w) || belowNestedWindow(w, m_form))
            continue;
        bind(w, field);
    }
    refreshAll(true);
}

void DataBinder::bind(QWidget *editor, const QString &field)
{
    Binding binding;
    binding.editor = editor;
    binding.field = field;
    binding.ownReadOnly = editorIsReadOnly(editor);
    binding.maxLength = lengthLimit(editor, field);
    m_bindings.append(binding);
    // Typing and pasting are measured before they reach the editor.
    if (binding.maxLength > 0)
        editor->installEventFilter(this);
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && isListOnlyCombo(combo))
        ensureListOnlyValidator(combo);
    connectEditor(editor);
    applyReadOnly(m_bindings.last());
}

void DataBinder::unbind()
{
    for (Binding &b : m_bindings) {
        QWidget *editor = b.editor;
        if (!editor)
            continue;
        disconnect(editor, nullptr, this, nullptr);
        editor->removeEventFilter(this);
        if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->lineEdit()) {
            disconnect(combo->lineEdit(), nullptr, this, nullptr);
            combo->lineEdit()->removeEventFilter(this);
            combo->view()->removeEventFilter(this);
        }
        // Only a state the binder imposed is taken back; the designer's own stays as it is now.
        if (m_readOnly)
            setEditorReadOnly(editor, b.ownReadOnly);
    }
    m_bindings.clear();
    m_boundFieldNames.clear();
}

void DataBinder::connectEditor(QWidget *editor)
{
    if (auto *date = qobject_cast<DateTimeEditor *>(editor)) {
        connect(date, &DateTimeEditor::valueEdited, this, [this, date](const QVariant &value) {
            if (const Binding *b = bindingOf(date))
                write(date, DateTimeFieldValue(value, fieldType(b->field), storedValue(b->field)));
        });
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        connect(line, &QLineEdit::textEdited, this, [this, line] { lineEdited(line); });
        connect(line, &QLineEdit::editingFinished, this, [this, line] { lineFinished(line); });
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        connect(combo, &QComboBox::activated, this, [this, combo](int index) { comboActivated(combo, index); });
        combo->installEventFilter(this);
        if (QLineEdit *line = combo->lineEdit()) {
            connect(line, &QLineEdit::textEdited, this, [this, combo] { comboTextEdited(combo); });
            connect(line, &QLineEdit::editingFinished, this, [this, combo] { comboFinished(combo); });
            line->installEventFilter(this);
            combo->view()->installEventFilter(this);
        }
    } else if (auto *whole = qobject_cast<QSpinBox *>(editor)) {
        connect(whole, &QSpinBox::valueChanged, this, [this, whole] { write(whole, spinValue(whole)); });
    } else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor)) {
        connect(real, &QDoubleSpinBox::valueChanged, this, [this, real] { write(real, spinValue(real)); });
    } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        connect(box, &QCheckBox::clicked, this, [this, box](bool checked) { write(box, checkValue(box, checked)); });
        box->installEventFilter(this);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { write(memo, plainTextValue(memo->toPlainText())); });
    } else if (auto *rich = qobject_cast<QTextEdit *>(editor)) {
        connect(rich, &QTextEdit::textChanged, this, [this, rich] {
            const bool empty = rich->toPlainText().isEmpty();
            write(rich, empty ? QVariant() : QVariant(rich->acceptRichText() ? rich->toHtml() : rich->toPlainText()));
        });
    }
}

DataBinder::Binding *DataBinder::bindingOf(const QObject *editor)
{
    for (Binding &b : m_bindings) {
        if (b.editor == editor)
            return &b;
    }
    return nullptr;
}

QList<QWidget *> DataBinder::editors() const
{
    QList<QWidget *> list;
    for (const Binding &b : m_bindings) {
        if (b.editor)
            list.append(b.editor);
    }
    return list;
}

// ---- Showing ----

void DataBinder::refresh()
{
    refreshAll(true);
}

void DataBinder::refreshAll(bool force)
{
    for (Binding &b : m_bindings) {
        if (b.editor && b.editor != m_writing)
            show(b, force);
    }
}

QVariant DataBinder::storedValue(const QString &field) const
{
    const int index = m_table ? m_table->fieldIndex(field) : -1;
    if (index < 0)
        return {};
    const data::MemTable::State state = m_table->state();
    if (state == data::MemTable::State::Edit || state == data::MemTable::State::Insert)
        return m_table->value(field);
    return m_table->value(m_table->currentRow(), index);
}

void DataBinder::show(Binding &binding, bool force)
{
    const QVariant value = storedValue(binding.field);
    // An editor that shows the value already is left alone: its cursor and selection stay.
    if (!force && binding.showsValue && data::sameValue(value, binding.shown))
        return;
    {
        const ScopedFlag refreshing(m_refreshing);
        showValue(binding.editor, value, binding.field);
    }
    binding.shown = value;
    binding.showsValue = true;
}

data::FieldType DataBinder::fieldType(const QString &field) const
{
    const int index = m_table ? m_table->fieldIndex(field) : -1;
    return index >= 0 ? m_table->fields()[index].type : data::FieldType::Text;
}

void DataBinder::showValue(QWidget *editor, const QVariant &value, const QString &field)
{
    const QString text = data::MemTableModel::displayText(value, fieldType(field));
    if (auto *date = qobject_cast<DateTimeEditor *>(editor)) {
        date->setValue(value);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (line->text() != text) {
            line->setText(text);
            // A text longer than its box shows its beginning (a customer's
            // name, not its tail); what the user types is already the
            // field's text and never comes back here.
            line->setCursorPosition(0);
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        int at = -1;
        for (int i = 0; i < combo->count() && at < 0; ++i) {
            if (isValueTextCombo(combo) ? SameStoredValue(value, combo->itemData(i)) : combo->itemText(i) == text)
                at = i;
        }
        combo->setCurrentIndex(at);
        if (at < 0 && combo->isEditable())
            combo->setEditText(isValueTextCombo(combo) ? QString() : text);
    } else if (auto *whole = qobject_cast<QSpinBox *>(editor)) {
        const bool empty = data::isNullValue(value);
        whole->setValue(empty && !whole->specialValueText().isEmpty() ? whole->minimum() : qRound(value.toDouble()));
    } else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor)) {
        const bool empty = data::isNullValue(value);
        real->setValue(empty && !real->specialValueText().isEmpty() ? real->minimum() : value.toDouble());
    } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        box->setChecked(SameStoredValue(value, checkValue(box, true)));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    } else if (auto *rich = qobject_cast<QTextEdit *>(editor)) {
        if (Qt::mightBeRichText(text))
            rich->setHtml(text);
        else if (rich->toPlainText() != text)
            rich->setPlainText(text);
    }
}

// ---- Writing ----

// The field's size; a line edit given a shorter length of its own keeps
// that. The binder measures in its place: the line edit would cut a paste
// silently, and a longer stored text would show cut.
int DataBinder::lengthLimit(QWidget *editor, const QString &field) const
{
    const int index = m_table ? m_table->fieldIndex(field) : -1;
    if (index < 0 || !isTextEditor(editor))
        return 0;
    const data::FieldDef &def = m_table->fields()[index];
    int limit = def.type == data::FieldType::Text ? int(def.size) : 0;
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !data::isTextType(def.type) || !line->inputMask().isEmpty())
        return limit;
    if (!line->property(kOwnMaxLengthProperty).isValid())
        line->setProperty(kOwnMaxLengthProperty, line->maxLength());
    const int own = line->property(kOwnMaxLengthProperty).toInt();
    if (own < kUnlimitedLineLength)
        limit = limit > 0 ? qMin(limit, own) : own;
    if (limit > 0)
        line->setMaxLength(kUnlimitedLineLength);
    return limit;
}

// A change that made the editor's text longer than its field holds: the
// editor shows the stored text again, its caret where the change began.
// A rich-text editor's HTML is what the field would hold, so it is what counts.
bool DataBinder::refuseOverlong(Binding &binding, const QVariant &value)
{
    if (binding.maxLength <= 0 || value.typeId() != QMetaType::QString
        || characterCount(value.toString()) <= binding.maxLength)
        return false;
    const QString field = binding.field;
    const int limit = binding.maxLength;
    QWidget *editor = binding.editor;
    const qsizetype refusedLength = textAndSelection(editor).first.size();
    const int caret = cursorPosition(editor);
    binding.showsValue = false;
    show(binding, true);
    const qsizetype grown = refusedLength - textAndSelection(editor).first.size();
    placeCursor(editor, int(qMax<qsizetype>(0, caret - grown)));
    emit lengthRefused(field, limit);
    return true;
}

bool DataBinder::refuseOverlongInput(QObject *watched, QEvent *event)
{
    const Binding *binding = bindingOf(watched);
    if (!binding || binding->maxLength <= 0 || m_readOnly || m_refreshing || editorIsReadOnly(binding->editor))
        return false;
    const std::optional<QString> inserted = insertedText(watched, event);
    if (!inserted)
        return false;
    const auto [text, selected] = textAndSelection(watched);
    if (characterCount(text) - characterCount(selected) + characterCount(*inserted) <= binding->maxLength)
        return false;
    const QString field = binding->field;
    const int limit = binding->maxLength;
    if (event->type() == QEvent::InputMethod) {
        // The composition ends without its text going in.
        QInputMethodEvent ended;
        QCoreApplication::sendEvent(watched, &ended);
    }
    emit lengthRefused(field, limit);
    return true;
}

bool DataBinder::write(QObject *editor, const QVariant &value, bool reportRefusal)
{
    Binding *binding = bindingOf(editor);
    if (!binding || m_readOnly || m_refreshing || !m_table)
        return false;
    if (refuseOverlong(*binding, value))
        return false;
    const QString field = binding->field;
    QString refusal;
    {
        const WritingEditor writing(m_writing, editor);
        try {
            if (m_table->state() == data::MemTable::State::Browse)
                m_table->edit();
            m_table->setValue(field, value);
        } catch (const data::DataError &e) {
            refusal = e.message();
        }
    }
    // Slots of the table's signals may have bound the editors again meanwhile.
    binding = bindingOf(editor);
    if (!binding)
        return refusal.isEmpty();
    if (!refusal.isEmpty()) {
        binding->showsValue = false;
        if (reportRefusal) {
            show(*binding, true);
            emit writeRefused(field, refusal);
        }
        return false;
    }
    binding->shown = storedValue(field);
    binding->showsValue = true;
    emit fieldEdited(field);
    return true;
}

void DataBinder::lineEdited(QObject *editor)
{
    const auto *line = qobject_cast<QLineEdit *>(editor);
    // Half-typed text (a lone "-" in a number field) is not refused while the user types.
    write(editor, lineIsEmpty(line) ? QVariant() : QVariant(line->text()), false);
}

void DataBinder::lineFinished(QObject *editor)
{
    const auto *line = qobject_cast<QLineEdit *>(editor);
    const Binding *binding = bindingOf(editor);
    if (!binding || binding->showsValue || m_readOnly)
        return;
    write(editor, lineIsEmpty(line) ? QVariant() : QVariant(line->text()), true);
}

void DataBinder::comboActivated(QComboBox *combo, int index)
{
    Binding *binding = bindingOf(combo);
    if (!binding)
        return;
    if (m_readOnly || index < 0) {
        show(*binding, true);
        return;
    }
    takeItem(combo, index);
}

void DataBinder::comboTextEdited(QComboBox *combo)
{
    Binding *binding = bindingOf(combo);
    if (!binding)
        return;
    const QString text = combo->lineEdit()->text();
    if (text.isEmpty()) {
        write(combo, QVariant());
        return;
    }
    if (!isListOnlyCombo(combo)) {
        write(combo, text, false);
        return;
    }
    const int at = combo->findText(text);
    if (at < 0) {
        binding->showsValue = false;  // the start of an item: written once it is the whole item
        return;
    }
    takeItem(combo, at);
}

void DataBinder::takeItem(QComboBox *combo, int index)
{
    // The list's own current item follows, so the arrow keys go on from the item typed.
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
    write(combo, isValueTextCombo(combo) ? combo->itemData(index) : QVariant(combo->itemText(index)));
}

void DataBinder::comboFinished(QComboBox *combo)
{
    Binding *binding = bindingOf(combo);
    if (!binding || binding->showsValue)
        return;
    if (m_readOnly) {
        show(*binding, true);
        return;
    }
    const QString text = combo->lineEdit()->text();
    if (!isListOnlyCombo(combo)) {
        write(combo, text, true);
        return;
    }
    // Leaving a list-only combo with the start of one item only takes that item (as
    // its validator's fixup would); with less than an item it shows the stored item again.
    QString whole = text;
    if (const QValidator *validator = combo->validator(); validator && combo->findText(whole) < 0)
        validator->fixup(whole);
    const int at = whole.isEmpty() ? -1 : combo->findText(whole);
    if (at >= 0)
        takeItem(combo, at);
    else
        show(*binding, true);
}

// ---- Read-only ----

void DataBinder::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (Binding &b : m_bindings)
        applyReadOnly(b);
}

bool DataBinder::readOnly() const
{
    return m_readOnly;
}

void DataBinder::applyReadOnly(Binding &binding)
{
    if (binding.editor)
        setEditorReadOnly(binding.editor, m_readOnly || binding.ownReadOnly);
}

QComboBox *DataBinder::editableComboOfList(const QObject *view) const
{
    for (const Binding &b : m_bindings) {
        auto *combo = qobject_cast<QComboBox *>(b.editor.data());
        if (combo && combo->lineEdit() && combo->view() == view)
            return combo;
    }
    return nullptr;
}

bool DataBinder::typeIntoOpenList(QObject *view, QEvent *event)
{
    QComboBox *combo = editableComboOfList(view);
    if (!combo || m_readOnly)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->text().isEmpty() || !key->text().front().isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
    } else if (event->type() != QEvent::InputMethod ||
               static_cast<QInputMethodEvent *>(event)->commitString().isEmpty()) {
        return false;
    }
    // The open list would take the key as a search among its items and the
    // text would never see it: the list closes and the text takes the key.
    // Without a selection the list closes at once rather than flashing its
    // item first, so the next key reaches the text too.
    if (QItemSelectionModel *selection = combo->view()->selectionModel())
        selection->clear();
    combo->hidePopup();
    QCoreApplication::sendEvent(combo->lineEdit(), event);
    return true;
}

bool DataBinder::eventFilter(QObject *watched, QEvent *event)
{
    // A text editor is watched for its length only.
    if (const Binding *binding = bindingOf(watched); binding && isTextEditor(binding->editor))
        return refuseOverlongInput(watched, event);
    // An editable combo whose list is open (its user opened it, or entering
    // an empty one did) is still typed into.
    if (typeIntoOpenList(watched, event))
        return true;
    // A list-only combo left with half an item, which its line edit does not call finished.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo)
            combo = qobject_cast<QComboBox *>(watched->parent());
        if (combo && bindingOf(combo))
            comboFinished(combo);
    }
    // Combo boxes and check boxes have no read-only state of their own: their input is held back here.
    if (m_readOnly && changesValue(event))
        return true;
    return QObject::eventFilter(watched, event);
}

// ---- Editor set-up ----

void DataBinder::setValueTexts(QComboBox *combo, const QList<QPair<QVariant, QString>> &texts)
{
    combo->clear();
    for (const auto &[value, text] : texts)
        combo->addItem(text, value);
    combo->setProperty(kValueTextsProperty, true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    ensureListOnlyValidator(combo);
}

void DataBinder::setListOnly(QComboBox *combo, bool on)
{
    combo->setProperty(kListOnlyProperty, on);
    if (on) {
        combo->setInsertPolicy(QComboBox::NoInsert);
        ensureListOnlyValidator(combo);
    } else if (auto *validator = qobject_cast<const ListOnlyValidator *>(combo->validator())) {
        combo->setValidator(nullptr);
        delete validator;
    }
}

void DataBinder::setCheckValues(QWidget *checkBox, const QVariant &checked, const QVariant &unchecked)
{
    checkBox->setProperty(kCheckedValueProperty, checked);
    checkBox->setProperty(kUncheckedValueProperty, unchecked);
}

} // namespace zelkor::widgets
