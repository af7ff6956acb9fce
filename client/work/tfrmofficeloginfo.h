#pragma once
// TFrmOfficeLogInfo: the card of one OFFICELOGINFO row ("办公日志", form 3001):
// an office log, a customer's contact record, a reminder or a to-do. On the
// base card it adds the schedule panel and its change rules, the problems of
// the log (a detail table applied with the log), the category and customer
// pickers and the rich-text body.
//
// Openers reach it through FormRegistry by class name; besides the record id,
// mode and navigation table the request may carry (WindowRequest::extra):
// "presetClient" (true) with "CLIENTID", "CLIENTNAME", "CREATEUSER",
// "CLIENTDEPT", "CLIENTSTATE" for a new row bound to a customer,
// "clientReadOnly" (true) and "caption" ("跟踪记录", "提醒记录").

#include "client/framework/forms/tzkrdatainfo.h"

#include <QVariantMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zelkor::widgets {
class DataBinder;
class DataGrid;
class DateTimeEditor;
class RichTextEditor;
}

namespace zelkor::client {

class DetailPanel;

class TFrmOfficeLogInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmOfficeLogInfo(QWidget *parent = nullptr);

    // The request's extras (preset customer, read-only customer, caption), before InitForm.
    void SetRequestExtras(const QVariantMap &extra);
    void InitForm();

    data::MemTable *dtOfficeLogInfo = nullptr;
    data::MemTable *dtOffProblem = nullptr;

    QWidget *pnlTop = nullptr;
    QLineEdit *EdtUSERNAME = nullptr, *EdtDEPTNAME = nullptr, *EdtCREATETIME = nullptr;
    QLineEdit *EdtCLIENTNAME = nullptr, *EdtLOGTYPENAME = nullptr, *EdtSUBJECT = nullptr;
    QPushButton *Btn_EdtCLIENTNAME = nullptr, *Btn_EdtLOGTYPENAME = nullptr;
    QComboBox *EdtPRIORITYLEVEL = nullptr, *EdtPROCSTATE = nullptr, *EdtISREMINDER = nullptr;
    widgets::DateTimeEditor *EdtSTARTTIME = nullptr, *EdtENDTIME = nullptr;
    QWidget *pnlIsReminder = nullptr;
    QComboBox *EdtDAYTYPE = nullptr, *EdtDAYNAME = nullptr;
    widgets::DateTimeEditor *EdtDayDateTime = nullptr;
    widgets::DateTimeEditor *EdtDayTime = nullptr;
    widgets::DataGrid *cxGridDBTableView2 = nullptr;
    QPushButton *BtnAddDetail = nullptr, *BtnDelDetail = nullptr;
    QPlainTextEdit *EdtDONE = nullptr;
    widgets::RichTextEditor *rve = nullptr;
    QWidget *cxExtra = nullptr;  // 附加信息
    QLineEdit *EdtEXTEXT1 = nullptr, *EdtEXTEXT2 = nullptr, *EdtEXTEXT3 = nullptr, *EdtEXTEXT4 = nullptr;

    bool PresetClient = false;

    void BtnAddDetailClick();
    void BtnDelDetailClick();
    void EdtISREMINDERPropertiesEditValueChanged();
    void EdtDAYTYPEPropertiesEditValueChanged();

protected:
    data::MemTable *MainTable() const override { return dtOfficeLogInfo; }
    QString UnsavedRecord() const override { return QStringLiteral("当前记录"); }
    QList<data::MemTable *> CardTables() const override { return {dtOfficeLogInfo, dtOffProblem}; }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    bool BeforePost() override;
    void BeforeSave() override;
    void RecordSaved() override;
    void RecordLoaded() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void buildTop();
    QWidget *buildProblems();
    void keepProblemsInSight();
    void buildExtraPage();
    void showSchedule(const QString &kind, const QVariant &dayName, const QVariant &dayTime);
    void fillDayItems(const QString &kind, const QString &current);
    void writeSchedule();
    std::optional<Picked> pickLogType();
    std::optional<Picked> pickClient();
    // The problems the card reads (and reads again after a save): those of the log.
    void readProblemsOf(int logId);
    void focusFirstEditor();
    // The solution memo is bound to the current problem only while there is
    // one; typed without one, the text stays in the memo, the user is told to
    // add a problem first, and the problem added next takes it.
    bool hasProblemRow() const;
    void followProblemRow();
    void solutionTyped();

    QVariantMap m_preset;
    bool m_clientReadOnly = false;
    bool m_loading = false;
    DetailPanel *m_problems = nullptr;
    widgets::DataBinder *m_problemBinder = nullptr;
    bool m_settingSolution = false;
    bool m_toldAddProblem = false;
};

} // namespace zelkor::client
