// The questions a save another user got in the way of asks and the merge of
// the answers, without a window: what is merged unasked, what is asked, and
// what each answer leaves pending to be sent again.
#include "client/framework/dialogs/saveconflictquestions.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <memory>

namespace saveconflictquestions_test {

using namespace zelkor::client;
using namespace zelkor::data;

// Checks how a save that collides with another user's save is merged, calling the question
// functions directly with no window. The two table scenarios edit or delete the single record of a
// freshly read table and pair its delta with the row said to be stored now. QuestionsOf turns that
// pair into questions, TakeAnswers applies one boolean per question, and WriteAnswers puts the
// outcome back into the table, in that order. The table's delta afterwards is what a renewed save
// would send, so the closing assertions read it. Rows in the tests follow this field order, which
// makes PHONE index 1.
const FieldList kFields{{QStringLiteral("ID"), FieldType::Integer, 0, FieldKey},
                        {QStringLiteral("PHONE"), FieldType::Text, 20},
                        {QStringLiteral("NOTE"), FieldType::Text, 20},
                        {QStringLiteral("CITY"), FieldType::Text, 20},
                        {QStringLiteral("EDITTIME"), FieldType::Text, 20}};

// A table holding rows as read (no pending change), its changes logged from now on.
std::unique_ptr<MemTable> readTable(const QList<Row> &rows)
{
    MemTable read;
    read.setFields(kFields);
    for (const Row &row : rows) {
        read.insert();
        for (int i = 0; i < row.size(); ++i)
            read.setValue(i, row[i]);
        read.post();
    }
    auto table = std::make_unique<MemTable>();
    table->cloneFrom(read);
    table->setLogicalName(QStringLiteral("CLIENTINFO"));
    // Logging starts only after the rows have been copied in, so filling the table leaves nothing
    // in the delta. pendingOf relies on this when it expects exactly one change.
    table->setLogChanges(true);
    return table;
}

// The pending change of the table's only record with what is stored now of its row.
PendingRecord pendingOf(MemTable &table, std::optional<Row> stored)
{
    // The result keeps a raw pointer to the table, so the table must outlive it. An empty stored
    // means the row no longer exists. The check is an EXPECT because ASSERT macros need a function
    // returning void; value(0) then yields a default change instead of reading past an empty list.
    const DatasetDelta delta = table.delta();
    EXPECT_EQ(delta.changes.size(), 1);
    return {&table, delta.fields, delta.changes.value(0), std::move(stored), false};
}

TEST(SaveConflictQuestions, AFieldOneSideChangedIsMergedAndOneBothChangedIsAsked)
{
    const QVariant read = QStringLiteral("010-1"), mine = QStringLiteral("010-2"), theirs = QStringLiteral("010-3");
    const struct {
        const char *what;
        QVariant yours, stored;
        FieldMerge merge;
    } cases[] = {
        {"only I changed it", mine, read, FieldMerge::Yours},
        {"only the other changed it", read, theirs, FieldMerge::Stored},
        {"both wrote the same", mine, mine, FieldMerge::Yours},
        {"both changed it", mine, theirs, FieldMerge::Ask},
        {"the other emptied it", mine, QVariant(), FieldMerge::Ask},
        {"I emptied it, the other left it", QVariant(), read, FieldMerge::Yours},
    };
    // The value read is the common base of both sides. With 010-1 read, 010-2 mine and 010-3
    // stored, both sides moved to different values, so the answer is Ask. An emptied field counts
    // as a change like any other: mine 010-2 against an empty stored value is asked too.
    for (const auto &c : cases)
        EXPECT_EQ(MergeOf(c.yours, c.stored, read), c.merge) << c.what;
}

TEST(SaveConflictQuestions, TheAnswersAreWhatIsWrittenAgainstTheStoredRow)
{
    // Read: 1 | 010-1 | 备注 | 北京 | 09:00. Mine: phone and note and my stamp; theirs: phone, city and their stamp.
    const Row asRead{1, QStringLiteral("010-1"), QStringLiteral("备注"), QStringLiteral("北京"), QStringLiteral("09:00")};
    const Row stored{1, QStringLiteral("010-3"), QStringLiteral("备注"), QStringLiteral("上海"), QStringLiteral("09:30")};
    const struct {
        const char *what;
        bool storedChosen;
        QString phone;
    } cases[] = {
        {"my phone kept", false, QStringLiteral("010-2")},
        {"the stored phone chosen", true, QStringLiteral("010-3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto table = readTable({asRead});
        table->first();
        table->edit();
        table->setValue(QStringLiteral("PHONE"), QStringLiteral("010-2"));
        table->setValue(QStringLiteral("NOTE"), QStringLiteral("我的备注"));
        table->setValue(QStringLiteral("EDITTIME"), QStringLiteral("09:45"));
        table->post();
        const QList<PendingRecord> records{pendingOf(*table, stored)};

        // The stamp of this save is never asked about: the window writes its own.
        WholeRecordQuestions q = QuestionsOf(records, [](const QString &field) { return field == QStringLiteral("EDITTIME"); });
        ASSERT_EQ(q.asked.size(), 1) << "only the phone both changed is asked";
        EXPECT_EQ(q.asked[0].record, 0);
        EXPECT_EQ(q.asked[0].field, 1);
        // The answers run parallel to q.asked: true takes the stored value, false keeps mine.
        TakeAnswers(records, q, {c.storedChosen});
        WriteAnswers(records, q);

        const DatasetDelta after = table->delta();
        ASSERT_EQ(after.changes.size(), 1);
        EXPECT_EQ(after.changes[0].oldValues, stored) << "the save goes against what is stored now";
        // Only PHONE follows the answer. NOTE was changed by me alone and CITY by the other user
        // alone, so each keeps its one change. EDITTIME differs on all three sides (09:00, 09:45,
        // 09:30) and would be asked about if the predicate did not exempt it; my 09:45 stays.
        EXPECT_EQ(after.changes[0].newValues,
                  (Row{1, c.phone, QStringLiteral("我的备注"), QStringLiteral("上海"), QStringLiteral("09:45")}));
    }
}

TEST(SaveConflictQuestions, ARowDeletedOnOneSideAndChangedOnTheOtherIsAskedAsAWhole)
{
    const Row asRead{7, QStringLiteral("010-1"), QStringLiteral("备注"), QStringLiteral("北京"), QStringLiteral("09:00")};
    const Row changedThere{7, QStringLiteral("010-9"), QStringLiteral("备注"), QStringLiteral("北京"), QStringLiteral("09:00")};
    const struct {
        const char *what;
        bool deleteHere;
        std::optional<Row> stored;
        bool asked;
        bool storedChosen;
        int pendingAfter;  // changes left to send
        ChangeKind kindAfter;
    } cases[] = {
        {"deleted here, changed there, deleted anyway", true, changedThere, true, false, 1, ChangeKind::Delete},
        {"deleted here, changed there, their row kept", true, changedThere, true, true, 0, ChangeKind::Delete},
        {"deleted on both sides: nothing to ask or send", true, std::nullopt, false, false, 0, ChangeKind::Delete},
        {"changed here, deleted there, kept as a new row", false, std::nullopt, true, false, 1, ChangeKind::Insert},
        {"changed here, deleted there, let go", false, std::nullopt, true, true, 0, ChangeKind::Insert},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto table = readTable({asRead});
        table->first();
        if (c.deleteHere) {
            table->deleteCurrent();
        } else {
            table->edit();
            table->setValue(QStringLiteral("NOTE"), QStringLiteral("我的备注"));
            table->post();
        }
        const QList<PendingRecord> records{pendingOf(*table, c.stored)};
        WholeRecordQuestions q = QuestionsOf(records, {});
        ASSERT_EQ(q.asked.size(), c.asked ? 1 : 0);
        if (c.asked)
            EXPECT_EQ(q.asked[0].field, -1) << "the row is asked about as a whole";
        // With nothing asked this is an empty list, and both calls still run: for a row deleted on
        // both sides they are what drops the pending delete.
        TakeAnswers(records, q, QList<bool>(q.asked.size(), c.storedChosen));
        WriteAnswers(records, q);
        const DatasetDelta after = table->delta();
        ASSERT_EQ(after.changes.size(), c.pendingAfter);
        // kindAfter means something only when a change is left; in the rows with 0 pending it is a
        // filler. A row kept after the other user deleted it has to become an Insert, since no
        // stored row is left to update. A kept delete must carry 010-9 as its old phone, not the
        // 010-1 first read.
        if (c.pendingAfter > 0) {
            EXPECT_EQ(after.changes[0].kind, c.kindAfter);
            if (c.kindAfter == ChangeKind::Delete)
                EXPECT_EQ(after.changes[0].oldValues, changedThere) << "the delete goes against the row as stored";
        }
    }
}

} // namespace saveconflictquestions_test
