// The data-service definitions against a fresh account: every dataset of the
// index is defined and prepares with and without a WHERE text, every command
// matches its stored procedure's parameters, every relationship joins defined
// datasets; the login and communication schemas prepare as well.
#include "server/schema/tests/definitionfiles.h"
#include "server/schema/tests/testaccount.h"

#include "testing/testpaths.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace definitions_test {

using schema_testing::Definition;
using schema_testing::DefinitionFiles;
using schema_testing::TestAccount;

// The datasets the data service publishes, and its commands.
const char *const kDatasetIndex[] = {
    "ANNOUNCEINFO", "ANNOUNCELIST", "BILLCONFIG", "BUGDETAIL", "BUGFLOW", "BUGINFO", "BUGLIST", "BUGOWN",
    "CALLLOG", "CLASSIFYINFO", "CLIENTFOLLOWINFO", "CLIENTINFO", "CLIENTOFFICELOG", "CLIENTOFFICELOG1",
    "CLIENTVISIBLERIGHT", "CORPINFO", "CURUSERFLOWPHASE", "DATADICTINFO", "DATATYPEINFO", "DEPTINFO",
    "DOCDETAILINFO", "DOCMGRINFO", "DOCMGRLIST", "EDUCATIONINFO", "FLOWINFO", "FLOWPHASE", "FLOWPHASELIST",
    "FOREIGNLANGLEVEL", "GOSEAAPPROVALINFO", "GOSEAAPPROVALINFO_CLIENT", "IMPORTFIELD", "IMPORTSCHEME",
    "LINKMAN", "OFFICELOGINFO", "OFFICELOGINFO1", "OFFICELOGLIST", "OFFICEPROBLEM", "OPERACCOUNT", "OPERINFO", "OPERLOGINFO",
    "OPERRIGHT", "OPERROLE", "OPERWORK", "PR_GETALARMLIST2", "PR_PLAT", "PR_QUERY_CALLPHONE", "PR_QUERY_CLIENTCLASSIFY",
    "PR_QUERY_CLIENTINFO", "PR_QUERY_CLIENTLINKMAN", "PR_QUERY_CLIENTRELATION", "PR_QUERY_CLIENTSTATE",
    "PR_QUERY_OFFICELOGINFO", "PR_QUERY_RELATIONRECORD", "PR_QUERY_SALECHANCE", "PR_QUERY_THESAURUSINFO",
    "PR_QUERY_USERPLANPERCENT", "REGIONDATA", "RELATIONRECORD", "RELATION_CLIENT", "REPORTDATAFIELD",
    "REPORTDATASET", "REPORTDATASETFIELD", "REPORTINFO", "ROLEINFO", "ROLERIGHT", "ROLEWORK", "SMSINFO", "SMSLIST", "SMSRECVINFO",
    "SUGFLOW", "SUGGESTINFO", "SUGGESTLIST", "SUGGVOTE", "SUGOWN", "SYSPARAMINFO", "TASKINFO", "TASKLIST", "TASKPROGRESS", "THEDETAIL",
    "THESAURUSINFO", "THESAURUSLIST", "THESLEARN", "USERFLOWPHASE", "USERINFO", "USERLINKMAN", "USERLIST",
    "WORKDATA", "WORKDETAILINFOOLD", "WORKINFO", "WORKPHASE", "WORKPLANDETAIL", "WORKPLANDETAIL_1",
    "WORKPLANDETAIL_2", "WORKPLANINFO", "WORKPLANLIST", "WORKSUMMARYINFO", "WORKSUMMARYLIST", "WORKSUMMDETAIL",
};
// Unlike the dataset index, this list is compared unsorted, so it has to follow the order of the
// definition files.
const char *const kCommands[] = {
    "PR_CHECKDATABEFOREDEL", "PR_MERGERCLIENTINFO", "PR_HANDOVERCLIENTINFO", "PR_INIDATATYPEFLOWINFO",
    "PR_COPYFLOWPHASEINFO", "PR_AFTERGOSEAAPPAPPLY", "PR_AFTERWORKAPPLY", "PR_GETNUM",
};

