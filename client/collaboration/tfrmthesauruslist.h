#pragma once
// TFrmThesaurusList: the knowledge base ("知识宝库", form 4001) in a tab of the
// main window. A tree of the knowledge categories, the creation-date range
// and the quick search; the rows come from the data module's dtThesaurusList
// (the knowledge query with the operator's learned marks), narrowed on the
// server by date, category and visibility and locally by the quick search.
// Opening an item to modify or to read marks it learned for the operator.

#include "client/framework/forms/tzkrdatalist.h"

#include <QHash>
#include <QSet>

#include <optional>

class QLineEdit;

namespace zelkor::client {

class ListPeriod;

class TFrmThesaurusList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmThesaurusList(QWidget *parent = nullptr);

    ListPeriod *period = nullptr;  // 创建时间, this month at first; a preset chosen queries
    QLineEdit *cxFastFind = nullptr;

    // The condition text sent as SQLWHERE (after " and ").
    QString BuildWhere() const;
    void QueryList();
    // The quick search: a local filter over the loaded rows.
    void cxFastFindKeyPress();

    // 增加, 修改 and 查看详情 open the knowledge card (the base's).
    void dxBLBDeleteClick() override;

    // Writes the operator's learned mark of the item once (no second row).
    static void MarkLearned(int itemId);

protected:
    TZKRDataInfo *CreateCard() override;
    void InitializeCard(TZKRDataInfo *card) override;
    QString CreatorField() const override;
    void ReloadList() override;
    void AfterCard(const CardPresets &presets) override;
    void FirstShow() override;

private:
    QSet<int> m_relearned;  // the last card's items to be learned again
    QHash<int, int> m_savedAsNew;  // the last card's items saved as new: the list's id, the stored one
};

} // namespace zelkor::client
