#pragma once
// TFrmDocMgrList: the documents ("文档信息管理", form 3004) in a tab of the
// main window: a category tree of "文档类别", the date range and the customer
// box, the document grid over the data module's dtDocMgrList, and below it the
// focused document's file rows with "下载". The date range and visibility go
// to the server as the WHERE of the list; category and customer narrow it locally.

#include "client/framework/forms/tzkrdatalist.h"

#include <functional>

class QPushButton;

namespace zelkor::client {

class ListClientBox;
class ListPeriod;

class TFrmDocMgrList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmDocMgrList(QWidget *parent = nullptr);
    ~TFrmDocMgrList() override;

    ListPeriod *period = nullptr;      // 创建日期, the last month at first
    ListClientBox *client = nullptr;   // 所属客户 (cx_PYM)
    data::MemTable *dtDocDetail = nullptr;
    QPushButton *cxLoadPic = nullptr;  // 下载
    widgets::DataGrid *cxGrid2DBTableView2 = nullptr;

    // Asks for the folder to download into; empty: cancelled. The folder dialog by default.
    std::function<QString()> ChooseFolder;

    // The WHERE sent to the server and the local filter kept over it.
    QString ServerWhere() const;
    QString LocalFilter() const;
    void QueryList();
    void cxLoadPicClick();

    // 增加, 修改 and 查看详情 open the document card (the base's).
    void dxBLBDeleteClick() override;

protected:
    QString CreatorField() const override { return QStringLiteral("USERID"); }
    void RunCard(const CardPresets &presets) override;
    void ReloadList() override;
    void FirstShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFiles();
    void applyFileColumns();

    bool m_fileColumnsApplied = false;
};

} // namespace zelkor::client
