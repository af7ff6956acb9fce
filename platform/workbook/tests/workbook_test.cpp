// The workbook readers: .xlsx written here with libxlsxwriter, .xls from the
// committed fixtures (make_xls_fixtures.py), and bad workbooks of every kind
// refused with a message.
#include "platform/workbook/workbook.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <zip.h>

#include <functional>
#include <ostream>

// Each test makes or picks a workbook file, opens it through Workbook::open and compares the sheet
// with what went in. Ordinary .xlsx files come from writeXlsx; odd or broken ones are put together
// part by part with zipOf, where kRels and kWorkbook lead to a single sheet S. Bad files must end
// in a WorkbookError with a text, on opening or on reading the sheet. PrintTo stands in the global
// namespace, where QString lives, so that googletest finds it by argument-dependent lookup and
// prints failures readably.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace workbook_test {

using zelkor::workbook::ColumnType;
using zelkor::workbook::Limits;
using zelkor::workbook::Sheet;
using zelkor::workbook::Workbook;
using zelkor::workbook::WorkbookError;

QString fixture(const char *name)
{
    // The macro must expand to a string literal, as it is joined with the slash at compile time.
    return QStringLiteral(ZELKOR_WORKBOOK_FIXTURES "/") + QLatin1String(name);
}

// Writes an .xlsx with libxlsxwriter; fill writes the first sheet's cells.
QString writeXlsx(const QTemporaryDir &dir, const char *name, const std::function<void(lxw_workbook *, lxw_worksheet *)> &fill)
{
    const QByteArray path = dir.filePath(QLatin1String(name)).toUtf8();
    lxw_workbook *book = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "数据");
    fill(book, sheet);
    // Closing is what writes the file, and it frees the book and its sheets, so fill must not keep
    // their pointers. EXPECT rather than ASSERT, because ASSERT needs a function that returns
    // void.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return QString::fromUtf8(path);
}

// Packs the named parts into a zip in a temporary folder and returns its bytes, so nothing depends
// on that folder once the call is over.
QByteArray zipOf(const QList<std::pair<const char *, QByteArray>> &parts)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("x.zip")).toUtf8();
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto &[name, bytes] : parts) {
        auto *copy = new QByteArray(bytes);  // lives until the archive is written
        // The final 0 leaves the buffer with the caller: libzip neither copies nor frees it and
        // reads it only in zip_close. A pointer into a loop variable would be stale by then.
        zip_source_t *source = zip_source_buffer(archive, copy->constData(), zip_uint64_t(copy->size()), 0);
        zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
        static QList<QByteArray *> keep;
        keep << copy;
    }
    // libzip writes the archive here, so the file can be read back only after this call.
    zip_close(archive);
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The Id has to match the r:id in kWorkbook. The target counts from xl/, so it leads to the part
// xl/worksheets/sheet1.xml that the tests add.
const QByteArray kRels = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
const QByteArray kWorkbook =
    "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

