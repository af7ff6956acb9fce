#pragma once
// TFrmDocMgrInfo: the card of one document ("文档信息", form 3004): category,
// subject, security level, customer, note and extra texts, with its file rows
// (a detail table applied with the document). A file row's file goes to the
// server in the background; the row takes the file's name and server path
// only once every byte has arrived. A deleted row's server file goes after
// the save that removed the row, and only when no other row points at it.

#include "client/framework/forms/tzkrdatainfo.h"

#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelkor::widgets {
class DataBinder;
class DataGrid;
}

namespace zelkor::client {

class DetailPanel;

class TFrmDocMgrInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmDocMgrInfo(QWidget *parent = nullptr);
    ~TFrmDocMgrInfo() override;

    void InitForm();

    data::MemTable *dtDocMgrInfo = nullptr;
    data::MemTable *dtDocDetailInfo = nullptr;

    QLineEdit *EdtUSERNAME = nullptr, *EdtDEPTNAME = nullptr, *EdtCREATEDATE = nullptr;
    QLineEdit *EdtCLIENTNAME = nullptr, *EdtDOCTYPENAME = nullptr, *EdtDOCSUBJECT = nullptr;
    QPushButton *Btn_EdtCLIENTNAME = nullptr, *Btn_EdtDOCTYPENAME = nullptr;
    QComboBox *EdtSAFELEVEL = nullptr;
    QPlainTextEdit *EdtNote = nullptr;
    widgets::DataGrid *cxGridDBTableView2 = nullptr;
    QPushButton *BtnAddDetail = nullptr, *BtnDelDetail = nullptr, *BtnCfgDetail = nullptr;
    // The current file row's kind, file (the ellipsis of "文档名称") and note.
    QComboBox *EdtDOCKIND = nullptr;
    QPushButton *BtnDOCNAME = nullptr;
    QLineEdit *EdtDOCNOTE = nullptr;

    // Asks for the local file to upload; empty: cancelled. The open-file dialog by default.
    std::function<QString()> ChooseLocalFile;

    void BtnAddDetailClick();
    void BtnDelDetailClick();
    void BtnCfgDetailClick();
    void cxGridDBTableView2DOCNAMEPropertiesButtonClick();

protected:
    data::MemTable *MainTable() const override { return dtDocMgrInfo; }
    QList<data::MemTable *> CardTables() const override { return {dtDocMgrInfo, dtDocDetailInfo}; }
    QString ContinueQuestion() const override;
    QString CloseQuestion() const override;
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    bool CheckModule() override;
    void RecordLoaded() override;
    void RecordSaved() override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    std::optional<Picked> pickDocType();
    std::optional<Picked> pickClient();
    bool editedFileRowComplete();
    void buildUi();
    void buildFiles(QWidget *page);
    void buildExtraPage();
    QString uniqueRemoteName(const QString &remote, const QString &ownPath);
    void uploadEnded(int rowId, const QString &localFile, const QString &remote, bool done);
    void deleteUnreferencedFiles();
    void requireFilesOnServer();

    DetailPanel *m_files = nullptr;
    widgets::DataBinder *m_fileBinder = nullptr;
    QStringList m_filesToDelete;  // server files of rows deleted since the last save
};

} // namespace zelkor::client
