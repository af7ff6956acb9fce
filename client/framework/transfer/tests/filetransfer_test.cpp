// The block file transfer against the real server: files of every block shape
// up and down byte for byte, Chinese names, a missing server file, a refused
// upload answered in its box, a cancel, the server stopping half-way, two
// transfers at once, and the progress window that follows a transfer.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/uitesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/transfer/tdownloadthread.h"
#include "client/framework/transfer/tfrmprogressform.h"
#include "client/framework/transfer/tuploadthread.h"
#include "common/msgform.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace filetransfer_client_test {

using zelkor::client::DM;
using zelkor::client::TDownloadThread;
using zelkor::client::TFrmProgressForm;
using zelkor::client::TransferHandler;
using zelkor::client::TransferHandlers;
using zelkor::client::TTransferThread;
using zelkor::client::TUploadThread;
using zelkor::client::testing::ClientFixture;
using Outcome = TTransferThread::Outcome;

// Runs real transfers and compares what arrived with what was sent. A test puts seeded bytes on
// one side, starts a thread through upload or download, and await turns the event loop until the
// end notice has come and the thread object is gone. Record supplies the handlers and keeps what
// they were told. The server's files are also reached directly on disk through serverPath, so a
// check does not depend on the transfer it is checking. A Record has to outlive its thread,
// because its handlers point back to it.
constexpr qint64 kBlock = TTransferThread::kBlockSize;

