// The grid, tree and combo helpers: file sizes, the four export formats read
// back (the workbook through libzip), the save dialog, tree values, combo
// filling and the required-field check of the cards.
#include "client/framework/testing/uitesting.h"
#include "client/framework/testing/modaltesting.h"

#include "client/framework/grid/gridhelpers.h"
#include "client/framework/export/tfrmpublic.h"
#include "common/msgform.h"
#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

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

namespace gridhelpers_test {

using zelkor::client::testing::NoticeShown;

using zelkor::client::GridExportFormat;
using zelkor::client::testing::AnswerModal;
using zelkor::data::FieldType;

// ---- File sizes and names ----

TEST(FormatFileSize, RoundsUpToKilobytesThenMegabytesThenGigabytes)
{
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "1 K"},
        {1, "1 K"},
        {1024, "1 K"},
        {1025, "2 K"},
        {1048576, "1024 K"},
        {1048577, "1.0 M"},
        {1073741824, "1024.0 M"},
        {1074790400, "1.00 G"},
        {5497558138880, "5120.00 G"},
        {-1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::client::FormatFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(GridExportFileName, AppendsTheExtensionUnlessTheNameEndsInIt)
{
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

TEST(CreateEmptyFile, CreatesOrTruncatesAndFailsWhereItCannotWrite)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.txt"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("content");
    file.close();
    EXPECT_TRUE(zelkor::client::CreateEmptyFile(existing));
    EXPECT_EQ(QFileInfo(existing).size(), 0);
    const QString fresh = dir.filePath(QStringLiteral("新文件.txt"));
    EXPECT_TRUE(zelkor::client::CreateEmptyFile(fresh));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_FALSE(zelkor::client::CreateEmptyFile(dir.filePath(QStringLiteral("missing/x.txt"))));
}

// ---- Grid export ----

// A grid over a memory table: three shown columns and a hidden one.
struct SampleGrid {
    zelkor::data::MemTable table;
    zelkor::data::MemTableModel model{&table};
    QTableView view;

    SampleGrid()
    {
        table.setFields({{QStringLiteral("CLIENTNAME"), FieldType::Text, 50, 0},
                         {QStringLiteral("AMOUNT"), FieldType::Float, 0, 0},
                         {QStringLiteral("SECRET"), FieldType::Text, 20, 0},
                         {QStringLiteral("NOTE"), FieldType::Text, 100, 0}});
        addRow(QStringLiteral("甲公司"), 1234.5, QStringLiteral("s1"), QStringLiteral("a<b&c\"d"));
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

const QStringList kShownCaptions{QStringLiteral("客户名称"), QStringLiteral("金额"), QStringLiteral("备注<&>")};
const QList<QStringList> kShownRows{
    {QStringLiteral("甲公司"), QStringLiteral("1234.5"), QStringLiteral("a<b&c\"d")},
    {QStringLiteral("乙'公司"), QStringLiteral("7"), QStringLiteral("第二行\t制表")},
};

QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QByteArray zipEntry(const QString &path, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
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
    QString ref;
    QString type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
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
    const QMap<QString, QString> expected{
        {QStringLiteral("A1"), QStringLiteral("客户名称")}, {QStringLiteral("B1"), QStringLiteral("金额")},
        {QStringLiteral("C1"), QStringLiteral("备注<&>")},  {QStringLiteral("A2"), QStringLiteral("甲公司")},
        {QStringLiteral("B2"), QStringLiteral("1234.5")},   {QStringLiteral("C2"), QStringLiteral("a<b&c\"d")},
        {QStringLiteral("A3"), QStringLiteral("乙'公司")},   {QStringLiteral("B3"), QStringLiteral("7")},
        {QStringLiteral("C3"), QStringLiteral("第二行\t制表")},
    };
    EXPECT_EQ(cells, expected);
    // The amounts are numbers, not texts: they carry no shared-string type.
    const QString sheet = QString::fromUtf8(zipEntry(path, "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\"><v>1234.5</v></c>"))) << sheet.toStdString();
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
    EXPECT_EQ(readUtf8(path), QStringLiteral("名称\nP1\nC1\nC2\nG1\nP2\n"));
}

TEST(GridExport, AFileThatCannotBeWrittenIsAFailureInEveryFormat)
{
    QTemporaryDir dir;
    SampleGrid grid;
    for (GridExportFormat format :
         {GridExportFormat::Text, GridExportFormat::Excel, GridExportFormat::Html, GridExportFormat::Xml}) {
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
    zelkor::client::TFrmPublic holder;
    zelkor::client::testing::OpenedUrls opened;
    const QStringList filters = zelkor::client::TFrmPublic::ExportFilters();
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters[1], QStringLiteral("Microsoft Excel Workbook (*.xlsx)"));

    const struct {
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
        QTemporaryDir dir;
        opened.urls.clear();
        QString title;
        QString suggested;
        AnswerModal<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            suggested = dialog->selectedFiles().value(0);
            dialog->selectNameFilter(filters[c.filter]);
            dialog->setDirectory(dir.path());
            // Typed over the suggested name, as a user does.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QString::fromUtf8(c.typed));
            QMetaObject::invokeMethod(dialog, "accept"); // the Save button
        });
        ASSERT_TRUE(zelkor::client::ExportGridToFile(&holder, QStringLiteral("客户信息资料"), &grid.view)) << c.typed;
        EXPECT_EQ(title, QStringLiteral("输出数据至文件"));
        EXPECT_TRUE(suggested.endsWith(QStringLiteral("客户信息资料"))) << suggested.toStdString();
        const QString written = dir.filePath(QString::fromUtf8(c.written));
        EXPECT_TRUE(QFileInfo::exists(written)) << c.written;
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
    holder.SaveDialog1->setDirectory(dir.path());
    AnswerModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_FALSE(zelkor::client::ExportGridToFile(&holder, QStringLiteral("客户"), &grid.view));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(opened.urls.isEmpty());
}

// ---- Tree values ----

// A(A1(A11), A2), B(B1), C with codes in column 1.
void fillSampleTree(QTreeWidget &tree)
{
    auto *a = new QTreeWidgetItem(&tree, {QStringLiteral("A"), QStringLiteral("1")});
    auto *a1 = new QTreeWidgetItem(a, {QStringLiteral("A1"), QStringLiteral("11")});
    new QTreeWidgetItem(a1, {QStringLiteral("O'A11"), QStringLiteral("111")});
    new QTreeWidgetItem(a, {QStringLiteral("A2"), QStringLiteral("12")});
    auto *b = new QTreeWidgetItem(&tree, {QStringLiteral("B"), QStringLiteral("2")});
    new QTreeWidgetItem(b, {QStringLiteral("B1"), QStringLiteral("21")});
    new QTreeWidgetItem(&tree, {QStringLiteral("C"), QStringLiteral("3")});
}

TEST(CollectTreeListValues, VisitsNodeSubtreeThenFollowingSiblingsInBothModes)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    fillSampleTree(tree);
    QTreeWidgetItem *a = tree.topLevelItem(0);
    QTreeWidgetItem *b = tree.topLevelItem(1);
    const struct {
        const char *name;
        QTreeWidgetItem *start;
        const char *before;
        int mode;
        const char *expected;
    } cases[] = {
        {"a department and all below it", a->child(0), "'A'", 0, "'A','A1','O''A11','A2'"},
        {"from a top-level node on", b, "", 0, "'B','B1','C'"},
        {"codes without quotes", a->child(0), "1", 1, "1,11,111,12"},
        {"the whole tree", a, "", 1, "1,11,111,12,2,21,3"},
        {"a leaf without siblings", b->child(0), "", 0, "'B1'"},
    };
    for (const auto &c : cases) {
        QString list = QString::fromUtf8(c.before);
        zelkor::client::CollectTreeListValues(c.start, list, c.mode);
        EXPECT_EQ(list, QString::fromUtf8(c.expected)) << c.name;
        // The same walk over the tree's model.
        QString viaModel = QString::fromUtf8(c.before);
        zelkor::client::CollectTreeListValues(tree.indexFromItem(c.start), viaModel, c.mode);
        EXPECT_EQ(viaModel, QString::fromUtf8(c.expected)) << c.name << " (model)";
    }
}

// ---- Combo boxes ----

void fillNames(zelkor::data::MemTable &table, const QStringList &names)
{
    table.setFields({{QStringLiteral("ID"), FieldType::Integer, 0, 0}, {QStringLiteral("DTVALUE"), FieldType::Text, 50, 0}});
    for (int i = 0; i < names.size(); ++i) {
        table.insert();
        table.setValue(0, i + 1);
        table.setValue(1, names[i]);
        table.post();
    }
}

TEST(FillComboFromTable, ReplacesTheItemsInTableOrderAndLeavesTheTableOnItsLastRow)
{
    zelkor::data::MemTable table;
    const QStringList names{QStringLiteral("电话"), QStringLiteral("上门"), QStringLiteral("邮件")};
    fillNames(table, names);
    table.first();
    QComboBox combo;
    combo.addItem(QStringLiteral("旧的"));
    zelkor::client::FillComboFromTable(&combo, &table, QStringLiteral("dtvalue"));
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    EXPECT_EQ(items, names);
    EXPECT_EQ(table.currentRow(), 2);

    QStringList properties{QStringLiteral("旧的")};
    zelkor::client::FillComboPropertiesFromTable(properties, &table, QStringLiteral("ID"));
    EXPECT_EQ(properties, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    zelkor::data::MemTable empty;
    fillNames(empty, {});
    zelkor::client::FillComboFromTable(&combo, &empty, QStringLiteral("DTVALUE"));
    EXPECT_EQ(combo.count(), 0);
    EXPECT_THROW(zelkor::client::FillComboFromTable(&combo, &table, QStringLiteral("NOSUCH")), zelkor::data::DataError);
}

// ---- Required fields ----

// A card with two pages and one editor of each kind the check knows.
struct SampleCard {
    QWidget window;
    QTabWidget *pages = new QTabWidget(&window);
    QWidget *page0 = new QWidget;
    QWidget *page1 = new QWidget;
    QLineEdit *name = new QLineEdit(page1);
    QComboBox *phone = new QComboBox(page0);
    QPlainTextEdit *memo = new QPlainTextEdit(page1);
    QDateEdit *birthday = new QDateEdit(page0);
    QTextEdit *intro = new QTextEdit(page1);
    QLineEdit *other = new QLineEdit(page0);

    SampleCard()
    {
        pages->addTab(page0, QStringLiteral("基本"));
        pages->addTab(page1, QStringLiteral("其他"));
        new QVBoxLayout(page0);
        new QVBoxLayout(page1);
        for (QWidget *w : {static_cast<QWidget *>(phone), static_cast<QWidget *>(birthday), static_cast<QWidget *>(other)})
            page0->layout()->addWidget(w);
        for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(memo), static_cast<QWidget *>(intro)})
            page1->layout()->addWidget(w);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pages);
        name->setProperty("tag", 1);
        phone->setProperty("tag", 0);
        phone->setEditable(true);
        birthday->setProperty("tag", 0);
        birthday->setSpecialValueText(QStringLiteral(" "));
        birthday->setMinimumDate(QDate(1900, 1, 1));
        // The memo and the rich editor carry no tag: the page that holds them counts.
        fill();
        window.show();
    }

    void fill()
    {
        name->setText(QStringLiteral("甲公司"));
        phone->setEditText(QStringLiteral("010-1234"));
        memo->setPlainText(QStringLiteral("备注"));
        birthday->setDate(QDate(1990, 5, 1));
        intro->setPlainText(QStringLiteral("简介"));
        other->clear(); // not required
    }

    QList<QWidget *> edits() const { return {phone, name, memo, birthday, intro}; }
    static QStringList labels()
    {
        return {QStringLiteral("电 话:"), QStringLiteral("*客户名称："), QStringLiteral("*备注:"),
                QStringLiteral("* 生日："), QStringLiteral("简介")};
    }
};

