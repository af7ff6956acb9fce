#pragma once
// TLogData: writes rows of the operation log OPERLOGINFO (who, when by the
// server's clock, from which computer, what) and erases a time range of them.

#include <QDate>
#include <QString>

namespace zelkor::client {

class TLogData
{
public:
    // The computer name, set once at start-up; callers pass it as the device of their rows.
    QString DeviceName;

    // Result "0" or "-1"; never throws.
    void AddLog(int operId, const QString &operTime, const QString &operDev, const QString &operNote, QString &result);
    // Deletes the rows whose OPERTIME lies in [fromTime, toTime]; "0" or "-1~清空日志出现异常！".
    void ClearLog(const QString &fromTime, const QString &toTime, QString &result);
    // Deletes the rows of the days first..last, whole; results as ClearLog.
    void ClearLogDays(const QDate &first, const QDate &last, QString &result);

    // The entry and exit rows of a window: "进入"/"退出" + caption, by the
    // logged-in operator at the server's time; failures are ignored.
    void LogWindow(bool entering, const QString &caption);
};

// The entry and exit rows of one window: each written once, the exit only
// after an entry, through the shared LogData (nothing while there is none).
class WindowEntryLog
{
public:
    void Enter(const QString &caption);
    void Leave(const QString &caption);
    bool Entered() const { return m_entered; }

private:
    bool m_entered = false;
};

} // namespace zelkor::client
