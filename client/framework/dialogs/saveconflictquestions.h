#pragma once
// What a save another user got in the way of asks, and what it writes: the
// questions made from the pending records and what is stored of them now,
// and the merge of the person's choices into the changes sent again. No
// widget here: the conflict dialog (saveconflictdialog.h) shows the
// questions, the window's names (saveconflictnames.h) word them.

#include "platform/data/delta.h"
#include "platform/data/fielddef.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <functional>
#include <optional>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// How one field of a record two users saved goes: this user's value where
// only he changed it (or both wrote the same), the stored one where only the
// other user did, and the person's choice where both changed it.
enum class FieldMerge { Yours, Stored, Ask };
FieldMerge MergeOf(const QVariant &yours, const QVariant &stored, const QVariant &original);

// One pending change of a save and what is stored of its row now (none: the row is gone).
struct PendingRecord {
    data::MemTable *table = nullptr;
    data::FieldList fields;
    data::DeltaChange change;
    std::optional<data::Row> stored;
    bool detail = false;  // a row of a grid of the window, named by its grid
};

// One question: a field of a record both sides changed, or a detail row as
// a whole (the other deleted a row this save changes, or changed a row this
// save deletes).
struct AskedLine {
    int record = -1;
    int field = -1;  // -1: the row as a whole
};

// What a save asks and what it writes unless asked otherwise.
struct WholeRecordQuestions {
    QList<data::Row> chosen;         // per record: the values to write
    QList<QHash<int, int>> shownBy;  // per record: a code field -> the joined name a picker filled with it
    QList<AskedLine> asked;          // per question, in the order asked
    QList<bool> rowKept;             // per record asked as a whole: 您的输入 chosen
};

// Whether the writable fields of two rows hold the same values.
bool SameWritten(const data::FieldList &fields, const data::Row &a, const data::Row &b);
// The key of a record's row as a name ("CLIENTINFO_12"; a temporary key's minus as n).
QString RecordKey(const PendingRecord &record);

// The questions of the records: a field both changed is asked unless the
// window stamps it itself (stamped: the window's stamp of this save wins).
WholeRecordQuestions QuestionsOf(const QList<PendingRecord> &records,
                                 const std::function<bool(const QString &field)> &stamped);
// Takes the answers (per question: the stored value chosen) into what is written.
void TakeAnswers(const QList<PendingRecord> &records, WholeRecordQuestions &q, const QList<bool> &storedChosen);
// Every record as chosen: rebased on what is stored, sent again as new, dropped or restored.
void WriteAnswers(const QList<PendingRecord> &records, const WholeRecordQuestions &q);

} // namespace zelkor::client
