#pragma once
// TFrmFindOperator: the picker of one or more operators (people who may log
// in), over the data module's shared operator table dtOperInfo. The marks are
// the table's ISSELECT column (1 marked), kept only in this client's memory:
// the table records no change while the picker marks or clears them.
//
// Users call ResetSelection before they show it, may mark the operators they
// hold already, run it, and on OK walk dtOperInfo, which is left filtered to
// the marked rows. One picker is created at start-up (kept alive); its first
// user frees it and later users create one when none exists. Run inside a
// press it shows once: the press's run again after a login marks the
// operators the person marked (while the table read anew still holds them
// all) or takes his 取消 (press.h, ShowOncePerPress).

#include "common/tzkrform.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class TFrmFindOperator : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmFindOperator(QWidget *parent = nullptr);
    ~TFrmFindOperator() override;

    // The one picker alive now, or nullptr.
    static TFrmFindOperator *Instance();
    // Registers the picker to be created at start-up.
    static void RegisterKeptAlive();

    QLabel *lblFind = nullptr;
    QLineEdit *E_PinYM = nullptr;
    QPushButton *btnSelect = nullptr;      // 选择(&S)
    QPushButton *btnCancel = nullptr;      // 取消(&C)
    QPushButton *btnBillConfig = nullptr;  // 配置数据列
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;

    // Applies the column layout, reads the operators afresh (a failed read
    // keeps the old rows) and clears every mark without recording a change.
    void ResetSelection();
    // Marks the operator (true) or clears his mark; false when he is not in the table.
    bool MarkOperator(int operId, bool marked = true);
    // The filter of the search text (only operators in use), every value quoted.
    static QString SearchFilter(const QString &text);
    void SearchChanged();
    // Runs the dialog, once per press (above).
    int exec() override;
    void btnSelectClick();
    void btnBillConfigClick();
    QString GridConfigKey() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    data::MemTable *table() const;
    // Marks those operators and no other, and leaves the table filtered to
    // them as 选择 does; false when one of them is not in the table.
    bool takeMarks(const QList<int> &marked);
    bool m_logChangesBefore = true;
};

} // namespace zelkor::client