TEST(Xlsx, ReadsTextsNumbersBooleansDatesAndFormulasWithColumnTypes)
{
    QTemporaryDir dir;
    const QString path = writeXlsx(dir, "a.xlsx", [](lxw_workbook *book, lxw_worksheet *sheet) {
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd");
        // The fifth heading is empty and no data row fills that column, so it must come back
        // unnamed, typed Text and null in its cells.
        const char *heads[] = {"姓名", "数量", "日期", "混合", "", "标记"};
        for (int c = 0; c < 6; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), heads[c], nullptr);
        worksheet_write_string(sheet, 1, 0, "两行\r\n\"引号\"", nullptr);
        worksheet_write_number(sheet, 1, 1, 12.5, nullptr);
        lxw_datetime when = {2024, 3, 5, 0, 0, 0};
        // An .xlsx date is stored as a plain serial number; the number format is what marks it as
        // a date.
        worksheet_write_datetime(sheet, 1, 2, &when, date);
        // The next row puts a text into this column, so the whole column becomes Text and this
        // number has to read as its plain digits.
        worksheet_write_number(sheet, 1, 3, 13800000000, nullptr);
        worksheet_write_boolean(sheet, 1, 5, 1, nullptr);
        worksheet_write_string(sheet, 2, 0, "王五", nullptr);
        // The 25 is the result stored beside the formula, 12.5 * 2. The reader is expected to
        // return it and not to calculate.
        worksheet_write_formula_num(sheet, 2, 1, "=B2*2", nullptr, 25);
        worksheet_write_string(sheet, 2, 3, "文字", nullptr);
    });
    auto book = Workbook::open(path);
    EXPECT_EQ(book->sheetNames(), QStringList{QStringLiteral("数据")});
    const Sheet sheet = book->sheet(QStringLiteral("数据"));
    EXPECT_EQ(sheet.columns, (QStringList{QStringLiteral("姓名"), QStringLiteral("数量"), QStringLiteral("日期"),
                                          QStringLiteral("混合"), QString(), QStringLiteral("标记")}));
    // The last column holds just a boolean, which is neither a number nor a date, so it falls back
    // to Text and the cell reads TRUE.
    EXPECT_EQ(sheet.types, (QList<ColumnType>{ColumnType::Text, ColumnType::Number, ColumnType::Date, ColumnType::Text,
                                              ColumnType::Text, ColumnType::Text}));
    EXPECT_EQ(sheet.keyColumn, 0);
    // Three rows were written, but the first gives the column names and is not counted as a
    // record.
    ASSERT_EQ(sheet.rows.size(), 2);
    EXPECT_EQ(sheet.rows[0][0].toString(), QStringLiteral("两行\r\n\"引号\""));
    EXPECT_EQ(sheet.rows[0][1].toDouble(), 12.5);
    EXPECT_EQ(sheet.rows[0][2].toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(sheet.rows[0][3].toString(), QStringLiteral("13800000000")) << "a number in a text column reads as text";
    EXPECT_TRUE(sheet.rows[0][4].isNull());
    EXPECT_EQ(sheet.rows[0][5].toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(sheet.rows[1][1].toDouble(), 25) << "a formula reads as its cached value";
    // An empty cell stays null even in a column typed Date.
    EXPECT_TRUE(sheet.rows[1][2].isNull());
}

TEST(Xlsx, TheKeyColumnIsTheFirstNamedTextColumn)
{
    const struct {
        const char *name;
        std::function<void(lxw_worksheet *)> fill;
        int key;
    } cases[] = {
        {"numbers first", [](lxw_worksheet *s) {
             // The 1 below this heading makes column 0 a Number column, so the key moves on to
             // column 1.
             worksheet_write_string(s, 0, 0, "编号", nullptr);
             worksheet_write_string(s, 0, 1, "名称", nullptr);
             worksheet_write_number(s, 1, 0, 1, nullptr);
             worksheet_write_string(s, 1, 1, "甲", nullptr);
         }, 1},
        {"no text column", [](lxw_worksheet *s) {
             // With numbers only there is no candidate, and -1 says so.
             worksheet_write_string(s, 0, 0, "编号", nullptr);
             worksheet_write_number(s, 1, 0, 1, nullptr);
         }, -1},
        {"blank name skipped", [](lxw_worksheet *s) {
             // Column 0 holds the text x but has no heading, so column 1 is the first that
             // qualifies.
             worksheet_write_string(s, 0, 1, "名称", nullptr);
             worksheet_write_string(s, 1, 0, "x", nullptr);
             worksheet_write_string(s, 1, 1, "甲", nullptr);
         }, 1},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir dir;
        // writeXlsx passes the book as well; the lambda drops it, since the cases need only the
        // sheet.
        const QString path = writeXlsx(dir, "k.xlsx", [&](lxw_workbook *, lxw_worksheet *s) { each.fill(s); });
        EXPECT_EQ(Workbook::open(path)->sheet(QStringLiteral("数据")).keyColumn, each.key);
    }
}

TEST(Xls, ReadsTheFixturesSheetsTextsNumbersAndDates)
{
    auto book = Workbook::open(fixture("employees.xls"));
    EXPECT_EQ(book->sheetNames(), (QStringList{QStringLiteral("员工"), QStringLiteral("空表")}));
    const Sheet sheet = book->sheet(QStringLiteral("员工"));
    // Only the first five names are compared; the sheet has at least a sixth column, whose text is
    // checked below.
    EXPECT_EQ(sheet.columns.mid(0, 5), (QStringList{QStringLiteral("人员姓名"), QStringLiteral("人员编码"),
                                                    QStringLiteral("部门名称"), QStringLiteral("联系电话"),
                                                    QStringLiteral("出生日期")}));
    EXPECT_EQ(sheet.types[3], ColumnType::Number);
    EXPECT_EQ(sheet.types[4], ColumnType::Date);
    ASSERT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.rows[1][0].toString(), QStringLiteral("李\"引号\""));
    EXPECT_EQ(sheet.rows[1][5].toString(), QStringLiteral("两行\r\n备注"));
    EXPECT_TRUE(sheet.rows[1][1].isNull());
    EXPECT_EQ(sheet.rows[0][4].toDateTime().date(), QDate(1990, 5, 17));
    // 13800000001 does not fit into 32 bits, hence the qint64; a double holds whole numbers of
    // this size exactly.
    EXPECT_EQ(qint64(sheet.rows[0][3].toDouble()), 13800000001LL);
    // A sheet without content is a valid answer with no rows, not an error.
    EXPECT_TRUE(book->sheet(QStringLiteral("空表")).rows.isEmpty());
}