QString folder(const char *name)
{
    return zelkor::testing::sourcePath(QStringLiteral("server/schema/") + QLatin1String(name));
}

// Works on its own copy, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort(Qt::CaseInsensitive);
    return list;
}

// `end` points behind the last name, as std::end gives it.
QStringList fromArray(const char *const *begin, const char *const *end)
{
    QStringList list;
    for (auto it = begin; it != end; ++it)
        list << QString::fromLatin1(*it);
    return list;
}

// The fixture reads the definitions but opens no account. The tests that need a database make
// their own, and the check of names runs without one.
class Definitions : public ::testing::Test
{
protected:
    DefinitionFiles service{folder("datasets")};
};

TEST_F(Definitions, EveryPublishedNameIsDefinedOnce)
{
    // Checked first, since a directive that could not be understood may explain the differences
    // below.
    EXPECT_EQ(service.problems(), QStringList());
    const QStringList datasets = service.names(Definition::Dataset);
    // Sorting makes the order free, but a name defined twice still shows, because the lists keep
    // duplicates.
    EXPECT_EQ(sorted(datasets), sorted(fromArray(std::begin(kDatasetIndex), std::end(kDatasetIndex))));
    // The comparison above would accept a name that is doubled in the index and in the files
    // alike; the set would then be smaller than the list.
    EXPECT_EQ(QSet<QString>(datasets.begin(), datasets.end()).size(), datasets.size());
    EXPECT_EQ(service.names(Definition::Command), fromArray(std::begin(kCommands), std::end(kCommands)));

    // Relationships join datasets that exist.
    const QStringList relationships = service.names(Definition::Relationship);
    // A fixed count, to be changed together with the definitions. It also notices relationships
    // that are no longer read, for which the loop below would have nothing to check.
    EXPECT_EQ(relationships.size(), 18);
    // Matches texts such as A(X, Y) -> B(Z). Groups 1 and 3 are the datasets, 2 and 4 their field
    // lists; the field names themselves are not looked up.
    static const QRegularExpression shape(QStringLiteral("^(\\w+)\\(([\\w, ]+)\\)\\s*->\\s*(\\w+)\\(([\\w, ]+)\\)$"));
    for (const Definition &d : service.definitions()) {
        if (d.kind != Definition::Relationship)
            continue;
        const auto m = shape.match(d.relation);
        // Without a match the captured names would be empty, so the test ends here.
        ASSERT_TRUE(m.hasMatch()) << d.name.toStdString();
        EXPECT_NE(service.find(Definition::Dataset, m.captured(1)), nullptr) << d.name.toStdString();
        EXPECT_NE(service.find(Definition::Dataset, m.captured(3)), nullptr) << d.name.toStdString();
    }
}

TEST_F(Definitions, EveryDatasetPreparesWithAndWithoutWhere)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    QStringList statements;
    QStringList labels;
    for (const Definition &d : service.definitions()) {
        if (d.kind != Definition::Dataset)
            continue;
        // statement() needs one of the two: SQL of its own, or a table to select from.
        EXPECT_TRUE(!d.sql.isEmpty() || !d.table.isEmpty()) << d.name.toStdString();
        // The second text holds an Or, so it also tries the brackets around the filled {Where}.
        // The empty text becomes (1=1). A dataset without {Where} gives the same statement twice.
        for (const QString &where : {QString(), QStringLiteral("1 = 0 Or 2 = 2")}) {
            // No values are passed, so the parameters stay as "?". That is enough to prepare a
            // statement, which checks its tables and columns without running it.
            statements << d.statement(where);
            // Grows in step with `statements`: the same index belongs to both.
            labels << d.name + (where.isEmpty() ? QStringLiteral(" without WHERE") : QStringLiteral(" with WHERE"));
        }
    }
    const QStringList errors = account.prepare(statements);
    // The loop below uses the index of an error for the statement and its label, so the sizes must
    // agree first.
    ASSERT_EQ(errors.size(), statements.size());
    for (qsizetype i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i], QString()) << labels[i].toStdString() << "\n" << statements[i].toStdString();
}

