// The hidden holder of the grid export's save dialog.
#include "client/framework/export/tfrmpublic.h"

#include <QFileDialog>

namespace zelkor::client {

TFrmPublic *FrmPublic = nullptr;

TFrmPublic::TFrmPublic(QWidget *parent)
    : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmPublic"));
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setWindowTitle(QStringLiteral("输出数据至文件"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog keeps the chosen filter reliably, which decides the format.
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
    SaveDialog1->setNameFilters(ExportFilters());
}

TFrmPublic::~TFrmPublic()
{
    if (FrmPublic == this)
        FrmPublic = nullptr;
}

QStringList TFrmPublic::ExportFilters()
{
    // The types by the names the user reads: text, Excel, HTML, XML (in the order of the formats).
    return {QStringLiteral("文本文件 (*.txt)"), QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("网页文件 (*.html)"),
            QStringLiteral("XML 文件 (*.xml)")};
}

} // namespace zelkor::client
