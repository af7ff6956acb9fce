#pragma once
// TFrmReportDataField (打印数据项配置): per form number the printable data sets
// of the print-template window and, per data set, its fields with a caption
// and a print flag, kept in REPORTDATASET and REPORTDATAFIELD. The first
// opening for a form number creates the rows from the caller's tables and
// grid; 初始化 adds what is missing; the configuration can be exported to and
// imported from a text file.

#include "common/tzkrform.h"
#include "platform/widgets/datagrid.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TFrmReportDataField : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmReportDataField(QWidget *parent = nullptr);
    ~TFrmReportDataField() override;

    void SetArguments(const QString &formNo, const QString &caption, const QList<data::MemTable *> &dataSets,
                      widgets::DataGrid *gridView);
    void LoadDataSets();
    // Adds the missing data sets and fields; false when the server refused them.
    bool InitDataSets();
    bool AddDataSetFields(data::MemTable *dataSet, const QString &name);

    data::MemTable *dtDataSet = nullptr;
    data::MemTable *dtDataField = nullptr;
    QComboBox *cbxDataSet = nullptr;
    QLabel *lbEditDataset = nullptr;
    QLabel *lbDeleteDataSet = nullptr;
    widgets::DataGrid *cxGrid1 = nullptr;
    QPushButton *btnSave = nullptr, *btnIniData = nullptr, *btnImp = nullptr, *btnExp = nullptr, *btnClose = nullptr;

    void cbxDataSetPropertiesChange();
    void btnSaveClick();
    void btnIniDataClick();
    void lbEditDatasetClick();
    void lbDeleteDataSetClick();
    void btnImpClick();
    void btnExpClick();
    // The configuration text of the shown data set, and its import.
    QByteArray ExportText() const;
    bool ImportText(const QByteArray &bytes);

private:
    void buildUi();
    void fillDataSetBox();
    bool apply();
    void cancelPending();
    // The caption of the caller's grid column bound to a field, and whether it is hidden.
    QString gridCaption(const QString &field, bool *hidden) const;

    QString m_formNo;
    QString m_caption;
    QList<QPointer<data::MemTable>> m_dataSets;
    QPointer<widgets::DataGrid> m_gridView;
    QStringList m_notPrinted;
    bool m_filling = false;
};

// Opens the dialog modally on the caller's data sets 1 to 5 (each may be
// null) and grid (may be null).
void ShowReportDataField(const QString &formNo, const QString &caption, const QList<data::MemTable *> &dataSets,
                         widgets::DataGrid *gridView);

} // namespace zelkor::client
