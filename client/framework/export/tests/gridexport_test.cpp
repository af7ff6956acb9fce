// The grid exports: the four formats read back (the workbook through libzip)
// and the save dialog that chooses among them.
#include "client/framework/testing/uitesting.h"
#include "client/framework/testing/modaltesting.h"

#include "client/framework/export/gridexport.h"
#include "client/framework/export/tfrmpublic.h"
#include "common/msgform.h"
#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <functional>

namespace gridexport_test {

using zelkor::client::testing::NoticeShown;

using zelkor::client::GridExportFormat;
using zelkor::client::testing::AnswerModal;
using zelkor::data::FieldType;

// ---- File sizes and names ----

TEST(GridExportFileName, AppendsTheExtensionUnlessTheNameEndsInIt)
{
    // The dot is part of the match, so "/tmp/listtxt" still gets ".txt", and a near extension does
    // not count: "客户.xls" becomes "客户.xls.xlsx". A name that already ends in the extension comes
    // back unchanged, capitals included.
    const struct {
        const char *chosen;
        GridExportFormat format;
        const char *expected;
    } cases[] = {
        {"/tmp/客户", GridExportFormat::Excel, "/tmp/客户.xlsx"},
        {"/tmp/客户.XLSX", GridExportFormat::Excel, "/tmp/客户.XLSX"},
        {"/tmp/客户.xls", GridExportFormat::Excel, "/tmp/客户.xls.xlsx"},
        {"/tmp/list", GridExportFormat::Text, "/tmp/list.txt"},
        {"/tmp/listtxt", GridExportFormat::Text, "/tmp/listtxt.txt"},
        {"/tmp/page.Html", GridExportFormat::Html, "/tmp/page.Html"},
        {"/tmp/page.htm", GridExportFormat::Html, "/tmp/page.htm.html"},
        {"/tmp/data.xml", GridExportFormat::Xml, "/tmp/data.xml"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::client::GridExportFileName(QString::fromUtf8(c.chosen), c.format), QString::fromUtf8(c.expected))
            << c.chosen;
}

// ---- Grid export ----

// A grid over a memory table: three shown columns and a hidden one.
struct SampleGrid {
    // The order of these members matters: model points to table and view to model, and members are
    // destroyed in reverse, so each goes before what it points to.
    zelkor::data::MemTable table;
    zelkor::data::MemTableModel model{&table};
    QTableView view;

    SampleGrid()
    {
        // The position in this list is the column number used elsewhere: by setValue in addRow, by
        // setColumnHidden(2) for SECRET and by moveSection(3, 0) in the text test.
        table.setFields({{QStringLiteral("CLIENTNAME"), FieldType::Text, 50, 0},
                         {QStringLiteral("AMOUNT"), FieldType::Float, 0, 0},
                         {QStringLiteral("SECRET"), FieldType::Text, 20, 0},
                         {QStringLiteral("NOTE"), FieldType::Text, 100, 0}});
        addRow(QStringLiteral("甲公司"), 1234.5, QStringLiteral("s1"), QStringLiteral("a<b&c\"d"));
        // The tab tells the formats apart: text must turn it into a space, while XML and the
        // workbook must keep it. The whole amount must come out as "7", without a decimal point.
        addRow(QStringLiteral("乙'公司"), 7, QStringLiteral("s2"), QStringLiteral("第二行\t制表"));
        model.setCaption(QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称"));
        model.setCaption(QStringLiteral("AMOUNT"), QStringLiteral("金额"));
        model.setCaption(QStringLiteral("NOTE"), QStringLiteral("备注<&>"));
        view.setModel(&model);
        view.setColumnHidden(2, true);
    }

    void addRow(const QString &name, double amount, const QString &secret, const QString &note)
    {
        table.insert();
        table.setValue(0, name);
        table.setValue(1, amount);
        table.setValue(2, secret);
        table.setValue(3, note);
        table.post();
    }
};

// Expected texts in model order without the hidden SECRET, so a row has three entries and not
// four. Amounts stand here as texts because the XML cells are read back as text.
const QStringList kShownCaptions{QStringLiteral("客户名称"), QStringLiteral("金额"), QStringLiteral("备注<&>")};
const QList<QStringList> kShownRows{
    {QStringLiteral("甲公司"), QStringLiteral("1234.5"), QStringLiteral("a<b&c\"d")},
    {QStringLiteral("乙'公司"), QStringLiteral("7"), QStringLiteral("第二行\t制表")},
};

// A file that cannot be opened gives an empty string, so the caller's comparison fails. Without
// QIODevice::Text the line ends come back exactly as stored.
QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Returns the unpacked bytes of one entry, or an empty array when the archive does not open, the
// entry is absent or the read falls short. QXmlStreamReader reports an empty array as a premature
// end, so workbookCells shows the failure in its hasError check.
QByteArray zipEntry(const QString &path, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // stat.size is the uncompressed size, so it serves both as the buffer length and as the count
    // zip_fread must return.
    if (zip_stat(archive, name, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(archive, name, 0)) {
            bytes.resize(qsizetype(stat.size));
            if (zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return bytes;
}

// The cells of the first sheet by reference ("A1"), shared strings resolved.
QMap<QString, QString> workbookCells(const QString &path)
{
    // Cells refer to these strings by index, so each si element adds an entry even when it has no
    // text; skipping one would shift those after it.
    QStringList shared;
    QXmlStreamReader strings(zipEntry(path, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared.append(QString());
        else if (strings.isStartElement() && strings.name() == QLatin1String("t") && !shared.isEmpty())
            shared.last() += strings.readElementText();
    }
    EXPECT_FALSE(strings.hasError()) << strings.errorString().toStdString();

    QMap<QString, QString> cells;
    QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
    // Both are set at the start of a c element and used at the v inside it. A cell without a v
    // adds nothing to the map, so contains() can tell that a cell was left empty.
    QString ref;
    QString type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            // With type "s" the value is an index, so "0" stands for the first shared string;
            // otherwise the value itself is kept, as "1234.5" for B2. An index out of range gives
            // an empty string.
            cells.insert(ref, type == QLatin1String("s") ? shared.value(v.toInt()) : v);
        }
    }
    EXPECT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    return cells;
}

TEST(GridExport, TextHoldsTheShownColumnsInVisualOrderOneLinePerRow)
{
    QTemporaryDir dir;
    SampleGrid grid;
    grid.view.horizontalHeader()->moveSection(3, 0); // the note column shown first
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(zelkor::client::ExportGridViewToFile(&grid.view, path, GridExportFormat::Text));
    const QStringList lines = readUtf8(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("备注<&>\t客户名称\t金额"));
    EXPECT_EQ(lines[1], QStringLiteral("a<b&c\"d\t甲公司\t1234.5"));
    EXPECT_EQ(lines[2], QStringLiteral("第二行 制表\t乙'公司\t7")) << "a tab inside a cell keeps the columns apart";
}

TEST(GridExport, HtmlEscapesCaptionsAndCells)
{
    QTemporaryDir dir;
    SampleGrid grid;
    const QString path = dir.filePath(QStringLiteral("list.html"));
    ASSERT_TRUE(zelkor::client::ExportGridViewToFile(&grid.view, path, GridExportFormat::Html));
    const QString html = readUtf8(path);
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    // Matching the three captions as one string also checks that they are adjacent: a SECRET
    // column between AMOUNT and NOTE would fail here.
    EXPECT_TRUE(html.contains(QStringLiteral("<th>客户名称</th><th>金额</th><th>备注&lt;&amp;&gt;</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>甲公司</td><td align=\"right\">1234.5</td><td>a&lt;b&amp;c&quot;d</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>乙'公司</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("a<b"))) << "no raw markup from a cell";
    EXPECT_FALSE(html.contains(QStringLiteral("s1"))) << "hidden columns stay out";
}

TEST(GridExport, XmlIsWellFormedAndGivesBackEveryText)
{
    QTemporaryDir dir;
    SampleGrid grid;
    // XML 1.0 does not allow U+0001 even as a character reference, so writing it in any form would
    // make the reader fail at the hasError check.
    grid.addRow(QStringLiteral("控制\x01字符"), 0, QString(), QString());
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    ASSERT_TRUE(zelkor::client::ExportGridViewToFile(&grid.view, path, GridExportFormat::Xml));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList captions;
    QStringList fields;
    QList<QStringList> rows;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("column")) {
            // The attribute is read before the text, because readElementText moves the reader on
            // to the end tag, which has no attributes.
            fields.append(xml.attributes().value(QLatin1String("field")).toString());
            captions.append(xml.readElementText());
        } else if (xml.name() == QLatin1String("row")) {
            rows.append(QStringList());
        } else if (xml.name() == QLatin1String("cell")) {
            rows.last().append(xml.readElementText());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(captions, kShownCaptions);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("CLIENTNAME"), QStringLiteral("AMOUNT"), QStringLiteral("NOTE")}));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], kShownRows[0]);
    EXPECT_EQ(rows[1], kShownRows[1]);
    EXPECT_EQ(rows[2].value(0), QStringLiteral("控制字符")) << "characters XML cannot carry are left out";
}

TEST(GridExport, ExcelWritesAWorkbookWithTextAndNumberCells)
{
    QTemporaryDir dir;
    SampleGrid grid;
    const QString path = dir.filePath(QStringLiteral("客户.xlsx"));
    ASSERT_TRUE(zelkor::client::ExportGridViewToFile(&grid.view, path, GridExportFormat::Excel));
    const QMap<QString, QString> cells = workbookCells(path);
    // The captions take row 1, so data starts in row 2. Letters count the shown columns: NOTE is
    // the fourth column of the model but lands in C, because SECRET takes no letter.
    const QMap<QString, QString> expected{
        {QStringLiteral("A1"), QStringLiteral("客户名称")}, {QStringLiteral("B1"), QStringLiteral("金额")},
        {QStringLiteral("C1"), QStringLiteral("备注<&>")},  {QStringLiteral("A2"), QStringLiteral("甲公司")},
        {QStringLiteral("B2"), QStringLiteral("1234.5")},   {QStringLiteral("C2"), QStringLiteral("a<b&c\"d")},
        {QStringLiteral("A3"), QStringLiteral("乙'公司")},   {QStringLiteral("B3"), QStringLiteral("7")},
        {QStringLiteral("C3"), QStringLiteral("第二行\t制表")},
    };
    // The whole maps are compared, so an extra cell, such as a column D for SECRET, fails just as
    // a missing one does.
    EXPECT_EQ(cells, expected);
    // The amounts are numbers, not texts: they carry no shared-string type.
    const QString sheet = QString::fromUtf8(zipEntry(path, "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\"><v>1234.5</v></c>"))) << sheet.toStdString();
}

// A list grid whose columns show other texts than their stored values: a
// row number, words for a state, a check box, and dates and times.
struct ShownTextGrid {
    zelkor::data::MemTable table;
    zelkor::widgets::DataGrid grid;

    ShownTextGrid()
    {
        table.setFields({{QStringLiteral("ID"), FieldType::Integer, 0, 0},
                         {QStringLiteral("ISREAD"), FieldType::Integer, 0, 0},
                         {QStringLiteral("DONE"), FieldType::Integer, 0, 0},
                         {QStringLiteral("CREATETIME"), FieldType::DateTime, 0, 0},
                         {QStringLiteral("DUEDATE"), FieldType::Date, 0, 0}});
        // Stored and shown values differ on purpose: ID 17 must come out as row number 1, ISREAD 1
        // as 已阅读 and DONE 1 as 是. The time 9:05:07 checks the padding to "09:05:07".
        addRow(17, 1, 1, QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)), QDate(2027, 1, 31));
        addRow(18, 0, 0, QDateTime(), QDate());
        grid.setTable(&table);
        grid.showColumns({{QStringLiteral("ID"), QStringLiteral("序号")},
                          {QStringLiteral("ISREAD"), QStringLiteral("阅读")},
                          {QStringLiteral("DONE"), QStringLiteral("完成")},
                          {QStringLiteral("CREATETIME"), QStringLiteral("创建时间")},
                          {QStringLiteral("DUEDATE"), QStringLiteral("截止日期")}});
        grid.setRowNumberColumn(QStringLiteral("ID"));
        grid.setValueTextColumn(QStringLiteral("ISREAD"), {{0, QStringLiteral("未阅读")}, {1, QStringLiteral("已阅读")}});
        grid.setCheckBoxColumn(QStringLiteral("DONE"));
    }

