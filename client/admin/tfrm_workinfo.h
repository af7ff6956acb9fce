#pragma once
// TFrm_WorkInfo: the work-content picker ("工作内容") of the employee list
// and the boss view. It lists the values of the dictionary type "工作类别"
// from a view of its own of the dictionary and hands back the one chosen
// with a double click (or Enter).

#include "client/admin/adminform.h"

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class DataDictView;

class TFrm_WorkInfo : public AdminForm
{
    Q_OBJECT
public:
    explicit TFrm_WorkInfo(QWidget *parent = nullptr);

    // Takes the current row's value and closes with OK.
    void cxGrid1DBTableView1DblClick();

    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;
    QString WorkKind;

private:
    DataDictView *m_view = nullptr;
};

} // namespace zelkor::client
