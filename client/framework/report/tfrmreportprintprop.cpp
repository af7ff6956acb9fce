// The template properties dialog.
#include "client/framework/data/actionguard.h"
#include "client/framework/report/tfrmreportprintprop.h"

#include "common/messagebox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelkor::client {

// The public fields carry the values in and out: showing the dialog copies them into the editors,
// and only a save that passes CheckInput copies the editors back and accepts. Cancelling leaves
// the fields as the opener set them. The fields must be filled before the dialog is shown, because
// showing it loads the editors from them and replaces what was there. The two mode boxes act as
// one optional choice, stored together as a single number.
TFrmReportPrintProp::TFrmReportPrintProp(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmReportPrintProp"));
    setWindowTitle(QStringLiteral("打印模板属性"));
    setBorderStyle(BorderStyle::Dialog);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    // A longer name is refused with the limit's words when saved, never cut.
    edtName->setMaxLength(kMaxNameEditorLength);
    cxCheckBox1 = new QCheckBox(QStringLiteral("连续打印(即打即停)"), this);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxCheckBox2 = new QCheckBox(QStringLiteral("自动填充空行"), this);
    cxCheckBox2->setObjectName(QStringLiteral("cxCheckBox2"));
    cbxDefault = new QCheckBox(QStringLiteral("系统默认模板"), this);
    cbxDefault->setObjectName(QStringLiteral("cbxDefault"));
    cbxLocalDefault = new QCheckBox(QStringLiteral("本机默认模板"), this);
    cbxLocalDefault->setObjectName(QStringLiteral("cbxLocalDefault"));
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("模板名称："), this), 0, 0);
    grid->addWidget(edtName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("打印模式："), this), 1, 0);
    grid->addWidget(cxCheckBox1, 1, 1);
    grid->addWidget(cxCheckBox2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("是否默认："), this), 2, 0);
    grid->addWidget(cbxDefault, 2, 1);
    grid->addWidget(cbxLocalDefault, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Taken once the layout is filled, so the size hint covers all the rows; 400 by 150 is a floor
    // in each direction. A hint of 380 by 170 gives 400 by 170.
    setFixedSize(sizeHint().expandedTo(QSize(400, 150)));

    connect(btnSave, &QPushButton::clicked, this, Guarded([this] { btnSaveClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The signal is clicked, which setChecked does not emit, so one handler unticking the other
    // box does not set off that box's handler.
    connect(cxCheckBox1, &QCheckBox::clicked, this, Guarded([this] { cxCheckBox1Click(); }));
    connect(cxCheckBox2, &QCheckBox::clicked, this, Guarded([this] { cxCheckBox2Click(); }));
}

void TFrmReportPrintProp::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    FormShow();
}

void TFrmReportPrintProp::FormShow()
{
    edtName->setText(ReportName);
    // An RType other than 1 or 2 leaves both boxes unticked, and a save then stores 0. The flags
    // work alike: only 1 ticks a box.
    cxCheckBox1->setChecked(RType == 1);
    cxCheckBox2->setChecked(RType == 2);
    cbxDefault->setChecked(IsDefault == 1);
    cbxLocalDefault->setChecked(IsLocalDefault == 1);
    edtName->setFocus();
}

// Ticking one mode unticks the other.
void TFrmReportPrintProp::cxCheckBox1Click()
{
    if (cxCheckBox1->isChecked())
        cxCheckBox2->setChecked(false);
}

void TFrmReportPrintProp::cxCheckBox2Click()
{
    if (cxCheckBox2->isChecked())
        cxCheckBox1->setChecked(false);
}

bool TFrmReportPrintProp::CheckInput()
{
    if (edtName->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("模板名称不能为空，请输入打印模板名称！"));
        edtName->setFocus();
        return false;
    }
    // Measured after trimming, as the name is stored, so surrounding spaces do not count. With a
    // limit of 200, a trimmed name of 200 passes and one of 201 is refused.
    if (edtName->text().trimmed().size() > NameLimit) {
        ShowWarning(QStringLiteral("模板名称 的长度不能超过%1个字符！").arg(NameLimit));
        edtName->setFocus();
        edtName->selectAll();
        return false;
    }
    // The click handlers keep a user from reaching this state, but ticks set from code bypass
    // them.
    if (cxCheckBox1->isChecked() && cxCheckBox2->isChecked()) {
        ShowInfo(QStringLiteral("打印模式不能同时选择两种模式！"));
        cxCheckBox1->setFocus();
        return false;
    }
    return true;
}

void TFrmReportPrintProp::btnSaveClick()
{
    if (!CheckInput())
        return;
    ReportName = edtName->text().trimmed();
    // No box ticked gives 0, the first gives 1, the second alone gives 2.
    RType = cxCheckBox1->isChecked() ? 1 : (cxCheckBox2->isChecked() ? 2 : 0);
    IsDefault = cbxDefault->isChecked() ? 1 : 0;
    IsLocalDefault = cbxLocalDefault->isChecked() ? 1 : 0;
    accept();
}

} // namespace zelkor::client
