// The exports, read back by readers that share no code with ours: pdftotext
// for PDF, openpyxl for Excel, Python's HTML parser for the HTML pages.
#include "reportfixtures.h"

#include "platform/report/pdftextmap.h"
#include "platform/report/reportexport.h"
#include "platform/report/reportpreview.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace reportexport_test {

using namespace zelkor::report;
using namespace zelkor::report::testing;

// Exports prepared reports to PDF, Excel, HTML, JPEG and plain text and checks what a reader finds
// in the files. The fixture prepares a two-page customer list and a temporary folder before each
// test; the tests on shared glyphs build their own report instead. Tests call an export function,
// then pass the file to run, which starts an external reader and returns its output, or open it
// with Qt. A reader that fails yields a text starting with "failed: ", so the expectations on the
// content fail and can show the reason.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished returns false after 60 seconds and also when the program could not be
    // started, so both end up in the same failure text as a nonzero exit code.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ReportExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        table = listTable(40);
        prepared = prepareReport(listReport(QStringLiteral("T")), {ReportDataSet(QStringLiteral("T"), table.get())});
        prepared.title = QStringLiteral("客户清单模板");
        // 30 rows fit on the first page and 10 go to the second; the tests rely on 客户1 and 客户40
        // being on different pages. A failed assertion here keeps the test body from running.
        ASSERT_EQ(prepared.pages.size(), 2);
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    // Owns the rows behind the plain pointer handed to the data set in SetUp.
    std::unique_ptr<zelkor::data::MemTable> table;
    PreparedReport prepared;
};

TEST_F(ReportExport, PdfPagesCarryTheirChineseTexts)
{
    QString error;
    ASSERT_TRUE(exportPdf(prepared, path(QStringLiteral("list.pdf")), &error)) << error.toStdString();
    // The final "-" sends the text to standard output. pdftotext ends a page with a form feed,
    // which the split below uses to tell the pages apart.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path(QStringLiteral("list.pdf")), QStringLiteral("-")});
    // 户, 金 and 页 share their glyphs with the radicals ⼾, ⾦ and ⻚: the
    // reader gets the characters that were drawn all the same.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << text.toStdString();
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("客户清单")));
    // Spaces are removed because the layout mode may place a varying number of them between the
    // drawn parts. The copy is needed as remove changes the string it is called on.
    EXPECT_TRUE(QString(pages.at(0)).remove(QLatin1Char(' ')).contains(QStringLiteral("第1页共2页")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("客户40")));
    EXPECT_TRUE(QString(pages.at(1)).remove(QLatin1Char(' ')).contains(QStringLiteral("第2页共2页")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("宁波")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("420")));
    // The second page starts at row 31. The space after the 1 limits the match to the whole name
    // and keeps longer numbers out.
    EXPECT_FALSE(pages.at(1).contains(QStringLiteral("客户1 ")));
}

// Characters whose glyphs the CJK font shares with radicals or strokes, with
// others around them: a PDF reader finds each text exactly as it was drawn.
const QStringList kSharedGlyphTexts{
    QStringLiteral("操作日志"), QStringLiteral("入户登记"), QStringLiteral("一人一档"), QStringLiteral("日期：2026-12-13"),
    QStringLiteral("金额合计 页码"), QStringLiteral("人员 门户 入口"),
};

// Needs no data set, since the texts are constants. Six lines at a 12 mm pitch end at 70 mm,
// inside the 100 mm title band.
Report sharedGlyphReport()
{
    Report report;
    Band title = newBand(QStringLiteral("ReportTitle1"), BandKind::ReportTitle, 0, 100);
    for (int i = 0; i < kSharedGlyphTexts.size(); ++i)
        title.objects.append(textObject(kSharedGlyphTexts.at(i), QRectF(0, i * 12, 190, 10)));
    // Bold text may come from another font face, so one line checks that its characters are read
    // back correctly too.
    title.objects.last().props.insert(QStringLiteral("bold"), true);
    report.bands = {title};
    return report;
}

// Covers the Unicode blocks for CJK radicals, Kangxi radicals and CJK strokes. They look like
// ordinary ideographs on the page, but a search for 日 (U+65E5) does not find ⽇ (U+2F47). Looking
// at single QChars is enough because these blocks lie below U+10000.
bool hasRadical(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar ch) {
        return (ch.unicode() >= 0x2E80 && ch.unicode() <= 0x2FDF) || (ch.unicode() >= 0x31C0 && ch.unicode() <= 0x31EF);
    });
}

