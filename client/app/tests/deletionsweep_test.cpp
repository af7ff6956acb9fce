// Another operator deletes a record while a person edits it; the person's
// 保存 asks "该记录已被他人删除，是否将当前内容另存为一条新记录？" and he answers 是. For every card that
// adds records and has more than its master row (documents with their files,
// office logs with their problems and solutions, bugs with their number and
// history, suggestions, classification rows, knowledge with the learned mark):
// the record is stored whole under its new key, every detail row the card
// showed is stored with it and every file it named reads back as it was.
// The other operator is a second session on the same server.
#include "conflictsweep.h"
#include "pellardfixture.h"

#include "client/collaboration/tfrm_buglist.h"
#include "client/framework/classify/tzkrclassifyinfo.h"
#include "client/framework/classify/tzkrclassifylist.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/globals.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "server/core/servercore.h"
#include "testserver.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace deletionsweep_test {

using namespace conflictsweep;
using zelkor::client::OpenTableBySQL;
using zelkor::client::TZKRClassifyInfo;
using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::OwnAction;
using zelkor::client::testing::PellardFixture;
using zelkor::client::testing::Press;
using zelkor::data::MemTable;
using zelkor::server::testing::TestServer;
using zelkor::widgets::DataGrid;

// The key the seeded master row is stored under. Its detail rows follow it with 501 and 502, so a
// stored copy is told from the original by a key other than 500; classification rows are the
// exception, as their copy keeps the code.
constexpr int kRecord = 500;
// In the form the document rows store. The trailing backslash lets a file name be appended
// directly, and the leading one is what serverFile cuts off.
const QString kRemoteFolder = QStringLiteral("\\演示帐套\\20260301\\1\\");

// Local time in the pattern the seeds put into SQL text. The sweep parses the stored creation time
// with the same pattern, so the two must change together.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The files the seeded document names, by name, with their bytes.
const QList<std::pair<QString, QByteArray>> &seededFiles()
{
    // The second file's length is given as 9 because its bytes hold a zero, at which a plain C
    // string would end. Repeated, the files have 21 * 40 = 840 and 9 * 700 = 6300 bytes.
    static const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("合同.txt"), QByteArray("the contract, signed\n").repeated(40)},
        {QStringLiteral("报价单.xls"), QByteArray("\x01\x02quote\x00\xff", 9).repeated(700)},
    };
    return files;
}

// Turns a stored remote path into the file on the server's disk: \演示帐套\20260301\1\合同.txt becomes
// 演示帐套/20260301/1/合同.txt under docSavePath. The first character has to go, since QDir::filePath
// returns a path with a leading slash as absolute and would ignore the folder. The remote path
// must therefore start with a separator.
QString serverFile(ClientFixture &f, const QString &remote)
{
    QString path = remote;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(f.server().core().settings().docSavePath).filePath(path.mid(1));
}

// Rows of a statement read through the client's own session, each by field.
QList<QVariantMap> readRows(const QString &sql)
{
    MemTable rows;
    // A statement that fails gives the same empty list as one that finds nothing, so callers check
    // the number of rows before they use front().
    if (!OpenTableBySQL(sql, &rows))
        return {};
    QList<QVariantMap> read;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QVariantMap values;
        // Keys are put in upper case, so the checks look fields up by upper-case names however the
        // result spells them.
        for (int field = 0; field < rows.fields().size(); ++field)
            values.insert(rows.fields()[field].name.toUpper(), rows.value(row, field));
        read.append(values);
    }
    return read;
}

// The statement must name its count N. A failed read gives -1 rather than 0, so a check that
// expects 0 rows cannot pass because the query did not run.
int count(const QString &sql)
{
    const QList<QVariantMap> rows = readRows(sql);
    return rows.isEmpty() ? -1 : rows.front().value(QStringLiteral("N")).toInt();
}