    void addRow(int id, int read, int done, const QDateTime &created, const QDate &due)
    {
        table.insert();
        table.setValue(0, id);
        table.setValue(1, read);
        table.setValue(2, done);
        // An invalid date is passed as an empty QVariant, so the field gets no value rather than a
        // date object that holds nothing.
        table.setValue(3, created.isValid() ? QVariant(created) : QVariant());
        table.setValue(4, due.isValid() ? QVariant(due) : QVariant());
        table.post();
    }
};

TEST(GridExport, EveryFormatWritesTheTextsTheGridShows)
{
    QTemporaryDir dir;
    ShownTextGrid shown;
    const QString path = dir.filePath(QStringLiteral("消息.txt"));
    ASSERT_TRUE(zelkor::client::ExportGridViewToFile(&shown.grid, path, GridExportFormat::Text));
    // The last row ends in two tabs because both of its dates are empty: each line keeps four
    // tabs, so the columns stay aligned.
    EXPECT_EQ(readUtf8(path), QStringLiteral("序号\t阅读\t完成\t创建时间\t截止日期\n"
                                             "1\t已阅读\t是\t2026-12-13 09:05:07\t2027-01-31\n"
                                             "2\t未阅读\t否\t\t\n"));
}

TEST(GridExport, ExcelStoresDatesAsDatesInTheFormTheGridShows)
{
    QTemporaryDir dir;
    ShownTextGrid shown;
    const QString path = dir.filePath(QStringLiteral("消息.xlsx"));
    ASSERT_TRUE(zelkor::client::ExportGridViewToFile(&shown.grid, path, GridExportFormat::Excel));
    const QMap<QString, QString> cells = workbookCells(path);
    EXPECT_EQ(cells.value(QStringLiteral("A2")), QStringLiteral("1"));
    EXPECT_EQ(cells.value(QStringLiteral("B2")), QStringLiteral("已阅读"));
    EXPECT_EQ(cells.value(QStringLiteral("C2")), QStringLiteral("是"));
    EXPECT_EQ(cells.value(QStringLiteral("B3")), QStringLiteral("未阅读"));
    EXPECT_EQ(cells.value(QStringLiteral("C3")), QStringLiteral("否"));
    EXPECT_FALSE(cells.contains(QStringLiteral("D3"))) << "an empty date writes no cell";
    // Dates are serial numbers (days since 1899-12-30) with a date format, not texts.
    const double created = cells.value(QStringLiteral("D2")).toDouble();
    // 2026-12-13 is day 46369, and 9:05:07 is 32707 of 86400 seconds, about 0.37855, so D2 must be
    // near 46369.37855. The tolerance of 1e-6 day is less than a tenth of a second.
    EXPECT_NEAR(created, 46369 + (9 * 3600 + 5 * 60 + 7) / 86400.0, 1e-6) << cells.value(QStringLiteral("D2")).toStdString();
    EXPECT_EQ(cells.value(QStringLiteral("E2")).toDouble(), 46418);
    const QString sheet = QString::fromUtf8(zipEntry(path, "xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<c r=\"D2\" t=\"s\""))) << sheet.toStdString();
    // A serial number is shown as a date only through its cell format, so the styles must hold
    // both forms: one with the time for CREATETIME and one without it for DUEDATE.
    const QString styles = QString::fromUtf8(zipEntry(path, "xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd hh:mm:ss\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\""))) << styles.toStdString();
}

