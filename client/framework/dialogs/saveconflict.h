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
// The window that saves gives its SaveContext (data/savecontext.h) with the
// save: the dialog opens over that window and names its fields as it does.
// The parts: the questions and the merge (saveconflictquestions.h), the
// window's words (saveconflictnames.h), the dialog (saveconflictdialog.h).

#include "client/framework/data/savecontext.h"
#include "client/framework/dialogs/saveconflictdialog.h"
#include "client/framework/dialogs/saveconflictnames.h"
#include "platform/data/fielddef.h"
#include "platform/data/saveloop.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <exception>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// Saves the tables (each with its details) as one delta for the window of
// context: a detail row deleted here that another user changed is asked
// about before it goes, and a refusal the conflict road can put right is
// put right over that window and the save sent again. What the table's
// applyTogether throws passes on (取消 in the dialog throws ToldFailure).
void SaveTablesIn(const SaveContext &context, const QList<data::MemTable *> &tables);
// The same road as a policy, for code below the dialogs that saves for a window.
data::SavePolicy ConflictRoad(const SaveContext &context);

// Tells the user why a save failed and how to go on (above); purpose goes to
// the error log with the server's words, generalText is the window's own
// ("保存失败，请检查后重试！"), noun what it calls its record ("客户").
void ReportSaveFailure(const SaveContext &context, const QString &purpose, const std::exception &error,
                       const QString &generalText, const QString &noun = QString());
// The words ReportSaveFailure shows for a failure that is a refusal; empty otherwise.
QString RefusalTextIn(const SaveContext &context, const std::exception &error, const QString &noun = QString());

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
// changed what the user chooses in the conflict dialog (shown over the
// context's window, the record called noun). Throws ToldFailure when he
// cancels. For windows that save by statements of their own.
QVariantList MergeFieldVersions(const SaveContext &context, const QList<FieldVersions> &fields,
                                const QString &noun = QString());
inline QVariantList MergeFieldVersions(QWidget *window, const QList<FieldVersions> &fields,
                                       const QString &noun = QString())
{
    return MergeFieldVersions(SaveContext(window), fields, noun);
}

} // namespace zelkor::client
