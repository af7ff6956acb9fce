// The statements of the main window's panel and birthday count.
#include "client/framework/mainwindow/mainpanelqueries.h"

#include "client/framework/calendar/lunarcalendar.h"
#include "platform/data/sqltext.h"

#include <QStringList>

namespace zelkor::client {

namespace {
const QString kSolarBirthday = QStringLiteral("(Extract(MONTH From U.BIRTHDATE)||'-'||Extract(Day From U.BIRTHDATE))");
const QString kLunarBirthday = QStringLiteral("(Extract(MONTH From U.BIRTHDAY)||'-'||Extract(Day From U.BIRTHDAY))");

QString solarText(const QDate &date)
{
    return date.toString(QStringLiteral("M-d"));
}

QString lunarText(const QDate &date)
{
    return GetLunarDateText(false, date);
}

// 'a','b',... of the texts of the days first..last after today.
QString quotedDays(const QDate &today, int first, int last, QString (*text)(const QDate &))
{
    QStringList items;
    for (int i = first; i <= last; ++i)
        items << data::QuotedStr(text(today.addDays(i)));
    return items.join(QLatin1Char(','));
}
} // namespace

QString BuildAnnouncementQuery(int deptId, const QDateTime &now)
{
    const QString at = data::SqlDateTime(now);
    return QStringLiteral(" SELECT ANNID, SUBJECT FROM ANNOUNCEINFO  WHERE STARTTIME<= %1 And ENDTIME>= %1"
                          " And ANNSTATE = 0 And ((ANNTYPE = 0) Or (ANNTYPE Is Null) Or (ANNTYPE = 1 And ANNDEPT = %2 ))"
                          " ORDER BY ANNID ")
        .arg(at)
        .arg(deptId);
}

QString BuildToDoQuery(int operId)
{
    return QStringLiteral(" SELECT ID, SUBJECT,EXTEXT1,EXTEXT2 FROM OFFICELOGINFO  WHERE PROCSTATE = 0 And USERID = %1"
                          " ORDER BY ID ")
        .arg(operId);
}

QString BuildUnreadMessageQuery(int operId)
{
    return QStringLiteral(" SELECT R.ID, R.SMSID, R.RECVUSER, R.ISREAD, R.READTIME,  S.ISDELETE, S.SENDUSER, S.CREATETIME,"
                          " S.RECVUSERNAME, S.SMCONTEXT,  US.USERNAME SENDUSERNAME, UR.USERNAME "
                          " FROM SMSRECVINFO R LEFT JOIN USERINFO UR ON UR.USERID = R.RECVUSER,"
                          "  SMSINFO S LEFT JOIN USERINFO US ON US.USERID = S.SENDUSER "
                          " WHERE S.ID = R.SMSID And S.ISDELETE = 0 And R.ISREAD = 0 And R.RECVUSER = %1 ORDER BY R.ID ")
        .arg(operId);
}

namespace {
// The birthday condition of the window: the solar texts, then the lunar ones.
QString birthdayCondition(BirthdayWindow window, const QDate &today)
{
    QString sql;
    if (window == BirthdayWindow::NextSevenDays) {
        sql += kSolarBirthday + QStringLiteral(" In (") + quotedDays(today, 1, 7, solarText) + QStringLiteral(") ");
        sql += QStringLiteral(" Or     ") + kLunarBirthday + QStringLiteral(" In (") +
               quotedDays(today, 1, 7, lunarText) + QStringLiteral(")) ");
    } else {
        const QDate day = today.addDays(window == BirthdayWindow::Today ? 0 : 1);
        sql += kSolarBirthday + QStringLiteral(" = ") + data::QuotedStr(solarText(day));
        sql += QStringLiteral(" Or     ") + kLunarBirthday + QStringLiteral(" = ") + data::QuotedStr(lunarText(day)) +
               QStringLiteral(") ");
    }
    return sql + QStringLiteral(" And    U.USERTYPE = 3");
}
} // namespace

QString BuildBirthdayCountQuery(BirthdayWindow window, const QDate &today, const QString &visibility)
{
    return QStringLiteral(" SELECT Count(U.USERID) nCount FROM USERINFO U, CLIENTINFO C "
                          " Where U.USERPARENT = C.CLIENTID  And  (") +
           birthdayCondition(window, today) + visibility;
}

QString BuildBirthdayListQuery(BirthdayWindow window, const QDate &today, const QString &visibility)
{
    const QString columns =
        window == BirthdayWindow::Today
            ? QStringLiteral(" SELECT U.USERID, U.USERNAME, U.USERNO, U.USERSEX, U.USERDUTY, U.CONTACTPHONE, U.HOMEPHONE,"
                             " U.USERQQ, U.BIRTHDATE, U.BIRTHDAY, C.CLIENTID, C.CLIENTNAME ")
            : QStringLiteral(" SELECT U.USERNAME, U.USERNO, U.USERSEX, U.USERDUTY, U.CONTACTPHONE, U.HOMEPHONE, U.USERQQ,"
                             " U.BIRTHDATE, U.BIRTHDAY, C.CLIENTNAME ");
    return columns + QStringLiteral(" FROM USERINFO U, CLIENTINFO C  Where U.USERPARENT = C.CLIENTID  And  (") +
           birthdayCondition(window, today) + visibility;
}

} // namespace zelkor::client
