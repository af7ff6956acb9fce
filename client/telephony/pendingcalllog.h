#pragma once
// PendingCallLog: the calls whose CALLLOG row could not be written (the
// server was away or the session lost), kept in a file of the client's home
// so that no call is lost, not even across a restart of the client. Each
// entry holds what its row needs, the recording's file name included; the
// phone box writes the entries when the connection returns and at start,
// and removes each one as soon as its row is stored.

#include <QList>
#include <QString>

#include <optional>

namespace zelkor::client {

struct PendingCall {
    QString Account;      // the account the call belongs to: written only there
    QString RecordId;     // the row the first ring wrote, empty when none
    QString CallType;     // "1" outgoing, "2" answered, "3" missed
    QString PhoneNumber;
    QString OwnNumber;    // PHONE_NUM: the line's own number
    QString CallDate, CreateDate;
    int OperatorId = 0;
    QString TalkBegin, TalkTotal, RecBegin, RecTotal;
    QString RecFileName;
};

// A queue file that could not be read, once set aside: where it is now, how
// many of its calls could not be read (and so are not written), and how many
// could and wait in the queue again.
struct DamagedCallLog {
    QString AsidePath;
    int Unreadable = 0;
    int Kept = 0;
    bool Moved = true;  // false: the file could not be renamed and stays where it was
    // "待写入通话记录的文件已损坏，有 N 个通话无法读取，未能写入通话记录；原文件已另存为 …"
    QString Description() const;
};

class PendingCallLog
{
public:
    // folder: the client's home, with a trailing "/".
    explicit PendingCallLog(QString folder) : m_folder(std::move(folder)) {}

    static QString FileName() { return QStringLiteral("CallLogQueue.json"); }
    QString Path() const { return m_folder + FileName(); }

    // The waiting calls, oldest first; none when the file is missing or unreadable.
    QList<PendingCall> Load() const;
    // Replaces the file (written whole, then renamed); false when it could not be written.
    bool Save(const QList<PendingCall> &calls) const;
    bool Add(const PendingCall &call) const;
    // When the file exists but cannot be read as a whole: renames it beside
    // itself (".unreadable-" and the time), writes the calls that can still
    // be read into a new file, and tells what it found; nothing when the file
    // is missing or whole.
    std::optional<DamagedCallLog> SetAsideIfDamaged() const;
    int Count() const { return int(Load().size()); }

private:
    // Appends the file's calls; false when it exists but cannot be read as such.
    bool read(QList<PendingCall> *calls) const;

    QString m_folder;
};

} // namespace zelkor::client
