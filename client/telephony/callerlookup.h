#pragma once
// The two lookups that turn a telephone number into text for the call log
// and the call windows: who owns the number (the server's PR_QUERY_CALLPHONE
// through DM->dtQueryCallPhone) and the number's region (the local
// phone-area file PhoneArea.dat, an SQLite file beside the program, through
// DM->AdoDBConn()).

#include <QString>

namespace zelkor::client {

// What LookupCaller found; the three ids keep what the caller put in when
// the server has no row for the number.
struct CallerInfo {
    QString ClientId;
    QString LinkmanId;
    QString DisplayName;
    QString LinkType = QStringLiteral("0");
    QString MemberId;
};

// Asks the server who owns the number. True when it answered a row. A
// failure of the server passes on as an exception, the table closed.
bool LookupCaller(const QString &number, CallerInfo &info);

// The display name of the procedure's names: the customer, then the contact
// and the member (in parentheses after a name before them); an employee's
// name replaces all as "内部职员(name)".
QString CallerDisplayName(const QString &clientName, const QString &linkmanName, const QString &memberName,
                          const QString &userName);

// Whether the phone-area file is open; when the file is missing the main
// window says so in a notice, each time it is asked.
bool OpenPhoneAreaDb();

// The region of the number: a mobile number's city by its first seven
// digits, "400电话", "800客服电话", a fixed line's province and city by its
// area code, or "本地或特殊电话" for short numbers; empty when the file has
// no region for it or cannot be read.
QString LookupPhoneArea(const QString &number);

} // namespace zelkor::client