TEST_F(ReportExport, PdfTextIsTheTextDrawnWhereGlyphsAreSharedWithRadicals)
{
    const PreparedReport shared = prepareReport(sharedGlyphReport(), {});
    ASSERT_EQ(shared.pages.size(), 1);
    QString error;
    ASSERT_TRUE(exportPdf(shared, path(QStringLiteral("shared.pdf")), &error)) << error.toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {path(QStringLiteral("shared.pdf")), QStringLiteral("-")});
    for (const QString &drawn : kSharedGlyphTexts) {
        SCOPED_TRACE(drawn.toStdString());
        EXPECT_TRUE(text.contains(drawn)) << text.toStdString();
    }
    EXPECT_FALSE(hasRadical(text)) << text.toStdString();
}

// 打印 in the preview, and in the print dialog the printer "print to file"
// with a PDF file name typed, as a person saves a printed page.
TEST_F(ReportExport, APdfPrintedFromThePreviewReadsAsDrawn)
{
    ReportPreview preview(sharedGlyphReport(), {}, QStringLiteral("操作日志"));
    preview.show();
    const QString file = path(QStringLiteral("printed.pdf"));
    bool answered = false;
    // A named std::function, so that the lambda can schedule itself again. It captures local
    // variables by reference, which works because printReport does not return before the dialog is
    // closed.
    std::function<void()> answer = [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // The dialog may not be open yet when the timer fires, so look again in 10 ms.
            QTimer::singleShot(10, answer);
            return;
        }
        // These are the object names of widgets inside Qt's own print dialog. If either is not
        // found, the dialog is rejected, so that printReport returns and the assertion on answered
        // reports it instead of the test hanging.
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        if (printers && name) {
            printers->setCurrentIndex(printers->count() - 1);  // print to file (PDF)
            name->setText(file);
            answered = true;
        }
        QMetaObject::invokeMethod(dialog, answered ? "accept" : "reject");
    };
    // Has to be queued before printReport, whose modal dialog blocks this function; the timer then
    // fires in the dialog's event loop.
    QTimer::singleShot(0, answer);
    preview.printReport();
    ASSERT_TRUE(answered) << "the print dialog offers printing to a file";
    const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    for (const QString &drawn : kSharedGlyphTexts) {
        SCOPED_TRACE(drawn.toStdString());
        EXPECT_TRUE(text.contains(drawn)) << text.toStdString();
    }
    EXPECT_FALSE(hasRadical(text)) << text.toStdString();
}

TEST(PdfTextMap, RadicalsAndStrokesStandForTheirIdeographs)
{
    struct Case {
        char16_t code;
        char16_t ideograph;
    };
    // Several codes may lead to one ideograph: the radical U+2F00 and the stroke U+31D0 both give
    // U+4E00. Characters that are already ordinary, such as U+65E5 or the letter A, give 0.
    const Case cases[] = {{0x2F47, 0x65E5}, {0x2F00, 0x4E00}, {0x2F0A, 0x5165}, {0x2F08, 0x4EBA}, {0x2EDA, 0x9875},
                          {0x31D0, 0x4E00}, {0x65E5, 0}, {0x0041, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.code, 16).toStdString());
        EXPECT_EQ(EquivalentIdeograph(c.code), c.ideograph);
    }
}

TEST_F(ReportExport, ExcelCellsFollowTheTextsPositions)
{
    QString error;
    ASSERT_TRUE(exportXlsx(prepared, path(QStringLiteral("list.xlsx")), &error)) << error.toStdString();
    // Prints a sheet row as one line with "|" between cells and nothing for an empty cell. A title
    // in the first of four columns therefore reads 客户清单|||, which checks both its column and the
    // sheet's width.
    const QString script = QStringLiteral(
        "import openpyxl,sys\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in ws.iter_rows(values_only=True):\n"
        "    print('|'.join('' if v is None else str(v) for v in row))\n");
    const QStringList rows = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path(QStringLiteral("list.xlsx"))})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(rows.size(), 40);
    EXPECT_TRUE(rows.contains(QStringLiteral("客户清单|||"))) << rows.first().toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("编号|名称|城市|金额")));
    EXPECT_TRUE(rows.contains(QStringLiteral("C00001|客户1|杭州|10.5")));
    EXPECT_TRUE(rows.contains(QStringLiteral("C00040|客户40|宁波|420")));
    EXPECT_TRUE(rows.contains(QStringLiteral("第 2 页 共 2 页|||")));
}

