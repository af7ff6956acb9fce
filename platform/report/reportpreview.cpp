// The preview window.
#include "platform/report/reportpreview.h"

#include "platform/report/pagesetupedit.h"
#include "platform/report/reportexport.h"
#include "platform/report/reportrenderer.h"

#include <QAction>
#include <QScreen>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::report {

// Shows a prepared report in a dialog and lets the person zoom, page, print, change the page setup
// and export. The constructor builds the tool bar and the page view, then prepare() turns the
// template and data sets into pages. Zoom, page and setup changes end in showPage(), which hands
// the view a pointer to one page. That pointer leads into the dialog's own prepared pages, so
// replacing them must be followed by showPage(). Printing and exporting read the same prepared
// pages without preparing them again.
void fitReportWindow(QWidget *window, const QSize &wanted)
{
    const QScreen *screen = window->screen();
    const QSize room = screen ? screen->availableGeometry().size() * 0.9 : wanted;
    // Width and height are limited separately: on a screen with 1024×700 available, a wanted
    // 1000×760 becomes 922×630.
    window->resize(wanted.boundedTo(room));
}

// The current page drawn at the zoom, on a grey desk.
class PageView : public QWidget
{
public:
    explicit PageView(QWidget *parent) : QWidget(parent) {}
    // The page is not owned: the pointer must stay valid until the next call, because each repaint
    // reads it. Null leaves an empty desk of A4 size.
    void setPage(const PreparedPage *page, double zoom)
    {
        m_page = page;
        m_zoom = zoom;
        const QSizeF mm = page ? page->size : QSizeF(210, 297);
        // The extra 20 pixels are the 10-pixel desk border on each side, matching the paper's
        // offset in paintEvent. At zoom 1 and 96 dots per inch an A4 page gives 793 + 20 by 1122 +
        // 20 pixels.
        resize(int(mm.width() * pixelsPerMm()) + 20, int(mm.height() * pixelsPerMm()) + 20);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        if (!m_page)
            return;
        const QRectF paper(10, 10, m_page->size.width() * pixelsPerMm(), m_page->size.height() * pixelsPerMm());
        painter.fillRect(paper, Qt::white);
        renderPage(painter, *m_page, paper);
    }

private:
    // The horizontal resolution serves both directions, so the page keeps its proportions.
    double pixelsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }
    const PreparedPage *m_page = nullptr;
    double m_zoom = 1;
};

namespace {

const QList<QPair<QString, double>> kZooms{
    {QStringLiteral("50%"), 0.5}, {QStringLiteral("75%"), 0.75}, {QStringLiteral("100%"), 1.0},
    {QStringLiteral("150%"), 1.5}, {QStringLiteral("200%"), 2.0}};

// The bar is the connection's context, so a handler capturing the dialog is disconnected once the
// bar is destroyed.
QAction *toolAction(QToolBar *bar, const QString &text, const char *icon, std::function<void()> handler)
{
    QAction *action = bar->addAction(QIcon::fromTheme(QLatin1String(icon)), text);
    QObject::connect(action, &QAction::triggered, bar, std::move(handler));
    return action;
}

} // namespace

