// The account edit dialog.
#include "server/dialogs/tfrmdbedit.h"

#include "common/messagebox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelkor::server {

// Edits one account's name, database file and two switches, starting from the values passed in.
// Nothing leaves the dialog until OK, when accept() checks that both texts are non-blank and hands
// all four values to the save callback, which has the final word. On failure the entries stay as
// they are, so the operator can correct them and try again.
TFrmDBEdit::TFrmDBEdit(const QString &name, const QString &file, bool autoBackup, bool disabled, bool fileEditable,
                       Save save, QWidget *parent)
    : TZKRForm(parent),
      edtAccount_Name(new QLineEdit(name, this)),
      edtDBFile(new QLineEdit(file, this)),
      sbSelectPath(new QToolButton(this)),
      CheckBox1(new QCheckBox(QStringLiteral("自动备份（可在系统参数中调整备份时间间隔）"), this)),
      CheckBox2(new QCheckBox(QStringLiteral("停用账套（停用后，客户端登录时无法连接此账套）"), this)),
      m_save(std::move(save))
{
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("修改账套"));
    edtAccount_Name->setMaxLength(100);
    // Without fileEditable the browse button is the operator's only way to change the path; the
    // button works in both cases.
    edtDBFile->setReadOnly(!fileEditable);
    edtDBFile->setToolTip(QStringLiteral("如果账套数据库文件无效，请选择有效的账套文件"));
    sbSelectPath->setText(QStringLiteral("..."));
    sbSelectPath->setToolTip(QStringLiteral("调整账套数据库文件路径和文件名"));
    CheckBox1->setChecked(autoBackup);
    CheckBox2->setChecked(disabled);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("账套名称："), edtAccount_Name);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edtDBFile);
    fileRow->addWidget(sbSelectPath);
    form->addRow(QStringLiteral("账套数据库文件："), fileRow);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmDBEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmDBEdit::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addWidget(buttons);
    resize(520, 180);
    connect(sbSelectPath, &QToolButton::clicked, this, [this] {
        // The start folder is read from the box at each click, so it follows an earlier choice.
        // Cancelling returns an empty string and leaves the path alone.
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("请选择帐套数据库文件"),
                                                            QFileInfo(edtDBFile->text()).path(), QStringLiteral("*.ydb"));
        if (!chosen.isEmpty())
            edtDBFile->setText(chosen);
    });
}

void TFrmDBEdit::accept()
{
    if (edtAccount_Name->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("账套名称必须输入，请输入账套名称！"));
        edtAccount_Name->setFocus();
        return;
    }
    // Reached when the account came without a file, or when an editable path was cleared.
    if (edtDBFile->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请选择账套数据库文件！"));
        return;
    }
    // The last two arguments are both bool, so swapping them would still compile: CheckBox1 is the
    // automatic backup, CheckBox2 the disabling.
    const AdminOutcome out = m_save(edtAccount_Name->text(), edtDBFile->text(), CheckBox1->isChecked(), CheckBox2->isChecked());
    // The callback chooses the kind of box through tell: Warning gives a warning, every other
    // value plain information. Both functions must keep the same signature for the conditional
    // expression to compile.
    if (!out.ok) {
        (out.tell == AdminOutcome::Tell::Warning ? ShowWarning : ShowInfo)(out.message);
        return;
    }
    TZKRForm::accept();
}

} // namespace zelkor::server
