// The server's customer numbers: the next one, and the check on a save.
#include "server/core/clientnumbercheck.h"

#include "common/textfuncs.h"
#include "platform/data/dataerror.h"

namespace zelkor::server {

namespace {

// Draws the next customer number and refuses a save whose number another customer holds. Both work
// on the connection and transaction the caller passes in, so they read what that transaction sees.
// The check returned by ClientNumberCheck() first drops the rows that need no query, then asks
// whether the system parameter allows repeats, and only then searches CLIENTINFO for another
// holder.
bool numbersMayRepeat(db::Attachment &connection, db::Transaction &transaction)
{
    db::Statement s = connection.prepare(transaction,
                                         QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = "
                                                        "'允许客户编码重复'"),
                                         QStringLiteral("read whether customer numbers may repeat"));
    db::ResultSet rs = s.openCursor(transaction);
    // A missing row and a NULL value both leave an empty text, which reads as False below: numbers
    // may not repeat unless the parameter says so.
    const QString value = rs.fetch() && !rs.row().isNull(0) ? rs.row().text(0).trimmed() : QString();
    rs.close();
    // The client's rule: "True" or a number other than 0; anything else is False.
    bool number = false;
    // "1" and "-1" allow repeats, as does "true" in any case; "0", "0.0" and "yes" do not. The ok
    // flag keeps a text that is no number from counting.
    const double n = value.toDouble(&number);
    return value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || (number && n != 0);
}

bool numberTaken(db::Attachment &connection, db::Transaction &transaction, const QString &number, const QVariant &id)
{
    db::Statement s = connection.prepare(
        transaction, QStringLiteral("SELECT FIRST 1 CLIENTID FROM CLIENTINFO WHERE CLIENTNO = ? AND CLIENTID <> ?"),
        QStringLiteral("check that the customer number is free"));
    s.params().setValue(0, number);
    // The customer's own row must not count as another holder. A row without an id is compared
    // with -1, since "<> NULL" is never true in SQL and would hide every holder.
    s.params().setValue(1, id.isValid() && !id.isNull() ? id.toInt() : -1);
    db::ResultSet rs = s.openCursor(transaction);
    // One row is enough to answer, hence FIRST 1; its content is not read.
    const bool taken = rs.fetch();
    rs.close();
    return taken;
}

} // namespace

QString NextClientNumber(db::Attachment &connection, db::Transaction &transaction)
{
    db::Statement s = connection.prepare(transaction, QStringLiteral("SELECT MAX(CLIENTNO) FROM CLIENTINFO"),
                                         QStringLiteral("read the highest customer number"));
    db::ResultSet rs = s.openCursor(transaction);
    // MAX over an empty table still yields one row, holding NULL, so the null test is what detects
    // an account without numbers.
    const QString highest = rs.fetch() && !rs.row().isNull(0) ? rs.row().text(0) : QString();
    rs.close();
    // The number is only read here, not reserved: two callers can get the same one until a save
    // stores it, which is why the row check exists.
    return highest.isEmpty() ? QStringLiteral("000000000001") : GetNextSerialNo(highest);
}

QString NextClientNumberCommand()
{
    return QStringLiteral("GETNEXTCLIENTNO");
}

QString ClientNumberTakenText()
{
    return QStringLiteral("%1 已存在！").arg(QStringLiteral("客户编码"));
}

data::BusinessProcessor::RowCheck ClientNumberCheck()
{
    // The lambda captures nothing, so one check can serve many saves. Returning lets the row pass;
    // throwing RefusalError refuses it and carries the dataset, table, field and value as facts.
    return [](const data::DatasetDef &dataset, const data::FieldList &fields, const data::DeltaChange &change,
              db::Attachment &connection, db::Transaction &transaction) {
        const int numberField = data::fieldIndex(fields, QStringLiteral("CLIENTNO"));
        const int idField = data::fieldIndex(fields, QStringLiteral("CLIENTID"));
        // A dataset without the CLIENTNO field has nothing to check.
        if (numberField < 0)
            return;
        const QVariant number = change.newValues.value(numberField);
        // A change that carries no number passes, so an update of other fields costs no query.
        if (!number.isValid() || number.isNull())
            return;
        // An update that keeps its number needs no check.
        if (change.kind == data::ChangeKind::Update && change.oldValues.value(numberField) == number)
            return;
        if (numbersMayRepeat(connection, transaction))
            return;
        // Without a CLIENTID field or value the id stays invalid, and numberTaken() then treats
        // the row as a new customer.
        const QVariant id = idField < 0 ? QVariant() : change.newValues.value(idField);
        if (numberTaken(connection, transaction, number.toString(), id))
            throw data::RefusalError(ClientNumberTakenText(), data::refusal::kNumberTaken,
                                     {{QStringLiteral("dataset"), dataset.name},
                                      {QStringLiteral("table"), dataset.table},
                                      {QStringLiteral("field"), QStringLiteral("CLIENTNO")},
                                      {QStringLiteral("value"), number.toString()}});
    };
}

} // namespace zelkor::server
