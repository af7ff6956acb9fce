#pragma once
// TFrmReportPrint (打印模板设置): the print templates of one form number. The
// user creates, copies, renames, deletes, imports and exports templates,
// marks the system default and this machine's default, chooses a print mode,
// designs a template and previews (and from the preview prints or exports)
// the caller's tables through it. Every change reaches the server at once;
// the designer writes back only through its save hook.

#include "common/tzkrform.h"
#include "platform/widgets/datagrid.h"
#include "platform/report/reportdataset.h"
#include "platform/report/reportmodel.h"

#include <QPointer>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TFrmReportPrint : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmReportPrint(QWidget *parent = nullptr);
    ~TFrmReportPrint() override;

    // The template list of the form number over the caller's tables (each may be null).
    void LoadReports(const QString &formNo, const QString &caption, const QList<data::MemTable *> &tables);
    // The caller's grid, kept for the data-field settings and the aliases.
    void SetGridView(widgets::DataGrid *view) { m_gridView = view; }

    // The field-alias lines of a bound table from its print-field rows
    // (FIELDNAME, FIELDCNAME, ISPRINT); an empty list when there are none.
    static QStringList FieldAliases(const data::MemTable &table, const data::MemTable &fieldRows, bool haveGridView);
    // The report data sets: RMDBDataSet1..5 and 使用单位信息.
    const report::ReportDataSets &DataSets() const { return m_sets; }
    QString FormNumber() const { return m_formNo; }
    // Whether printing shows the printer dialog (the system parameter).
    bool ShowPrinterDialog() const { return m_showPrinterDialog; }

    data::MemTable *DtReport = nullptr;
    data::MemTable *dtDataField = nullptr;
    widgets::DataGrid *cxGrid1 = nullptr;
    QPushButton *btnDesign = nullptr, *btnPrint = nullptr, *BtnAdd = nullptr, *BtnDel = nullptr, *BtnEdit = nullptr,
                *BtnCopyReport = nullptr, *BtnImp = nullptr, *BtnExp = nullptr, *BtnClose = nullptr,
                *btnPrintHidden = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *N10 = nullptr;  // 打印数据项配置

    void FormShow();
    void BtnAddClick();
    void BtnDelClick();
    void BtnEditClick();
    void BtnCopyReportClick();
    void BtnDefaultClick();
    void N15Click();
    void MenuRTypeClick(int mode);
    void BtnImpClick();
    void BtnExpClick();
    void btnDesignClick();
    void btnPrintClick();
    void N10Click();
    void DtReportNewRecord();
    // What 导入模板 and 导出模板 do with the file the user chose.
    bool ImportTemplateFile(const QString &path);
    bool ExportTemplateFile(const QString &path);
    // The file 导出模板 proposes: the template's name in the home folder.
    QString ProposedExportFile() const;

    void SetAllFieldAliases();
    // The current template decoded; false (and the reason shown) when it cannot be read.
    bool LoadTemplate(report::Report *report);
    // The designer's save hook: stores the stream as the current template.
    bool SaveTemplate(const QByteArray &stream);
    // Print mode 1 or 2 applied to a template by its band names.
    static void ApplyPrintMode(report::Report &report, int mode);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    bool hasTemplates() const;
    int currentId() const;
    // The most characters a template's name holds (REPORTNAME's column).
    int reportNameLimit() const;
    void focusId(int id);
    // Reads the templates again, the current one kept; a failure is thrown to the running action.
    void readTemplates();
    // Posts and applies DtReport; on failure cancels and shows the warning (when not empty).
    void rereadTemplates();
    bool applyOrCancel(const QString &failure);
    void markLocalDefault(int id);
    void setLocalDefault(int id, bool ticked);

    // What the person typed for a template that could not be stored (the
    // lost connection, a refusal): the next 新增, or 修改 of that template,
    // starts from it, so that the action run again after the login, or tried
    // again later, keeps the typing.
    struct UnsavedProperties {
        int id = -1;
        QString name;
        int rtype = 0;
        int isDefault = 0;
        int isLocalDefault = 0;
    };
    QString m_unsavedNewName;
    std::optional<UnsavedProperties> m_unsavedProperties;

    QString m_formNo;
    QString m_caption;
    report::ReportDataSets m_sets;
    QPointer<widgets::DataGrid> m_gridView;
    bool m_showPrinterDialog = true;
};

} // namespace zelkor::client