// Older workbooks hold 8-bit texts in a Windows code page: Excel 95 (BIFF5)
// in GBK or Big5, and BIFF8 files of tools that declared code page 936 and
// wrote GBK bytes into the 8-bit strings. Sheet names, column names and
// cells read as the Chinese they are; numbers stay numbers.
TEST(Xls, ReadsChineseTextsOfOlderCodePages)
{
    const struct {
        const char *file;
        QString sheet;
        QStringList columns;
        QString firstName;
        QString secondDept;
    } cases[] = {
        {"biff5-gbk.xls", QStringLiteral("员工"),
         {QStringLiteral("人员姓名"), QStringLiteral("部门名称"), QStringLiteral("联系电话")},
         QStringLiteral("张小明"), QStringLiteral("销售部")},
        {"biff8-cp936-8bit.xls", QStringLiteral("员工"),
         {QStringLiteral("人员姓名"), QStringLiteral("部门名称"), QStringLiteral("联系电话")},
         QStringLiteral("张小明"), QStringLiteral("销售部")},
        {"biff5-big5.xls", QStringLiteral("員工"),
         {QStringLiteral("人員姓名"), QStringLiteral("部門名稱"), QStringLiteral("聯繫電話")},
         QStringLiteral("張小明"), QStringLiteral("銷售部")},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.file);
        auto book = Workbook::open(fixture(each.file));
        // Stops here on a wrong name, because asking for a sheet the book does not have throws, as
        // the bad input test expects.
        ASSERT_EQ(book->sheetNames(), QStringList{each.sheet});
        const Sheet sheet = book->sheet(each.sheet);
        EXPECT_EQ(sheet.columns, each.columns);
        EXPECT_EQ(sheet.types, (QList<ColumnType>{ColumnType::Text, ColumnType::Text, ColumnType::Number}));
        EXPECT_EQ(sheet.keyColumn, 0);
        ASSERT_EQ(sheet.rows.size(), 2);
        EXPECT_EQ(sheet.rows[0][0].toString(), each.firstName);
        // The second record is checked in another column than the first, so a decoder that loses
        // its place after the first texts would show.
        EXPECT_EQ(sheet.rows[1][1].toString(), each.secondDept);
        EXPECT_EQ(qint64(sheet.rows[1][2].toDouble()), 13800000002LL);
    }
}

// A Unicode BIFF8 workbook keeps Latin-1 texts as they are, though they are
// 8-bit strings as well: only a declared double-byte code page decodes again.
TEST(Xls, KeepsLatinTextsOfAUnicodeWorkbook)
{
    const Sheet sheet = Workbook::open(fixture("latin.xls"))->sheet(QStringLiteral("Sheet1"));
    ASSERT_EQ(sheet.rows.size(), 1);
    EXPECT_EQ(sheet.columns.first(), QStringLiteral("Café"));
    // In code page 936 the byte of è, 0xE8, starts a pair and would swallow the m after it, so a
    // needless second decoding would spoil this word.
    EXPECT_EQ(sheet.rows[0][0].toString(), QStringLiteral("Crème brûlée"));
}

