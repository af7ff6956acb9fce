// The delay application record.
#include "client/customers/tgoseaapprovaldata.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "platform/data/memtable.h"
#include "platform/data/saveloop.h"


#include <exception>

namespace zelkor::client {

namespace {

// Keeps one application as plain fields and moves it between the data module's table and the
// server step. Load clears the fields, rereads the table and copies the matching row; Save stores
// the row first for flag 1 only, then passes the ID, the flag and the record's state and phase to
// AfterGoSeaAppApply. An ID of -1 means not stored yet and decides between insert and edit.
// Results are text: "0" for success, or "-1~" and the message to show.
const QString kSaveFailed = QStringLiteral("-1~保存至数据库失败！");

// Other clients step applications without announcing it: the table is read
// afresh before every use, so a card never shows or writes a stale state.
void reread(data::MemTable *table)
{
    // The guard lives to the end of the function, so it spans both close and open and also ends
    // when open throws.
    const data::ControlsDisabled off(table);
    table->close();
    table->open();
}

} // namespace

TGoSeaApprovalData::TGoSeaApprovalData(TDM *dm) : m_dm(dm)
{
    Clear();
}

void TGoSeaApprovalData::Clear()
{
    ID = -1;
    CLIENTID = -1;
    APPLYUSERID = -1;
    CURPHASEUSERID = -1;
    CLIENTNAME.clear();
    APPLYUSER.clear();
    APPLYREASONS.clear();
    CURPHASEUSER.clear();
    APPROVALIDEA.clear();
    // A new application is dated now; Load keeps this time when the row's APPLYTIME is NULL.
    APPLYTIME = QDateTime::currentDateTime();
    APPLYSTATE = 1;
    CURPHASENUM = 0;
    CURPHASENAME = QStringLiteral("待审核");
    APPLYDAYS = 0;
}

bool TGoSeaApprovalData::Load(int id)
{
    // Clearing comes first so that an early return leaves ID at -1 and not at the id of the
    // application loaded before.
    Clear();
    data::MemTable *t = m_dm->dtGoSeaApp;
    try {
        reread(t);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取归海延期申请"), e, FailureAudience::Log);
        return false;
    }
    if (!t->locate({QStringLiteral("ID")}, {id}))
        return false;
    const auto text = [t](const char *field) { return t->value(QLatin1String(field)).toString(); };
    // The fallback stands in for NULL only. A NULL CLIENTID becomes -1, while a NULL APPLYSTATE
    // becomes 0, which is none of the states 1 to 3.
    const auto number = [t](const char *field, int fallback) {
        const QVariant v = t->value(QLatin1String(field));
        return v.isNull() ? fallback : v.toInt();
    };
    ID = number("ID", -1);
    CLIENTID = number("CLIENTID", -1);
    CLIENTNAME = text("CLIENTNAME");
    APPLYUSERID = number("APPLYUSERID", -1);
    APPLYUSER = text("APPLYUSER");
    if (!t->value(QStringLiteral("APPLYTIME")).isNull())
        APPLYTIME = t->value(QStringLiteral("APPLYTIME")).toDateTime();
    APPLYREASONS = text("APPLYREASONS");
    APPLYSTATE = number("APPLYSTATE", 0);
    CURPHASEUSERID = number("CURPHASEUSERID", -1);
    CURPHASEUSER = text("CURPHASEUSER");
    if (!t->value(QStringLiteral("CURPHASEDATE")).isNull())
        CURPHASEDATE = t->value(QStringLiteral("CURPHASEDATE")).toDateTime();
    CURPHASENUM = number("CURPHASENUM", 0);
    CURPHASENAME = text("CURPHASENAME");
    APPROVALIDEA = text("APPROVALIDEA");
    APPLYDAYS = number("APPLYDAYS", 0);
    return true;
}

void TGoSeaApprovalData::Save(int flag, const QString &text, QString &result)
{
    if (flag == 1 && !StoreApplication(result))
        return;
    // A submission has its ID from StoreApplication by now, so this stops the other flags on a
    // record that was never loaded or stored.
    if (ID == -1) {
        result = QStringLiteral("-1~该记录不存在！");
        return;
    }
    // The step is decided on the state this record showed; the server refuses
    // it when another user's step has moved the application since.
    const int operId = OperData ? OperData->OperID : -1;
    // A refusal that is empty or all blanks gives the general message; other text is passed on
    // after "-1~".
    QString refusal;
    if (AfterGoSeaAppApply(ID, flag, operId, text, APPLYSTATE, CURPHASENUM, &refusal))
        result = QStringLiteral("0");
    else
        result = refusal.trimmed().isEmpty() ? kSaveFailed : QStringLiteral("-1~") + refusal;
}

bool TGoSeaApprovalData::StoreApplication(QString &result)
{
    data::MemTable *t = m_dm->dtGoSeaApp;
    try {
        // Refreshes the table and not this record's fields, so Save still sends the state and
        // phase the record already held.
        reread(t);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取归海延期申请"), e, FailureAudience::Log);
        result = kSaveFailed;
        return false;
    }
    const bool adding = ID == -1;
    if (adding) {
        if (t->state() != data::MemTable::State::Edit && t->state() != data::MemTable::State::Insert)
            t->insert();
    } else {
        if (!t->locate({QStringLiteral("ID")}, {ID})) {
            result = QStringLiteral("-1~该记录不存在！");
            return false;
        }
        if (t->state() != data::MemTable::State::Edit)
            t->edit();
    }
    // Turns the -1 of an unset CURPHASEUSERID into NULL, so that it is not stored as if it were a
    // user's id.
    const auto orNull = [](int v) { return v == -1 ? QVariant() : QVariant(v); };
    const auto dateOrNull = [](const QDateTime &v) { return v.isValid() ? QVariant(v) : QVariant(); };
    try {
        // A stored application keeps its customer, applicant and step as the
        // server holds them: only the applicant's days and reason are written.
        if (adding) {
            t->setValue(QStringLiteral("CLIENTID"), CLIENTID);
            t->setValue(QStringLiteral("CLIENTNAME"), CLIENTNAME);
            t->setValue(QStringLiteral("APPLYUSERID"), APPLYUSERID);
            t->setValue(QStringLiteral("APPLYUSER"), APPLYUSER);
            t->setValue(QStringLiteral("APPLYTIME"), dateOrNull(APPLYTIME));
            t->setValue(QStringLiteral("APPLYSTATE"), APPLYSTATE);
            t->setValue(QStringLiteral("CURPHASEUSERID"), orNull(CURPHASEUSERID));
            t->setValue(QStringLiteral("CURPHASEUSER"), CURPHASEUSER);
            t->setValue(QStringLiteral("CURPHASEDATE"), dateOrNull(CURPHASEDATE));
            t->setValue(QStringLiteral("CURPHASENUM"), CURPHASENUM);
            t->setValue(QStringLiteral("CURPHASENAME"), CURPHASENAME);
            t->setValue(QStringLiteral("APPROVALIDEA"), APPROVALIDEA);
        }
        t->setValue(QStringLiteral("APPLYREASONS"), APPLYREASONS);
        t->setValue(QStringLiteral("APPLYDAYS"), APPLYDAYS);
        PostIfEditing(t);
        data::SaveTables({t}, SaveRoad);
        // Takes over the id of the saved row; without it a new application would still have -1 and
        // Save would refuse the step.
        ID = t->value(QStringLiteral("ID")).toInt();
    } catch (const std::exception &e) {
        // Undoes both stages: a row still being edited is cancelled, then posted but unsaved
        // changes are dropped, so the shared table does not keep the failed input.
        if (t->state() == data::MemTable::State::Edit || t->state() == data::MemTable::State::Insert)
            t->cancel();
        t->cancelPendingChanges();
        ReportFailure(QStringLiteral("保存归海延期申请"), e, FailureAudience::Log);
        const QString reason = RefusalReason(e);
        result = reason.isEmpty() ? kSaveFailed : QStringLiteral("-1~") + reason;
        return false;
    }
    return true;
}

} // namespace zelkor::client
