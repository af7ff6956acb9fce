// Loading and validating dataset definitions.
#include "platform/data/dataerror.h"
#include "platform/data/schemaloader.h"

#include "testing/testpaths.h"

#include <gtest/gtest.h>

namespace schemaloader_test {

using zelkor::data::DataError;
using zelkor::data::DatasetDef;
using zelkor::data::SchemaLoader;

// One text that covers the kinds of definition: a query with a computed and a joined field, a
// query with an alias and a parameter with a default, a table with no SQL, a procedure with an
// untyped parameter, a command and a relationship. The macro is spelled {Where} in one query and
// {where } in the other, and both must load.
const char *kGood = R"sql(
-- Customers and their rights: a comment line that is not a directive.
-- @dataset CLIENTINFO
-- @table CLIENTINFO
-- @key CLIENTID
-- @generator CLIENTID GEN_CLIENTINFO
-- @announce
SELECT C.CLIENTID, C.CLIENTNAME, C.CREATEUSER,
       Case When C.CREATEUSER <> -2 Then U.USERNAME Else '公海客户' End USERNAME,
       D.DEPTNAME
FROM CLIENTINFO C
LEFT JOIN USERINFO U ON U.USERID = C.CREATEUSER
LEFT JOIN DEPTINFO D ON C.CLIENTDEPT = D.DEPTID
WHERE {Where}
ORDER BY C.CLIENTID;

-- @dataset RELATION_CLIENT
-- @table RELATIONRECORD
-- @key ID
-- @generator ID GEN_RELATIONRECORD
-- @param CLIENTID integer = 0
SELECT R.RELATIONID AS ID, R.CLIENTID, R.SUBJECT, C.CLIENTNAME
FROM RELATIONRECORD R LEFT JOIN CLIENTINFO C ON R.CLIENTID=C.CLIENTID
WHERE {where } And R.CLIENTID = :CLIENTID

-- @dataset BILLCONFIG
-- @table BILLCONFIG
-- @key ID
-- @generator ID GEN_BILLCONFIG

-- @dataset PR_QUERY_CLIENTINFO
-- @param SQLWHERE
SELECT * FROM PR_QUERY_CLIENTINFO(:SQLWHERE);

-- @command PR_GETNUM
-- @in TYPEID integer
-- @out NUM text(50)

-- @relationship FK_REL_CLIENT CLIENTINFO(CLIENTID) -> RELATION_CLIENT(CLIENTID)
)sql";

TEST(SchemaLoader, ReadsDatasetsCommandsAndRelationships)
{
    // The second argument is a label for messages, not a file to open; the bad.sql cases below
    // check that messages begin with it.
    const auto schema = SchemaLoader::loadText(QString::fromUtf8(kGood), QStringLiteral("good.sql"));
    // The name is looked up in lower case although it is defined in upper case: names of datasets,
    // parameters and commands are found regardless of case.
    const DatasetDef &client = schema.requireDataset(QStringLiteral("clientinfo"));
    EXPECT_EQ(client.table, QStringLiteral("CLIENTINFO"));
    EXPECT_TRUE(client.announce);
    EXPECT_EQ(client.generatorOf(QStringLiteral("CLIENTID")), QStringLiteral("GEN_CLIENTINFO"));
    // The Case expression counts as one item named USERNAME; with CLIENTID, CLIENTNAME, CREATEUSER
    // and DEPTNAME that makes five.
    EXPECT_EQ(client.shape.items.size(), 5);
    // columnOf gives the column of the dataset's own table behind a field, and an empty text when
    // there is none, as for a computed value or one taken from a joined table.
    EXPECT_EQ(client.columnOf(QStringLiteral("CLIENTNAME")), QStringLiteral("CLIENTNAME"));
    EXPECT_TRUE(client.columnOf(QStringLiteral("USERNAME")).isEmpty()) << "computed field";
    EXPECT_TRUE(client.columnOf(QStringLiteral("DEPTNAME")).isEmpty()) << "joined field";
    EXPECT_TRUE(client.sql.endsWith(QStringLiteral("ORDER BY C.CLIENTID"))) << "trailing ; stripped";

    const DatasetDef &relation = schema.requireDataset(QStringLiteral("RELATION_CLIENT"));
    // The query selects R.RELATIONID AS ID, so the field ID belongs to the column RELATIONID.
    EXPECT_EQ(relation.columnOf(QStringLiteral("ID")), QStringLiteral("RELATIONID"));
    EXPECT_TRUE(relation.columnOf(QStringLiteral("CLIENTNAME")).isEmpty());
    // param returns a pointer, so it is checked for null with ASSERT before the next line
    // dereferences it.
    ASSERT_NE(relation.param(QStringLiteral("clientid")), nullptr);
    EXPECT_EQ(relation.param(QStringLiteral("CLIENTID"))->defaultValue, QVariant(0));

    const DatasetDef &bill = schema.requireDataset(QStringLiteral("BILLCONFIG"));
    // A definition with @table and @key but no SQL is of kind Generated. It has no select list to
    // look in, so columnOf gives back the name it was asked for.
    EXPECT_EQ(bill.kind, DatasetDef::Kind::Generated);
    EXPECT_EQ(bill.columnOf(QStringLiteral("ANYCOLUMN")), QStringLiteral("ANYCOLUMN"));

    const DatasetDef &proc = schema.requireDataset(QStringLiteral("PR_QUERY_CLIENTINFO"));
    // With SQL but no @table there is nothing to write changes to, so the dataset cannot be saved.
    EXPECT_FALSE(proc.canSave());
    // @param SQLWHERE names no type; the definition is accepted and the type stays unset.
    EXPECT_FALSE(proc.param(QStringLiteral("SQLWHERE"))->type.has_value());

    const auto &command = schema.requireCommand(QStringLiteral("pr_getnum"));
    // The counts are asserted first because outputs[0] is read below.
    ASSERT_EQ(command.inputs.size(), 1);
    ASSERT_EQ(command.outputs.size(), 1);
    EXPECT_EQ(command.outputs[0].type->size, 50u);
    ASSERT_EQ(schema.detailsOf(QStringLiteral("CLIENTINFO")).size(), 1);

    EXPECT_THROW(schema.requireDataset(QStringLiteral("NOSUCH")), DataError);
}

