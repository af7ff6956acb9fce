// The new-account dialog.
#include "server/dialogs/tfrmdbcreate.h"

#include "common/messagebox.h"
#include "server/core/accountadministration.h"
#include "server/dialogs/outcomebox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelkor::server {

// Collects the name, folder and file name of a new account and passes them to the callback given
// to the constructor. A file name is suggested when the name box is left and again just before
// creation, each time only while the file box is empty, so text already there survives. accept()
// itself insists only on a non-blank name; the callback judges the rest. A failure keeps the
// dialog open with the focus on the box it concerns.
TFrmDBCreate::TFrmDBCreate(const QString &dataFolder, Create create, QWidget *parent)
    : TZKRForm(parent),
      edtAccount_Name(new QLineEdit(this)),
      edtDBFile(new QLineEdit(this)),
      edtFileName(new QLineEdit(this)),
      sbSelectPath(new QToolButton(this)),
      m_create(std::move(create))
{
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("新建帐套"));
    edtAccount_Name->setObjectName(QStringLiteral("edtAccount_Name"));
    edtAccount_Name->setMaxLength(100);
    edtAccount_Name->setToolTip(QStringLiteral("账套名称，汉字、字母、数据均可，最多不能超过100个字符"));
    edtDBFile->setObjectName(QStringLiteral("edtDBFile"));
    edtDBFile->setReadOnly(true);
    // The tooltip background colour marks the folder box as one that is not typed into.
    QPalette tip = edtDBFile->palette();
    tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    edtDBFile->setPalette(tip);
    sbSelectPath->setText(QStringLiteral("..."));
    sbSelectPath->setToolTip(QStringLiteral("选择帐套文件的存放目录"));
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMaxLength(100);
    edtFileName->setToolTip(QStringLiteral("默认会自动根据账套名称生成文件名，不支持汉字"));
    // The keys a file name may take; everything else is discarded as typed.
    edtFileName->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_.%']*")), this));

    auto *group = new QGroupBox(QStringLiteral(" 账套信息 "), this);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("账套名称："), edtAccount_Name);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(edtDBFile);
    folderRow->addWidget(sbSelectPath);
    form->addRow(QStringLiteral("账套存放目录："), folderRow);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFileName);
    fileRow->addWidget(new QLabel(QStringLiteral("文件名不能输入汉字"), this));
    form->addRow(QStringLiteral("账套文件名："), fileRow);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定(&S)"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmDBCreate::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmDBCreate::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    resize(460, 200);

    QDir().mkpath(dataFolder);  // a failure shows when the account is created
    // Native separators are for display only. accept() turns them back, so on Windows a folder
    // shown as C:\Data reaches the callback as C:/Data.
    edtDBFile->setText(QDir::toNativeSeparators(dataFolder));
    // editingFinished comes on Enter or loss of focus, not on each keystroke, so the suggestion is
    // built from the finished name. Changing the name afterwards does not renew it, because the
    // file box is no longer empty.
    connect(edtAccount_Name, &QLineEdit::editingFinished, this, &TFrmDBCreate::fillFileName);
    // The folder is captured by value: the lambda runs long after the constructor's reference
    // parameter is gone.
    connect(sbSelectPath, &QToolButton::clicked, this, [this, dataFolder] {
        // The browser opens one level above the default folder: for /opt/app/Data it starts in
        // /opt/app. Cancelling returns an empty string and keeps the folder shown.
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("请选择账套文件保存路径"),
                                                                 QFileInfo(dataFolder).path());
        if (!folder.isEmpty())
            edtDBFile->setText(QDir::toNativeSeparators(folder));
    });
    edtAccount_Name->setFocus();
}

void TFrmDBCreate::fillFileName()
{
    // A name made only of spaces gives no suggestion.
    if (edtFileName->text().isEmpty() && !edtAccount_Name->text().trimmed().isEmpty())
        edtFileName->setText(AccountAdministration::newFileName(edtAccount_Name->text(), QString()));
}

void TFrmDBCreate::accept()
{
    if (edtAccount_Name->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("账套名称必须输入，请输入账套名称！"));
        edtAccount_Name->setFocus();
        return;
    }
    // Covers a file box that was cleared after the first suggestion: it is filled again before the
    // callback sees it.
    fillFileName();
    // The name goes over as typed, outer spaces included; only the blank test above trims it.
    const AdminOutcome out = m_create(edtAccount_Name->text(), QDir::fromNativeSeparators(edtDBFile->text()),
                                      edtFileName->text());
    if (!out.ok) {
        // The focus follows the wording of the message: one containing "文件名" leads to the file
        // box, any other to the name box. Rewording the create command's messages can therefore
        // move the focus.
        ShowWarning(out.message);
        (out.message.contains(QStringLiteral("文件名")) ? edtFileName : edtAccount_Name)->setFocus();
        return;
    }
    TellOutcome(out);  // an account made that the engine cannot open says why
    TZKRForm::accept();
}

} // namespace zelkor::server
