// One customer record and the fixed texts of the customer row.
#include "client/customers/tclientdata.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

#include <utility>

namespace zelkor::client {

namespace {

using TextField = std::pair<const char *, QString TClientData::*>;
using IntField = std::pair<const char *, int TClientData::*>;
using DoubleField = std::pair<const char *, double TClientData::*>;
using DateField = std::pair<const char *, QDateTime TClientData::*>;

// Loads one customer row into a record through four arrays, each pairing column names with
// pointers to members of one value type. LoadById clears the record, runs LoadStatement into the
// shared DM->dtTemp and walks the arrays over the first row, so whatever dtTemp held before is
// lost. Clear walks three of the arrays to blank the same members and sets the integers by hand. A
// member that stands in no array is not filled by LoadById. The text functions beside it hold the
// fixed choices of the customer row.
const TextField kClientTexts[] = {
    {"CLIENTNO", &TClientData::CLIENTNO},
    {"CLIENTNAME", &TClientData::CLIENTNAME},
    {"CABBR", &TClientData::CABBR},
    {"CLIENTPYM", &TClientData::CLIENTPYM},
    {"REGION", &TClientData::REGION},
    {"CADDRESS", &TClientData::CADDRESS},
    {"POSTCODE", &TClientData::POSTCODE},
    {"LINKMAN", &TClientData::LINKMAN},
    {"CONTACTPHONE", &TClientData::CONTACTPHONE},
    {"TELEPHONE", &TClientData::TELEPHONE},
    {"FAX", &TClientData::FAX},
    {"HOMEPAGE", &TClientData::HOMEPAGE},
    {"EMAIL", &TClientData::EMAIL},
    {"BUSIAREA", &TClientData::BUSIAREA},
    {"CLIENTNOTE", &TClientData::CLIENTNOTE},
    {"CLIENTTYPE", &TClientData::CLIENTTYPE},
    {"ECONOMYTYPE", &TClientData::ECONOMYTYPE},
    {"WORKTYPE", &TClientData::WORKTYPE},
    {"TRADETYPE", &TClientData::TRADETYPE},
    {"CLIENTSOURCE", &TClientData::CLIENTSOURCE},
    {"WORKERSCOPE", &TClientData::WORKERSCOPE},
    {"REQUIREDPRODUCTS", &TClientData::REQUIREDPRODUCTS},
    {"YEAROFSALES", &TClientData::YEAROFSALES},
    {"SETTLEDCURRENCY", &TClientData::SETTLEDCURRENCY},
    {"PAYMENTTYPE", &TClientData::PAYMENTTYPE},
    {"RECEIPTTYPE", &TClientData::RECEIPTTYPE},
    {"DISPATCHTYPE", &TClientData::DISPATCHTYPE},
    {"ARTIFICIALPERSON", &TClientData::ARTIFICIALPERSON},
    {"CORPORATENAME", &TClientData::CORPORATENAME},
    {"CORPORATEADDRESS", &TClientData::CORPORATEADDRESS},
    {"TAXNO", &TClientData::TAXNO},
    {"BANK", &TClientData::BANK},
    {"ACCOUNTNO", &TClientData::ACCOUNTNO},
    {"CLIENTSTATE", &TClientData::CLIENTSTATE},
    {"ECONOMYPOWER", &TClientData::ECONOMYPOWER},
    {"WORKAREA", &TClientData::WORKAREA},
    {"TRADEDEGREE", &TClientData::TRADEDEGREE},
    {"CREDITLEVEL", &TClientData::CREDITLEVEL},
    {"DEVELOPMENT", &TClientData::DEVELOPMENT},
    {"IMPORTANCEDEGREE", &TClientData::IMPORTANCEDEGREE},
    {"EXOPTION1", &TClientData::EXOPTION1},
    {"EXOPTION2", &TClientData::EXOPTION2},
    {"EXOPTION3", &TClientData::EXOPTION3},
    {"EXOPTION4", &TClientData::EXOPTION4},
    {"EXTEXT1", &TClientData::EXTEXT1},
    {"EXTEXT2", &TClientData::EXTEXT2},
    {"EXTEXT3", &TClientData::EXTEXT3},
    {"EXTEXT4", &TClientData::EXTEXT4},
    {"CREATEDATE", &TClientData::CREATEDATE},
    {"USERNAME", &TClientData::USERNAME},
    {"DEPTNAME", &TClientData::DEPTNAME},
    {"CLIENTDEPTNAME", &TClientData::CLIENTDEPTNAME},
};

// Clear does not walk this array, because the ids go to -1 but CTYPE to 0. An integer added here
// therefore needs its own line in Clear as well.
const IntField kClientInts[] = {
    {"CLIENTID", &TClientData::CLIENTID},   {"CTYPE", &TClientData::CTYPE},
    {"CREATEUSER", &TClientData::CREATEUSER}, {"USERDEPT", &TClientData::USERDEPT},
    {"CLIENTDEPT", &TClientData::CLIENTDEPT},
};

const DoubleField kClientDoubles[] = {
    {"REGISTERMONEY", &TClientData::REGISTERMONEY}, {"CREDITLIMIT", &TClientData::CREDITLIMIT},
    {"EXVALUE1", &TClientData::EXVALUE1},           {"EXVALUE2", &TClientData::EXVALUE2},
    {"EXVALUE3", &TClientData::EXVALUE3},           {"EXVALUE4", &TClientData::EXVALUE4},
};

// CREATEDATE is not among these: its member is a QString, so it stands with the texts and is read
// by toString.
const DateField kClientDates[] = {
    {"EXDATE1", &TClientData::EXDATE1},
    {"EXDATE2", &TClientData::EXDATE2},
    {"HANDOVERDATE", &TClientData::HANDOVERDATE},
};

// Reads from the table's current row, so the caller must position the table first. A column the
// result does not have gives an invalid QVariant, which converts to an empty text, 0 or an invalid
// date, so a missing column leaves a blank member and does not fail the load.
QVariant columnValue(const data::MemTable *table, const char *name)
{
    const int field = table->fieldIndex(QLatin1String(name));
    return field < 0 ? QVariant() : table->value(table->currentRow(), field);
}

} // namespace

QStringList ClientKindTexts()
{
    // The position in the list is the CTYPE value, so 优质客户 is 4. A new kind belongs at the end;
    // inserted earlier it would shift the meaning of the values after it.
    return {QStringLiteral("客户"), QStringLiteral("供货商"), QStringLiteral("本单位"), QStringLiteral("其他"),
            QStringLiteral("优质客户")};
}

QStringList ClientStateTexts()
{
    // The last entry comes from ClosedClientState, so the list and code that compares with the
    // closed state share one spelling.
    return {QStringLiteral("新建客户"), QStringLiteral("意向客户"), QStringLiteral("潜力客户"), ClosedClientState()};
}

QString ClosedClientState()
{
    return QStringLiteral("成交客户");
}

QStringList ClientFinishTexts()
{
    return {QStringLiteral("了解客户需求-20%"), QStringLiteral("项目资金确定-30%"), QStringLiteral("有力客户倡议-50%"),
            QStringLiteral("提交建议方案-60%"), QStringLiteral("方案演示验证-70%"), QStringLiteral("买卖商务谈判-90%"),
            QStringLiteral("业务成交-100%")};
}

void TClientData::Clear()
{
    for (const auto &[name, member] : kClientTexts)
        (this->*member).clear();
    for (const auto &[name, member] : kClientDoubles)
        this->*member = 0;
    for (const auto &[name, member] : kClientDates)
        this->*member = QDateTime();
    CLIENTID = -1;
    CREATEUSER = -1;
    USERDEPT = -1;
    CLIENTDEPT = -1;
    CTYPE = 0;
}

QString TClientData::LoadStatement(int clientId)
{
    // DEPTINFO is joined twice: D is the department of the owner, CD the customer's own. The LEFT
    // JOINs keep a customer whose owner or department has no matching row, such as a pool customer
    // with owner -2; the joined columns are then null.
    return QStringLiteral(" Select C.*, U.USERNAME, U.USERDEPT, D.DEPTNAME, CD.DEPTNAME CLIENTDEPTNAME From CLIENTINFO  C "
                          "LEFT JOIN USERINFO U ON U.USERID = C.CREATEUSER      LEFT JOIN DEPTINFO D ON U.USERDEPT = "
                          "D.DEPTID      LEFT JOIN DEPTINFO CD ON C.CLIENTDEPT = CD.DEPTID  Where CLIENTID =") +
           QString::number(clientId);
}

bool TClientData::LoadById(int clientId)
{
    // Clearing comes before the early return below, so a failed load leaves CLIENTID at -1 and no
    // values of the previous customer.
    Clear();
    data::MemTable *table = DM ? DM->dtTemp : nullptr;
    // The order matters: the table must exist before it is opened, and isEmpty tells about this
    // customer only after the statement has run.
    if (!table || !OpenTableBySQL(LoadStatement(clientId), table) || table->isEmpty())
        return false;
    table->first();
    // A null column reads as 0 or an empty text.
    for (const auto &[name, member] : kClientTexts)
        this->*member = columnValue(table, name).toString();
    for (const auto &[name, member] : kClientInts)
        this->*member = columnValue(table, name).toInt();
    for (const auto &[name, member] : kClientDoubles)
        this->*member = columnValue(table, name).toDouble();
    for (const auto &[name, member] : kClientDates)
        this->*member = columnValue(table, name).toDateTime();
    return true;
}

void AssignClientData(TClientData &dest, const TClientData &source)
{
    // The class's own assignment copies member by member, so a field added to TClientData is
    // carried along without a change here.
    dest = source;
}

} // namespace zelkor::client
