#pragma once
// TFrmPublic: the hidden form that holds what every window shares and none
// owns; here the save dialog of grid export (SaveDialog1, titled "输出数据至文件",
// with the four export formats as its filters). The start-up creates the one
// instance FrmPublic; it is never shown.

#include "common/tzkrform.h"

class QFileDialog;

namespace zelkor::client {

class TFrmPublic : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmPublic(QWidget *parent = nullptr);
    ~TFrmPublic() override;

    // The filters of SaveDialog1, in the order of GridExportFormat.
    static QStringList ExportFilters();

    QFileDialog *SaveDialog1 = nullptr;
};

// The shared instance; null until the start-up creates it.
extern TFrmPublic *FrmPublic;

} // namespace zelkor::client
