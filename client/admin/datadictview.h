#pragma once
// DataDictView: one window's view of the data dictionary (DATADICTINFO). The
// dictionary window, the dictionary editor and the work-content picker each
// hold their own view, with their own type filter and their own new-record
// and before-post rules, so opening one never changes another's rows or
// filter. A save goes to the server at once and then reloads the data
// module's cached dictionary, so every pick list reads what was saved.

#include "client/framework/data/savecontext.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class DataDictView : public QObject
{
    Q_OBJECT
public:
    // window: the window that shows the dictionary, which its saves belong to.
    explicit DataDictView(QWidget *window = nullptr);
    ~DataDictView() override;

    data::MemTable *Table() const { return m_table; }

    // Reads the dictionary and shows the chosen type's values; the cached one
    // is reloaded first when another client saved it meanwhile (its
    // table-changed flag). Throws the read's error.
    void Open();
    // Shows the values of one type only, in TAG order; chosen before the
    // first read, it applies to what that read brings.
    void SetType(const QString &type);
    const QString &Type() const { return m_type; }

    // Appends a row of the current type (the new-record rule); false, after
    // the warning when no type is chosen, when no row was added.
    bool NewRecord();
    // The before-post rule: an empty value is refused with "名称 不能为空！"
    // (the row stays in edit state); otherwise DTPYM follows the trimmed
    // value, a blank value keeping its code. Texts longer than their columns
    // are refused with their caption named. False when the row was refused.
    bool PostRow();
    // A row being edited or changes not yet sent.
    bool Unsaved() const;
    // Posts and sends the changes. False after a refused row or a failed send
    // (the user was warned; the changes stay, so saving again retries).
    bool Save();
    // Drops every change not yet sent.
    void CancelChanges();
    // Reads the dictionary again, the chosen type shown (changes not yet sent are dropped).
    void Reload();

    // The caption of the value column in messages ("名称" unless set).
    void SetValueCaption(const QString &caption) { m_valueCaption = caption; }

private:
    SaveContext savingContext() const;

    QString overlongField() const;
    void showType();

    QPointer<QWidget> m_window;  // the window its saves belong to
    data::MemTable *m_table;
    QString m_type;
    QString m_valueCaption = QStringLiteral("名称");
};

} // namespace zelkor::client
