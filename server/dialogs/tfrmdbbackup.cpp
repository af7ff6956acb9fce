// The manual backup dialog.
#include "server/dialogs/tfrmdbbackup.h"

#include "common/messagebox.h"
#include "server/core/accountmaintenance.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelkor::server {

// Lets the operator pick the target of a manual backup and closes only when the maintenance code
// accepts it. The path enters the read-only box through a save dialog, opened by the button or by
// a double click that the event filter catches. OK sends the trimmed path through
// checkBackupTarget(); a refusal is shown and focus returns to the box. After acceptance file()
// gives the path that was checked.
TFrmDBBackup::TFrmDBBackup(const QString &accountName, const QString &lastBackup, const QString &startFolder,
                           QWidget *parent)
    : TZKRForm(parent),
      lbAccount_Name(new QLabel(accountName, this)),
      EdtFile(new QLineEdit(this)),
      SbSelectFile(new QToolButton(this)),
      lbBackupTime(new QLabel(lastBackup, this)),
      m_startFolder(startFolder)
{
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("备份帐套"));
    EdtFile->setReadOnly(true);
    // QLineEdit has no double-click signal, so the filter is what brings that event to this
    // dialog.
    EdtFile->installEventFilter(this);
    SbSelectFile->setText(QStringLiteral("..."));
    SbSelectFile->setToolTip(QStringLiteral("设置备份文件名和保存路径"));
    auto *text = new QLabel(QStringLiteral("系统将自动备份数据到您指定的文件目录下，默认将备份在系统\n所在目录。请设置备份路径和文件名。"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("账套名称："), lbAccount_Name);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(EdtFile);
    fileRow->addWidget(SbSelectFile);
    form->addRow(QStringLiteral("备份文件："), fileRow);
    form->addRow(QStringLiteral("上次备份："), lbBackupTime);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("备份(&S)"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmDBBackup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmDBBackup::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(480, 180);
    connect(SbSelectFile, &QToolButton::clicked, this, &TFrmDBBackup::chooseFile);
}

QString TFrmDBBackup::file() const
{
    return EdtFile->text().trimmed();
}

bool TFrmDBBackup::eventFilter(QObject *watched, QEvent *event)
{
    // The double click is only observed: the event still goes to the base filter, whose answer
    // decides whether the box receives it.
    if (watched == EdtFile && event->type() == QEvent::MouseButtonDblClick)
        chooseFile();
    return TZKRForm::eventFilter(watched, event);
}

void TFrmDBBackup::chooseFile()
{
    // With D:/bak/a.ybk in the box the dialog reopens in D:/bak.
    const QString start = EdtFile->text().isEmpty() ? m_startFolder : QFileInfo(EdtFile->text()).path();
    QFileDialog dialog(this, QStringLiteral("请输入帐套备份文件"), start, QStringLiteral("备份文件(*.ybk)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "may" comes back as "may.ybk".
    dialog.setDefaultSuffix(QStringLiteral("ybk"));
    // The save dialog's own overwrite question is off; an existing target is left to the check in
    // accept().
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancelling keeps the path chosen earlier.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        EdtFile->setText(dialog.selectedFiles().front());
}

void TFrmDBBackup::accept()
{
    const AdminOutcome check = AccountMaintenance::checkBackupTarget(file());
    if (!check.ok) {
        ShowInfo(check.message);
        EdtFile->setFocus();
        return;
    }
    TZKRForm::accept();
}

} // namespace zelkor::server