// One card: the record seeded, how the person edits it, what the other
// operator deletes, and what must be stored afterwards.
struct DeletionCase {
    // Doubles as the test parameter and as the link to the Creator entry of the same name. It is
    // null only in the empty case that caseNamed falls back to.
    const char *name;
    QString list;         // the list window's class
    QString table, key;   // where the master row is stored, by which key
    // Run on the account from the fixture's callback, after the common rows. The first statement
    // stores the master row under kRecord, the others its detail rows.
    QStringList seed;
    // The object name the editor is searched by inside the card.
    const char *editor;   // the master's editor the person types into
    // Must occur in no other row's field: after the save the new master row is found by this text
    // alone, and exactly one row may match.
    QString typed;
    QString field;        // the field the typing goes to
    // Run one by one through the second session after the typing and before 保存, so the card still
    // holds the record when its row goes.
    QStringList deletion; // what the other operator's deletion does
    // The person's further typing in the card (a detail row), before 保存.
    std::function<void(QDialog *card)> typeMore = {};
    // While the card is still open after the save, and after it closed.
    std::function<void(QDialog *card, QWidget *list, int newId)> whileOpen = {};
    // Runs after the card has closed, with the key of the new record. It also runs when the answer
    // was 否, and then newId is still 0.
    std::function<void(ClientFixture &f, int newId)> check = {};
    // With false the sweep skips its own checks of the stored master row and its creator, so check
    // has to prove that nothing was stored.
    bool answerYes = true;
};

// What the cards' pickers and drop-downs show the seeded records by.
void seedCommon(ClientFixture &f)
{
    // The code 31 is what the seeded document and knowledge item carry as their type, and CRM, 1.0
    // and Debian are the project, version and platform of the seeded bug. Change them here and in
    // the seeds together.
    f.execOnAccount(QStringList{
        QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('文档类别', '31', '合同')"),
        QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('知识类别', '31', '办公设备')"),
        QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, DTPYM, TAG) VALUES (9101, '项目', 'CRM', 'CRM', 1)"),
        QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, DTPYM, TAG) VALUES (9102, '版本', '1.0', '1.0', 1)"),
        QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, DTPYM, TAG) VALUES (9103, '操作系统', 'Debian', 'DEBIAN', 1)"),
    });
}

