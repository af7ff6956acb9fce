// The report engine against drawing by hand: a 10,000-row list template
// (four text columns, page header, page footer "第 n 页 共 m 页") prepared and
// drawn into a PDF, against QPainter drawing the same texts at the same
// places into the same number of PDF pages in the same run. Also the time to
// the first preview page against the full preparation. The last lines are
// "name: value".
#include "platform/data/memtable.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "platform/report/reportrenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace zelkor;

// Times three engine runs and one hand-drawn run over one table and one template, both built once
// by main. The engine goes first: a preparation cut to one page, a full one, then a full one
// followed by the PDF export. drawByHand then replays the texts and rectangles of that last
// PreparedReport, so it has to run after the engine, and its time holds no data reading or layout.
constexpr int kRows = 10000;

std::unique_ptr<data::MemTable> makeTable()
{
    auto table = std::make_unique<data::MemTable>();
    table->setFields({{QStringLiteral("CODE"), data::FieldType::Text, 20},
                      {QStringLiteral("NAME"), data::FieldType::Text, 40},
                      {QStringLiteral("CITY"), data::FieldType::Text, 40},
                      {QStringLiteral("PHONE"), data::FieldType::Text, 40}});
    table->setLogChanges(false);
    // The guard is a named local so that it lasts through the whole loop. It keeps only a raw
    // pointer, which stays valid when the guard is destroyed because the returned unique_ptr
    // already owns the table.
    const data::ControlsDisabled quiet(table.get());
    for (int i = 1; i <= kRows; ++i) {
        table->insert();
        // Zero-padded to six digits: row 1 gives C000001, row 10000 gives C010000.
        table->setValue(0, QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')));
        table->setValue(1, QStringLiteral("测试客户%1有限公司").arg(i));
        table->setValue(2, i % 2 ? QStringLiteral("杭州") : QStringLiteral("宁波"));
        table->setValue(3, QStringLiteral("0571-%1").arg(80000000 + i));
        table->post();
    }
    return table;
}

report::ReportObject text(const QString &content, const QRectF &rect)
{
    report::ReportObject object;
    object.rect = rect;
    object.props.insert(QStringLiteral("text"), content);
    return object;
}

report::Report listTemplate()
{
    report::Report r;
    report::Band header = report::newBand(QStringLiteral("PageHeader1"), report::BandKind::PageHeader, 0, 10);
    header.objects.append(text(QStringLiteral("客户清单"), QRectF(0, 0, 190, 8)));
    report::Band master = report::newBand(QStringLiteral("MasterData1"), report::BandKind::MasterData, 20, 6);
    // The same "T" appears in the [T.CODE] style placeholders below and in main's ReportDataSet;
    // change all of them together.
    master.dataSet = QStringLiteral("T");
    const QStringList fields{QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("PHONE")};
    // Four columns of 47.5 fill the 190 width used by header and footer: the last starts at 142.5
    // and ends at 190.
    for (int i = 0; i < 4; ++i)
        master.objects.append(text(QStringLiteral("[T.%1]").arg(fields.at(i)), QRectF(i * 47.5, 0, 47.5, 6)));
    report::Band footer = report::newBand(QStringLiteral("PageFooter1"), report::BandKind::PageFooter, 40, 8);
    footer.objects.append(text(QStringLiteral("第 [PAGE#] 页 共 [TOTALPAGES] 页"), QRectF(0, 0, 190, 8)));
    r.bands = {header, master, footer};
    return r;
}

// The same texts at the same places, drawn straight with QPainter.
void drawByHand(const report::PreparedReport &prepared, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter));
    // Declared after the printer, so it is destroyed first and ends the painting before drawByHand
    // returns, inside the caller's timing.
    QPainter painter(&printer);
    // Dots per millimetre, as the item rectangles are taken as millimetres. At 1200 dpi this is
    // about 47.24, making a 47.5 column about 2244 dots wide.
    const double scale = printer.resolution() / 25.4;
    QFont font(report::reportFontFamily());
    // 10 points turned into millimetres (about 3.53), then dots: at 1200 dpi 166.67, cut to 166.
    font.setPixelSize(int(10 * 25.4 / 72 * scale));
    painter.setFont(font);
    for (int page = 0; page < prepared.pages.size(); ++page) {
        // The printer already has its first page once painting begins, so a break here for page 0
        // would leave a blank sheet in front.
        if (page > 0)
            printer.newPage();
        for (const report::PreparedItem &item : prepared.pages.at(page).items) {
            const QRectF r(item.rect.x() * scale, item.rect.y() * scale, item.rect.width() * scale, item.rect.height() * scale);
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, item.text);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin on construction. A non-empty
    // value from the environment wins; otherwise no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const auto table = makeTable();
    const report::ReportDataSets sets{report::ReportDataSet(QStringLiteral("T"), table.get())};
    const report::Report r = listTemplate();

    QElapsedTimer timer;
    timer.start();
    const report::PreparedReport firstPage = report::prepareReport(r, sets, {1});
    const double firstMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    report::PreparedReport prepared = report::prepareReport(r, sets);
    const double prepareMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    // Prepared again inside the timer, so the engine figure covers preparation plus export.
    prepared = report::prepareReport(r, sets);
    QString error;
    report::exportPdf(prepared, dir.filePath(QStringLiteral("engine.pdf")), &error);
    const double engineMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    drawByHand(prepared, dir.filePath(QStringLiteral("painter.pdf")));
    const double painterMs = timer.nsecsElapsed() / 1e6;

    std::printf("rows: %d\n", kRows);
    std::printf("pages: %d\n", int(prepared.pages.size()));
    std::printf("first_preview_page_ms: %.1f\n", firstMs);
    std::printf("full_preparation_ms: %.1f\n", prepareMs);
    std::printf("engine_pdf_ms: %.1f\n", engineMs);
    std::printf("painter_pdf_ms: %.1f\n", painterMs);
    // Above 1 the engine is slower: 300 ms against 200 ms prints 1.50. A zero painter time prints
    // 0.00 instead of dividing.
    std::printf("engine_to_painter_ratio: %.2f\n", painterMs > 0 ? engineMs / painterMs : 0.0);
    // The exit code is 0 only if the limited preparation gave exactly one page and the export left
    // no error text.
    return firstPage.pages.size() == 1 && error.isEmpty() ? 0 : 1;
}
