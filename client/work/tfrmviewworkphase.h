#pragma once
// TFrmViewWorkPhase: "查看审批过程", the approval history of one record (a
// work plan, a work summary or a public-pool delay application): its steps in
// a read-only grid numbered from 1, and the opinion of the focused step below.

#include "common/tzkrform.h"

class QAction;
class QPlainTextEdit;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class TFrmViewWorkPhase : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmViewWorkPhase(QWidget *parent = nullptr);

    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;
    QPlainTextEdit *cxDBMemo1 = nullptr;
    QAction *btnColumnConfig = nullptr;  // " 列配置 "
    QAction *btnClose = nullptr;         // "  关闭  "
    data::MemTable *dtWorkPhase = nullptr;

    // Reads the steps of the record (both arguments texts of integers); a
    // failed read is reported and leaves the grid empty.
    void ShowPhases(const QString &dataId, const QString &dataType);
    // The layout key of the grid: the form number followed by "L".
    QString GridKey() const;

private:
    void showOpinion();
};

} // namespace zelkor::client
