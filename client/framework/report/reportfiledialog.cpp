// The print windows' file dialog.
#include "client/framework/report/reportfiledialog.h"

#include "common/messagebox.h"

#include <QFileDialog>
#include <QFileInfo>

namespace zelkor::client {

// Lets the person choose one file to open or save and answers its path, or an empty string when he
// cancels or declines to replace a file.
QString ChooseReportFile(QWidget *parent, const ReportFileRequest &request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The question before replacing a file is asked in the program's words below.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    const QFileInfo proposed(request.proposed);
    // A proposed folder is only opened; a proposed file such as "/tmp/a.txt" opens "/tmp" with
    // "a.txt" filled in.
    if (proposed.isDir()) {
        dialog.setDirectory(proposed.absoluteFilePath());
    } else {
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    // The dialog's own question is switched off, so this is the only one before a file is
    // replaced. A refusal ends like a cancel; the dialog is not shown again.
    if (request.save && QFileInfo::exists(chosen)
        && !ShowQuestion(QStringLiteral("文件“%1”已存在，是否替换？").arg(QFileInfo(chosen).fileName())))
        return QString();
    return chosen;
}

} // namespace zelkor::client
