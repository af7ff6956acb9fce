#pragma once
// TFrmWorkPlanInfo: "工作计划信息", the card of one work plan (a year, month,
// week or day plan of one employee) with three item grids: the pending items
// (WORKDETAILINFOOLD), the confirmed and the extra items (WORKDETAILINFO,
// STATE 1 and 2). The plan and all its items are saved in one update; every
// successful save submits the plan to its approval flow. Choosing a plan type
// gives the subject its mask and prefills subject and period.

#include "client/framework/forms/tzkrdatainfo.h"

#include <QDate>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelkor::widgets {
class DataBinder;
class DateTimeEditor;
class DataGrid;
}

namespace zelkor::client {

class DetailPanel;

class TFrmWorkPlanInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmWorkPlanInfo(QWidget *parent = nullptr);

    // Today, for the prefill of subjects and periods (the computer's date by default).
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    data::MemTable *dtWorkPlanInfo = nullptr;
    data::MemTable *dtWorkPlanDetail = nullptr;  // pending items
    data::MemTable *DAMemDataTable1 = nullptr;   // confirmed items
    data::MemTable *DAMemDataTable2 = nullptr;   // extra items

    QLineEdit *EdtCREATEUSER = nullptr, *EdtDEPTNAME = nullptr, *EdtCREATEDATE = nullptr;
    QComboBox *EdtPLANTYPE = nullptr;
    QLineEdit *EdtPLANSUBJECT = nullptr;
    widgets::DateTimeEditor *EdtSTARTTIME = nullptr, *EdtENDTIME = nullptr;
    QLineEdit *EdtCURPHASENAME = nullptr;
    widgets::DataGrid *cxGridDetail = nullptr, *cxGridConfirmed = nullptr, *cxGridExtra = nullptr;
    QComboBox *EdtDEGREETYPE = nullptr;
    QLineEdit *EdtDETAILCONTEXT = nullptr, *EdtConfirmedContext = nullptr, *EdtExtraContext = nullptr;
    QPushButton *BtnAddDetail = nullptr, *BtnDelDetail = nullptr, *cxButton1 = nullptr, *cxButton2 = nullptr,
                *cxButton4 = nullptr, *cxButton5 = nullptr;

    void InitForm();
    void EdtPLANTYPEPropertiesChange();
    void BtnAddDetailClick();
    void BtnDelDetailClick();
    void cxButton1Click();  // 确认
    void cxButton2Click();  // 补充
    void cxButton4Click();  // extra 添加
    void cxButton5Click();  // extra 删除

protected:
    data::MemTable *MainTable() const override { return dtWorkPlanInfo; }
    QString Noun() const override { return QStringLiteral("计划"); }
    QList<data::MemTable *> CardTables() const override;
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    bool CheckModule() override;
    void RecordLoaded() override;
    void RecordSaved() override;
    // An item being typed counts as unsaved too: it is posted (a blank one dropped) before the close question.
    void reject() override;

private:
    void buildUi();
    QWidget *buildItems();
    void appendItem(data::MemTable *table, int state);
    // Applies the plan row (with its items) without a submission or a message.
    void storePlan();
    void storeNewPlan();
    bool deleteItem(data::MemTable *table);

    QList<widgets::DataBinder *> m_itemBinders;
    bool m_loading = false;
};

} // namespace zelkor::client
