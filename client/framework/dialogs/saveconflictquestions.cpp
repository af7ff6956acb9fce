// The questions of a save another user got in the way of, and the merge of the answers.
#include "client/framework/dialogs/saveconflictquestions.h"

#include "platform/data/memtable.h"
#include "platform/data/pendingrewrite.h"

namespace zelkor::client {

FieldMerge MergeOf(const QVariant &yours, const QVariant &stored, const QVariant &original)
{
    if (data::sameValue(stored, original) || data::sameValue(yours, stored))
        return FieldMerge::Yours;  // the other user left it, or both wrote the same
    if (data::sameValue(yours, original))
        return FieldMerge::Stored;  // only the other user changed it
    return FieldMerge::Ask;
}

bool SameWritten(const data::FieldList &fields, const data::Row &a, const data::Row &b)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].writable() && !data::sameValue(a.value(i), b.value(i)))
            return false;
    }
    return true;
}

QString RecordKey(const PendingRecord &record)
{
    QStringList parts;
    for (int i = 0; i < record.fields.size(); ++i) {
        if (record.fields[i].has(data::FieldKey))
            parts.append(record.change.oldValues.value(i).toString());
    }
    const QString key = parts.join(QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('n'));
    return record.table->logicalName() + QLatin1Char('_') + key;
}

WholeRecordQuestions QuestionsOf(const QList<PendingRecord> &records,
                                 const std::function<bool(const QString &field)> &stamped)
{
    WholeRecordQuestions q;
    q.shownBy.resize(records.size());
    q.rowKept.fill(true, records.size());
    for (int r = 0; r < records.size(); ++r) {
        const PendingRecord &record = records[r];
        const data::DeltaChange &change = record.change;
        q.chosen.append(change.kind == data::ChangeKind::Update ? change.newValues : data::Row());
        // Deleted here and changed there (the other's change is no row to drop unseen), or changed here
        // and deleted there: the row as a whole. Deleted on both sides: nothing to ask.
        const bool deletedChanged = change.kind == data::ChangeKind::Delete && record.stored
            && !SameWritten(record.fields, *record.stored, change.oldValues);
        if (deletedChanged || (change.kind == data::ChangeKind::Update && !record.stored)) {
            q.asked.append({r, -1});
            continue;
        }
        if (change.kind != data::ChangeKind::Update)
            continue;
        const data::Row &stored = *record.stored;
        for (int i = 0; i < record.fields.size(); ++i) {
            if (!record.fields[i].writable())
                continue;
            switch (MergeOf(change.newValues[i], stored[i], change.oldValues[i])) {
            case FieldMerge::Yours: continue;
            case FieldMerge::Stored: q.chosen[r][i] = stored[i]; continue;
            case FieldMerge::Ask: break;
            }
            if (!record.detail && stamped && stamped(record.fields[i].name))
                continue;  // the window's stamp of this save wins
            q.asked.append({r, i});
        }
    }
    return q;
}

void TakeAnswers(const QList<PendingRecord> &records, WholeRecordQuestions &q, const QList<bool> &storedChosen)
{
    for (int a = 0; a < q.asked.size(); ++a) {
        const bool takeStored = storedChosen.value(a);
        const auto [r, i] = q.asked[a];
        if (i < 0) {
            q.rowKept[r] = !takeStored;
            continue;
        }
        if (!takeStored)
            continue;
        q.chosen[r][i] = (*records[r].stored)[i];
        // The stored code chosen: its name as stored too, so that the window shows it.
        const auto joined = q.shownBy[r].constFind(i);
        if (joined != q.shownBy[r].constEnd())
            q.chosen[r][*joined] = (*records[r].stored)[*joined];
    }
}

void WriteAnswers(const QList<PendingRecord> &records, const WholeRecordQuestions &q)
{
    for (int r = 0; r < records.size(); ++r) {
        const PendingRecord &record = records[r];
        data::MemTable &table = *record.table;
        const quint32 id = record.change.id;
        if (record.change.kind == data::ChangeKind::Delete) {
            if (!record.stored)
                data::DropChange(table, id);  // gone already
            else if (!q.rowKept[r])
                data::RestoreDeleted(table, id, *record.stored);
            else
                data::RebaseChange(table, id, *record.stored, {});  // deleted as stored now
        } else if (!record.stored) {
            if (q.rowKept[r])
                data::TurnIntoInsert(table, id);
            else
                data::DropChange(table, id);
        } else {
            data::RebaseChange(table, id, *record.stored, q.chosen[r]);
        }
    }
}

} // namespace zelkor::client
