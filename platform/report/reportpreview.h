#pragma once
// The preview of a prepared report: zoom, page navigation, print (with the
// printer dialog when the caller asks for it), page setup (which prepares
// the pages again), export (text, JPEG, HTML, Excel, PDF by the file's
// suffix), save to Excel and exit. The template's name is in the title and
// names the print job.

#include "platform/report/reportdataset.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportmodel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;

namespace zelkor::report {

class PageView;

// Resizes a report window to the wanted size, or to nine tenths of its
// screen where that is smaller (so it fits from 1024×700 up).
void fitReportWindow(QWidget *window, const QSize &wanted);

// What 打印 asks on a machine without a printer.
inline const QString kNoPrinterQuestion = QStringLiteral("没有可用的打印机，是否将报表保存为PDF文件？");

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const Report &report, const ReportDataSets &sets, const QString &title, QWidget *parent = nullptr);
    ~ReportPreview() override;

    void setShowPrintDialog(bool show) { m_showPrintDialog = show; }
    bool showPrintDialog() const { return m_showPrintDialog; }

    const PreparedReport &prepared() const { return m_prepared; }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    double zoom() const;
    void setZoom(double zoom);

    // The handlers of the tool bar.
    void printReport();
    void pageSetup();
    void exportReport();
    void saveToExcel();
    // The pages as a PDF file the person names (what 打印 offers without a printer).
    void savePdf();
    // Writes the pages to path by its suffix (.txt, .jpg, .html, .xlsx,
    // .pdf); false with a warning shown when it cannot.
    bool exportFile(const QString &path);
    // The folder the export dialogs start in.
    void setExportFolder(const QString &folder) { m_exportFolder = folder; }

private:
    // The save dialog for one kind of file; the pages go to the file named, its suffix added when missing.
    void saveAs(const QString &caption, const QString &suffix, const QString &filter);
    void offerPdfWithoutPrinter();
    void prepare();
    void showPage();

    Report m_report;
    ReportDataSets m_sets;
    PreparedReport m_prepared;
    QString m_title;
    QString m_exportFolder;
    bool m_showPrintDialog = true;
    int m_page = 0;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
};

} // namespace zelkor::report