// Writes the bytes straight to the server's disk, at the paths the seeded DOCPATHNAME values lead
// to, without going through an upload. It runs for each card, though just the document case reads
// the files back.
void seedFiles(ClientFixture &f)
{
    for (const auto &[name, bytes] : seededFiles()) {
        const QString path = serverFile(f, kRemoteFolder + name);
        // The dated folders may not exist yet, and QFile does not create missing folders when it
        // opens a file for writing.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
}

// The table is built once, at the first call, and lives until the program ends, so references into
// it stay valid. The times that now() puts into the seeds are those of that first call, not of the
// single test.
const QList<DeletionCase> &cases()
{
    static const QList<DeletionCase> table{
        {"Document", QStringLiteral("TFRMDOCMGRLIST"), QStringLiteral("DOCMGRINFO"), QStringLiteral("ID"),
         {QStringLiteral("INSERT INTO DOCMGRINFO (ID, USERID, CREATEDATE, DOCTYPE, CLIENTID, DOCSUBJECT, SAFELEVEL, NOTE) "
                         "VALUES (%1, 1, '%2', '31', -1, '两份文件的文档', 0, '原备注')").arg(kRecord).arg(now()),
          QStringLiteral("INSERT INTO DOCDETAILINFO (ID, DOCID, CREATETIME, DOCNAME, DOCKIND, DOCPATHNAME, DOCNOTE) "
                         "VALUES (%1, %2, '%3', '合同.txt', '合同', '%4合同.txt', '第一份')").arg(kRecord + 1).arg(kRecord).arg(now(), kRemoteFolder),
          QStringLiteral("INSERT INTO DOCDETAILINFO (ID, DOCID, CREATETIME, DOCNAME, DOCKIND, DOCPATHNAME, DOCNOTE) "
                         "VALUES (%1, %2, '%3', '报价单.xls', '报价', '%4报价单.xls', '第二份')").arg(kRecord + 2).arg(kRecord).arg(now(), kRemoteFolder)},
         "EdtNote", QStringLiteral("另存的备注"), QStringLiteral("NOTE"),
         {QStringLiteral("DELETE FROM DOCDETAILINFO WHERE DOCID = %1").arg(kRecord), QStringLiteral("DELETE FROM DOCMGRINFO WHERE ID = %1").arg(kRecord)},
         {}, {},
         [](ClientFixture &f, int id) {
             // Reads by the new document's key, so rows left under the old key would not count.
             // The equal count together with a hit for each name shows that no file row was lost
             // or stored twice.
             const QList<QVariantMap> files = readRows(
                 QStringLiteral("SELECT DOCNAME, DOCKIND, DOCNOTE, DOCPATHNAME FROM DOCDETAILINFO WHERE DOCID = %1 ORDER BY DOCNAME").arg(id));
             ASSERT_EQ(files.size(), seededFiles().size()) << "the file rows of the document saved as new";
             for (const auto &[name, bytes] : seededFiles()) {
                 // Looked up by name and not by position, because the order the database gives
                 // Chinese names need not be that of seededFiles().
                 const auto row = std::find_if(files.begin(), files.end(), [&](const QVariantMap &r) { return r.value(QStringLiteral("DOCNAME")).toString() == name; });
                 ASSERT_NE(row, files.end()) << name.toStdString();
                 EXPECT_FALSE(row->value(QStringLiteral("DOCKIND")).toString().isEmpty());
                 EXPECT_FALSE(row->value(QStringLiteral("DOCNOTE")).toString().isEmpty());
                 // Follows the path the new row itself holds, so the check works whether the copy
                 // shares the old file or has its own. What matters is that the file is there
                 // after the deletion and holds the same bytes.
                 QFile file(serverFile(f, row->value(QStringLiteral("DOCPATHNAME")).toString()));
                 ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
                 EXPECT_EQ(file.readAll(), bytes) << name.toStdString();
             }
         }},
        {"OfficeLog", QStringLiteral("TFRMOFFICELOGLIST"), QStringLiteral("OFFICELOGINFO"), QStringLiteral("ID"),
         {QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, PROCSTATE, ISREMINDER, SUBJECT, STARTTIME, ENDTIME) "
                         "VALUES (%1, 1, -1, '%2', 0, 0, '有疑难问题的日志', '%2', '%2')").arg(kRecord).arg(now()),
          QStringLiteral("INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM, DONE) VALUES (%1, %2, '打印机不出纸', '')").arg(kRecord + 1).arg(kRecord)},
         "EdtSUBJECT", QStringLiteral("另存的日志"), QStringLiteral("SUBJECT"),
         {QStringLiteral("DELETE FROM OFFICEPROBLEM WHERE OFFICEID = %1").arg(kRecord), QStringLiteral("DELETE FROM OFFICELOGINFO WHERE ID = %1").arg(kRecord)},
         [](QDialog *card) {
             // 解决方案 of the problem row the card shows.
             auto *solution = card->findChild<QWidget *>(QStringLiteral("EdtDONE"));
             ASSERT_TRUE(solution);
             BringToFront(solution);
             // The seed leaves DONE empty, so this text in the stored row can only have come from
             // the card. The check below thereby covers a detail row that was edited, not merely
             // copied.
             TypeInto(solution, QStringLiteral("换了纸盒"), {});
         },
         {},
         [](ClientFixture &, int id) {
             // PROBLEM comes from the seed and DONE from the typing, so the single row has to join
             // what the card had read with what was changed in it.
             const QList<QVariantMap> problems = readRows(QStringLiteral("SELECT PROBLEM, DONE FROM OFFICEPROBLEM WHERE OFFICEID = %1").arg(id));
             ASSERT_EQ(problems.size(), 1) << "the problem rows of the log saved as new";
             EXPECT_EQ(problems.front().value(QStringLiteral("PROBLEM")).toString(), QStringLiteral("打印机不出纸"));
             EXPECT_EQ(problems.front().value(QStringLiteral("DONE")).toString(), QStringLiteral("换了纸盒"));
         }},
        {"Bug", QStringLiteral("TFRM_BUGLIST"), QStringLiteral("BUGINFO"), QStringLiteral("BUGID"),
         {QStringLiteral("INSERT INTO BUGINFO (BUGID, BUGNO, CREATERID, CREATETIME, BUGSUBJECT, BUGTYPENAME, PROJECT, EXFIELD3, PLATFORM, BUGDETAIL, "
                         "STATE, ISDANHER) VALUES (%1, '20260301000001', 1, '%2', '旧的BUG', 'BUG', 'CRM', '1.0', 'Debian', "
                         "'the steps to see it', 0, 0)").arg(kRecord).arg(now()),
          QStringLiteral("INSERT INTO BUGDETAIL (ID, DETAILID, FROMID, CREATETIME, REASON) VALUES (%1, %2, 1, '%3', '新建')").arg(kRecord + 1).arg(kRecord).arg(now())},
         "cxBugSubject", QStringLiteral("另存的BUG"), QStringLiteral("BUGSUBJECT"),
         {QStringLiteral("DELETE FROM BUGINFO WHERE BUGID = %1").arg(kRecord)},
         {},
         [](QDialog *card, QWidget *list, int id) {
             // The card's history shows the new bug's 新建 row as stored, with its 操作员.
             auto *history = card->findChild<DataGrid *>(QStringLiteral("cxGrid1DBTableView1"));
             ASSERT_TRUE(history);
             // The position in the REASON column picks the row whose FROMNAME is compared next. A
             // missing 新建 gives -1, which the assertion stops before it is used.
             const int created = zelkor::client::testing::ColumnTexts(history, QStringLiteral("REASON")).indexOf(QStringLiteral("新建"));
             ASSERT_GE(created, 0) << "the 新建 row of the history";
             EXPECT_EQ(zelkor::client::testing::ColumnTexts(history, QStringLiteral("FROMNAME")).value(created),
                       zelkor::client::OperData->OperName);
             // Without this the comparison above would also pass with both names empty.
             EXPECT_FALSE(zelkor::client::OperData->OperName.isEmpty());
             // The list behind the card shows the new bug at once.
             auto *bugs = qobject_cast<zelkor::client::TFrm_BugList *>(list);
             ASSERT_TRUE(bugs);
             // Looks in the table the list window holds, not in the database, so it shows that the
             // list itself was brought up to date while the card was still open.
             EXPECT_TRUE(bugs->dtBugList->locate({QStringLiteral("BUGID")}, {id})) << "the bug list shows the bug saved as new";
             EXPECT_FALSE(bugs->dtBugList->locate({QStringLiteral("BUGID")}, {kRecord})) << "the bug list still shows the deleted bug";
         },
         [](ClientFixture &, int id) {
             const QList<QVariantMap> bug = readRows(QStringLiteral("SELECT BUGNO FROM BUGINFO WHERE BUGID = %1").arg(id));
             ASSERT_EQ(bug.size(), 1);
             const QString number = bug.front().value(QStringLiteral("BUGNO")).toString();
             EXPECT_FALSE(number.isEmpty());
             // The seeded number is a fixed text, so an unchanged copy would show here. The count
             // that follows makes sure the new number belongs to one bug.
             EXPECT_NE(number, QStringLiteral("20260301000001")) << "the bug saved as new kept the deleted bug's number";
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM BUGINFO WHERE BUGNO = '%1'").arg(number)), 1);
             // The deletion removes just the BUGINFO row, so the old history row is still stored
             // under DETAILID 500. Counting by the new key keeps it out of the result.
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM BUGDETAIL WHERE DETAILID = %1 AND REASON = '新建'").arg(id)), 1)
                 << "the 新建 row of the new bug's history";
         }},
        {"Suggestion", QStringLiteral("TFRM_SUGGESTLIST"), QStringLiteral("SUGGESTINFO"), QStringLiteral("ID"),
         {QStringLiteral("INSERT INTO SUGGESTINFO (ID, CREATEUSER, CREATETIME, SUGGESTTYPE, VISIBLERIGHT, QUESTION, KEYWORD, DEPTID, "
                         "ISCHECK, ISDELETE, ISRETURN, EXCHECK2) VALUES (%1, 1, '%2', '甲建议类别', 0, '原来的建议', '2026年03月第1周建议', 10, 0, 0, 0, 1)")
              .arg(kRecord).arg(now())},
         "EdtQUESTION", QStringLiteral("另存的建议"), QStringLiteral("QUESTION"),
         // The list's 删除 hides a suggestion.
         {QStringLiteral("UPDATE SUGGESTINFO SET ISDELETE = 1 WHERE ID = %1").arg(kRecord)},
         {}, {},
         [](ClientFixture &, int id) {
             // EXCHECK2 is seeded as 1 and expected as 0, while KEYWORD must come over unchanged:
             // the new record is a copy with some fields reset, not an exact one.
             const QList<QVariantMap> row = readRows(QStringLiteral("SELECT ISDELETE, EXCHECK2, KEYWORD FROM SUGGESTINFO WHERE ID = %1").arg(id));
             ASSERT_EQ(row.size(), 1);
             EXPECT_EQ(row.front().value(QStringLiteral("ISDELETE")).toInt(), 0) << "the suggestion saved as new is shown";
             EXPECT_EQ(row.front().value(QStringLiteral("EXCHECK2")).toInt(), 0) << "no bug was filed for the new suggestion";
             EXPECT_EQ(row.front().value(QStringLiteral("KEYWORD")).toString(), QStringLiteral("2026年03月第1周建议"));
             // This deletion is an UPDATE, so row 500 still exists. The save must add a row beside
             // it and not bring the hidden one back.
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM SUGGESTINFO WHERE ID = %1 AND ISDELETE = 1").arg(kRecord)), 1)
                 << "the hidden suggestion stays hidden";
         }},
        {"Knowledge", QStringLiteral("TFRMTHESAURUSLIST"), QStringLiteral("THESAURUSINFO"), QStringLiteral("ID"),
         {QStringLiteral("INSERT INTO THESAURUSINFO (ID, CREATEUSER, THNO, CREATETIME, THESAURUSTYPE, VISIBLERIGHT, QUESTION, KEYWORD) "
                         "VALUES (%1, 1, '20260301000009', '%2', '31', 0, '原来的问题', '打印')").arg(kRecord).arg(now())},
         "EdtQUESTION", QStringLiteral("另存的问题"), QStringLiteral("QUESTION"),
         {QStringLiteral("DELETE FROM THESAURUSINFO WHERE ID = %1").arg(kRecord)},
         {}, {},
         [](ClientFixture &, int id) {
             // User 1 is the operator logged in at the client. The mark has to hang on the new
             // key, and the next check makes sure none was stored for key 500.
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM THESLEARN WHERE USERID = 1 AND THID = %1").arg(id)), 1)
                 << "the learned mark of the item saved as new";
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM THESLEARN WHERE THID = %1").arg(kRecord)), 0)
                 << "a learned mark of the deleted item";
             const QList<QVariantMap> item = readRows(QStringLiteral("SELECT THNO FROM THESAURUSINFO WHERE ID = %1").arg(id));
             ASSERT_EQ(item.size(), 1);
             EXPECT_NE(item.front().value(QStringLiteral("THNO")).toString(), QStringLiteral("20260301000009"))
                 << "the item saved as new kept the deleted item's number";
         }},
        {"Classification", QStringLiteral("TFRMDOCMGRTYPE"), QStringLiteral("CLASSIFYINFO"), QStringLiteral("CODE"),
         {QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PYM) VALUES ('文档类别', '%1', '合同文档', 'HTWD')").arg(kRecord)},
         "cxEXFIELD1", QStringLiteral("另存的分类"), QStringLiteral("EXFIELD1"),
         {QStringLiteral("DELETE FROM CLASSIFYINFO WHERE CLASSIFY = '文档类别' AND CODE = '%1'").arg(kRecord)},
         {}, {},
         [](ClientFixture &, int) {
             // Read by the old code, because a classification row saved as new keeps its CODE.
             // NAME proves the untouched fields were stored too, EXFIELD1 that the typing was.
             const QList<QVariantMap> row = readRows(
                 QStringLiteral("SELECT NAME, EXFIELD1 FROM CLASSIFYINFO WHERE CLASSIFY = '文档类别' AND CODE = '%1'").arg(kRecord));
             ASSERT_EQ(row.size(), 1) << "the classification row saved as new";
             EXPECT_EQ(row.front().value(QStringLiteral("NAME")).toString(), QStringLiteral("合同文档"));
             EXPECT_EQ(row.front().value(QStringLiteral("EXFIELD1")).toString(), QStringLiteral("另存的分类"));
         }},
        // Answered 否: nothing is stored, and the list no longer shows the deleted row.
        {"ClassificationDeclined", QStringLiteral("TFRMDOCMGRTYPE"), QStringLiteral("CLASSIFYINFO"), QStringLiteral("CODE"),
         {QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PYM) VALUES ('文档类别', '%1', '合同文档', 'HTWD')").arg(kRecord)},
         "cxEXFIELD1", QStringLiteral("不另存的分类"), QStringLiteral("EXFIELD1"),
         {QStringLiteral("DELETE FROM CLASSIFYINFO WHERE CLASSIFY = '文档类别' AND CODE = '%1'").arg(kRecord)},
         {}, {},
         [](ClientFixture &, int) {
             // A failed read would give -1 and not pass for 0.
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM CLASSIFYINFO WHERE CLASSIFY = '文档类别' AND CODE = '%1'").arg(kRecord)), 0);
             MemTable *list = zelkor::client::DM->dtDocTypeList;
             // Not finding the row says something only if the table is open, so that is asserted
             // first.
             ASSERT_TRUE(list->isOpen());
             EXPECT_FALSE(list->locate({QStringLiteral("CODE")}, {QString::number(kRecord)})) << "the list still shows the deleted row";
         },
         false},
    };
    return table;
}