TEST_F(ReportExport, HtmlPagesLinkToEachOther)
{
    QString error;
    QStringList files;
    ASSERT_TRUE(exportHtml(prepared, path(QStringLiteral("list.html")), &error, &files)) << error.toStdString();
    // The first page keeps the name asked for; the second gets _2 before the extension.
    ASSERT_EQ(files, QStringList({path(QStringLiteral("list.html")), path(QStringLiteral("list_2.html"))}));
    // Prints a text that directly follows an opening link as target>text and other texts alone.
    // The target is cleared after one piece of text, so later text is not taken for part of the
    // link.
    const QString script = QStringLiteral(
        "import sys\nfrom html.parser import HTMLParser\n"
        "class P(HTMLParser):\n"
        "    href=None\n"
        "    def handle_starttag(self,tag,attrs):\n"
        "        self.href=dict(attrs).get('href') if tag=='a' else None\n"
        "    def handle_data(self,data):\n"
        "        if data.strip(): print((self.href+'>' if self.href else '')+data.strip())\n"
        "        self.href=None\n"
        "P().feed(open(sys.argv[1],encoding='utf-8').read())\n");
    const QStringList first = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, files.at(0)}).split(QLatin1Char('\n'));
    const QStringList second = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, files.at(1)}).split(QLatin1Char('\n'));
    // With two pages, first and previous lead to list.html and next and last to list_2.html on
    // both pages. At either end, previous or next points to the page itself.
    for (const QString &link : {QStringLiteral("list.html>第一页"), QStringLiteral("list_2.html>下一页"),
                                QStringLiteral("list.html>上一页"), QStringLiteral("list_2.html>最后一页")}) {
        EXPECT_TRUE(first.contains(link)) << link.toStdString();
        EXPECT_TRUE(second.contains(link)) << link.toStdString();
    }
    EXPECT_TRUE(first.contains(QStringLiteral("客户清单模板")));
    EXPECT_TRUE(first.contains(QStringLiteral("客户1")));
    EXPECT_TRUE(second.contains(QStringLiteral("客户40")));
    // contains on a list compares whole entries, so a longer name such as 客户10 would not count as
    // 客户1.
    EXPECT_FALSE(second.contains(QStringLiteral("客户1")));
}

TEST_F(ReportExport, JpegAndTextHoldEveryPage)
{
    QString error;
    QStringList files;
    ASSERT_TRUE(exportJpeg(prepared, path(QStringLiteral("page.jpg")), &error, &files)) << error.toStdString();
    ASSERT_EQ(files.size(), 2);
    for (const QString &file : files) {
        const QImage image(file);
        // 210 mm / 25.4 * 150 is 1240.2 and 297 mm / 25.4 * 150 is 1753.9, both rounded to whole
        // pixels.
        EXPECT_EQ(image.size(), QSize(1240, 1754)) << file.toStdString();  // A4 at 150 dpi
    }
    ASSERT_TRUE(exportText(prepared, path(QStringLiteral("list.txt")), &error));
    QFile text(path(QStringLiteral("list.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Empty parts are kept in this split, so a form feed after the last page would give three
    // parts and fail the count.
    const QStringList pages = QString::fromUtf8(text.readAll()).split(QLatin1Char('\f'));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("C00001  客户1  杭州  10.5\n")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("第 2 页 共 2 页")));
}

TEST_F(ReportExport, AFolderThatCannotBeWrittenIsReported)
{
    const QString missing = path(QStringLiteral("no/such/folder/x"));
    QString error;
    EXPECT_FALSE(exportText(prepared, missing + QStringLiteral(".txt"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法写入文件")));
    // Cleared before the next export, so that the message of the previous one cannot satisfy the
    // check.
    error.clear();
    EXPECT_FALSE(exportXlsx(prepared, missing + QStringLiteral(".xlsx"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法写入文件")));
    error.clear();
    EXPECT_FALSE(exportHtml(prepared, missing + QStringLiteral(".html"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法写入文件")));
}

} // namespace reportexport_test
