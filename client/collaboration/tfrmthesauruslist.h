#pragma once
// TFrmThesaurusList: the knowledge base ("知识宝库", form 4001) in a tab of the
// main window. A tree of the knowledge categories, the creation-date range
// and the quick search; the rows come from the data module's dtThesaurusList
// (the knowledge query with the operator's learned marks), narrowed on the
// server by date, category and visibility and locally by the quick search.
// Opening an item to modify or to read marks it learned for the operator.

#include "client/framework/forms/tzkrdatalist.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace zelkor::client {

class TFrmThesaurusList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmThesaurusList(QWidget *parent = nullptr);
    ~TFrmThesaurusList() override;

    QComboBox *cbxDate = nullptr;
    QDateEdit *cxDT1 = nullptr, *cxDT2 = nullptr;
    QLineEdit *cxFastFind = nullptr;
    data::MemTable *dtTreeList = nullptr;

    // The condition text sent as SQLWHERE (after " and ").
    QString BuildWhere() const;
    void QueryList();
    void LoadCategoryTree();
    QString CategoryCode() const { return m_categoryCode; }
    void TreeListFocusedNodeChanged(const QString &key);
    // The quick search: a local filter over the loaded rows.
    void cxFastFindKeyPress();

    // 增加, 修改 and 查看详情 open the knowledge card (the base's).
    void dxBLBDeleteClick() override;
    void dxBLBFindClick() override;
    void cxGrid1DBTableView1DblClick();

    // Writes the operator's learned mark of the item once (no second row).
    static void MarkLearned(int itemId);

protected:
    TZKRDataInfo *CreateCard() override;
    QString CreatorField() const override;
    void ReloadList() override;
    void AfterCard(const CardPresets &presets) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildConditions();
    bool m_firstShow = true;
    QString m_categoryCode;
};

} // namespace zelkor::client
