#pragma once
// TFrmAnnounceInfo: the announcement card ("系统公告发布", form 1005): releaser
// and department pickers, state and type, subject, the validity window and
// the rich-text body (CONTENT). The main window's panel opens it read-only
// (mode 3) without a list; the announcement list opens it in every mode.
// Start and end times are stored as 'yyyy-mm-dd hh:mm:ss' texts, which the
// panel compares with the time now.

#include "client/framework/forms/tzkrdatainfo.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelkor::widgets {
class DateTimeEditor;
class RichTextEditor;
}

namespace zelkor::client {

class TFrmAnnounceInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmAnnounceInfo(QWidget *parent = nullptr);

    static constexpr const char *kTimeFormat = "yyyy-MM-dd HH:mm:ss";

    data::MemTable *dtAnnounceInfo = nullptr;
    QLineEdit *EdtRELEASETIME = nullptr, *EdtOPERUSER = nullptr, *EdtRELEASEUSER = nullptr;
    QLineEdit *EdtDEPTNAME = nullptr, *EdtSUBJECT = nullptr;
    QPushButton *Btn_EdtRELEASEUSER = nullptr, *Btn_EdtDEPTNAME = nullptr;
    QComboBox *EdtANNSTATE = nullptr, *EdtANNTYPE = nullptr;
    widgets::DateTimeEditor *EdtSTARTTIME = nullptr, *EdtENDTIME = nullptr;
    widgets::RichTextEditor *rve = nullptr;

    void InitForm();

protected:
    data::MemTable *MainTable() const override { return dtAnnounceInfo; }
    QString UnsavedRecord() const override { return QStringLiteral("当前系统公告"); }
    QString KeyField() const override { return QStringLiteral("ANNID"); }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    bool CheckModule() override;
    void BeforeSave() override;
    void RecordLoaded() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    std::optional<Picked> pickReleaser();
    std::optional<Picked> pickDepartment();
    bool m_loading = false;
};

} // namespace zelkor::client
