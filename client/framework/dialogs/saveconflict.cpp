// Saves another user got in the way of: the road from a refusal to the
// conflict dialog over the saving window, a deleted record saved as new, and
// the words of every refusal in the window's terms.
#include "client/framework/dialogs/saveconflict.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/saverefusal.h"
#include "client/framework/dialogs/saveconflictquestions.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/data/pendingrewrite.h"
#include "platform/data/rowcodec.h"

#include <algorithm>
#include <optional>

namespace zelkor::client {

namespace {

data::MemTable *refusedTable(const QList<data::MemTable *> &sent, const RefusalFacts &refusal)
{
    for (data::MemTable *table : sent) {
        if (table->logicalName().compare(refusal.dataset(), Qt::CaseInsensitive) == 0
            && table->pendingChange(refusal.change()))
            return table;
    }
    return nullptr;
}

bool mayBeSavedAsNew(const SaveContext &context, const data::MemTable *table)
{
    return context.window && context.refusal.savesAsNew && context.refusal.savesAsNew == table;
}

bool offerSaveAsNew(const SaveContext &context, data::MemTable *table, quint32 change)
{
    if (!mayBeSavedAsNew(context, table))
        return false;
    if (!ShowQuestion(QStringLiteral("该记录已被他人删除，是否将当前内容另存为一条新记录？")))
        throw ToldFailure();
    return data::TurnIntoInsert(*table, change);
}

// Every pending update and delete of the save with what is stored of its row
// now: the refused one from the refusal, the others read again. Nothing when
// a read fails (the refusal then goes on to the caller as it is).
std::optional<QList<PendingRecord>> pendingRecords(const SaveContext &context, const QList<data::MemTable *> &sent, data::MemTable *refusedIn,
                                                   const RefusalFacts &refusal)
{
    QList<PendingRecord> records;
    for (data::MemTable *table : sent) {
        const data::DatasetDelta delta = table->delta();
        bool others = false;
        for (const data::DeltaChange &change : delta.changes) {
            if (change.kind != data::ChangeKind::Insert && !(table == refusedIn && change.id == refusal.change()))
                others = true;
        }
        std::optional<QHash<quint32, std::optional<data::Row>>> stored;
        if (others) {
            try {
                stored = data::StoredOfPending(*table);
            } catch (const std::exception &e) {
                ReportFailure(QStringLiteral("读取他人保存的记录"), e, FailureAudience::Log);
                return std::nullopt;
            }
        }
        for (const data::DeltaChange &change : delta.changes) {
            const bool refused = table == refusedIn && change.id == refusal.change();
            // A row the table cannot find again (no key, another master's row) is left as it is.
            if (change.kind == data::ChangeKind::Insert || (!refused && (!stored || !stored->contains(change.id))))
                continue;
            // A detail the window shows in a grid is a row of that grid; one it shows in editors of
            // its own (no grid) is named by them as a record is.
            PendingRecord record{table, delta.fields, change, std::nullopt,
                                 table->master() != nullptr && ShowsInGrid(context.window, table)};
            if (refused) {
                if (refusal.kind == SaveRefusal::RecordChanged) {
                    try {
                        record.stored = data::RowCodec::decodeRow(delta.fields, refusal.row);
                    } catch (const std::exception &e) {
                        ReportFailure(QStringLiteral("读取他人保存的记录"), e, FailureAudience::Log);
                        return std::nullopt;
                    }
                }
            } else {
                record.stored = stored->value(change.id);
            }
            if (record.stored && record.stored->size() != delta.fields.size())
                return std::nullopt;
            records.append(record);
        }
    }
    return records;
}

// One dialog for the whole record: the master's fields and every detail row
// both sides changed, each answered at once; 取消 touches nothing, 保存
// writes exactly what was chosen.
bool resolveWholeRecord(const SaveContext &context, const QList<data::MemTable *> &sent, data::MemTable *refusedIn,
                        const RefusalFacts &refusal)
{
    // Without a window there is nobody to ask: the refusal goes on to the caller.
    if (!context.window)
        return false;
    const std::optional<QList<PendingRecord>> found = pendingRecords(context, sent, refusedIn, refusal);
    if (!found)
        return false;
    const QList<PendingRecord> &records = *found;
    // A record (not a detail row) another user deleted is no conflict of fields:
    // its words, or the offer to save it as new, say so.
    for (const PendingRecord &record : records) {
        if (!record.detail && !record.stored && record.change.kind == data::ChangeKind::Update)
            return false;
        // A record deleted from its list that another user changed meanwhile
        // is not deleted: the refusal tells, and the person decides again on
        // what is stored now.
        if (!record.detail && record.stored && record.change.kind == data::ChangeKind::Delete)
            return false;
    }
    QWidget *window = context.window;
    WholeRecordQuestions questions =
        QuestionsOf(records, [&context](const QString &field) { return context.stamps(field); });
    if (!questions.asked.isEmpty()) {
        const QList<ConflictField> lines = QuestionLines(context, records, questions);
        const std::optional<QList<bool>> answered = AskConflicts(window, QString(), lines);
        if (!answered)
            throw ToldFailure();  // the typing stays as it was, nothing more is said
        TakeAnswers(records, questions, *answered);
    }
    // Only now is anything touched.
    WriteAnswers(records, questions);
    return true;
}

bool resolveRefusedSave(const SaveContext &context, const QList<data::MemTable *> &sent, const std::exception &failure)
{
    const RefusalFacts refusal = RefusalOf(failure);
    if (refusal.kind != SaveRefusal::RecordChanged && refusal.kind != SaveRefusal::RecordDeleted)
        return false;
    data::MemTable *table = refusedTable(sent, refusal);
    if (!table)
        return false;
    // The record itself deleted: saved as new where the window may add records.
    if (refusal.kind == SaveRefusal::RecordDeleted && (!table->master() || mayBeSavedAsNew(context, table)))
        return offerSaveAsNew(context, table, refusal.change());
    return resolveWholeRecord(context, sent, table, refusal);
}

// Before a save goes out: a detail row deleted here that another user changed
// meanwhile brings the conflict dialog for the whole record (true: what is
// pending was brought up to date).
bool checkDeletedDetails(const SaveContext &context, const QList<data::MemTable *> &sent)
{
    bool changedThere = false;
    for (data::MemTable *table : sent) {
        if (!table->master())
            continue;
        const data::DatasetDelta delta = table->delta();
        const bool deletes = std::any_of(delta.changes.begin(), delta.changes.end(), [](const data::DeltaChange &c) {
            return c.kind == data::ChangeKind::Delete;
        });
        if (!deletes)
            continue;
        std::optional<QHash<quint32, std::optional<data::Row>>> stored;
        try {
            stored = data::StoredOfPending(*table);
        } catch (const std::exception &e) {
            // The save goes out as it is: the server's answer says what is wrong with it.
            ReportFailure(QStringLiteral("读取他人保存的明细"), e, FailureAudience::Log);
            return false;
        }
        if (!stored)
            continue;
        for (const data::DeltaChange &change : delta.changes) {
            const std::optional<data::Row> now = stored->value(change.id);
            if (change.kind == data::ChangeKind::Delete && now && !SameWritten(delta.fields, *now, change.oldValues))
                changedThere = true;
        }
    }
    return changedThere && resolveWholeRecord(context, sent, nullptr, RefusalFacts{});
}

} // namespace

data::SavePolicy ConflictRoad(const SaveContext &context)
{
    data::SavePolicy policy;
    policy.beforeSending = [context](const QList<data::MemTable *> &pending) {
        return checkDeletedDetails(context, pending);
    };
    policy.onRefusal = [context](const QList<data::MemTable *> &sent, const std::exception &failure) {
        if (!resolveRefusedSave(context, sent, failure))
            return false;
        if (context.refusal.afterAnswered)
            context.refusal.afterAnswered();
        return true;
    };
    return policy;
}

void SaveTablesIn(const SaveContext &context, const QList<data::MemTable *> &tables)
{
    data::SaveTables(tables, ConflictRoad(context));
}

QVariantList MergeFieldVersions(const SaveContext &context, const QList<FieldVersions> &fields, const QString &noun)
{
    QWidget *window = context.window;
    QVariantList chosen;
    QList<int> asked;
    QList<ConflictField> conflicts;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldVersions &f = fields[i];
        chosen.append(f.yours);
        const FieldMerge merge = MergeOf(f.yours, f.stored, f.original);
        if (merge == FieldMerge::Stored)
            chosen[i] = f.stored;
        if (merge != FieldMerge::Ask || context.stamps(f.field))
            continue;  // merged without asking, or the window's stamp of this save wins
        const data::FieldDef def{f.field, f.type};
        const QString caption = FieldCaptionIn(context, f.field);
        const auto shown = [&](const QString &text, const QVariant &value) {
            return text.isEmpty() ? ConflictValueText(window, def, value) : text;
        };
        conflicts.append({f.field, caption.isEmpty() ? f.field : caption, shown(f.yoursText, f.yours),
                          shown(f.storedText, f.stored), shown(f.originalText, f.original)});
        MarkFormatOnly(conflicts.last(), f.type, f.yours, f.stored, f.original);
        asked.append(i);
    }
    if (conflicts.isEmpty())
        return chosen;
    const std::optional<QList<bool>> answered = AskConflicts(window, noun, conflicts);
    if (!answered)
        throw ToldFailure();  // the typing stays as it was, nothing more is said
    for (int a = 0; a < asked.size(); ++a) {
        if (answered->value(a))
            chosen[asked[a]] = fields[asked[a]].stored;
    }
    return chosen;
}

QString RefusalTextIn(const SaveContext &context, const std::exception &error, const QString &noun)
{
    return SaveRefusalText(RefusalOf(error), noun,
                           [&context](const QString &field) { return FieldCaptionIn(context, field); });
}

void ReportSaveFailure(const SaveContext &context, const QString &purpose, const std::exception &error,
                       const QString &generalText, const QString &noun)
{
    if (ToldAlready(error))
        return;
    ReportFailure(purpose, error, FailureAudience::Log);
    const QString refused = RefusalTextIn(context, error, noun);
    const QString text = refused.isEmpty() ? WithReason(generalText, RefusalReason(error)) : refused;
    // A lost connection: the question to log in again alone (no failure above
    // it); after 是 the action guard runs the save again.
    if (!OfferLogInAgain(error))
        ShowWarning(text);
}

} // namespace zelkor::client
