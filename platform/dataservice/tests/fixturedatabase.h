/*
 * Gives each test that declares one its own database, starting from the same rows. The base class
 * supplies the database and the connections; the constructor here takes one connection to keep,
 * runs the statements for tables, procedures and seed rows, then loads the schema. Tests open
 * further attachments of their own and hand them, together with schema, to a data source or
 * service.
 */
#pragma once
// Test support: a fresh embedded database with the fixture tables, generators
// and procedures, and the fixture schema loaded from fixture/datasets.sql.

#include "platform/data/schemaloader.h"
#include "platform/db/tests/tempdatabase.h"
#include "testing/testpaths.h"

namespace zelkor::data::testsupport {

class FixtureDatabase : public db::testsupport::TempDatabase {
public:
    // The base class is built before m_keeper, so open() already has a database to attach to.
    FixtureDatabase()
        : m_keeper(open())
    {
        // The order in the list matters: CLIENTINFO must exist before the procedure that selects
        // from it, and its row 1 before the LINKMAN row that refers to it. CLIENTDEPT has no
        // foreign key, so customer 3 can hold -2. Both generators end at 100, above the seeded
        // keys, which makes 101 the next key.
        exec({
            "create table DEPTINFO (DEPTID integer not null primary key, DEPTNAME varchar(100) not null)",
            "create table CLIENTINFO (CLIENTID integer not null primary key, CLIENTNAME varchar(50) not null,"
            " CLIENTDEPT integer, MONEY numeric(18,4), RATE double precision, CREATED timestamp, BIRTH date,"
            " ALARM time, FLAG smallint, BIG bigint, NOTE blob sub_type text, PHOTO blob sub_type binary, OK boolean)",
            "create table LINKMAN (USERID integer not null primary key,"
            " USERPARENT integer not null references CLIENTINFO (CLIENTID), USERNAME varchar(20))",
            "create generator GEN_CLIENTINFO",
            "create generator GEN_LINKMAN",
            "create procedure PR_ECHO (A integer, B varchar(20)) returns (ISUCCESS integer, SMSG varchar(100),"
            " TOTAL integer) as begin ISUCCESS = 1; SMSG = 'B=' || coalesce(B, 'null'); TOTAL = coalesce(A, 0) * 2; end",
            "create procedure PR_GETNUM (TYPEID integer) returns (NUM varchar(50)) as begin"
            " NUM = 'N' || TYPEID || '-' || gen_id(GEN_LINKMAN, 0); end",
            "create procedure PR_QUERY_NAMES (MINID integer) returns (CLIENTID integer, CLIENTNAME varchar(50)) as"
            " begin for select CLIENTID, CLIENTNAME from CLIENTINFO where CLIENTID >= :MINID order by CLIENTID"
            " into :CLIENTID, :CLIENTNAME do suspend; end",
            "insert into DEPTINFO values (1, '销售部')",
            "insert into DEPTINFO values (2, '技术部')",
            "insert into CLIENTINFO (CLIENTID, CLIENTNAME, CLIENTDEPT, MONEY) values (1, '上海华东贸易', 1, 12.5)",
            "insert into CLIENTINFO (CLIENTID, CLIENTNAME, CLIENTDEPT) values (2, 'O''Neil 公司', 2)",
            "insert into CLIENTINFO (CLIENTID, CLIENTNAME, CLIENTDEPT) values (3, '公海里的客户', -2)",
            "insert into LINKMAN values (1, 1, '张三')",
            "set generator GEN_CLIENTINFO to 100",
            "set generator GEN_LINKMAN to 100",
        });
        schema = SchemaLoader::loadFiles({zelkor::testing::sourcePath(QStringLiteral("platform/data/tests/fixture/datasets.sql"))});
    }

    Schema schema;

private:
    // Held for the fixture's life: while no attachment holds the file the
    // engine closes it, and each opening after that costs most of a second.
    db::Attachment m_keeper;
};

} // namespace zelkor::data::testsupport