// Who made the record and when, as its card stamps a new one: the seeded
// record is another operator's, of long ago; saved as new it is a new record,
// the saver's and made now. The bug keeps its submitter.
struct Creator {
    // Must equal the name of a DeletionCase, as creatorOf compares the two.
    const char *name;
    QString creatorField, timeField;
    // When true, the stored copy must still name the operator the sweep wrote into the record, not
    // the one who saves.
    bool keepsCreator = false;
};

const QList<Creator> &creators()
{
    // The two classification cases have no entry. For them creatorOf returns null, and the sweep
    // neither rewrites the creator nor checks it.
    static const QList<Creator> all{
        {"Document", QStringLiteral("USERID"), QStringLiteral("CREATEDATE")},
        {"OfficeLog", QStringLiteral("USERID"), QStringLiteral("CREATETIME")},
        {"Bug", QStringLiteral("CREATERID"), QStringLiteral("CREATETIME"), true},
        {"Suggestion", QStringLiteral("CREATEUSER"), QStringLiteral("CREATETIME")},
        {"Knowledge", QStringLiteral("CREATEUSER"), QStringLiteral("CREATETIME")},
    };
    return all;
}

const Creator *creatorOf(const std::string &name)
{
    for (const Creator &c : creators())
        if (name == c.name)
            return &c;
    return nullptr;
}