TEST_F(Definitions, TargetTablesAndGeneratorsExist)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    // Firebird pads the names in its system tables with blanks, hence TRIM. The flag is NULL or 0
    // for user objects, and COALESCE lets both through.
    const QStringList tables = account.rows(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    const QStringList generators = account.rows(QStringLiteral(
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    int withGenerator = 0;
    // The communication schema is checked by the same rules; the login schema is not part of this
    // test.
    for (const DefinitionFiles &files : {service, DefinitionFiles(folder("comm"))}) {
        for (const Definition &d : files.definitions()) {
            if (!d.table.isEmpty()) {
                // Firebird stores unquoted names in upper case, so the definition's spelling is
                // raised to match.
                EXPECT_TRUE(tables.contains(d.table.toUpper())) << d.name.toStdString() << ": " << d.table.toStdString();
            }
            if (d.generator.isEmpty())
                continue;
            ++withGenerator;
            EXPECT_TRUE(generators.contains(d.generator.toUpper())) << d.name.toStdString() << ": " << d.generator.toStdString();
        }
    }
    // Definitions without a generator are skipped. If @generator were no longer read, the loop
    // would check nothing and still pass; this lower limit prevents that.
    EXPECT_GT(withGenerator, 60);
}

TEST_F(Definitions, CommandsMatchTheirProcedures)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    for (const Definition &d : service.definitions()) {
        if (d.kind != Definition::Command)
            continue;
        // Filling the name uses up %1 and leaves %2 open. params.arg(0) then asks for the inputs
        // and params.arg(1) for the outputs, in declared order.
        const QString params = QStringLiteral(
            "SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = '%1' "
            "AND RDB$PARAMETER_TYPE = %2 ORDER BY RDB$PARAMETER_NUMBER").arg(d.name);
        QStringList inputs, outputs;
        // An entry is "NAME type"; the type is cut off because the query returns names only.
        for (const QString &in : d.inputs)
            inputs << in.section(QLatin1Char(' '), 0, 0);
        for (const QString &out : d.outputs)
            outputs << out.section(QLatin1Char(' '), 0, 0);
        // Names and order must both agree. The call is positional, so two swapped inputs would
        // receive each other's values.
        EXPECT_EQ(account.rows(params.arg(0)), inputs) << d.name.toStdString();
        EXPECT_EQ(account.rows(params.arg(1)), outputs) << d.name.toStdString();
        // An executable procedure, run as the data service runs a command.
        EXPECT_EQ(account.value(QStringLiteral("SELECT RDB$PROCEDURE_TYPE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '%1'")
                                    .arg(d.name)),
                  QStringLiteral("2")) << d.name.toStdString();
        // One mark per input: two inputs give EXECUTE PROCEDURE P(?, ?).
        QStringList marks;
        for (qsizetype i = 0; i < inputs.size(); ++i)
            marks << QStringLiteral("?");
        const QString execute = QStringLiteral("EXECUTE PROCEDURE %1(%2)").arg(d.name, marks.join(QStringLiteral(", ")));
        // One statement gives a list of one result, and an empty result means it was prepared.
        EXPECT_EQ(account.prepare({execute}), QStringList{QString()}) << execute.toStdString();
    }
}

TEST_F(Definitions, ProcedureDatasetsPassEveryParameter)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    // Captures the procedure's name and the text between its brackets. The text ends at the first
    // closing bracket, so an argument must not contain one. The pattern respects letter case, so
    // FROM and PR_ must be in capitals.
    static const QRegularExpression call(QStringLiteral("FROM\\s+(PR_\\w+)\\s*\\(([^)]*)\\)"));
    int seen = 0;
    for (const Definition &d : service.definitions()) {
        const auto m = call.match(d.sql);
        // Plain datasets and definitions of other kinds are passed over and not counted in `seen`.
        if (d.kind != Definition::Dataset || !m.hasMatch())
            continue;
        ++seen;
        // A dataset that reads a procedure has to carry the procedure's name.
        EXPECT_EQ(m.captured(1), d.name);
        const QString inputs = account.value(QStringLiteral(
            "SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = '%1' AND RDB$PARAMETER_TYPE = 0")
                                                 .arg(m.captured(1)));
        // The @param lines must be as many as the inputs the database knows for the procedure.
        EXPECT_EQ(inputs.toInt(), d.params.size()) << d.name.toStdString();
        // The arguments are counted by commas, so (:A, :B) gives 2. Together with the check above,
        // the call, the @param lines and the procedure agree in number.
        EXPECT_EQ(m.captured(2).split(QLatin1Char(',')).size(), d.params.size()) << d.name.toStdString();
    }
    // Thirteen names in kDatasetIndex start with PR_, and each has to reach the checks above. A
    // call written so that the pattern misses it would otherwise be skipped silently.
    EXPECT_EQ(seen, 13);
}