TEST(CheckRequiredFields, ABlankEditorShowsItsPageTakesTheFocusAndIsNamed)
{
    SampleCard card;
    const struct {
        const char *name;
        QWidget *edit;
        std::function<void()> blank;
        int page;
        const char *message;
    } cases[] = {
        {"line edit of blanks", card.name, [&] { card.name->setText(QStringLiteral("   ")); }, 1,
         "数据项[客户名称]不能为空，请输入！"},
        {"combo box", card.phone, [&] { card.phone->setEditText(QString()); }, 0, "数据项[电话]不能为空，请输入！"},
        {"memo", card.memo, [&] { card.memo->setPlainText(QStringLiteral("\n ")); }, 1, "数据项[备注]不能为空，请输入！"},
        {"date edit without a date", card.birthday, [&] { card.birthday->setDate(card.birthday->minimumDate()); }, 0,
         "数据项[生日]不能为空，请输入！"},
        {"rich text", card.intro, [&] { card.intro->clear(); }, 1, "数据项[简介]不能为空，请输入！"},
    };
    for (const auto &c : cases) {
        card.fill();
        c.blank();
        card.pages->setCurrentIndex(1 - c.page);
        QString text;
        int pageAtWarning = -1;
        QWidget *focusAtWarning = nullptr;
        AnswerModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            pageAtWarning = card.pages->currentIndex();
            focusAtWarning = card.window.focusWidget();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_TRUE(zelkor::client::CheckRequiredFields(card.edits(), SampleCard::labels(), card.pages)) << c.name;
        EXPECT_EQ(text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(pageAtWarning, c.page) << c.name;
        EXPECT_EQ(focusAtWarning, c.edit) << c.name;
    }
}

TEST(CheckRequiredFields, FilledEditorsPassWithoutAWord)
{
    SampleCard card;
    card.fill();
    bool boxShown = false;
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->reject();
        }
    });
    guard.start();
    EXPECT_FALSE(zelkor::client::CheckRequiredFields(card.edits(), SampleCard::labels(), card.pages));
    EXPECT_FALSE(zelkor::client::CheckRequiredFields(card.edits(), SampleCard::labels(), nullptr));
    EXPECT_FALSE(zelkor::client::CheckRequiredFields({}, {}, nullptr));
    guard.stop();
    EXPECT_FALSE(boxShown);
}

TEST(CheckRequiredFields, TheFirstBlankEditorInListOrderIsReported)
{
    SampleCard card;
    card.fill();
    card.memo->clear();
    card.phone->setEditText(QString());
    QString text;
    AnswerModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(zelkor::client::CheckRequiredFields(card.edits(), SampleCard::labels(), nullptr));
    EXPECT_EQ(text, QStringLiteral("数据项[电话]不能为空，请输入！"));
}

} // namespace gridhelpers_test
