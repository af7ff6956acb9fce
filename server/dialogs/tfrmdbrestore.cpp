// The restore dialog.
#include "server/dialogs/tfrmdbrestore.h"

#include "common/messagebox.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelkor::server {

// Asks which backup file an account is to be restored from and makes the operator confirm that the
// database in use will be deleted. The button fills the path box, and OK needs first a chosen file
// and then a yes to the question. Backing out at either step keeps the dialog open and the path in
// place, so an accepted dialog stands for both a file and a consent.
TFrmDBRestore::TFrmDBRestore(const QString &accountName, const QString &startFolder, QWidget *parent)
    : TZKRForm(parent),
      lbAccount_Name(new QLabel(accountName, this)),
      EdtFile(new QLineEdit(this)),
      SbSelectFile(new QToolButton(this)),
      m_startFolder(startFolder)
{
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("恢复帐套"));
    // Read-only, so the operator can set a path only through the open dialog.
    EdtFile->setReadOnly(true);
    SbSelectFile->setText(QStringLiteral("..."));
    SbSelectFile->setToolTip(QStringLiteral("选择备份文件"));
    auto *text = new QLabel(QStringLiteral("请选择账套备份文件进行恢复操作。恢复账套数据库时，系统\n将删正在使用的数据库，请慎重操作！"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("账套名称："), lbAccount_Name);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(EdtFile);
    fileRow->addWidget(SbSelectFile);
    form->addRow(QStringLiteral("请选择备份文件："), fileRow);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("开始恢复"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmDBRestore::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmDBRestore::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(480, 170);
    connect(SbSelectFile, &QToolButton::clicked, this, [this] {
        // Each browse starts in m_startFolder, not in the folder of the file chosen before.
        // Cancelling returns an empty string and the earlier choice stays.
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("选择帐套备份文件"), m_startFolder,
                                                            QStringLiteral("备份文件(*.ybk)"));
        if (!chosen.isEmpty())
            EdtFile->setText(chosen);
    });
}

QString TFrmDBRestore::file() const
{
    // accept() tests this same trimmed text, so the caller reads exactly what was checked.
    return EdtFile->text().trimmed();
}

void TFrmDBRestore::accept()
{
    // Only a missing choice is refused here; the file itself is not opened.
    if (file().isEmpty()) {
        ShowInfo(QStringLiteral("请选择账套备份文件后在进行恢复操作！"));
        return;
    }
    // Asked last, so the warning appears only when a yes really ends the dialog.
    if (!ShowQuestion(QStringLiteral("恢复数据库将删除正在使用的数据库，请确认是否恢复数据库？（此操作不可\r\n\r\n撤销，请慎重操作！请确认没有用户在使用本系统！）")))
        return;
    TZKRForm::accept();
}

} // namespace zelkor::server