// The same seed gives the same bytes on each run, so a failure can be repeated. Random content,
// unlike a constant fill, also shows a block that was swapped, repeated or left out.
QByteArray transferBytes(qint64 n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// Also used on the server's folder through serverPath. Opening for writing truncates, so an
// existing file is replaced as a whole; a short write counts as failure. The file is flushed and
// closed when f goes.
bool writeLocal(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readLocal(const QString &path)
{
    QFile f(path);
    // The marker keeps an unreadable file apart from an empty one: without it a missing file would
    // equal the expected content of the zero-byte case.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// What one transfer told its creator, recorded on the user-interface thread.
struct Record {
    // The kinds of notice in the order they came, so a test can check the sequence as well as the
    // number.
    QStringList notices;
    QList<qint64> doneAtProgress;
    // Stays -1 when no begin notice came; 0 is the real total of an empty file.
    qint64 totalAtBegin = -1;
    QString currentFile;
    bool ended = false;
    Outcome outcome = Outcome::Running;
    QString errorText;
    qint64 doneAtEnd = -1;
    TransferHandler onProgress;  // extra behaviour of a test, run after recording

    // The handlers capture this, so the Record must neither move nor be destroyed while its thread
    // can still send notices.
    TransferHandlers handlers()
    {
        TransferHandlers h;
        h.OnTransferBegin = [this](TTransferThread *t) {
            notices << QStringLiteral("begin");
            totalAtBegin = t->TotalSize();
            currentFile = t->CurrentFile();
            EXPECT_TRUE(t->StartTime().isValid());
            // The kinds count begin 0, progress 1, end 2 and cancel 3. The numbers do not give the
            // order of arrival: a cancel comes before the end.
            EXPECT_EQ(t->NotifyKind(), 0);
        };
        h.OnTransferProgress = [this](TTransferThread *t) {
            notices << QStringLiteral("progress");
            doneAtProgress << t->DoneBytes();
            EXPECT_EQ(t->NotifyKind(), 1);
            // Runs after the progress has been recorded, so a test that cancels or stops the
            // server from here still finds this block in doneAtProgress.
            if (onProgress)
                onProgress(t);
        };
        h.OnTransferEnd = [this](TTransferThread *t) {
            notices << QStringLiteral("end");
            EXPECT_EQ(t->NotifyKind(), 2);
            outcome = t->Result();
            errorText = t->ErrorText();
            doneAtEnd = t->DoneBytes();
            ended = true;
        };
        h.OnTransferCancel = [this](TTransferThread *t) {
            notices << QStringLiteral("cancel");
            EXPECT_EQ(t->NotifyKind(), 3);
        };
        return h;
    }
};

class FileTransferClient : public ::testing::Test
{
protected:
    // The steps build on each other: the folders are made through DM's service, which needs the
    // login, and the outer folder has to exist before the inner one. A failed ASSERT here makes
    // the test framework skip the test's body.
    void SetUp() override
    {
        ASSERT_TRUE(fixture.ok());
        ASSERT_TRUE(local.isValid());
        ASSERT_TRUE(fixture.LogIn());
        ASSERT_EQ(DM->RFCService().MakeDir(QStringLiteral("\\演示帐套")), 0);
        ASSERT_EQ(DM->RFCService().MakeDir(QStringLiteral("\\演示帐套\\xfer")), 0);
    }

    QString serverPath(const QString &name)
    {
        // Gives the place on disk of a file that the transfers name by its server path: r.bin
        // under \演示帐套\xfer is 演示帐套/xfer/r.bin below docSavePath.
        return QDir(fixture.server().core().settings().docSavePath).filePath(QStringLiteral("演示帐套/xfer/") + name);
    }
    QString localPath(const QString &name) const { return local.filePath(name); }

    // Starts a transfer and waits for its end notice and for the thread to be gone.
    void await(QPointer<TTransferThread> thread, Record &record)
    {
        // Both conditions are needed. The end notice fills in the results, but the thread object
        // lives on a little longer; the QPointer turns null once it is deleted, and from then on
        // the caller's Record may go out of scope.
        EXPECT_TRUE(ClientFixture::waitFor([&] { return record.ended && thread.isNull(); }, 30000))
            << "the transfer did not end";
    }
    void upload(const QString &source, const QString &target, Record &record)
    {
        // The handlers are taken from the same Record that await watches; with another one the
        // wait would run to its limit.
        await(TUploadThread::Create(*DM, source, target, record.handlers()), record);
    }
    void download(const QString &source, const QString &target, Record &record)
    {
        await(TDownloadThread::Create(*DM, source, target, record.handlers()), record);
    }

    ClientFixture fixture;
    QTemporaryDir local;
};

TEST_F(FileTransferClient, EveryBlockShapeGoesUpAndComesBackByteIdentical)
{
    // The sizes sit on and around the block borders: nothing, one byte, one byte short of a block,
    // exactly one, one byte over, three full blocks, and three with a fourth of 123 bytes.
    const qint64 sizes[] = {0, 1, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock, 3 * kBlock + 123};
    for (const qint64 size : sizes) {
        SCOPED_TRACE(size);
        const QString name = QStringLiteral("f%1.bin").arg(size);
        // The seed changes with the size, so the bytes of another round cannot pass for this
        // one's.
        const QByteArray content = transferBytes(size, quint32(size) + 7);
        ASSERT_TRUE(writeLocal(localPath(name), content));

        Record up;
        upload(localPath(name), QStringLiteral("\\演示帐套\\xfer\\") + name, up);
        EXPECT_EQ(up.outcome, Outcome::Done) << up.errorText.toStdString();
        EXPECT_EQ(up.totalAtBegin, size);
        // For an upload, too, the current file is the server path and not the local one.
        EXPECT_EQ(up.currentFile, QStringLiteral("\\演示帐套\\xfer\\") + name);
        EXPECT_EQ(up.doneAtEnd, size);
        // One progress per block; an empty file sends its one empty block.
        const qint64 blocks = (size + kBlock - 1) / kBlock;
        // The division rounds up: kBlock bytes give 1, kBlock + 1 give 2, and 0 gives 0. The
        // maximum lifts that last case to 1 for the upload's empty block.
        EXPECT_EQ(up.doneAtProgress.size(), std::max<qint64>(blocks, 1));
        if (!up.doneAtProgress.isEmpty()) {
            EXPECT_EQ(up.doneAtProgress.back(), size);
        }
        EXPECT_EQ(up.notices.front(), QStringLiteral("begin"));
        EXPECT_EQ(up.notices.back(), QStringLiteral("end"));
        EXPECT_EQ(readLocal(serverPath(name)), content);

        Record down;
        const QString back = localPath(QStringLiteral("back-") + name);
        download(QStringLiteral("\\演示帐套\\xfer\\") + name, back, down);
        EXPECT_EQ(down.outcome, Outcome::Done) << down.errorText.toStdString();
        EXPECT_EQ(down.totalAtBegin, size);
        // No maximum here: a download of an empty file never enters its block loop, so it sends no
        // progress at all.
        EXPECT_EQ(down.doneAtProgress.size(), blocks);
        EXPECT_EQ(down.doneAtEnd, size);
        // Matters most for size 0, where the commit alone has to create the file.
        ASSERT_TRUE(QFile::exists(back));
        EXPECT_EQ(readLocal(back), content);
    }
}

TEST_F(FileTransferClient, ReplacingFilesCutsLongerOnesOnBothSides)
{
    // A shorter upload over a longer server file, and a download over a longer local file.
    ASSERT_TRUE(writeLocal(localPath(QStringLiteral("long.bin")), transferBytes(2 * kBlock + 5, 1)));
    ASSERT_TRUE(writeLocal(localPath(QStringLiteral("short.bin")), QByteArray("short")));
    Record first, second, third, fourth;
    upload(localPath(QStringLiteral("long.bin")), QStringLiteral("\\演示帐套\\xfer\\r.bin"), first);
    // Five bytes go over a file of 2 * kBlock + 5. Comparing the whole content below shows that
    // the old tail is gone, not just that the start was overwritten.
    upload(localPath(QStringLiteral("short.bin")), QStringLiteral("\\演示帐套\\xfer\\r.bin"), second);
    EXPECT_EQ(second.outcome, Outcome::Done);
    EXPECT_EQ(readLocal(serverPath(QStringLiteral("r.bin"))), QByteArray("short"));
    // An empty file over an existing one leaves an empty one.
    ASSERT_TRUE(writeLocal(localPath(QStringLiteral("empty.bin")), QByteArray()));
    upload(localPath(QStringLiteral("empty.bin")), QStringLiteral("\\演示帐套\\xfer\\r.bin"), third);
    EXPECT_EQ(third.outcome, Outcome::Done);
    // QFileInfo::size is 0 for a missing file as well, so existence is checked separately.
    EXPECT_TRUE(QFile::exists(serverPath(QStringLiteral("r.bin"))));
    EXPECT_EQ(QFileInfo(serverPath(QStringLiteral("r.bin"))).size(), 0);
    // Relies on the upload before it: r.bin is empty by now, while the local long.bin still holds
    // its 2 * kBlock + 5 bytes.
    download(QStringLiteral("\\演示帐套\\xfer\\r.bin"), localPath(QStringLiteral("long.bin")), fourth);
    EXPECT_EQ(fourth.outcome, Outcome::Done);
    EXPECT_EQ(QFileInfo(localPath(QStringLiteral("long.bin"))).size(), 0);
}

TEST_F(FileTransferClient, ChineseNamesOnBothSides)
{
    ASSERT_EQ(DM->RFCService().MakeDir(QStringLiteral("\\演示帐套\\xfer\\客户资料")), 0);
    // Two blocks, the second of 300 bytes, so the name has to hold for more than one block
    // request.
    const QByteArray content = transferBytes(kBlock + 300, 11);
    ASSERT_TRUE(writeLocal(localPath(QStringLiteral("合同 草稿.doc")), content));
    // The folder and the file name are both Chinese, with full-width brackets; the local name adds
    // a space.
    const QString remote = QStringLiteral("\\演示帐套\\xfer\\客户资料\\报价单（二〇二四）.doc");
    Record up, down;
    upload(localPath(QStringLiteral("合同 草稿.doc")), remote, up);
    EXPECT_EQ(up.outcome, Outcome::Done) << up.errorText.toStdString();
    EXPECT_EQ(readLocal(serverPath(QStringLiteral("客户资料/报价单（二〇二四）.doc"))), content);
    download(remote, localPath(QStringLiteral("回来的报价单.doc")), down);
    EXPECT_EQ(down.outcome, Outcome::Done) << down.errorText.toStdString();
    EXPECT_EQ(down.currentFile, remote);
    EXPECT_EQ(readLocal(localPath(QStringLiteral("回来的报价单.doc"))), content);
}

TEST_F(FileTransferClient, MissingServerFileGivesTheNoticeAndLeavesTheLocalFile)
{
    const QString target = localPath(QStringLiteral("keep.doc"));
    ASSERT_TRUE(writeLocal(target, QByteArray("older")));
    Record down;
    download(QStringLiteral("\\演示帐套\\xfer\\不存在.doc"), target, down);
    EXPECT_EQ(down.outcome, Outcome::Missing);
    // The size query fails before the begin notice is sent, so the end is the only notice.
    EXPECT_EQ(down.notices, QStringList{QStringLiteral("end")});
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QString::fromUtf8(TDownloadThread::kMissingText)));
    // The download returns before it opens its target, so the older content is untouched.
    EXPECT_EQ(readLocal(target), QByteArray("older"));

    // A missing local file to upload ends without a begin and creates nothing.
    Record up;
    upload(localPath(QStringLiteral("没有这个文件.doc")), QStringLiteral("\\演示帐套\\xfer\\x.doc"), up);
    EXPECT_EQ(up.outcome, Outcome::Failed);
    EXPECT_EQ(up.notices, QStringList{QStringLiteral("end")});
    EXPECT_FALSE(QFile::exists(serverPath(QStringLiteral("x.doc"))));
}

// The refused upload's box, answered with each of its buttons.
TEST_F(FileTransferClient, RefusedUploadAsksAbortRetryIgnore)
{
    struct Case {
        QMessageBox::StandardButton answer;
        Outcome outcome;
    };
    // Each answer leads to its own outcome. The loop writes the server file anew for each case, so
    // the content stored by the retry does not reach the next one.
    const Case cases[] = {{QMessageBox::Retry, Outcome::Done},
                          {QMessageBox::Ignore, Outcome::Ignored},
                          {QMessageBox::Abort, Outcome::Aborted}};
    const QByteArray content = transferBytes(2 * kBlock + 1, 5);
    ASSERT_TRUE(writeLocal(localPath(QStringLiteral("busy.bin")), content));
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Another holder of the server file makes the server refuse the blocks.
        ASSERT_TRUE(writeLocal(serverPath(QStringLiteral("busy.bin")), QByteArray("held")));
        // A flock lock belongs to the open file and not to the process, so this descriptor
        // conflicts with another opening of the file even inside one program. Closing it gives the
        // lock up.
        int fd = ::open(QFile::encodeName(serverPath(QStringLiteral("busy.bin"))).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);

        QStringList boxes;
        // The upload below blocks this function until its end, so the box has to be answered from
        // the event loop. A modal box keeps that loop turning, and the timer goes on firing while
        // it is open.
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Most ticks find no box yet or one not shown; the next tick looks again.
            if (!box || !box->isVisible())
                return;
            // Recorded before the click, so a second box would add a second entry and fail the
            // comparison with the one-entry list below.
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->button(QMessageBox::Retry)->text(), QStringLiteral("重试(&R)"));
            ::close(fd);  // the holder lets go, so a retry goes through
            // Marks the descriptor as closed, so that the clean-up after the upload does not close
            // the same number twice.
            fd = -1;
            box->button(c.answer)->click();
        });
        // Has to run before the upload starts, because upload returns only after its wait is over.
        answerer.start();
        Record up;
        upload(localPath(QStringLiteral("busy.bin")), QStringLiteral("\\演示帐套\\xfer\\busy.bin"), up);
        answerer.stop();
        // Still open only when no box appeared; closing it here keeps the lock from reaching into
        // the next case.
        if (fd >= 0)
            ::close(fd);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("上传提示|该文件正在使用，不能覆盖！")});
        EXPECT_EQ(up.outcome, c.outcome);
        if (c.outcome == Outcome::Done) {
            EXPECT_EQ(readLocal(serverPath(QStringLiteral("busy.bin"))), content);
        }
        // Ignore counts the rest as done, so a progress display reaches the whole.
        if (c.outcome == Outcome::Ignored) {
            ASSERT_FALSE(up.doneAtProgress.isEmpty());
            // The content has 2 * kBlock + 1 bytes, and the last progress has to report all of
            // them although the server took none.
            EXPECT_EQ(up.doneAtProgress.back(), content.size());
        }
        if (c.outcome == Outcome::Aborted) {
            // The very first block was refused, so there was no finished block to report.
            EXPECT_TRUE(up.doneAtProgress.isEmpty());
        }
    }
}

