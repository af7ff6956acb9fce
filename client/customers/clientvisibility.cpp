// The customer visibility rule.
#include "client/customers/clientvisibility.h"

#include "client/customers/tclientdata.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

namespace zelkor::client {

namespace {

// Builds the SQL condition that limits customers to those the operator may see. The rights and
// grants are first gathered into one inputs struct, and the text is then made from that struct
// alone, so the same inputs give the same text. The rights group is one bracketed chain of Or
// terms, opened and closed to suit the requested shape; the grant list is a separate In term that
// is joined on or handed back apart. Reading the grants goes through the data module's dtTemp,
// which replaces what that table held.
QString openingText(ClientFilterShape shape, const QString &prefix, bool department)
{
    const QString column = department ? QStringLiteral("CLIENTDEPT = ") : QStringLiteral("CREATEUSER = ");
    switch (shape) {
    case ClientFilterShape::List:
        return QStringLiteral(" (") + column;
    // Two brackets open here: closingText closes the inner one around the rights,
    // ClientVisibilityText the outer one after the grants.
    case ClientFilterShape::LeadingAndWithGrants:
        return QStringLiteral(" And ((") + prefix + column;
    case ClientFilterShape::LeadingAndWithoutGrants:
        break;
    }
    return QStringLiteral(" And (") + prefix + column;
}

QString closingText(ClientFilterShape shape, const QString &prefix)
{
    // The query windows (columns with a prefix) close the group with a blank after it.
    return shape == ClientFilterShape::LeadingAndWithGrants && !prefix.isEmpty() ? QStringLiteral(") ")
                                                                                  : QStringLiteral(")");
}

// The opening ends in an unfinished comparison, so the first thing appended must be its number:
// the department with 9012, else the operator. Operator 7 of department 3 gets " (CLIENTDEPT = 3
// Or CREATEUSER = 7)" in the list shape with 9012, and " (CREATEUSER = 7)" without it.
QString rightsGroup(const ClientVisibilityInputs &in, ClientFilterShape shape, const QString &p)
{
    const QString o = QString::number(in.operId);
    const QString d = QString::number(in.deptId);
    QString text = openingText(shape, p, in.department);
    text += in.department ? d + QStringLiteral(" Or ") + p + QStringLiteral("CREATEUSER = ") + o : o;
    // A pool customer is one filed under kPoolOwner; its CLIENTDEPT tells the company pool from a
    // department's.
    const auto pool = [&p](const QString &dept) {
        return QStringLiteral(" Or (") + p + QStringLiteral("CREATEUSER = ") + QString::number(kPoolOwner) +
               QStringLiteral(" And ") + p + QStringLiteral("CLIENTDEPT = ") + dept + QStringLiteral(")");
    };
    if (in.companyPool)
        text += pool(QString::number(kPoolDept));
    if (in.departmentPool)
        text += pool(d);
    if (in.closedDeals)
        text += QStringLiteral(" Or ") + p + QStringLiteral("CLIENTSTATE = ") + data::QuotedStr(ClosedClientState());
    return text + closingText(shape, p);
}

// Ids 12 and 40 with the prefix "C." give "C.ClientID In (-1,12,40)". No ids give an empty text,
// which callers test before adding an " Or ".
QString grantList(const QList<int> &ids, const QString &q)
{
    if (ids.isEmpty())
        return QString();
    // The list starts with -1, so every id of a row follows a ",".
    QString text = q + QStringLiteral("ClientID In (-1");
    for (int id : ids)
        text += QLatin1Char(',') + QString::number(id);
    return text + QLatin1Char(')');
}

QList<int> readGrants(int operId)
{
    QList<int> ids;
    data::MemTable *table = DM ? DM->dtTemp : nullptr;
    if (!table || !OpenTableBySQL(ClientGrantStatement(operId), table))
        return ids;
    for (int row = 0; row < table->rowCount(); ++row)
        ids.append(table->value(row, 0).toInt());
    return ids;
}

// The operator logged in now: his rights as the server holds them at this
// moment (read once for the five codes; a holder of 9011 is asked no other),
// and his grants when asked for.
ClientVisibilityInputs operatorVisibilityInputs(bool withGrants)
{
    // With nobody logged in the defaults stay: id 0 and no rights, so the text is restricted to
    // CREATEUSER = 0 and not left open.
    ClientVisibilityInputs in;
    if (OperData) {
        OperData->ReloadOperatorRights();
        in.operId = OperData->OperID;
        in.deptId = OperData->DeptID;
        in.all = OperData->HoldsLoadedRight(QStringLiteral("9011"));
        if (!in.all) {
            in.department = OperData->HoldsLoadedRight(QStringLiteral("9012"));
            in.departmentPool = OperData->HoldsLoadedRight(QStringLiteral("9013"));
            in.companyPool = OperData->HoldsLoadedRight(QStringLiteral("9014"));
            in.closedDeals = OperData->HoldsLoadedRight(QStringLiteral("9015"));
        }
    }
    if (withGrants)
        in.grantedClients = readGrants(in.operId);
    return in;
}

} // namespace

QString ClientGrantStatement(int operId)
{
    return QStringLiteral("Select ClientID From ClientVisibleRight Where UserID = ") + QString::number(operId);
}

ClientVisibility ClientVisibilityText(const ClientVisibilityInputs &in, ClientFilterShape shape,
                                      const QString &columnPrefix, const QString &grantPrefix)
{
    ClientVisibility result;
    switch (shape) {
    case ClientFilterShape::List:
        result.filter = in.all ? QStringLiteral(" 1 > 0 ") : rightsGroup(in, shape, columnPrefix);
        result.grants = grantList(in.grantedClients, grantPrefix);
        break;
    case ClientFilterShape::LeadingAndWithGrants: {
        // Operator 7 without further rights, grant 12 and both prefixes "C." give " And
        // ((C.CREATEUSER = 7)  Or C.ClientID In (-1,12))". For a holder of 9011 the text opens a
        // single bracket, so the one added at the end balances both cases.
        result.filter = in.all ? QStringLiteral(" And (1 > 0 ") : rightsGroup(in, shape, columnPrefix);
        const QString grants = grantList(in.grantedClients, grantPrefix);
        if (!grants.isEmpty())
            result.filter += QStringLiteral(" Or ") + grants;
        result.filter += QLatin1Char(')');
        break;
    }
    case ClientFilterShape::LeadingAndWithoutGrants:
        // A holder of 9011 gets an empty filter here, which can be appended to a statement as it
        // is.
        if (!in.all)
            result.filter = rightsGroup(in, shape, columnPrefix);
        break;
    }
    return result;
}

ClientVisibility BuildClientVisibilityFilter(ClientFilterShape shape, const QString &columnPrefix,
                                             const QString &grantPrefix)
{
    const ClientVisibilityInputs in = operatorVisibilityInputs(shape != ClientFilterShape::LeadingAndWithoutGrants);
    return ClientVisibilityText(in, shape, columnPrefix, grantPrefix);
}

QString ClientVisibilityCondition()
{
    // Grants are left out of this first read, so a holder of 9011 costs no grant query.
    ClientVisibilityInputs in = operatorVisibilityInputs(false);
    // Every customer: no grant adds one.
    if (in.all)
        return QString();
    in.grantedClients = readGrants(in.operId);
    const ClientVisibility list = ClientVisibilityText(in, ClientFilterShape::List);
    // The Or stands outside any bracket, so text that joins this condition with And must bracket
    // it first.
    return list.grants.isEmpty() ? list.filter : list.filter + QStringLiteral(" Or ") + list.grants;
}

} // namespace zelkor::client
