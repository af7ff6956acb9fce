#pragma once
// TFrmAnnounceList: the announcements ("系统公告管理", form 1005) in a tab of the
// main window, by release time over the data module's dtAnnounceList; the
// release-day range is a local filter.

#include "client/framework/forms/tzkrdatalist.h"

namespace zelkor::client {

class ListPeriod;

class TFrmAnnounceList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmAnnounceList(QWidget *parent = nullptr);

    ListPeriod *period = nullptr;  // 发布时间, this month at first

    void QueryList();

    // 增加, 修改 and 查看详情 open the announcement card (the base's).
    void dxBLBDeleteClick() override;

protected:
    QString KeyField() const override { return QStringLiteral("ANNID"); }
    QString CreatorField() const override { return QStringLiteral("OPERUSERID"); }
    TZKRDataInfo *CreateCard() override;
    void InitializeCard(TZKRDataInfo *card) override;
    void AfterCard(const CardPresets &presets) override;
    void FirstShow() override;

private:
    void showListColumns();
};

} // namespace zelkor::client
