#pragma once
// TFrmWorkSummaryInfo: "工作总结信息", the card of one work summary: type,
// subject, period, completion ratio, five free texts, its items and the link
// to the plan it reports on. "调用计划" links a plan picked in the plan picker
// and copies the plan's period and pending items. Every successful save
// submits the summary to its approval flow.

#include "client/framework/forms/tzkrdatainfo.h"

#include <QDate>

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

class TFrmWorkSummaryInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmWorkSummaryInfo(QWidget *parent = nullptr);

    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    data::MemTable *dtWorkSummaryInfo = nullptr;
    data::MemTable *dtWorkSummaryDetail = nullptr;
    data::MemTable *dtWorkPlanDetail = nullptr;  // the linked plan's pending items, only read

    QComboBox *EdtSUMMTYPE = nullptr;
    QLineEdit *EdtSUMMSUBJECT = nullptr;
    QLineEdit *EdtPLANSUBJECT = nullptr;  // 调用计划
    QLineEdit *EdtCURPHASENAME = nullptr;
    widgets::DataGrid *cxGridDetail = nullptr;
    QLineEdit *EdtDETAILCONTEXT = nullptr;
    QComboBox *EdtDETAILSTATE = nullptr, *EdtDEGREETYPE = nullptr;
    QPushButton *BtnAddDetail = nullptr, *BtnDelDetail = nullptr, *BtnCfgDetail = nullptr;

    void InitForm();
    void EdtSUMMTYPEPropertiesChange();
    void tbAddCopyClick() override;  // 调用计划
    // Links the plan and copies its period and pending items.
    void UsePlan(int planId);
    void BtnAddDetailClick();
    void BtnDelDetailClick();
    void BtnCfgDetailClick();

protected:
    data::MemTable *MainTable() const override { return dtWorkSummaryInfo; }
    QString Noun() const override { return QStringLiteral("总结"); }
    QList<data::MemTable *> CardTables() const override { return {dtWorkSummaryInfo, dtWorkSummaryDetail}; }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    bool CheckModule() override;
    void RecordLoaded() override;
    void RecordSaved() override;

private:
    void buildUi();
    bool appendItem();
    bool postSummaryForItems();
    widgets::DataBinder *m_itemBinder = nullptr;
    bool m_loading = false;
};

} // namespace zelkor::client
