#pragma once
// TZKRFindForm: the base of the modal pickers that find one record by its
// pinyin code or name. The search box reruns the search on every change; the
// result grid shows the memory table dtData (read through the raw-SQL source);
// an optional category tree on the left narrows it. Enter selects, Escape
// cancels, Down and Up hand the focus between box and grid.
//
// A subclass fills dtData in DoSearch. Launchers call Search first: with no
// hit or one hit they take the result without showing the dialog; with
// several they put the text into the box and run the dialog. Without the
// server the rows listed stay, marked old (keptgridrows.h); after the login
// again the picker searches anew for the text in its box. Run inside a press,
// the dialog shows once: the press's run again after a login takes the
// record the person chose (by its key, in the rows its search reads anew) or
// his 取消, and does not show the dialog again (press.h, ShowOncePerPress).

#include "common/tzkrform.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
class DataTreeList;
}

namespace zelkor::client {

class TZKRFindForm : public TZKRForm
{
    Q_OBJECT
public:
    explicit TZKRFindForm(QWidget *parent = nullptr);
    ~TZKRFindForm() override;

    QLabel *lblFind = nullptr;          // 查找 &P
    QLineEdit *E_PinYM = nullptr;
    QPushButton *btnSelect = nullptr;   // 选择(&S), the default button
    QPushButton *btnCancel = nullptr;   // 取消(&C)
    QPushButton *btnBillConfig = nullptr;  // 配置数据列
    QSplitter *cxSplitter1 = nullptr;
    widgets::DataTreeList *TreeList = nullptr;  // hidden unless a subclass uses it
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;
    data::MemTable *dtData = nullptr;      // the results, read through the raw-SQL source
    data::MemTable *dtTreeList = nullptr;  // the categories, a local table

    // Fills dtData with the records that match the text.
    virtual void DoSearch(const QString &text);
    // DoSearch, then 0 (no row), 1 (exactly one) or 2 (more).
    int Search(const QString &text);
    // Runs the dialog, once per press (above).
    int exec() override;

    // Image of a category node: 0 at the top; 1 deeper, 2 when that node is selected.
    static int TreeListGetNodeImageIndex(int level, bool selected);

    void btnSelectClick();
    void btnBillConfigClick();
    // The grid-column layout key: the form number + "BXF".
    QString GridConfigKey() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    // The fields that name a row of dtData.
    static QStringList keyFields();
    bool m_searching = false;
};

} // namespace zelkor::client
