#pragma once
// What a window offers when the server refuses its save (the words of each
// refusal are data/saverefusal.h's):
// - a row another user changed since it was read: the fields only one side
//   changed are merged without asking; for each field both changed the
//   conflict dialog shows its caption with 您的输入, 当前存储值 and 原值 (a
//   value that reads like another one but differs, a document whose
//   formatting alone changed, adds "（格式不同）") and
//   lets the user choose (his own input by default). 保存 writes the chosen
//   values against what is stored now, checked again by the server; 取消
//   keeps the window and its typing as they were and ends the save silently;
// - a row another user deleted: a card that may add records offers to save
//   the record as a new one;
// - anything else: the refusal in words naming the field by the caption the
//   window gives it, a lost connection with the offer to log in again, or the
//   window's general text.
// The handler is the memory table's (MemTable::setRefusalHandler): every save
// of every window goes through it.

#include "common/tzkrform.h"
#include "platform/data/fielddef.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <exception>

class QRadioButton;
class QTableWidget;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// Makes the memory tables of this process bring a save another user got in
// the way of up to date (above). The client context does it when it starts.
void InstallSaveConflictHandler();
bool ResolveRefusedSave(const QList<data::MemTable *> &sent, const std::exception &failure);
// Before a save goes out: a detail row deleted here that another user changed
// meanwhile brings the conflict dialog for the whole record (true: what is
// pending was brought up to date).
bool CheckDeletedDetails(const QList<data::MemTable *> &sent);

// Tells the user why a save failed and how to go on (above); purpose goes to
// the error log with the server's words, generalText is the window's own
// ("保存失败，请检查后重试！"), noun what it calls its record ("客户").
void ReportSaveFailure(const QString &purpose, const std::exception &error, const QString &generalText,
                       const QString &noun = QString());
// The words ReportSaveFailure shows for a failure that is a refusal; empty otherwise.
QString RefusalTextIn(QWidget *window, const std::exception &error, const QString &noun = QString());

// The caption a window gives the editor or grid column of a field ("客户电话"),
// without its marks ("*", "："); empty when it shows the field nowhere. A
// window's property "FieldCaptions" (field -> caption) comes first. A window
// that edits a table of named values (one row per parameter) sets the
// property "FieldsNamedByRecord" to the field holding each row's name: a
// conflict then names the row's values by that name, which the window's
// captions and ShownValue know. A window that shows several records of one
// table in editors of its own (a phase per row of editors) names them in the
// property "RecordNames" (a map of "<TABLE>_<key>" to the record's name): a
// conflict then names a field "<name>的<caption>". A table whose rows a
// window lists one per line, each named by a value of its own (a dictionary's
// values), names that field in its own property "RecordNamedBy": a conflict
// then names a field of a row "<value>的<caption>" ("主管的备注"), the
// naming field itself by its caption alone.
QString FieldCaptionIn(QWidget *window, const QString &field);

// The window a card or dialog names a table whose records may be saved as
// new when another user deleted them (a card in which adding is allowed).
void SetSaveAsNewTable(QWidget *window, data::MemTable *table);

// The three versions of one field of a record two users saved: what this
// user typed, what is stored now, what he read.
struct FieldVersions {
    QString field;
    QVariant yours, stored, original;
    data::FieldType type = data::FieldType::Text;
    // How the window shows each version where it shows no value of its own
    // (a code by the name a picker showed); empty: from the value.
    QString yoursText, storedText, originalText;
};
// The values to write, index for index: this user's where only he changed a
// field, the stored one where only the other user did, and for fields both
// changed what the user chooses in the conflict dialog (shown in window, the
// record called noun). Throws ToldFailure when he cancels. For windows that
// save by statements of their own; the memory tables' saves come here too.
QVariantList MergeFieldVersions(QWidget *window, const QList<FieldVersions> &fields, const QString &noun = QString());

// One field both sides changed: its caption and the three values as text.
// A detail row's field or row goes by a name of its own (its table, its key,
// the field): its choices are named "yours_" and "stored_" + that name.
struct ConflictField {
    QString field;
    QString caption;
    QString yours;
    QString stored;
    QString original;
    QString name = {};  // empty: the field's
    // A row as a whole: what its two choices say ("保留此行", "此行已被他人删除"); the values go below them.
    QString yoursChoice = {}, storedChoice = {};

    QString objectKey() const { return name.isEmpty() ? field : name; }
};

// The conflict dialog ("保存冲突").
class TFrmSaveConflict : public TZKRForm
{
    Q_OBJECT
public:
    TFrmSaveConflict(QWidget *parent, const QString &noun, const QList<ConflictField> &fields);
    // After 保存: for each field, index for index, whether the stored value was chosen.
    QList<bool> StoredChosen() const;

    QTableWidget *gridConflict = nullptr;

private:
    QList<ConflictField> m_fields;
    QList<QPointer<QRadioButton>> m_storedChoices;  // index for index with m_fields
};

} // namespace zelkor::client
