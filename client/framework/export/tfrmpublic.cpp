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
    return {QStringLiteral("Text files (*.txt)"), QStringLiteral("Microsoft Excel Workbook (*.xlsx)"),
            QStringLiteral("HTML file (*.html)"), QStringLiteral("Extensible Markup Language (*.xml)")};
}

} // namespace zelkor::client