TEST_F(FileTransferClient, CancelGivesTheCancelNoticeThenTheEndAndNoPartialFile)
{
    const QByteArray content = transferBytes(4 * kBlock, 3);
    ASSERT_TRUE(writeLocal(serverPath(QStringLiteral("c.bin")), content));
    Record down;
    // Cancels in the first progress notice, after one of four blocks. The worker sees the request
    // at the top of its loop, before it writes the second block, which is why the list below holds
    // a single progress.
    down.onProgress = [](TTransferThread *t) { t->Cancel(); };
    download(QStringLiteral("\\演示帐套\\xfer\\c.bin"), localPath(QStringLiteral("c.bin")), down);
    EXPECT_EQ(down.outcome, Outcome::Cancelled);
    EXPECT_EQ(down.notices, (QStringList{QStringLiteral("begin"), QStringLiteral("progress"), QStringLiteral("cancel"),
                                         QStringLiteral("end")}));
    // The temporary file lies in the same folder as the target, so listing the whole folder would
    // show it as well.
    EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files).isEmpty()) << "a partial file was left";
}

TEST_F(FileTransferClient, ServerStoppingHalfWayFailsClearlyAndLeavesNoPartialFile)
{
    const QByteArray content = transferBytes(6 * kBlock, 9);
    ASSERT_TRUE(writeLocal(serverPath(QStringLiteral("s.bin")), content));
    const QString target = localPath(QStringLiteral("s.bin"));
    ASSERT_TRUE(writeLocal(target, QByteArray("the older copy")));
    Record down;
    down.onProgress = [this](TTransferThread *t) {
        // Stops the server after two of six blocks. The request for the third then fails, and the
        // done bytes stay at 2 * kBlock. Each test has a fixture of its own, so the stopped server
        // does not carry over.
        if (t->DoneBytes() == 2 * kBlock)
            fixture.server().core().stopPorts();
    };
    download(QStringLiteral("\\演示帐套\\xfer\\s.bin"), target, down);
    EXPECT_EQ(down.outcome, Outcome::Failed);
    EXPECT_FALSE(down.errorText.isEmpty());
    EXPECT_EQ(down.doneAtEnd, 2 * kBlock);
    EXPECT_EQ(down.notices.back(), QStringLiteral("end"));
    EXPECT_EQ(readLocal(target), QByteArray("the older copy"));
    // Exactly one file: the older copy is still there and no temporary file lies beside it.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.bin")});
    // The data module's own handling of a lost channel applies.
    EXPECT_TRUE(ClientFixture::waitFor([] { return DM->Disconnected(); }));

    // With the server gone an upload fails at its first block and says so.
    ASSERT_TRUE(writeLocal(localPath(QStringLiteral("u.bin")), content));
    Record up;
    upload(localPath(QStringLiteral("u.bin")), QStringLiteral("\\演示帐套\\xfer\\u.bin"), up);
    EXPECT_EQ(up.outcome, Outcome::Failed);
    EXPECT_FALSE(up.errorText.isEmpty());
    // The begin comes because an upload learns its total from the local file; the first block then
    // fails, so no progress lies between begin and end.
    EXPECT_EQ(up.notices, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
}

// A server file that vanishes or shrinks between two blocks fails the download.
TEST_F(FileTransferClient, ServerFileChangingHalfWayFailsTheDownload)
{
    // The empty array stands for a file that is removed and not replaced; the other change puts
    // four bytes in the place of three blocks.
    const std::pair<const char *, QByteArray> changes[] = {{"vanished", QByteArray()}, {"shrunk", QByteArray("tiny")}};
    for (const auto &[what, replacement] : changes) {
        SCOPED_TRACE(what);
        const QString name = QString::fromLatin1(what) + QStringLiteral(".bin");
        ASSERT_TRUE(writeLocal(serverPath(name), transferBytes(3 * kBlock, 2)));
        Record down;
        const QString server = serverPath(name);
        // A lambda cannot capture a structured binding before C++20, so it captures this copy.
        const QByteArray bytes = replacement;
        down.onProgress = [server, bytes](TTransferThread *t) {
            // Acts once, after the first block. The request for the second then either fails or
            // reports a size other than 3 * kBlock, and both end the download as failed.
            if (t->DoneBytes() != kBlock)
                return;
            QFile::remove(server);
            if (!bytes.isEmpty())
                writeLocal(server, bytes);
        };
        download(QStringLiteral("\\演示帐套\\xfer\\") + name, localPath(name), down);
        EXPECT_EQ(down.outcome, Outcome::Failed);
        EXPECT_FALSE(down.errorText.isEmpty());
        // There was no local file before, so a failed download must not leave one, not even an
        // empty one.
        EXPECT_FALSE(QFile::exists(localPath(name)));
        EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(FileTransferClient, UploadBrokenOffByTheServerStoppingFails)
{
    const QByteArray content = transferBytes(5 * kBlock, 4);
    ASSERT_TRUE(writeLocal(localPath(QStringLiteral("up.bin")), content));
    Record up;
    up.onProgress = [this](TTransferThread *t) {
        // Stops the server once the first of five blocks is through. The second block cannot be
        // delivered, so one progress of kBlock bytes is all that is recorded.
        if (t->DoneBytes() == kBlock)
            fixture.server().core().stopPorts();
    };
    upload(localPath(QStringLiteral("up.bin")), QStringLiteral("\\演示帐套\\xfer\\up.bin"), up);
    EXPECT_EQ(up.outcome, Outcome::Failed);
    EXPECT_EQ(up.doneAtEnd, kBlock);
    EXPECT_EQ(up.doneAtProgress, QList<qint64>{kBlock});
}

TEST_F(FileTransferClient, SeveralTransfersAtOnce)
{
    const int n = 4;
    QList<QByteArray> contents;
    for (int i = 0; i < n; ++i) {
        // Lengths and seeds differ from file to file, so content that strays between parallel
        // transfers is noticed. The first has exactly three blocks; the fourth adds 51 bytes and
        // so needs a fourth block.
        contents << transferBytes(3 * kBlock + 17 * i, quint32(100 + i));
        ASSERT_TRUE(writeLocal(localPath(QStringLiteral("up%1.bin").arg(i)), contents[i]));
        ASSERT_TRUE(writeLocal(serverPath(QStringLiteral("down%1.bin").arg(i)), contents[i]));
    }
    // Sized in full before the first handler is made: the handlers hold pointers to their Records,
    // and a growing vector would move them. Index 2 * i is the upload of file i and 2 * i + 1 its
    // download; threads is filled in the same order.
    std::vector<Record> records(2 * n);
    QList<QPointer<TTransferThread>> threads;
    for (int i = 0; i < n; ++i) {
        threads << TUploadThread::Create(*DM, localPath(QStringLiteral("up%1.bin").arg(i)),
                                         QStringLiteral("\\演示帐套\\xfer\\up%1.bin").arg(i), records[2 * i].handlers());
        threads << TDownloadThread::Create(*DM, QStringLiteral("\\演示帐套\\xfer\\down%1.bin").arg(i),
                                           localPath(QStringLiteral("down%1.bin").arg(i)),
                                           records[2 * i + 1].handlers());
    }
    ASSERT_TRUE(ClientFixture::waitFor(
        [&] {
            // All eight must have ended and been deleted: a QPointer counts as true as long as its
            // thread object lives.
            for (int i = 0; i < 2 * n; ++i)
                if (!records[i].ended || threads[i])
                    return false;
            return true;
        },
        30000));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[2 * i].outcome, Outcome::Done) << records[2 * i].errorText.toStdString();
        EXPECT_EQ(records[2 * i + 1].outcome, Outcome::Done) << records[2 * i + 1].errorText.toStdString();
        EXPECT_EQ(readLocal(serverPath(QStringLiteral("up%1.bin").arg(i))), contents[i]);
        EXPECT_EQ(readLocal(localPath(QStringLiteral("down%1.bin").arg(i))), contents[i]);
    }
    // The user-interface thread's own calls go on meanwhile and after.
    qint64 size = 0;
    // Asks through the same DM that the eight transfers were given, and checks that its answer is
    // still the right one.
    EXPECT_EQ(DM->RFCService().GetFileSizeCount(QStringLiteral("\\演示帐套\\xfer\\up0.bin"), size), 0);
    EXPECT_EQ(size, contents[0].size());
}

TEST_F(FileTransferClient, ProgressWindowFollowsTheTransferAndGoesAtTheEnd)
{
    const QByteArray content = transferBytes(4 * kBlock, 8);
    ASSERT_TRUE(writeLocal(localPath(QStringLiteral("p.bin")), content));
    bool ended = false;
    QStringList seen;
    // The window's own handlers come from Tracking; the function passed in is the test's share of
    // the end notice.
    TransferHandlers handlers = TFrmProgressForm::Tracking(QStringLiteral("上传"), QStringLiteral("上传文件"),
                                                           [&ended](TTransferThread *) { ended = true; });
    // Keeps the window's handler before it is replaced below. Without this copy the window would
    // no longer be told of any progress.
    const TransferHandler shown = handlers.OnTransferProgress;
    handlers.OnTransferProgress = [&seen, shown](TTransferThread *t) {
        // The window is updated first, so the texts and the bar read below already belong to this
        // block.
        shown(t);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TFrmProgressForm *>(w); form && form->isVisible())
                seen << QStringLiteral("%1|%2|%3|%4").arg(form->lblTitle->text(), form->lblInfo->text(),
                                                         form->lblFile->text())
                            .arg(form->ProgressBar->value());
    };
    QPointer<TTransferThread> thread =
        TUploadThread::Create(*DM, localPath(QStringLiteral("p.bin")), QStringLiteral("\\演示帐套\\xfer\\p.bin"), handlers);
    ASSERT_TRUE(ClientFixture::waitFor([&] { return ended && thread.isNull(); }));
    // Four equal blocks move the bar by a quarter each: 1 of 4 gives 25, and the last gives 100.
    // One entry per block also means that just one such window was visible.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("上传|上传文件|\\演示帐套\\xfer\\p.bin|25"),
                                 QStringLiteral("上传|上传文件|\\演示帐套\\xfer\\p.bin|50"),
                                 QStringLiteral("上传|上传文件|\\演示帐套\\xfer\\p.bin|75"),
                                 QStringLiteral("上传|上传文件|\\演示帐套\\xfer\\p.bin|100")}));
    // The window is waited for separately, because the end notice and the thread's deletion do not
    // say that it has been deleted too.
    ASSERT_TRUE(ClientFixture::waitFor([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrmProgressForm *>(w))
                return false;
        return true;
    })) << "the progress window was not freed";
}

