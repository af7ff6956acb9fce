#pragma once
// TFrmNewsCommList: the message list ("消息沟通", form 3005) in a tab of the
// main window: one line per message and receiver that the operator sent or
// received, by creation date, read state and content. The server reads only
// the operator's lines (the WHERE of the shared SMSLIST table, which every
// refresh keeps); dates, read state and search are a local filter.

#include "client/framework/forms/tzkrdatalist.h"

#include "client/collaboration/messagequeries.h"

class QButtonGroup;
class QLineEdit;

namespace zelkor::client {

class ListPeriod;

class TFrmNewsCommList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmNewsCommList(QWidget *parent = nullptr);

    ListPeriod *period = nullptr;  // 创建时间, the last month at first
    QButtonGroup *RadioGroup1 = nullptr;  // 未读消息, 全部消息, 已读消息
    QLineEdit *cxFastFind = nullptr;

    void QueryList();
    ReadState SelectedReadState() const;

    void dxBLBAddClick() override;     // 发送(A)
    void dxBLBModifyClick() override;  // 阅读(M)
    void dxBLBBrowserClick() override; // a double click does nothing here
    void dxBLBBtn1Click();             // 导出消息

protected:
    TZKRDataInfo *CreateCard() override;
    void RunCard(const CardPresets &presets) override;
    void FirstShow() override;

private:
    void buildConditions();
    void showListColumns();
    void refreshAndLocate(const QVariantList &key);
};

} // namespace zelkor::client
