#pragma once
// TCallInfo: the current call of one phone line, kept by the phone box and
// read by the incoming-call window and the dial pad. Times are texts
// "yyyy-MM-dd hh:mm:ss"; an empty text is no time.

#include <QString>

namespace zelkor::client {

// The form of every time text of a call.
inline const QString CallTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

struct TCallInfo {
    QString RecordId;      // id of the call's CALLLOG row; empty or "0" = no row
    int LineHandle = 0;
    QString CallType;      // "0" idle, "1" outgoing, "2" incoming answered, "3" incoming ringing
    QString PhoneNumber;   // caller number, or the number dialled so far
    QString CallDate;
    QString TalkBegin, TalkEnd, TalkTotal;
    QString RecBegin, RecEnd, RecTotal;
    QString RecFileName;   // full path of the recording
    bool Recording = false;
    // Digits the dial pad sent that the line may still echo as keys: they are
    // in PhoneNumber already and are not appended again.
    QString PadEcho;
    // A write of this call's row failed (the caller's number, say): the row
    // is written whole at the call's end, or the call waits in the queue.
    bool RowUnsaved = false;

    bool HasRow() const
    {
        const QString id = RecordId.trimmed();
        return !id.isEmpty() && id != QLatin1String("0");
    }
};

} // namespace zelkor::client