TEST(GridExport, TreeRowsFollowTheirParentsAsIfExpanded)
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("名称")});
    auto *p1 = new QStandardItem(QStringLiteral("P1"));
    auto *c2 = new QStandardItem(QStringLiteral("C2"));
    c2->appendRow(new QStandardItem(QStringLiteral("G1")));
    p1->appendRow(new QStandardItem(QStringLiteral("C1")));
    p1->appendRow(c2);
    model.appendRow(p1);
    model.appendRow(new QStandardItem(QStringLiteral("P2")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tree.txt"));
    ASSERT_TRUE(zelkor::client::ExportModelToFile(&model, path, GridExportFormat::Text));
    // The walk goes depth first: G1 follows its parent C2 and comes before P2, the next top row.
    // Going level by level would give P1, P2, C1, C2, G1.
    EXPECT_EQ(readUtf8(path), QStringLiteral("名称\nP1\nC1\nC2\nG1\nP2\n"));
}

TEST(GridExport, AFileThatCannotBeWrittenIsAFailureInEveryFormat)
{
    QTemporaryDir dir;
    SampleGrid grid;
    for (GridExportFormat format :
         {GridExportFormat::Text, GridExportFormat::Excel, GridExportFormat::Html, GridExportFormat::Xml}) {
        // The folder "missing" does not exist under dir, so the file cannot be created, and the
        // export is expected not to make the folder itself.
        const QString path = dir.filePath(QStringLiteral("missing/out.") + zelkor::client::GridExportExtension(format));
        EXPECT_FALSE(zelkor::client::ExportGridViewToFile(&grid.view, path, format)) << int(format);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(zelkor::client::ExportGridViewToFile(nullptr, dir.filePath(QStringLiteral("x.txt")),
                                                      GridExportFormat::Text));
}

TEST(ExportGridToFile, TheChosenFilterDecidesFormatAndExtensionAndOnlyExcelIsOpened)
{
    SampleGrid grid;
    // The constructor does not set the shared FrmPublic, so this holder is passed to the export by
    // hand. It serves the cases in turn, so each one chooses its filter and folder anew.
    zelkor::client::TFrmPublic holder;
    zelkor::client::testing::OpenedUrls opened;
    const QStringList filters = zelkor::client::TFrmPublic::ExportFilters();
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters, (QStringList{QStringLiteral("文本文件 (*.txt)"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                                   QStringLiteral("网页文件 (*.html)"), QStringLiteral("XML 文件 (*.xml)")}));

    const struct {
        // A zero-based index into filters, one less than the GridExportFormat value: 1 here is
        // Excel (2) and 0 is Text (1).
        int filter;
        const char *typed;
        const char *written;
        bool opened;
    } cases[] = {
        {1, "客户", "客户.xlsx", true},
        {1, "名单.XLSX", "名单.XLSX", true},
        {0, "客户", "客户.txt", false},
        {2, "客户", "客户.html", false},
        {3, "客户.xml", "客户.xml", false},
    };
    for (const auto &c : cases) {
        // A new folder for each case keeps the file count below at one and avoids the dialog's
        // question about overwriting, which would wait for an answer.
        QTemporaryDir dir;
        opened.urls.clear();
        QString title;
        QString suggested;
        // Set up before the export call, because that call runs the dialog and comes back after it
        // has closed. The captured title and suggested name are checked afterwards.
        AnswerModal<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            suggested = dialog->selectedFiles().value(0);
            dialog->selectNameFilter(filters[c.filter]);
            dialog->setDirectory(dir.path());
            // Typed over the suggested name, as a user does.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QString::fromUtf8(c.typed));
            // QFileDialog declares accept as protected, so it is invoked by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept"); // the Save button
        });
        ASSERT_TRUE(zelkor::client::ExportGridToFile(&holder, QStringLiteral("客户信息资料"), &grid.view)) << c.typed;
        EXPECT_EQ(title, QStringLiteral("输出数据至文件"));
        EXPECT_TRUE(suggested.endsWith(QStringLiteral("客户信息资料"))) << suggested.toStdString();
        const QString written = dir.filePath(QString::fromUtf8(c.written));
        EXPECT_TRUE(QFileInfo::exists(written)) << c.written;
        // One file means that no "客户" without extension was left beside "客户.xlsx".
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << c.written;
        if (c.opened)
            EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(written)}) << c.written;
        else
            EXPECT_TRUE(opened.urls.isEmpty()) << c.written;
        EXPECT_TRUE(NoticeShown(QStringLiteral("数据导出成功！")));
    }
}

TEST(ExportGridToFile, CancellingWritesAndOpensNothing)
{
    SampleGrid grid;
    zelkor::client::TFrmPublic holder;
    zelkor::client::testing::OpenedUrls opened;
    QTemporaryDir dir;
    // If the export wrote a file in spite of the cancelled dialog, it would land in this folder,
    // where the entryList check below would find it.
    holder.SaveDialog1->setDirectory(dir.path());
    AnswerModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_FALSE(zelkor::client::ExportGridToFile(&holder, QStringLiteral("客户"), &grid.view));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(opened.urls.isEmpty());
}

} // namespace gridexport_test