TEST(WorkbookBadInput, RefusesWithAMessageNeverACrash)
{
    QTemporaryDir dir;
    // The QFile is closed when the lambda returns, so the bytes are on disk before a reader opens
    // the path.
    const auto file = [&](const char *name, const QByteArray &bytes) {
        QFile out(dir.filePath(QLatin1String(name)));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return out.fileName();
    };
    // The good case first.
    const QString good = writeXlsx(dir, "good.xlsx", [](lxw_workbook *, lxw_worksheet *s) {
        worksheet_write_string(s, 0, 0, "名称", nullptr);
        worksheet_write_string(s, 1, 0, "甲", nullptr);
    });
    QFile goodFile(good);
    goodFile.open(QIODevice::ReadOnly);
    const QByteArray goodBytes = goodFile.readAll();
    // Shows that the undamaged file opens and reads, so the refusal of its truncated half below
    // comes from the cut alone.
    EXPECT_EQ(Workbook::open(good)->sheet(QStringLiteral("数据")).rows.size(), 1);

    QByteArray manyCells = "<worksheet><sheetData><row r=\"1\">";
    // 300 cells in a single row, three times the 100 that small allows.
    for (int c = 0; c < 300; ++c)
        manyCells += "<c t=\"inlineStr\"><is><t>x</t></is></c>";
    manyCells += "</row></sheetData></worksheet>";
    // Two megabytes of blanks deflate to a few kilobytes: the file on disk stays small, and only
    // the inflated part passes the bound of one megabyte.
    const QByteArray bigPart(2 * 1024 * 1024, ' ');
    Limits small;
    small.maxCells = 100;
    small.maxPartBytes = 1024 * 1024;
    // All files are written while this array is built, into one folder, so each needs a name of
    // its own. A case with a sheet name must open and then fail in sheet(); one without must fail
    // in open().
    const struct {
        const char *name;
        QString path;
        Limits limits;
        QString sheet;  // empty: opening already fails
    } cases[] = {
        {"empty file", file("empty.xlsx", {}), {}, {}},
        {"garbage named xls", file("garbage.xls", "this is no workbook at all"), {}, {}},
        {"truncated xlsx", file("cut.xlsx", goodBytes.left(goodBytes.size() / 2)), {}, {}},
        {"truncated xls", file("cut.xls", [] {
             QFile in(fixture("employees.xls"));
             in.open(QIODevice::ReadOnly);
             // 700 bytes keep the 512-byte header of the compound file, so the signature still
             // matches and the .xls reader itself has to refuse the 188 bytes that follow.
             return in.readAll().left(700);
         }()), {}, {}},
        {"zip without a workbook", file("nobook.xlsx", zipOf({{"a.txt", "hello"}})), {}, {}},
        {"broken sheet xml", file("badxml.xlsx", zipOf({{"xl/_rels/workbook.xml.rels", kRels}, {"xl/workbook.xml", kWorkbook},
                                                        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c>"}})),
         {}, QStringLiteral("S")},
        {"inflated part over the bound", file("big.xlsx", zipOf({{"xl/_rels/workbook.xml.rels", kRels}, {"xl/workbook.xml", kWorkbook},
                                                                 {"xl/worksheets/sheet1.xml", bigPart}})),
         small, QStringLiteral("S")},
        {"too many cells", file("cells.xlsx", zipOf({{"xl/_rels/workbook.xml.rels", kRels}, {"xl/workbook.xml", kWorkbook},
                                                    {"xl/worksheets/sheet1.xml", manyCells}})),
         small, QStringLiteral("S")},
        {"row numbers far apart", file("gap.xlsx", zipOf({{"xl/_rels/workbook.xml.rels", kRels}, {"xl/workbook.xml", kWorkbook},
                                                         {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1000000\"><c t=\"b\"><v>1</v></c></row></sheetData></worksheet>"}})),
         small, QStringLiteral("S")},
        {"unknown sheet", good, {}, QStringLiteral("没有的表")},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        try {
            auto book = Workbook::open(each.path, each.limits);
            // Reached only if opening succeeded, which is wrong for a case without a sheet name;
            // ASSERT then leaves the whole test, and later cases do not run.
            ASSERT_FALSE(each.sheet.isEmpty()) << "opened";
            book->sheet(each.sheet);
            ADD_FAILURE() << "read";
        } catch (const WorkbookError &error) {
            // Only WorkbookError counts as a refusal; an exception of another type is not caught
            // here and fails the test.
            EXPECT_FALSE(error.text().isEmpty());
        }
    }
}

TEST(WorkbookBadInput, ErrorCellsMergedCellsAndStrayIndexesReadAsEmpty)
{
    QTemporaryDir dir;
    // Below the headings, A2 is an error, B2 points to shared string 99 though the zip has no
    // shared strings, row 3 is absent, and B4 has a value inside the merged range A4:B4.
    const QByteArray sheet = "<worksheet><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名称</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>值</t></is></c></row>"
                             "<row r=\"2\"><c r=\"A2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"B2\" t=\"s\"><v>99</v></c></row>"
                             "<row r=\"4\"><c r=\"B4\" t=\"str\"><f>A1</f><v>合并</v></c></row>"
                             "</sheetData><mergeCells><mergeCell ref=\"A4:B4\"/></mergeCells></worksheet>";
    QFile out(dir.filePath(QStringLiteral("odd.xlsx")));
    out.open(QIODevice::WriteOnly);
    out.write(zipOf({{"xl/_rels/workbook.xml.rels", kRels}, {"xl/workbook.xml", kWorkbook}, {"xl/worksheets/sheet1.xml", sheet}}));
    // Closed by hand, since out is still in scope when the reader opens the file and buffered
    // bytes might not have been written.
    out.close();
    const Sheet read = Workbook::open(out.fileName())->sheet(QStringLiteral("S"));
    // Sheet rows 2, 3 and 4 make records 0, 1 and 2: the absent row 3 keeps its place, so later
    // records do not move up.
    ASSERT_EQ(read.rows.size(), 3);
    EXPECT_TRUE(read.rows[0][0].isNull());
    EXPECT_TRUE(read.rows[0][1].isNull());
    EXPECT_TRUE(read.rows[1][0].isNull()) << "the skipped row is empty";
    // The value stays in B4, where it was stored, and is not moved to A4, the first cell of the
    // merged range.
    EXPECT_EQ(read.rows[2][1].toString(), QStringLiteral("合并"));
}

} // namespace workbook_test