TEST_F(Definitions, LoginAndCommunicationSchemasPrepare)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    const DefinitionFiles login(folder("login"));
    const DefinitionFiles comm(folder("comm"));
    EXPECT_EQ(login.problems(), QStringList());
    EXPECT_EQ(comm.problems(), QStringList());
    // names() keeps the files' order, so the order of the three login datasets is fixed here too.
    EXPECT_EQ(login.names(Definition::Dataset),
              (QStringList{QStringLiteral("CheckLogin"), QStringLiteral("mbCheckLogin"), QStringLiteral("USERLIST")}));
    EXPECT_EQ(comm.names(Definition::Dataset), QStringList{QStringLiteral("CALLLOG")});
    QStringList statements;
    for (const DefinitionFiles *files : {&login, &comm}) {
        for (const Definition &d : files->definitions())
            statements << d.statement(QString());
    }
    const QStringList errors = account.prepare(statements);
    // As above, the sizes must agree before the index is used for both lists.
    ASSERT_EQ(errors.size(), statements.size());
    for (qsizetype i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i], QString()) << statements[i].toStdString();

    // The login list offers enabled operators only.
    ASSERT_EQ(account.exec(QStringLiteral(
                  "INSERT INTO USERINFO (USERID, USERNAME, USERTYPE) VALUES (5, '停用员工', 1);"
                  "INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, ISUSE) VALUES (5, 'E5', '停用员工', 0);")),
              QString());
    // The stored SQL is used without statement(), so it must run as it stands, with no {Where} or
    // parameter left to fill. The operator inserted above has ISUSE 0, which leaves the account's
    // own ADMIN.
    EXPECT_EQ(account.rows(QStringLiteral("SELECT OPERNO FROM (%1)").arg(login.find(Definition::Dataset, QStringLiteral("USERLIST"))->sql)),
              QStringList{QStringLiteral("ADMIN")});
}

// A counter-check for the tests above, which rest on prepare() reporting errors. If it returned
// empty texts for broken SQL too, they would pass whatever the definitions said.
TEST_F(Definitions, PreparingCatchesABrokenStatement)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    const QStringList errors = account.prepare({QStringLiteral("SELECT CLIENTID FROM CLIENTINFO"),
                                                QStringLiteral("SELECT STATE FROM OFFICELOGINFO"),
                                                QStringLiteral("SELECT ID FROM OFFICELOGINFO")});
    // One result per statement, in order, even when one of them fails.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[0], QString());
    // The message has to name the unknown column, so that a failing definition can be found from
    // the test output.
    EXPECT_TRUE(errors[1].contains(QStringLiteral("STATE"))) << errors[1].toStdString();
    // The good statement behind the broken one shows that a failure does not spoil the results
    // after it.
    EXPECT_EQ(errors[2], QString());
}

} // namespace definitions_test