// Far enough back that a copy which kept the old time fails the check for yesterday or later.
const QString kLongAgo = QStringLiteral("2020-01-02 03:04:05");

const DeletionCase &caseNamed(const std::string &name)
{
    for (const DeletionCase &c : cases())
        if (name == c.name)
            return c;
    // An unknown name gives a case whose name is null, which the test asserts on at once. It is
    // static because a reference to it is returned.
    static const DeletionCase none{};
    return none;
}

// The tests are parameterized by name and look their case up again, so a case added to cases() is
// run without further registration.
std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const DeletionCase &c : cases())
        names.push_back(c.name);
    return names;
}

// Clicks the list's row of the record, as a person chooses it.
bool chooseRecord(QWidget *list, const DeletionCase &c)
{
    // Classification windows show a tree, the other lists a grid, so the record is found in two
    // ways. Both return false when the record is not there or the click did not land on it.
    if (auto *classify = qobject_cast<zelkor::client::TZKRClassifyList *>(list)) {
        Press(classify->tbExpand);
        QTreeView *tree = classify->cxDBTreeList1;
        if (!tree || !tree->model())
            return false;
        // Searches the first column from the top through all levels for the text 500 and stops at
        // the first hit. The tree was expanded before, so that a row below a parent can be
        // clicked.
        const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QString::number(kRecord), 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        if (hits.isEmpty())
            return false;
        Click(tree, hits.front());
        return tree->currentIndex().row() == hits.front().row();
    }
    auto *grid = list->findChild<DataGrid *>(QStringLiteral("cxGrid1DBTableView1"));
    if (!grid || !grid->table())
        return false;
    MemTable *rows = grid->table();
    // Moves the table to the record, and the row it stands on is then the one to click. The key
    // must be in the rows the list has loaded.
    if (!rows->locate({c.key}, {kRecord}))
        return false;
    const int row = rows->currentRow();
    // Takes the first column that is shown, since a hidden one offers nothing to click: with
    // columns 0 and 1 hidden it is 2. The loop ends at the last column even if that is hidden too.
    int column = 0;
    while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    BringToFront(grid);
    Click(grid, grid->model()->index(row, column));
    // The click must leave the table on the same row. If the grid's rows and the table's did not
    // correspond, the wrong record would be opened, and this returns false instead.
    return rows->currentRow() == row;
}

