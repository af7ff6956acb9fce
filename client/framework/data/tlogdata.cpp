// The operation log.
#include "client/framework/data/tlogdata.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/toperdata.h"
#include "platform/data/sqltext.h"

namespace zelkor::client {

// The server draws LOGID from its generator within the insert, so callers neither supply a key nor
// learn it.
void TLogData::AddLog(int operId, const QString &operTime, const QString &operDev, const QString &operNote,
                      QString &result)
{
    // The number goes in first, then the three texts in one arg call. Such a call fills its places
    // in a single pass, so a note containing %1 is stored as written and not taken for a place to
    // fill.
    const QString sql = QStringLiteral("Insert into OPERLOGINFO(LOGID, OPERID,OPERTIME,OPERDEV,OPERNOTE) "
                                       "Values(GEN_ID(GEN_OPERLOGINFO, 1) ,%1, %2,%3,%4)")
                            .arg(operId)
                            .arg(data::QuotedStr(operTime), data::QuotedStr(operDev), data::QuotedStr(operNote));
    result = ExecRemoteSQL(sql) ? QStringLiteral("0") : QStringLiteral("-1");
}

// Both ends are included, and the bounds go into the statement as given.
void TLogData::ClearLog(const QString &fromTime, const QString &toTime, QString &result)
{
    const QString sql = QStringLiteral("Delete From OPERLOGINFO Where OPERTIME >= %1 And OPERTIME <= %2")
                            .arg(data::QuotedStr(fromTime), data::QuotedStr(toTime));
    // The part before ~ is the code, the part after it the message.
    result = ExecRemoteSQL(sql) ? QStringLiteral("0") : QStringLiteral("-1~清空日志出现异常！");
}

// For first = last = 2024-05-01 the range runs from 2024-05-01 00:00:00 up to, not including,
// 2024-05-02 00:00:00. With last before first no row matches.
void TLogData::ClearLogDays(const QDate &first, const QDate &last, QString &result)
{
    const auto dayStart = [](const QDate &day) {
        return data::QuotedStr(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    };
    // Up to the next day's start, so no time of the last day escapes (nor one
    // of the day after it is taken).
    const QString sql = QStringLiteral("Delete From OPERLOGINFO Where OPERTIME >= %1 And OPERTIME < %2")
                            .arg(dayStart(first), dayStart(last.addDays(1)));
    result = ExecRemoteSQL(sql) ? QStringLiteral("0") : QStringLiteral("-1~清空日志出现异常！");
}

void TLogData::LogWindow(bool entering, const QString &caption)
{
    QString result;
    const QString note = (entering ? QStringLiteral("进入") : QStringLiteral("退出")) + caption;
    // With no operator loaded the row is written under id -1.
    AddLog(OperData ? OperData->OperID : -1, GetServerTimeText(), DeviceName, note, result);
}

void WindowEntryLog::Enter(const QString &caption)
{
    // Without LogData the window stays unentered, so a later Enter can still write the row.
    if (m_entered || !LogData)
        return;
    LogData->LogWindow(true, caption);
    // Set even when the insert failed, as LogWindow reports nothing back; Leave will then still
    // write its row.
    m_entered = true;
}

void WindowEntryLog::Leave(const QString &caption)
{
    if (m_entered && LogData)
        LogData->LogWindow(false, caption);
    // Reset in every case: a second Leave writes nothing, and the object can log a new entry.
    m_entered = false;
}

} // namespace zelkor::client
