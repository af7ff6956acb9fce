#pragma once
// DataBinder: makes the editors of a form data-aware over one memory table.
// An editor whose "DataField" property names a field of the table shows that
// field of the current row and, when the user changes it, writes into the row
// (the table goes into edit state first; the caller posts). Editors: line
// edits (with their input masks), combo boxes (editable ones write their
// text; list-only ones take only a text of their list; value-to-text ones
// write the item's value and show its text), spin boxes, date and date-time
// editors (an empty date is null), check boxes (a value for ticked and one
// for not), and plain or rich text editors.
//
// The binder follows the table: a move to another row, a cancel or a reload
// shows the new values; writing never re-enters itself.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QComboBox;
class QWidget;

namespace zelkor::data {
class MemTable;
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
};

} // namespace zelkor::widgets
