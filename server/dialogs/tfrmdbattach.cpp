// The attach dialog.
#include "server/dialogs/tfrmdbattach.h"

#include "common/messagebox.h"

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

// Asks for an account name and a database file and hands both to the attach callback it was given.
// For a local server the file is picked through a file dialog, by button or double click; for a
// remote one it is typed in. Accepting runs the callback, and the dialog closes only when that
// succeeds.
TFrmDBAttach::TFrmDBAttach(const QString &dataFolder, bool remote, Attach attach, QWidget *parent)
    : TZKRForm(parent),
      edtAccount_Name(new QLineEdit(this)),
      edtDBFile(new QLineEdit(this)),
      sbSelectPath(new QToolButton(this)),
      lbTips(new QLabel(QStringLiteral("远程数据库服务器，请直接输入数据库文件"), this)),
      m_dataFolder(dataFolder),
      m_attach(std::move(attach))
{
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("附加帐套"));
    edtAccount_Name->setMaxLength(100);
    // The remote flag decides between typing and picking: the field is read-only exactly when the
    // button is visible.
    edtDBFile->setReadOnly(!remote);
    sbSelectPath->setText(QStringLiteral("..."));
    sbSelectPath->setToolTip(QStringLiteral("选择数据库文件"));
    sbSelectPath->setVisible(!remote);
    lbTips->setVisible(remote);
    // Only the local form listens for double clicks, so a remote path never opens the file dialog.
    if (!remote)
        edtDBFile->installEventFilter(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("账套名称："), edtAccount_Name);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edtDBFile);
    fileRow->addWidget(sbSelectPath);
    form->addRow(QStringLiteral("请选择数据库文件："), fileRow);
    form->addRow(QString(), lbTips);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmDBAttach::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmDBAttach::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(520, 150);
    connect(sbSelectPath, &QToolButton::clicked, this, &TFrmDBAttach::chooseFile);
}

bool TFrmDBAttach::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtDBFile && event->type() == QEvent::MouseButtonDblClick)
        chooseFile();
    // The event is passed on even after a file was chosen, so the field keeps its normal handling.
    return TZKRForm::eventFilter(watched, event);
}

void TFrmDBAttach::chooseFile()
{
    // With "D:/data/a.ydb" already in the field the dialog starts in "D:/data"; an empty field
    // starts in the data folder.
    const QString start = edtDBFile->text().isEmpty() ? m_dataFolder : QFileInfo(edtDBFile->text()).path();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("请选择帐套数据库文件"), start,
                                                        QStringLiteral("*.YDB *.ydb"));
    // A cancelled dialog returns an empty string, and the earlier choice stays.
    if (!chosen.isEmpty())
        edtDBFile->setText(chosen);
}

void TFrmDBAttach::accept()
{
    // The texts go to the callback as typed; checking them is left to it.
    const AdminOutcome out = m_attach(edtAccount_Name->text(), edtDBFile->text());
    // A refusal is shown and the dialog stays open with its entries, ready for another try. Any
    // kind other than Warning uses the information box.
    if (!out.ok) {
        (out.tell == AdminOutcome::Tell::Warning ? ShowWarning : ShowInfo)(out.message);
        return;
    }
    TZKRForm::accept();
}

} // namespace zelkor::server