TEST(SchemaLoader, RefusesBadDefinitionsNamingThem)
{
    // Every text has one fault and expects the part of the message that names it. In "key joined",
    // N is selected from U while the table is T, so the key has no column there. In "duplicate
    // dataset", A and a are the same name. In "two statements", it is the text after the semicolon
    // that is refused; a lone one at the end is stripped, as CLIENTINFO shows.
    const struct {
        const char *name;
        const char *text;
        const char *expected; // part of the message
    } cases[] = {
        {"key not selected", "-- @dataset A\n-- @table T\n-- @key ID\nSELECT X FROM T WHERE {Where}", "dataset A: key field ID"},
        {"key joined", "-- @dataset A\n-- @table T\n-- @key N\nSELECT T.ID, U.N FROM T LEFT JOIN U ON U.ID=T.ID", "key field N is not a column"},
        {"table without key", "-- @dataset A\n-- @table T\nSELECT ID FROM T", "needs @key"},
        {"no sql no table", "-- @dataset A\n-- @param X integer", "no SQL text"},
        {"undeclared param", "-- @dataset A\nSELECT ID FROM T WHERE ID = :X", "parameter :X is not declared"},
        {"unused param", "-- @dataset A\n-- @param X integer\nSELECT ID FROM T", "does not use it"},
        {"bad macro", "-- @dataset A\nSELECT ID FROM T WHERE {Were}", "unknown macro {Were}"},
        {"two statements", "-- @dataset A\nSELECT ID FROM T; DELETE FROM T", "second statement"},
        {"unclosed literal", "-- @dataset A\nSELECT ID FROM T WHERE N = 'x", "unclosed string literal"},
        {"duplicate dataset", "-- @dataset A\nSELECT ID FROM T\n-- @dataset a\nSELECT ID FROM T", "defined twice"},
        {"unknown directive", "-- @dataset A\n-- @tabel T\nSELECT ID FROM T", "unknown directive @tabel"},
        {"directive after sql", "-- @dataset A\nSELECT ID FROM T\n-- @key ID", "after the SQL text"},
        {"unnamed expression", "-- @dataset A\nSELECT ID, 1+2 FROM T", "select item 2 has no name"},
        {"no from", "-- @dataset A\nSELECT 1 X", "no FROM clause"},
        {"bad type", "-- @command PR_X\n-- @in A texty", "unknown type"},
        {"command with sql", "-- @command PR_X\nSELECT 1 FROM T", "has no SQL text"},
        {"relationship lengths", "-- @dataset A\nSELECT ID FROM T\n-- @relationship R A(ID) -> A(ID, X)", "differ in length"},
        {"relationship dataset", "-- @dataset A\nSELECT ID FROM T\n-- @relationship R A(ID) -> B(ID)", "unknown dataset B"},
        {"relationship field", "-- @dataset A\nSELECT ID FROM T\n-- @relationship R A(NOPE) -> A(ID)", "has no field NOPE"},
        {"sql outside", "SELECT 1 FROM T", "outside a definition"},
        {"duplicate field", "-- @dataset A\nSELECT T.ID, U.ID FROM T JOIN U ON 1=1", "named ID"},
    };
    for (const auto &c : cases) {
        try {
            SchemaLoader::loadText(QString::fromUtf8(c.text), QStringLiteral("bad.sql"));
            // ADD_FAILURE records the case and lets the loop go on, so one run shows each
            // definition that was wrongly accepted.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DataError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << c.name << ": " << e.what();
            // Beyond naming the fault, a message has to begin with the label of its source, so
            // that a reader can tell which file to open.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("bad.sql:"))) << c.name << ": " << e.what();
        }
    }
}

TEST(SchemaLoader, ErrorNamesTheLine)
{
    try {
        SchemaLoader::loadText(QStringLiteral("\n\n-- @dataset A\n-- @table T\nSELECT ID FROM T"), QStringLiteral("f.sql"));
        FAIL() << "accepted";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("f.sql:3: dataset A:"))) << e.what();
    }
}

TEST(SchemaLoader, LoadsAFolderAndKeepsEachDefinitionsText)
{
    const auto schema = SchemaLoader::loadDirectory(zelkor::testing::sourcePath(QStringLiteral("platform/data/tests/fixture")));
    // These counts are those of the fixture folder; adding a definition to it means changing them
    // here.
    EXPECT_EQ(schema.datasets().size(), 6);
    EXPECT_EQ(schema.commands().size(), 2);
    EXPECT_EQ(schema.relationships().size(), 1);
    // The kept text begins with the definition's own directive line and must not run on into a
    // @relationship line.
    const QString text = schema.requireCommand(QStringLiteral("PR_GETNUM")).definition;
    EXPECT_TRUE(text.startsWith(QStringLiteral("-- @command PR_GETNUM"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("@relationship")));
    // A folder that does not exist is an error, not a schema with nothing in it.
    EXPECT_THROW(SchemaLoader::loadDirectory(QStringLiteral("/no/such/folder")), DataError);
}

} // namespace schemaloader_test
