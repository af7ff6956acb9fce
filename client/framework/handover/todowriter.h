#pragma once
// The one writer of to-dos: an OFFICELOGINFO row in the form every card that
// hands work to somebody uses (bug and suggestion assignees, knowledge-base
// follow-ups): open (PROCSTATE 0), no reminder, due seven days after now,
// marked with the record it comes from (EXTEXT1 its id, EXTEXT2 its kind
// word). The main window's to-do panel opens the row by those marks.

#include <QString>
#include <QVariant>

namespace zelkor::client {

// The employee who is to do it.
struct ToDoAssignee {
    int userId = -1;
    QString userName;
    int deptId = 0;
    QString deptName;
};

// What the to-do is about.
struct ToDoSource {
    int recordId = 0;
    QString subject;   // cut to the column's 200 characters
    QVariant content;  // the record's rich text, or null
    QString kind;      // "bug", "sug", or empty for a to-do that opens as an office log
};

inline constexpr int kToDoSubjectLength = 200;
inline constexpr int kToDoDueDays = 7;

// The subject as the column holds it: at most 200 characters, never half a character.
QString ToDoSubject(const QString &subject);

// Writes and applies one to-do; answers its new ID. Throws when the server refuses it.
int WriteToDo(const ToDoAssignee &assignee, const ToDoSource &source);

} // namespace zelkor::client
