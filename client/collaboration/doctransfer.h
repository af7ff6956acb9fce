#pragma once
// DocTransfer: the file transfers of the document windows. One transfer runs
// at a time in the whole program (a second is refused with a notice); its
// notices drive the shared progress window with the document windows' own
// texts, and reach the window that started it only while that window lives.
// The helpers here also build the server name of an uploaded file and the
// local name of a downloaded one.

#include "client/framework/transfer/ttransferthread.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace zelkor::client {

class TFrmProgressForm;

namespace collaboration {

// "\" + account + "\" + yyyymmdd + "\" + operator id + "\" + the file's name;
// a "\" in the local name would be a folder on the server and becomes "_".
QString RemoteDocumentPath(const QString &account, const QDate &day, int operId, const QString &localFile);
// The three folders above the file, each one level deeper.
QStringList RemoteDocumentFolders(const QString &remotePath);
// The remote name with " (n)" before the extension (n from 2); n 1 gives it unchanged.
QString NumberedName(const QString &remotePath, int n);
// The plain file name of a stored DOCNAME inside folder: no folder part and no "..".
QString DownloadTarget(const QString &folder, const QString &docName);

// Texts of the progress window.
QString ProgressBytesText(qint64 done, qint64 total, qint64 elapsedSeconds);
QString ProgressTimeText(qint64 done, qint64 total, qint64 elapsedSeconds);

class DocTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Direction { Upload, Download };
    using EndHandler = std::function<void(TTransferThread::Outcome outcome, const QString &errorText)>;

    // The running transfer of the program, if any.
    static bool Running();
    // Starts a transfer; owner's onEnd runs only while owner lives. Refuses
    // (notice, false) while another runs.
    static bool Start(Direction direction, const QString &source, const QString &target, QObject *owner,
                      EndHandler onEnd);
    // Cancels the transfer that owner started (closing a window).
    static void CancelFor(QObject *owner);

    static constexpr const char *kBusyText = "正在传输其他文件，请等待传输完成后再试！";

private:
    DocTransfer() = default;
};

} // namespace collaboration
} // namespace zelkor::client