ReportPreview::ReportPreview(const Report &report, const ReportDataSets &sets, const QString &title, QWidget *parent)
    : QDialog(parent), m_report(report), m_sets(sets), m_title(title), m_exportFolder(QDir::homePath())
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("cbxZoom"));
    for (const auto &[text, zoom] : kZooms)
        m_zoomBox->addItem(text, zoom);
    // The index is set before the signal is connected. In the other order the change would call
    // showPage() while the page label and the view are still null.
    m_zoomBox->setCurrentIndex(2);
    bar->addWidget(m_zoomBox);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this] { showPage(); });
    toolAction(bar, QStringLiteral("第一页"), "go-first", [this] { setCurrentPage(0); });
    toolAction(bar, QStringLiteral("上一页"), "go-previous", [this] { setCurrentPage(m_page - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(m_pageLabel);
    toolAction(bar, QStringLiteral("下一页"), "go-next", [this] { setCurrentPage(m_page + 1); });
    toolAction(bar, QStringLiteral("最后一页"), "go-last", [this] { setCurrentPage(int(m_prepared.pages.size()) - 1); });
    bar->addSeparator();
    toolAction(bar, QStringLiteral("打印"), "document-print", [this] { printReport(); });
    toolAction(bar, QStringLiteral("页面设置"), "document-properties", [this] { pageSetup(); });
    toolAction(bar, QStringLiteral("导出"), "document-export", [this] { exportReport(); });
    toolAction(bar, QStringLiteral("保存为Excel"), "x-office-spreadsheet", [this] { saveToExcel(); });
    bar->addSeparator();
    toolAction(bar, QStringLiteral("退出"), "application-exit", [this] { reject(); });
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll);
    fitReportWindow(this, QSize(1000, 760));
    // This comes last because showPage() uses the zoom box, the label and the view.
    prepare();
}

ReportPreview::~ReportPreview() = default;

// Replaces the pages and returns to the first one, since a new page setup can change their number.
// The view's old pointer is stale from the assignment until showPage() replaces it, so nothing may
// repaint in between.
void ReportPreview::prepare()
{
    m_prepared = prepareReport(m_report, m_sets);
    m_prepared.title = m_title;
    m_page = 0;
    showPage();
}

// Out-of-range numbers are clamped, which lets the navigation buttons pass m_page - 1 or m_page +
// 1 unchecked. With 5 pages, 7 becomes 4 and -1 becomes 0; without pages the result is 0.
void ReportPreview::setCurrentPage(int page)
{
    m_page = qBound(0, page, qMax(0, int(m_prepared.pages.size()) - 1));
    showPage();
}

double ReportPreview::zoom() const
{
    return m_zoomBox->currentData().toDouble();
}

// Only the factors listed in kZooms can be set: 1.5 is found and selected, while 1.25 is not found
// and leaves the zoom as it was. A changed index redraws the page through the combo box's signal.
void ReportPreview::setZoom(double zoom)
{
    const int index = m_zoomBox->findData(zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
}

void ReportPreview::showPage()
{
    const int count = int(m_prepared.pages.size());
    // m_page counts from 0 and the label from 1; an empty report shows 0 / 0.
    m_pageLabel->setText(QStringLiteral(" 第 %1 / %2 页 ").arg(count ? m_page + 1 : 0).arg(count));
    m_view->setPage(count ? &m_prepared.pages.at(m_page) : nullptr, zoom());
}

// With the dialog enabled, the person picks the printer or a file and may cancel. With it
// disabled, the default printer is used, or the PDF offer appears when there is none. A failure
// after that ends either in the PDF offer or in a warning.
void ReportPreview::printReport()
{
    const bool noPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    if (m_showPrintDialog) {
        // Without a printer the dialog offers its own way: printing to a file.
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (dialog.exec() != QDialog::Accepted)
            return;
    } else if (noPrinter) {
        offerPdfWithoutPrinter();
        return;
    }
    if (printPages(m_prepared, printer))
        return;
    // Printing failed with no printer and no output file, so there is no target to name in a
    // warning. If a file had been chosen, the warning below names that file instead.
    if (noPrinter && printer.outputFileName().isEmpty()) {
        offerPdfWithoutPrinter();
        return;
    }
    const QString where = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    QMessageBox::warning(this, QStringLiteral("打印"), QStringLiteral("无法打印到“%1”，请检查打印机后重试！").arg(where));
}

// The pages would go nowhere: say so and offer to keep them as a PDF file.
void ReportPreview::offerPdfWithoutPrinter()
{
    const auto answer = QMessageBox::question(this, QStringLiteral("打印"), kNoPrinterQuestion,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        savePdf();
}

void ReportPreview::pageSetup()
{
    // The edit works on the dialog's own copy of the template, so the caller's report keeps its
    // page setup. Pages are prepared again only when the editor returns true.
    if (editPageSetup(m_report.page, this))
        prepare();
}

bool ReportPreview::exportFile(const QString &path)
{
    // Only the part after the last dot counts, in lower case: "list.v2.XLSX" is written as xlsx.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString error;
    bool written = false;
    if (suffix == QLatin1String("txt"))
        written = exportText(m_prepared, path, &error);
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        written = exportJpeg(m_prepared, path, &error);
    else if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        written = exportHtml(m_prepared, path, &error);
    else if (suffix == QLatin1String("xlsx"))
        written = exportXlsx(m_prepared, path, &error);
    else if (suffix == QLatin1String("pdf"))
        written = exportPdf(m_prepared, path, &error);
    else
        error = QStringLiteral("不支持导出为“.%1”文件。").arg(suffix);
    // An unknown suffix arrives here too, with its own message, so each failure shows one warning
    // and returns false.
    if (!written)
        QMessageBox::warning(this, QStringLiteral("导出"), error);
    return written;
}

namespace {

// A file name from the title without the characters a path cannot hold.
QString proposedName(const QString &folder, const QString &title, const QString &suffix)
{
    // The title may hold characters that would split or spoil a path: "A/B:2" with ".pdf" proposes
    // "A_B_2.pdf". An empty title falls back on a fixed name, so the proposal is never a bare
    // suffix.
    QString name = title;
    for (QChar bad : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        name.replace(bad, u'_');
    return QDir(folder).filePath((name.isEmpty() ? QStringLiteral("报表") : name) + suffix);
}

} // namespace

void ReportPreview::exportReport()
{
    QString filter;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出"), proposedName(m_exportFolder, m_title, QStringLiteral(".pdf")),
        QStringLiteral("PDF文件(*.pdf);;Excel文件(*.xlsx);;HTML文件(*.html);;JPEG图片(*.jpg);;文本文件(*.txt)"), &filter);
    // A cancelled dialog returns an empty path, and nothing is written.
    if (!path.isEmpty())
        exportFile(path);
}

void ReportPreview::saveAs(const QString &caption, const QString &suffix, const QString &filter)
{
    const QString path = QFileDialog::getSaveFileName(this, caption, proposedName(m_exportFolder, m_title, suffix), filter);
    // exportFile() picks the format by suffix, so a missing one is added first: "list" becomes
    // "list.xlsx", and "list.v2" becomes "list.v2.xlsx". "LIST.XLSX" stays as typed.
    if (!path.isEmpty())
        exportFile(path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix);
}

void ReportPreview::savePdf()
{
    saveAs(QStringLiteral("保存为PDF文件"), QStringLiteral(".pdf"), QStringLiteral("PDF文件(*.pdf)"));
}

void ReportPreview::saveToExcel()
{
    saveAs(QStringLiteral("保存为Excel"), QStringLiteral(".xlsx"), QStringLiteral("Excel文件(*.xlsx)"));
}

} // namespace zelkor::report
