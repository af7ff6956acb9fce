// The writer of to-dos.
#include "client/framework/handover/todowriter.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

#include <QDateTime>

#include <stdexcept>

namespace zelkor::client {

// Cuts a subject to its column length and writes one to-do row through a remote table. WriteToDo
// opens the table, inserts a row, fills it from the assignee and the source, then posts and
// applies it before reading the ID back.
QString ToDoSubject(const QString &subject)
{
    if (subject.size() <= kToDoSubjectLength)
        return subject;
    int length = kToDoSubjectLength;
    // Index length - 1 is the last UTF-16 unit kept. If it is the first half of a surrogate pair,
    // the cut moves from 200 to 199 units so the pair is dropped whole.
    if (subject.at(length - 1).isHighSurrogate())
        --length;
    return subject.left(length);
}

int WriteToDo(const ToDoAssignee &assignee, const ToDoSource &source)
{
    if (!DM)
        throw std::runtime_error("no data module");
    data::MemTable table;
    UseRemoteSource(table, QStringLiteral("OFFICELOGINFO"));
    table.setParam(QStringLiteral("ID"), 0);
    table.open();
    table.insert();
    // One reading of the local clock serves STARTTIME and ENDTIME, which keeps them seven days
    // apart; CREATETIME comes from GetServerTimeText instead.
    const QDateTime now = QDateTime::currentDateTime();
    table.setValue(QStringLiteral("USERID"), assignee.userId);
    table.setValue(QStringLiteral("USERNAME"), assignee.userName);
    table.setValue(QStringLiteral("DEPTID"), assignee.deptId);
    table.setValue(QStringLiteral("DEPTNAME"), assignee.deptName);
    table.setValue(QStringLiteral("CREATETIME"), GetServerTimeText());
    table.setValue(QStringLiteral("STARTTIME"), now);
    table.setValue(QStringLiteral("ENDTIME"), now.addDays(kToDoDueDays));
    table.setValue(QStringLiteral("PROCSTATE"), 0);
    table.setValue(QStringLiteral("ISREMINDER"), 0);
    table.setValue(QStringLiteral("SUBJECT"), ToDoSubject(source.subject));
    if (!source.content.isNull())
        table.setValue(QStringLiteral("CONTENT"), source.content);
    table.setValue(QStringLiteral("EXTEXT1"), QString::number(source.recordId));
    if (!source.kind.isEmpty())
        table.setValue(QStringLiteral("EXTEXT2"), source.kind);
    table.post();
    table.applyUpdates();
    // The code above sets no ID, so it is read from the row after applyUpdates.
    return table.value(QStringLiteral("ID")).toInt();
}

} // namespace zelkor::client
