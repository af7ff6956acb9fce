#pragma once
// The transfer of a bug or a suggestion to assignees: the operator picker
// opens with the record's current assignees marked; after OK the unmarked
// assignees' rows are deleted and every newly marked operator gets an
// assignee row and a to-do at once (so they stay even when the prompt that
// ran the transfer is cancelled). Only the record's own assignee rows are
// read. Bugs and suggestions differ only in their assignee table and kind word.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

namespace zelkor::client {

struct AssigneeKind {
    QString table;        // BUGOWN, SUGOWN
    QString recordField;  // BUGID, SUGID
    QString kindWord;     // bug, sug

    static AssigneeKind Bug();
    static AssigneeKind Suggestion();
};

// The record being handed over, as its card shows it now.
struct TransferRecord {
    int recordId = 0;
    QString number;    // the subject of a to-do is number + "-" + subject (subject alone without a number)
    QString subject;
    QVariant content;  // the record's rich text, or null
};

// Runs the transfer. The names of all marked operators joined by "," in the
// operator table's order; nothing when the picker was not confirmed.
// Exceptions of the server pass to the caller; rows applied before stay.
// alsoMarked: operators marked in the picker besides the current assignees
// (a card's type-ahead).
std::optional<QString> TransferAssignees(QWidget *owner, const AssigneeKind &kind, const TransferRecord &record,
                                         const QList<int> &alsoMarked = {});

} // namespace zelkor::client