// Needs no server, so it is a plain test without the fixture. It reads the form before any
// transfer has changed its texts.
TEST(FileTransferProgressForm, DesignTextsAndTimeFormat)
{
    TFrmProgressForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("进度窗体"));
    EXPECT_EQ(form.size(), QSize(416, 135));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.lblTitle->text(), QStringLiteral("Sending"));
    EXPECT_EQ(form.lblInfo->text(), QStringLiteral("下载文件"));
    EXPECT_EQ(form.lblFile->text(), QStringLiteral("文件名"));
    EXPECT_TRUE(form.lblFile->wordWrap());
    EXPECT_EQ(form.lblProgress->text(), QStringLiteral("已发送字节"));
    EXPECT_EQ(form.lblTime->text(), QStringLiteral("耗时 00:00:00, 剩余 00:00:00"));
    // The cases cover the last second before a minute, the carry into minutes, and all three parts
    // at once: 3600 + 120 + 5 gives 01:02:05. A negative number of seconds shows as zero.
    const std::pair<qint64, const char *> times[] = {{0, "00:00:00"}, {59, "00:00:59"}, {61, "00:01:01"},
                                                     {3600 + 120 + 5, "01:02:05"}, {-3, "00:00:00"}};
    for (const auto &[seconds, text] : times)
        EXPECT_EQ(TFrmProgressForm::FormatSeconds(seconds), QString::fromLatin1(text)) << seconds;
}

} // namespace filetransfer_client_test
