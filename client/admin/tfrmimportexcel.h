#pragma once
// TFrmImportExcel: the Excel import ("数据导入") of employees ("1012") and
// customers ("2001"). The user picks a workbook and a sheet, maps target
// fields to sheet columns (a scheme per target in IMPORTSCHEME and
// IMPORTFIELD), may preview and edit the sheet rows in memory, and runs the
// import: each sheet row becomes a new row of the target or gets its failure
// text in the result column "导入情况"; the new rows go to the server in one
// delta at the end.

#include "client/admin/adminform.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::workbook {
class Workbook;
}

namespace zelkor::client {

class EditGrid;

class TFrmImportExcel : public AdminForm
{
    Q_OBJECT
public:
    explicit TFrmImportExcel(QWidget *parent = nullptr);
    ~TFrmImportExcel() override;

    // Set by the opener.
    QString TargetFormNo;
    QString TargetTable;
    QString CaptionText;
    bool SaveOnFinish = false;
    // Rows were saved.
    bool Imported = false;

    int SchemeID = 0;
    QStringList SheetColumns;  // an empty entry, then the columns of the sheet last opened

    void LoadScheme();
    void OpenTargetTable();
    void LoadFieldRows();
    void RefreshFieldRows();
    // Opens the workbook (the file dialog's choice); false after telling the user.
    bool OpenWorkbook(const QString &path);
    bool OpenSheet(const QString &name);
    QString CheckFieldMapping();
    void btnFieldMatchClick();
    bool btnSaveSchemeClick();
    void btnImportClick();
    // The context menu's operations on the mapping rows.
    void SetRequired(bool required);
    void RenameField(const QString &caption);
    void DeleteField();
    void MoveField(int step);
    bool ImportMappingFile(const QString &path);
    bool ExportMappingFile(const QString &path);
    // The preview: deletes the current sheet row from memory.
    void btnDeleteClick();

    data::MemTable *dtImportScheme = nullptr;
    data::MemTable *DtImportField = nullptr;
    data::MemTable *dtData = nullptr;
    data::MemTable *ExistingRows = nullptr;
    data::MemTable *AdoExcel = nullptr;  // the sheet's rows, with ImportResult first

    QLabel *lbCaption = nullptr;
    QLineEdit *edtFile = nullptr;
    QPushButton *btnSelect = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cbExcelSheet = nullptr;
    QWidget *P_Grid1 = nullptr;
    QWidget *P_Grid2 = nullptr;
    EditGrid *cxGrid1DBTableView1 = nullptr;
    widgets::DataGrid *cxGrid2DBTableView1 = nullptr;
    QLabel *lbParam = nullptr;
    QLabel *lbFlag = nullptr;
    QWidget *pnlOptions = nullptr;
    QCheckBox *cxCheckBox1 = nullptr;
    QCheckBox *cxCheckBox2 = nullptr;
    QPushButton *btnFieldMatch = nullptr, *btnSaveScheme = nullptr, *btnViewExcel = nullptr, *btnImport = nullptr,
                *btnClose = nullptr, *btnDelete = nullptr, *btnSave = nullptr, *btnCloseExcel = nullptr;
    QMenu *PopupMenu1 = nullptr;

    // The text the required test reads, the mapping pairs: for tests and the run.
    QList<std::pair<QString, QString>> MappingPairs() const;

protected:
    void FirstShow() override;

private:
    void buildUi();
    void buildMenu();
    bool applyRows(data::MemTable *table, const QString &what);
    bool applyFieldRows();
    // Writes one value into the current field row (edit, set, post).
    void setFieldValue(const QString &field, const QVariant &value);
    // Moves to the row of a target field (named in any letter case); false when there is none.
    bool locateFieldRow(const QString &name);
    bool applyScheme();
    QString labelOf(const QString &field) const;
    bool isVisibleField(const QString &field) const;
    int requiredMark(const QString &field) const;
    // A field every imported row must fill from the sheet: the table or the card requires it.
    bool isForcedRequired(const QString &field) const;
    // Adds the row of a required field that the scheme lacks and sets every such row's mark.
    void markForcedRows();
    // Refuses, with the reason, a change that would drop the current row's required mark.
    bool currentRowForced(const QString &action);
    void showResultView();
    // Widths of the preview's columns from their first rows' texts; the result column up to resultMost.
    void fitPreviewColumns(int resultMost);
    void setPickColumns();
    QString duplicateKey(data::MemTable *table, int row) const;
    QStringList keyFields() const;
    int fieldRowCount() const;
    bool BuildDuplicateFilter();
    // The key fields of the row being appended to the target, as the duplicate test compares them.
    QString appendedKey() const;
    void ShowImportResult(int count);
    // A sheet row with nothing in any cell (the result column aside): no record.
    bool isBlankSheetRow(int row) const;
    // The sheet's records: its rows without the blank ones.
    int sheetRecordCount() const;
    // Writes "导入失败，" and the reason beside every row of this run that was
    // headed for the target (appended, not saved) and every row not reached yet.
    void markNotImported(const QString &reason, int firstUnreached);
    // Takes the run's new departments that no row to be saved names out of its change set.
    void dropUnnamedDepartments();

    std::unique_ptr<workbook::Workbook> m_book;
    QHash<QString, QString> m_labels;   // by upper-case field
    QSet<QString> m_hidden;             // upper-case fields not shown
    QHash<QString, int> m_required;     // upper-case field → 1/0
    QSet<QString> m_forced;             // upper-case fields the table or the card requires
    QSet<QString> m_existingKeys;
    bool m_sheetOpen = false;
    QList<int> m_appendedRows;     // the sheet rows of the run's appended target rows
    int m_renumbered = 0;          // appended customers whose sheet 客户编码 the automatic number replaced
    // The departments the run's employees name that are not stored yet: saved
    // with the employees, in the run's one change set.
    std::unique_ptr<data::MemTable> m_newDepartments;
};

} // namespace zelkor::client
