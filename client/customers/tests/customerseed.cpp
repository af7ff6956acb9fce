// Rows the customer tests put straight into the account.
#include "customerseed.h"

#include "platform/data/delta.h"
#include "platform/data/sqltext.h"
#include "platform/data/tablestream.h"
#include "server/core/servercore.h"
#include "testserver.h"

#include <QDateTime>

namespace customerseed {

using zelkor::data::QuotedStr;

// Prepares database rows for the customer tests. Most helpers send SQL directly to the account
// through the fixture, past the windows and their checks. SaveClientFromAnotherClient instead goes
// through the data service with a login of its own, as a second desktop would. Now supplies the
// creation time in the text form both ways use.
QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Passes a list of one, so a single customer gets the same defaults and the same generator step as
// a batch.
void AddClient(zelkor::client::testing::ClientFixture &f, const SeedClient &c)
{
    AddClients(f, {c});
}

void AddClients(zelkor::client::testing::ClientFixture &f, const QList<SeedClient> &clients)
{
    QStringList statements;
    for (const SeedClient &c : clients) {
        // Customer 7 without a number becomes C7, which keeps default numbers distinct as long as
        // the ids are.
        const QString number = c.number.isEmpty() ? QStringLiteral("C%1").arg(c.id) : c.number;
        // The name fills both CLIENTNAME and CABBR, since %3 stands there twice.
        statements << QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTPYM, CTYPE, "
                                     "REGION, CONTACTPHONE, CLIENTSTATE, CREATEDATE, CREATEUSER, CLIENTDEPT, HANDOVERDATE) "
                                     "VALUES (%1, %2, %3, %3, %4, 0, %5, %6, %7, %8, %9, %10, CURRENT_TIMESTAMP)")
                          .arg(c.id)
                          .arg(QuotedStr(number), QuotedStr(c.name), QuotedStr(c.pym), QuotedStr(c.region),
                               QuotedStr(c.phone), QuotedStr(c.state),
                               QuotedStr(c.createDate.isEmpty() ? Now() : c.createDate))
                          .arg(c.owner)
                          .arg(c.dept);
    }
    // Saved customers take their ids from the generator: it stays above the seeded ones.
    statements << QStringLiteral("EXECUTE BLOCK AS DECLARE M INTEGER; DECLARE G BIGINT; BEGIN "
                                 "SELECT MAX(CLIENTID) FROM CLIENTINFO INTO :M; G = GEN_ID(GEN_CLIENTINFO, 0); "
                                 "IF (M > G) THEN G = GEN_ID(GEN_CLIENTINFO, M - G); END");
    // If the highest id is 8 and the generator stands at 3, the block moves it on by 5, and the
    // next saved customer gets an id above 8. A generator that is already ahead stays where it is.
    f.execOnAccount(statements);
}

// The last statement is an update, so it relies on user 2 already being in the account.
void AddDepartments(zelkor::client::testing::ClientFixture &f)
{
    f.execOnAccount(QStringList{QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (5, 'D5', '销售部')"),
                                QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (6, 'D6', '技术部')"),
                                QStringLiteral("UPDATE USERINFO SET USERDEPT = 5 WHERE USERID = 2")});
}

void GrantRight(zelkor::client::testing::ClientFixture &f, int operId, const QString &code)
{
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (%1, %2)").arg(operId).arg(QuotedStr(code)));
}

// Builds an insert for one customer and sends it on a separate connection. If the login fails, it
// returns and nothing is saved.
void SaveClientFromAnotherClient(zelkor::client::testing::ClientFixture &f, const QString &name, const QString &number)
{
    using namespace zelkor;
    server::testing::TestClient other(f.port());
    if (!other.logIn(zelkor::client::testing::ClientFixture::accountName()))
        return;
    contract::StringArray names;
    names.push_back(QStringLiteral("CLIENTINFO"));
    contract::TableRequestInfoArray requests;
    // The condition 1 = 0 matches no row. The request is made for the field definitions, which the
    // delta below needs.
    requests.push_back(contract::TableRequestInfo{QStringLiteral("1 = 0"), true, -1, {}});
    const auto tables = data::TableStreamReader::decode(other.data.GetData(names, requests).bytes());
    data::DatasetDelta delta{QStringLiteral("CLIENTINFO"), tables.front().fields, {}};
    data::Row row;
    // Values are appended in the order of the fields, because a row is matched to its fields by
    // position. Columns without a value here get a null to keep their place.
    for (const data::FieldDef &field : delta.fields) {
        const QString column = field.name.toUpper();
        if (column == QStringLiteral("CLIENTNAME") || column == QStringLiteral("CABBR"))
            row << name;
        else if (column == QStringLiteral("CLIENTNO"))
            row << number;
        else if (column == QStringLiteral("CREATEDATE"))
            row << Now();
        else if (column == QStringLiteral("CREATEUSER"))
            row << 1;
        else
            row << QVariant();
    }
    // A pending insert that carries just the new row; there are no old values to compare with.
    delta.changes.append(data::DeltaChange{1, data::ChangeKind::Insert, data::ChangeStatus::Pending, {}, {}, row});
    other.data.UpdateData(data::DeltaCodec::encode({delta}));
}

} // namespace customerseed
