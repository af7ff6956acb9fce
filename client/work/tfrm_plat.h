#pragma once
// Tfrm_Plat: the operator's workbench ("工作台"). It lists the work items the
// server counts (PR_PLAT), the operator's customers per sales stage
// (PR_QUERY_SALECHANCE) and five counts of the current week: new customers,
// contact records, premium customers, outside-service and remote-service
// logs. Every showing reads all seven tables again. A double-click on a work
// item opens its list window in a tab of the main window; a window already in
// a tab is only activated. One instance lives at a time (Instance()).

#include "common/tzkrform.h"
#include "platform/data/memtable.h"

#include <QDate>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

// Narrows the data module's customer table, which the customer list shows;
// a list that has not read its customers yet runs its query first. A table
// that cannot be read or filtered stays as it is (the failure is logged).
void FilterCustomers(QWidget *customerList, const std::function<void(data::MemTable *)> &filter);

class Tfrm_Plat : public TZKRForm
{
    Q_OBJECT
public:
    explicit Tfrm_Plat(QWidget *parent = nullptr);
    ~Tfrm_Plat() override;

    // The open workbench, or null.
    static Tfrm_Plat *Instance();

    data::MemTable *dtBugInfo = nullptr;    // PR_PLAT
    data::MemTable *dtChance = nullptr;     // PR_QUERY_SALECHANCE
    data::MemTable *dtNewClient = nullptr;  // num
    data::MemTable *dtNewRecord = nullptr;  // recordcount
    data::MemTable *dtGoodcount = nullptr;  // num
    data::MemTable *dtShangMen = nullptr;   // recordcount
    data::MemTable *dtYuanCheng = nullptr;  // recordcount

    widgets::DataGrid *cxGridDBTableView2 = nullptr;  // 工作视图
    QComboBox *cbxDate = nullptr;  // hidden: always 本周
    QDateEdit *cxdt1 = nullptr;
    QDateEdit *cxdt2 = nullptr;

    // The figure of each sales-chance row by its field (TWENTYPERCENT ...).
    QLabel *ChanceFigure(const QString &field) const;
    // The five figures: 新增用户数, 新增联系记录, 优质客户数目, 上门服务, 远程服务.
    QLabel *lblNewClient = nullptr;
    QLabel *lblNewRecord = nullptr;
    QLabel *lblGoodcount = nullptr;
    QLabel *lblShangMen = nullptr;
    QLabel *lblYuanCheng = nullptr;

    // The day the week is taken from; an invalid date means today.
    QDate Today;

    // Reads the seven tables again (what every showing does).
    void FormShow();
    void CountNewClients();
    void CountContactRecords();
    void CountGoodClients();
    void CountOutsideServices();
    void CountRemoteServices();
    // Opens the list window of the current work item.
    void cxGridDBTableView2DblClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    // One of the week's five counts: its statement, its table, the column shown and where.
    struct WeekCount {
        QString sql;
        data::MemTable *table;
        QString column;
        QLabel *label;
    };
    QList<WeekCount> weekCounts() const;  // in the order of the Count... functions
    void prepareWorkItems();
    void loadWorkItems(const data::MemTable::Read &read);
    void prepareSalesChances();
    void loadSalesChances(const data::MemTable::Read &read);
    void updateChanceFigures();
    // Loads one count from its read and shows its column in its label; empty on failure.
    void loadCount(const WeekCount &c, const data::MemTable::Read &read);
    void countOne(int which);
    QString fromText() const;
    QString toText() const;
    QString contactRecordsSql(const QString &category) const;
    void openListInTab(const QString &className, const QString &caption, const QString &customerFilter);

    QList<QPair<QString, QLabel *>> m_chanceFigures;
};

} // namespace zelkor::client
