#pragma once
// DataBinder: makes the editors of a form data-aware over one memory table.
// An editor whose "DataField" property names a field of the table shows that
// field of the current row and, when the user changes it, writes into the row
// (the table goes into edit state first; the caller posts). Editors: line
// edits (with their input masks), combo boxes (editable ones write their
// text; list-only ones take only a text of their list; value-to-text ones
// write the item's value and show its text), spin boxes, date and time
// editors (DateTimeEditor: an empty one is null), check boxes (a value for
// ticked and one for not), and plain or rich text editors.
//
// The binder follows the table: a move to another row, a cancel or a reload
// shows the new values, and so does a value written by code into the current
// row or the row being inserted; writing never re-enters itself.
//
// What counts as the user's change: Qt's user-only signals where an editor
// has them (a line edit's textEdited, a combo box's activated and its line
// edit's textEdited, a check box's clicked, a date editor's valueEdited);
// spin and text editors report every change, so there every change but the
// binder's own showing writes. An empty text (a masked line edit showing
// only its literals included) and an empty date write null. A date or time
// goes into its field as DateTimeFieldValue puts it (a time of day in a
// date-and-time field on the zero date). A QTextEdit that accepts rich text
// writes HTML, a QPlainTextEdit or a QTextEdit that does not writes plain
// text.
//
// A line edit, plain-text or rich-text editor bound to a text field of a
// known size takes at most that many characters (counted as the database
// counts them: a character beyond the BMP counts once). Typing stops there,
// and any change that would make the text longer (a paste, a drop, an input
// method's commit, code) is refused as a whole: the editor keeps its text, the
// table is not written and lengthRefused tells the owner, which words it for
// the user. A memo field (a text blob) has no such limit. A line edit given a
// shorter maximum length of its own keeps it as its limit, measured the same
// way (its own cutting is turned off).

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QWidget;

namespace zelkor::data {
class MemTable;
enum class FieldType : quint8;
}

namespace zelkor::widgets {

class DataBinder : public QObject
{
    Q_OBJECT
public:
    // Binds every editor below form (not below a nested window) whose DataField names a field of table.
    DataBinder(data::MemTable *table, QWidget *form, QObject *parent = nullptr);
    ~DataBinder() override;

    data::MemTable *table() const;
    // Binds again after editors were added or their DataField changed.
    void rebind();
    // Shows the current row's values in every bound editor.
    void refresh();
    // Read-only: the editors show but do not write (and refuse typing).
    void setReadOnly(bool readOnly);
    bool readOnly() const;
    // The editors bound now.
    QList<QWidget *> editors() const;

    // A combo box whose items stand for stored values (item data = value).
    static void setValueTexts(QComboBox *combo, const QList<QPair<QVariant, QString>> &texts);
    // A combo box that takes only a text of its list (typed text that is not in the list is refused).
    static void setListOnly(QComboBox *combo, bool on);
    // A check box's stored values (1 and 0 by default).
    static void setCheckValues(QWidget *checkBox, const QVariant &checked, const QVariant &unchecked);

signals:
    // The user changed a field through its editor.
    void fieldEdited(const QString &field);
    // The table refused the user's value for a field (a text that is no
    // number, no row to edit); the editor shows the stored value again and
    // the owner tells the user in its own words: message is the data layer's
    // (English), for the log.
    void writeRefused(const QString &field, const QString &message);
    // The user's change would have made field's text longer than its limit
    // of characters; the editor kept its text.
    void lengthRefused(const QString &field, int limit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        QPointer<QWidget> editor;
        QString field;
        bool ownReadOnly = false;  // the editor was read-only before it was bound
        QVariant shown;            // the value the editor shows now
        bool showsValue = false;   // false: shown is stale, the next refresh shows again
        int maxLength = 0;         // characters the field holds; 0: no limit
    };
    void unbind();
    void bind(QWidget *editor, const QString &field);
    void connectEditor(QWidget *editor);
    Binding *bindingOf(const QObject *editor);
    void followTable();
    void fieldsMayHaveChanged();
    void refreshAll(bool force);
    void show(Binding &binding, bool force);
    void showValue(QWidget *editor, const QVariant &value, const QString &field);
    QVariant storedValue(const QString &field) const;
    data::FieldType fieldType(const QString &field) const;
    bool write(QObject *editor, const QVariant &value, bool reportRefusal = true);
    int lengthLimit(QWidget *editor, const QString &field) const;
    bool refuseOverlong(Binding &binding, const QVariant &value);
    bool refuseOverlongInput(QObject *watched, QEvent *event);
    void applyReadOnly(Binding &binding);

    void lineEdited(QObject *editor);
    void lineFinished(QObject *editor);
    void comboActivated(QComboBox *combo, int index);
    void comboTextEdited(QComboBox *combo);
    void comboFinished(QComboBox *combo);
    void takeItem(QComboBox *combo, int index);
    QComboBox *editableComboOfList(const QObject *view) const;
    bool typeIntoOpenList(QObject *view, QEvent *event);

    QPointer<data::MemTable> m_table;
    QPointer<QWidget> m_form;
    QList<Binding> m_bindings;
    QStringList m_boundFieldNames;  // the table's fields when the editors were bound
    bool m_readOnly = false;
    bool m_refreshing = false;
    QObject *m_writing = nullptr;   // the editor whose write is going into the table
};

} // namespace zelkor::widgets