class DeletionSweep : public ::testing::TestWithParam<std::string>
{
};

// Seeds the record, selects it in the list, and then lets 修改 drive the rest: the callback given to
// ToldUser types into the card, has the second session delete the record and presses 保存. Once the
// card is closed, the database is compared with what the card showed.
TEST_P(DeletionSweep, ARecordAnotherOperatorDeletedIsSavedAsNewWhole)
{
    const DeletionCase &c = caseNamed(GetParam());
    ASSERT_TRUE(c.name);
    const Creator *creator = creatorOf(c.name);
    PellardFixture f([&](ClientFixture &client) {
        seedCommon(client);
        client.execOnAccount(c.seed);
        seedFiles(client);
    });
    ASSERT_TRUE(f.ok());
    // Logs in as an operator other than the client's own, who has id 1. The same id is written
    // into the record as its creator further down.
    zelkor::client::testing::SecondSession other(f.client().port(), ClientFixture::accountName(), TestServer::kZhangId,
                                                 QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());
    QWidget *list = f.OpenTab(c.list);
    ASSERT_TRUE(list);
    // Not each list has a 查询 action; where there is one it is pressed before the record is looked
    // for.
    if (QAction *query = OwnAction(list, QStringLiteral("查询")))
        Press(query);
    // Choosing comes before the UPDATE below, so the list was loaded with the seeded creator,
    // while the card opened later reads the changed one.
    ASSERT_TRUE(chooseRecord(list, c)) << "the list does not show the record";
    // The record the card reads is another operator's, made long ago.
    if (creator)
        f.client().execOnAccount(QStringLiteral("UPDATE %1 SET %2 = %3, %4 = '%5' WHERE %6 = %7")
                                     .arg(c.table, creator->creatorField)
                                     .arg(TestServer::kZhangId)
                                     .arg(creator->timeField, kLongAgo, c.key)
                                     .arg(kRecord));

    // The callback writes these three by reference while 修改 is being handled. They are declared
    // before told so that they outlive it.
    bool cardSeen = false;
    int newId = 0;
    QString otherWindows;
    zelkor::client::testing::ToldUser told(c.answerYes, [&](QDialog *dialog) {
        const bool card = qobject_cast<TZKRDataInfo *>(dialog) || qobject_cast<TZKRClassifyInfo *>(dialog);
        // Just the first card is worked on. Other windows, a second card included, are noted by
        // class name and dismissed, so the test goes on and fails later with their names.
        if (!card || cardSeen) {
            otherWindows += QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char(' ');
            dialog->reject();
            return;
        }
        cardSeen = true;
        auto *editor = dialog->findChild<QWidget *>(QLatin1String(c.editor));
        ASSERT_TRUE(editor) << c.editor;
        BringToFront(editor);
        TypeInto(editor, c.typed, {});
        if (c.typeMore)
            c.typeMore(dialog);
        // The other operator deletes the record meanwhile.
        for (const QString &statement : c.deletion)
            other.Execute(statement);
        // The record's key is read after the save, when the card has moved to the new record. This
        // is the card's own account of it and is compared with the database below. Classification
        // cards give no key here, so newId stays 0 for them.
        if (auto *info = qobject_cast<TZKRDataInfo *>(dialog)) {
            Press(info->tbSave);
            newId = info->RecordID;
        } else {
            Press(qobject_cast<TZKRClassifyInfo *>(dialog)->tbSave);
        }
        // These checks need a card that is still open after the save. If the save closed it, they
        // are skipped.
        if (c.whileOpen && dialog->isVisible())
            c.whileOpen(dialog, list, newId);
        // The card has to be closed before the callback ends, whatever the save did with it.
        if (dialog->isVisible()) {
            if (auto *info = qobject_cast<TZKRDataInfo *>(dialog))
                Press(info->tbClose);
            else
                dialog->reject();
        }
    });
    auto *classify = qobject_cast<zelkor::client::TZKRClassifyList *>(list);
    // Classification lists offer their edit action as a member; in the other windows it is found
    // by its caption.
    QAction *modify = classify ? classify->tbEdt : OwnAction(list, QStringLiteral("修改"));
    ASSERT_TRUE(modify);
    // The whole exchange with the card runs inside this press, so told must already be in place,
    // and the results can be read right after it.
    Press(modify);
    ASSERT_TRUE(cardSeen) << "修改 opened no card";
    EXPECT_TRUE(otherWindows.isEmpty()) << otherWindows.toStdString();
    // The question must have been asked whichever answer the case gives. On failure the message
    // lists what was asked and told instead.
    const QStringList questions = told.questions();
    EXPECT_TRUE(questions.contains(QStringLiteral("该记录已被他人删除，是否将当前内容另存为一条新记录？")))
        << "asked: " << questions.join(QStringLiteral(" | ")).toStdString()
        << "\ntold: " << told.texts().join(QStringLiteral(" | ")).toStdString();
    if (c.answerYes) {
        // The master row stored under its new key, with the typing.
        const QList<QVariantMap> stored = readRows(QStringLiteral("SELECT %1 AS K FROM %2 WHERE %3 = '%4'").arg(c.key, c.table, c.field, c.typed));
        // The typed text exists in the card alone until it is saved, so one matching row means one
        // record was stored, neither none nor two.
        ASSERT_EQ(stored.size(), 1) << "the record saved as new; told: " << told.texts().join(QStringLiteral(" | ")).toStdString()
                                    << "\nthe error log: " << zelkor::client::testing::TodaysErrorLog(f.client().home()).right(1500).toStdString();
        // For a classification the code is the key and is kept, so the row read back is again 500
        // and there is no new number to compare.
        if (c.key == QStringLiteral("CODE")) {
            newId = kRecord;
        } else {
            EXPECT_NE(stored.front().value(QStringLiteral("K")).toInt(), kRecord);
            // Compares the card's idea of its record with the stored key. From the next line on
            // the database's value is used, so the later checks read the row that is really there.
            EXPECT_EQ(stored.front().value(QStringLiteral("K")).toInt(), newId) << "the card's record is the one stored";
            newId = stored.front().value(QStringLiteral("K")).toInt();
        }
    }
    if (c.check)
        c.check(f.client(), newId);
    if (creator && c.answerYes) {
        // WHO and WHEN_MADE are fixed aliases, because the creator and time fields have other
        // names in each table.
        const QList<QVariantMap> made = readRows(QStringLiteral("SELECT %1 AS WHO, %2 AS WHEN_MADE FROM %3 WHERE %4 = %5")
                                                     .arg(creator->creatorField, creator->timeField, c.table, c.key)
                                                     .arg(newId));
        ASSERT_EQ(made.size(), 1);
        // The UPDATE above made the other operator the creator. The bug must still name him, while
        // the other records must now name user 1, who saved them. With the seeded creator, already
        // 1, the two outcomes could not be told apart.
        EXPECT_EQ(made.front().value(QStringLiteral("WHO")).toInt(), creator->keepsCreator ? TestServer::kZhangId : 1)
            << "the creator of the record saved as new";
        const QVariant when = made.front().value(QStringLiteral("WHEN_MADE"));
        // The time may arrive as a date-time or as text. For text the first 19 characters are
        // parsed, the length of yyyy-MM-dd hh:mm:ss, so a fraction of a second after them does no
        // harm.
        const QDateTime made_at = when.typeId() == QMetaType::QDateTime
                                      ? when.toDateTime()
                                      : QDateTime::fromString(when.toString().left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Allows one day, so a run that passes midnight does not fail. A time that could not be
        // parsed gives an invalid date, which compares as earlier and fails the check.
        EXPECT_GE(made_at.date(), QDate::currentDate().addDays(-1)) << "made at " << when.toString().toStdString();
    }
    f.CloseTabs();
}

// Makes one test of each entry in cases(), the declined one included.
INSTANTIATE_TEST_SUITE_P(Cards, DeletionSweep, ::testing::ValuesIn(caseNames()), &PellardFixture::ParamName);

} // namespace deletionsweep_test
