// The document card and list over the real server (document root in a
// temporary folder), an embedded account and offscreen widgets: uploads of
// one name kept apart and downloaded back byte for byte, a row that shows a
// file only once it arrived, a deleted row's file kept until the removal is
// saved, a hostile stored name downloaded inside the chosen folder, the
// visibility of restricted documents, one transfer at a time, and the
// progress texts of a transfer that has moved nothing yet.
#include "client/collaboration/doctransfer.h"
#include "client/collaboration/documentwindows.h"
#include "client/collaboration/tfrmdocmgrinfo.h"
#include "client/collaboration/tfrmdocmgrlist.h"
#include "common/uilook.h"

#include "client/framework/data/globals.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/testing/celltyping.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/transfer/tfrmprogressform.h"
#include "client/framework/pickers/clientbox.h"
#include "contract/trfcservice_proxy.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <functional>
#include <memory>

namespace documents_test {

using namespace zelkor::client;
using namespace zelkor::client::collaboration;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using Driver = zelkor::client::testing::ModalDriver<QDialog>;
using zelkor::client::testing::ModalDriver;

// Pseudo-random content that depends only on n and seed, so one call's bytes can be compared later
// with what came back from the server. Tests with two files give them different seeds, which makes
// swapped contents show.
QByteArray someBytes(qint64 n, quint32 seed)
{
    // The buffer starts with undefined content, so the loop below has to write each of its n
    // bytes.
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// True when the file opened and write() took the whole array. An empty array counts as success,
// since write() then returns 0 and the size is 0; the empty-file test relies on this. The file
// closes as f goes out of scope.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unopenable file gives a marker text instead of an empty array, so a missing file can't pass
// for an empty one and a failed comparison shows the reason.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Runs the query through the client's remote adapter into a table of its own, so the tests see
// what the database holds and not what a card still has in memory. The values of a row come in the
// order of fields, which the callers index by number.
QList<QVariantList> readRows(const QString &sql, const QStringList &fields)
{
    zelkor::data::MemTable table;
    table.setDataSource(&DM->RemoteDataAdapter());
    // EXPECT rather than ASSERT, because a function that returns a value can't use gtest's fatal
    // assertions. After a failed query the function still returns, and callers check the row count
    // before they index.
    EXPECT_TRUE(OpenTableBySQL(sql, &table)) << sql.toStdString();
    QList<QVariantList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QVariantList values;
        for (const QString &field : fields)
            values << table.value(row, table.fieldIndex(field));
        rows << values;
    }
    return rows;
}

// The naming rules on their own, without a server: account, date, operator ID and bare file name
// make the remote path, and the local folder is dropped. The upload tests below build their
// expected paths with the same functions, so this test pins the format they depend on.
TEST(DocumentNames, RemotePathNumberingAndDownloadTarget)
{
    EXPECT_EQ(RemoteDocumentPath(QStringLiteral("演示帐套"), QDate(2026, 3, 7), 12, QStringLiteral("/home/a/合同.doc")),
              QStringLiteral("\\演示帐套\\20260307\\12\\合同.doc"));
    // A "\" of a local name would be a folder on the server.
    EXPECT_EQ(RemoteDocumentPath(QStringLiteral("甲"), QDate(2026, 12, 31), 1, QStringLiteral("/tmp/a\\b.txt")),
              QStringLiteral("\\甲\\20261231\\1\\a_b.txt"));
    // Each folder level from the outermost inwards, without the file itself: three levels for the
    // path \甲\20261231\1\a.txt.
    EXPECT_EQ(RemoteDocumentFolders(QStringLiteral("\\甲\\20261231\\1\\a.txt")),
              QStringList({QStringLiteral("\\甲"), QStringLiteral("\\甲\\20261231"), QStringLiteral("\\甲\\20261231\\1")}));
    // Number 1 leaves the path alone; from 2 on the number goes before the extension. The README
    // case has its dot in the folder d.x, which must not be taken for the start of an extension,
    // so the number lands at the very end.
    EXPECT_EQ(NumberedName(QStringLiteral("\\甲\\d\\1\\a.txt"), 1), QStringLiteral("\\甲\\d\\1\\a.txt"));
    EXPECT_EQ(NumberedName(QStringLiteral("\\甲\\d\\1\\a.txt"), 2), QStringLiteral("\\甲\\d\\1\\a (2).txt"));
    EXPECT_EQ(NumberedName(QStringLiteral("\\甲\\d.x\\1\\README"), 3), QStringLiteral("\\甲\\d.x\\1\\README (3)"));
    // Stored names and the file name they may become locally. Both kinds of slash separate folders
    // and only the last part is kept; where that leaves nothing usable, as with ".." or an empty
    // name, 文档 stands in.
    const struct {
        const char *stored;
        const char *expected;
    } names[] = {{"合同.doc", "合同.doc"},     {"../../evil.sh", "evil.sh"}, {"..\\..\\evil.sh", "evil.sh"},
                 {"/etc/passwd", "passwd"}, {"..", "文档"},             {"", "文档"}};
    for (const auto &c : names)
        EXPECT_EQ(DownloadTarget(QStringLiteral("/tmp/down"), QString::fromUtf8(c.stored)),
                  QStringLiteral("/tmp/down/") + QString::fromUtf8(c.expected))
            << c.stored;
}

// Both texts divide by elapsed time or by bytes moved, so the zero cases need values of their own.
TEST(DocumentProgress, NothingMovedYetAndZeroBytes)
{
    // Zero elapsed seconds are shown as one, and with nothing moved there is no speed to estimate
    // from, so the remaining time is 00:00:00.
    EXPECT_EQ(ProgressTimeText(0, 1000, 0), QStringLiteral("耗时 00:00:01, 剩余 00:00:00"));
    EXPECT_EQ(ProgressTimeText(0, 0, 5), QStringLiteral("耗时 00:00:05, 剩余 00:00:00"));
    // 500 bytes in 10 seconds is 50 a second, so the other 500 take 10 seconds more.
    EXPECT_EQ(ProgressTimeText(500, 1000, 10), QStringLiteral("耗时 00:00:10, 剩余 00:00:10"));
    // One byte a second with 8589934591 bytes to go is 8589934591 seconds: 2386092 hours, 56
    // minutes and 31 seconds. The value does not fit 32 bits, and the hours field has to grow past
    // two digits.
    EXPECT_EQ(ProgressTimeText(1, qint64(8) << 30, 1), QStringLiteral("耗时 00:00:01, 剩余 2386092:56:31"));
    EXPECT_EQ(ProgressBytesText(0, 0, 0), QStringLiteral("1 K / 1 K (1 KB/秒)"));
    EXPECT_EQ(ProgressBytesText(2048, 4096, 2), QStringLiteral("2 K / 4 K (1 KB/秒)"));
}

// Gives each test its own server, logged-in client and temporary local folder. The helpers drive
// the card through its own click handlers and replace only the file choice, so an upload takes the
// path it takes for a user. Cards and lists are locals of the test bodies and are gone before
// these members are destroyed.
class Documents : public ::testing::Test
{
protected:
    // uploadLimit: the server's largest upload; 0 keeps its default.
    explicit Documents(qint64 uploadLimit = 0)
        : f({}, [uploadLimit](zelkor::server::ServerSettings &s) {
              // A limit of 0 leaves the setting untouched. The callback holds the number by value,
              // so it doesn't depend on the constructor's argument staying alive.
              if (uploadLimit > 0)
                  s.maxUploadBytes = uploadLimit;
          })
    {
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // server, the folder and the login for granted.
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(local.isValid());
        ASSERT_TRUE(f.LogIn());
    }

    // Opens a card without blocking, so the test can go on working with it; the caller owns it.
    // The tests pass ID 0 with mode 1 for a new document, and a saved ID with mode 2 to change an
    // existing one.
    std::unique_ptr<TFrmDocMgrInfo> openCard(int id, int mode)
    {
        auto card = std::make_unique<TFrmDocMgrInfo>();
        // RecordID and Mode are set before InitForm, and the test that runs the card modally keeps
        // the same order.
        card->RecordID = id;
        card->Mode = mode;
        card->InitForm();
        card->show();
        return card;
    }

    // Writes a file below the temporary folder and returns its full path. The separate folder
    // argument lets two local files carry the same name, which the numbering of remote names is
    // tested with.
    QString localFile(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        QDir(local.path()).mkpath(folder);
        const QString path = QDir(local.path()).filePath(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // Adds a file row with the kind and uploads path into it; waits for the end.
    void attach(TFrmDocMgrInfo &card, const QString &path)
    {
        // A failed wait here returns from attach only, not from the calling test. A refused upload
        // also ends the wait, because nothing is running then; callers find out what happened from
        // the row and from the server's folder.
        card.BtnAddDetailClick();
        // The kind is set before the upload because a row without one doesn't pass the card's
        // check.
        card.dtDocDetailInfo->setValue(QStringLiteral("DOCKIND"), QStringLiteral("合同"));
        // Stands in for the file dialog. The path is held by value since the hook stays on the
        // card after attach has returned.
        card.ChooseLocalFile = [path] { return path; };
        card.cxGridDBTableView2DOCNAMEPropertiesButtonClick();
        ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    }

    // Sets the type and subject straight in the document's table, past the widgets. The tests that
    // go on to save rely on these two values being enough for a new document.
    void fillDocument(TFrmDocMgrInfo &card, const QString &subject)
    {
        zelkor::data::MemTable *t = card.dtDocMgrInfo;
        t->setValue(QStringLiteral("DOCTYPE"), QStringLiteral("01"));
        t->setValue(QStringLiteral("DOCSUBJECT"), subject);
    }

    // Turns a stored path into the file's place on the server's disk, so a test can look at it
    // without the client. With document root R, \甲\20261231\1\a.txt becomes R/甲/20261231/1/a.txt.
    QString serverFile(const QString &remote)
    {
        QString path = remote;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The leading slash has to go: QDir::filePath returns an absolute path as it is and would
        // leave out the document root.
        return QDir(f.server().core().settings().docSavePath).filePath(path.mid(1));
    }

    // Runs the server and holds the account and the client's login. Tests also reach into the
    // server through it, to stop it, to cut a session or to run SQL on the account.
    ClientFixture f;
    // Local files to upload and folders to download into; removed with its contents when the test
    // ends.
    QTemporaryDir local;
};

// Uploads two files that differ in content and length but not in name, checks rows and server
// files, then downloads both through the list.
TEST_F(Documents, TwoUploadsOfOneNameAreKeptApartAndDownloadBackEqual)
{
    // 196625 and 70000 bytes from different seeds, so a lost tail or one file overwriting the
    // other fails the comparison.
    const QByteArray first = someBytes(3 * 65536 + 17, 1), second = someBytes(70000, 2);
    const QString a = localFile(QStringLiteral("a"), QStringLiteral("报价单.xls"), first);
    const QString b = localFile(QStringLiteral("b"), QStringLiteral("报价单.xls"), second);
    int id = 0;
    {
        auto card = openCard(0, 1);
        fillDocument(*card, QStringLiteral("两次上传"));
        attach(*card, a);
        attach(*card, b);
        // The ID is read after the save, because the card was opened with 0. The scope then
        // destroys the card, and what follows depends on the database and the server's files
        // alone.
        ASSERT_TRUE(card->SaveData(false));
        id = card->RecordID;
    }
    // Ordered by ID so that the first row is the first upload; the checks below index the rows by
    // that order.
    const auto rows = readRows(QStringLiteral("SELECT DOCNAME, DOCPATHNAME FROM DOCDETAILINFO WHERE DOCID = %1 ORDER BY ID").arg(id),
                               {QStringLiteral("DOCNAME"), QStringLiteral("DOCPATHNAME")});
    ASSERT_EQ(rows.size(), 2);
    // Only the bare file name enters the path, so the one computed from a is also the path b would
    // have asked for.
    const QString remote = RemoteDocumentPath(f.accountName(), QDate::currentDate(), OperData->OperID, a);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("报价单.xls"));
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("报价单.xls"));
    EXPECT_EQ(rows[0][1].toString(), remote);
    // The second upload gets " (2)" before .xls in its stored path, while the name shown to the
    // user stays 报价单.xls in both rows.
    EXPECT_EQ(rows[1][1].toString(), NumberedName(remote, 2));
    EXPECT_EQ(readFile(serverFile(rows[0][1].toString())), first);
    EXPECT_EQ(readFile(serverFile(rows[1][1].toString())), second);

    // Downloaded back through the list, into two folders.
    TFrmDocMgrList list;
    list.show();
    // Moves the shared document list to the saved document; the detail table then holds its two
    // file rows.
    ASSERT_TRUE(DM->dtDocMgrList->locate({QStringLiteral("ID")}, {id}));
    ASSERT_EQ(list.dtDocDetail->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QString folder = QDir(local.path()).filePath(QStringLiteral("down%1").arg(row));
        QDir().mkpath(folder);
        // The current detail row decides which file is downloaded. Both arrive as 报价单.xls, so each
        // gets a folder of its own; in a common one the second would run into the question about
        // replacing.
        list.dtDocDetail->setCurrentRow(row);
        list.ChooseFolder = [folder] { return folder; };
        list.cxLoadPicClick();
        ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
        EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("报价单.xls"))), row == 0 ? first : second) << row;
    }
}

// Closes the card while its upload is under way, after a second upload was refused. The transfer
// has to end by itself, and the row must not get a name or a path from it.
TEST_F(Documents, AnUploadBrokenOffByClosingTheCardLeavesTheRowUnchanged)
{
    // 24 MB, so the transfer is still running when the second click and the close come.
    const QString big = localFile(QStringLiteral("big"), QStringLiteral("大文件.bin"), someBytes(24 * 1024 * 1024, 3));
    auto card = openCard(0, 1);
    fillDocument(*card, QStringLiteral("关闭中断"));
    card->BtnAddDetailClick();
    card->dtDocDetailInfo->setValue(QStringLiteral("DOCKIND"), QStringLiteral("合同"));
    card->ChooseLocalFile = [big] { return big; };
    card->cxGridDBTableView2DOCNAMEPropertiesButtonClick();
    // The click returns while the transfer goes on; the steps that follow need it to be still
    // running.
    ASSERT_TRUE(DocTransfer::Running());
    // A second transfer is refused while this one runs: the file rows stay as they were.
    const QString other = localFile(QStringLiteral("other"), QStringLiteral("第二个.txt"), QByteArray("2"));
    card->ChooseLocalFile = [other] { return other; };
    card->cxGridDBTableView2DOCNAMEPropertiesButtonClick();
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QString::fromUtf8(DocTransfer::kBusyText)));

    zelkor::data::MemTable *files = card->dtDocDetailInfo;
    // Taken after the refused second click and before the close. Its check at the end shows that
    // neither the first, unfinished upload nor the refused one had put a name into the row.
    const QVariant nameBefore = files->value(QStringLiteral("DOCNAME"));
    {
        // Must exist before the close, because the question blocks inside tbCloseClick until
        // someone answers it.
        Driver answers;  // the close question of a new record with changes: Yes
        card->tbCloseClick();
        EXPECT_EQ(answers.questions, QStringList{QStringLiteral("当前文档还未保存，继续关闭当前窗口吗？")});
    }
    EXPECT_FALSE(card->isVisible());
    // The upload ends cancelled without touching the closed card's row.
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    EXPECT_TRUE(files->value(QStringLiteral("DOCPATHNAME")).toString().isEmpty());
    card.reset();
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    EXPECT_TRUE(nameBefore.toString().isEmpty());
    // The document was never saved, so the fresh account holds no file row at all.
    EXPECT_TRUE(readRows(QStringLiteral("SELECT ID FROM DOCDETAILINFO"), {QStringLiteral("ID")}).isEmpty());
}

// The same promise when the server goes away instead of the card: the name, path and update time
// of the row stay empty.
TEST_F(Documents, AnUploadBrokenOffByTheServerStoppingLeavesTheRowUnchanged)
{
    const QString big = localFile(QStringLiteral("stop"), QStringLiteral("中断.bin"), someBytes(8 * 1024 * 1024, 6));
    auto card = openCard(0, 1);
    fillDocument(*card, QStringLiteral("服务停止"));
    card->BtnAddDetailClick();
    card->dtDocDetailInfo->setValue(QStringLiteral("DOCKIND"), QStringLiteral("合同"));
    card->ChooseLocalFile = [big] { return big; };
    // Created before the click so that a message box from the failed transfer can't block the wait
    // below.
    zelkor::client::testing::ModalDriver<QDialog> boxes;  // whatever the failed transfer tells the user
    card->cxGridDBTableView2DOCNAMEPropertiesButtonClick();
    ASSERT_TRUE(DocTransfer::Running());
    // The worker waits for its first notice, which this thread handles only after the stop.
    f.server().core().stopPorts();
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    zelkor::data::MemTable *files = card->dtDocDetailInfo;
    EXPECT_TRUE(files->value(QStringLiteral("DOCNAME")).toString().isEmpty());
    EXPECT_TRUE(files->value(QStringLiteral("DOCPATHNAME")).toString().isEmpty());
    EXPECT_TRUE(files->value(QStringLiteral("UPDATETIME")).toString().isEmpty());
    // The unfinished file row is cancelled first and then the document's own edits, so the card
    // goes away without pending changes.
    files->cancel();
    card->dtDocMgrInfo->cancelPendingChanges();
}

// The failure window of a transfer, if one is shown.
TFrmProgressForm *failureWindow()
{
    // The btnClose child is what marks a failed transfer; a visible progress window without it is
    // passed over. The caller doesn't own the result and should hold it in a QPointer if it closes
    // the window, since closing may delete it.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *form = qobject_cast<TFrmProgressForm *>(w);
        if (form && form->isVisible() && form->findChild<QPushButton *>(QStringLiteral("btnClose")))
            return form;
    }
    return nullptr;
}

// An upload whose session is cut off half-way: its window says it failed and
// how to go on; the server keeps no file and the card no row of it; after the
// login the same file name goes up under its own name.
TEST_F(Documents, AnUploadCutOffSaysSoAndLeavesNoFileAndTheNameFree)
{
    // The search covers all top-level windows of the program, so one left over from an earlier
    // test would be taken for this test's failure.
    while (TFrmProgressForm *earlier = failureWindow())
        earlier->close();  // what earlier tests' failed transfers left open
    const QString big = localFile(QStringLiteral("cut"), QStringLiteral("big600.bin"), someBytes(16 * 1024 * 1024, 7));
    auto card = openCard(0, 1);
    fillDocument(*card, QStringLiteral("中断上传"));
    card->BtnAddDetailClick();
    card->dtDocDetailInfo->setValue(QStringLiteral("DOCKIND"), QStringLiteral("合同"));
    card->ChooseLocalFile = [big] { return big; };
    Driver boxes;  // whatever the lost connection asks
    // Both uploads of this test aim at this path, the one that is cut off and the one after the
    // new login, because both local files are called big600.bin.
    const QString remote = RemoteDocumentPath(f.accountName(), QDate::currentDate(), OperData->OperID, big);
    const QString folderPath = QFileInfo(serverFile(remote)).path();
    // Hidden entries are listed too, so a partly written file under a hidden name would also
    // count. A folder that does not exist yet gives an empty list.
    const auto stored = [folderPath] {
        return QDir(folderPath).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    card->cxGridDBTableView2DOCNAMEPropertiesButtonClick();
    ASSERT_TRUE(DocTransfer::Running());
    // Waiting until the server's disk shows something makes sure that the cut comes in the middle
    // of the upload and not before it.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return !stored().isEmpty(); }, 30000));  // under way
    f.server().core().cutOff(DM->LoginOperInfo().SessionID);
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));

    // A QPointer turns null if the window deletes itself on closing, which is why the check after
    // the click accepts either a null pointer or a hidden window.
    const QPointer<TFrmProgressForm> window = failureWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->lblTitle->text(), QStringLiteral("上传失败"));
    EXPECT_EQ(window->lblInfo->text(), QStringLiteral("文件没有上传完成，服务器上没有保存这个文件。"));
    EXPECT_EQ(window->lblTime->text(), QStringLiteral("请确认与应用服务器的连接正常（需要时重新登录）后，再次选择该文件上传。"));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    EXPECT_TRUE(!window || !window->isVisible());

    // The result of the wait is left out on purpose of the check: the next line compares the list
    // itself, so a failure prints the names that remained.
    ClientFixture::waitFor([&] { return stored().isEmpty(); });
    EXPECT_EQ(stored(), QStringList());
    EXPECT_TRUE(card->dtDocDetailInfo->value(QStringLiteral("DOCPATHNAME")).toString().isEmpty());

    // After the login (on a new connection, as the main window's login again
    // does) the row takes a file of that name: it keeps the name.
    DM->SetLoggedIn(false);
    DM->DeactivateChannel();
    DM->DeactivateServerEvents();
    ASSERT_TRUE(f.LogIn());
    const QByteArray small = someBytes(70000, 8);
    const QString again = localFile(QStringLiteral("again"), QStringLiteral("big600.bin"), small);
    // No new row is added. The row of the failed upload is still being edited on the open card and
    // takes this file.
    card->ChooseLocalFile = [again] { return again; };
    card->cxGridDBTableView2DOCNAMEPropertiesButtonClick();
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    ASSERT_TRUE(card->SaveData(false));
    const auto rows = readRows(QStringLiteral("SELECT DOCPATHNAME FROM DOCDETAILINFO WHERE DOCID = %1").arg(card->RecordID),
                               {QStringLiteral("DOCPATHNAME")});
    ASSERT_EQ(rows.size(), 1);
    // The plain path without " (2)" shows that the cut-off upload no longer occupies the name.
    EXPECT_EQ(rows[0][0].toString(), remote);
    EXPECT_EQ(readFile(serverFile(remote)), small);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("big600.bin")});
}

// A click reaching a window as the window system delivers it: a window that
// a modal window blocks does not get it.
void clickAsThePointerDoes(QWidget *button)
{
    // QTest::mouseClick on a widget hands the event straight to it, even when a modal window
    // blocks it. Going through the QWindow keeps that blocking in force, so the position has to be
    // given in the window's coordinates: for an 80 by 24 button at (300, 200) it is (339, 211).
    // The window must have been shown, or it has no window handle.
    QWidget *top = button->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
}

// The card runs modally, as the list opens it: a cut-off upload's failure
// window over it still takes the click on 关闭, with the card open, also when
// another modal window stood over the card as the transfer failed.
TEST_F(Documents, TheFailureWindowOfAnUploadClosesWhileTheModalCardIsOpen)
{
    while (TFrmProgressForm *earlier = failureWindow())
        earlier->close();
    const QString big = localFile(QStringLiteral("modal"), QStringLiteral("模态.bin"), someBytes(16 * 1024 * 1024, 11));
    // Run with exec() further down, so the card lives on the stack and openCard, which only shows
    // it, can't be used.
    TFrmDocMgrInfo card;
    card.RecordID = 0;
    card.Mode = 1;
    card.InitForm();
    // Results are noted here and checked after exec() has returned. A fatal assertion inside the
    // callback would leave it before tbCloseClick, and the card's event loop would have nothing to
    // end it.
    bool failureShown = false, closedByClick = false, cardOpenMeanwhile = false;
    // Set up before exec() because exec() blocks; the callback runs inside the card's own event
    // loop.
    ModalDriver<TFrmDocMgrInfo> driver([&](TFrmDocMgrInfo *shown) {
        fillDocument(*shown, QStringLiteral("模态卡片"));
        shown->BtnAddDetailClick();
        shown->dtDocDetailInfo->setValue(QStringLiteral("DOCKIND"), QStringLiteral("合同"));
        shown->ChooseLocalFile = [big] { return big; };
        QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("BtnDOCNAME")), Qt::LeftButton);
        // If the upload did not start, the cut is skipped, the flags stay false and the card is
        // still closed, so the test fails instead of hanging.
        if (DocTransfer::Running()) {
            // A progress value above 0 means that data has moved, so the session is cut in
            // mid-transfer.
            ClientFixture::waitFor([] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *form = qobject_cast<TFrmProgressForm *>(w); form && form->isVisible())
                        return form->ProgressBar->value() > 0;
                return false;
            }, 30000);
            // Another modal window over the card when the transfer fails, gone before the click.
            QDialog over(shown);
            // Application-modal and visible at the moment of failure, so the failure window comes
            // up while another modal window stands above the card. It is closed before the click,
            // which leaves the card as the modal window.
            over.setWindowModality(Qt::ApplicationModal);
            over.show();
            f.server().core().cutOff(DM->LoginOperInfo().SessionID);
            ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000);
            over.close();
        }
        const QPointer<TFrmProgressForm> window = failureWindow();
        failureShown = window && window->lblTitle->text() == QStringLiteral("上传失败");
        if (window) {
            // The click has to travel through the window system here; sent directly to the button,
            // it would work even if the card blocked the failure window.
            clickAsThePointerDoes(window->findChild<QPushButton *>(QStringLiteral("btnClose")));
            ClientFixture::waitFor([&] { return !window || !window->isVisible(); }, 2000);
            closedByClick = !window || !window->isVisible();
            if (window)
                window->close();  // left for the next tests otherwise
        }
        // Read after the failure window is gone, and it also requires the card to be the active
        // modal window, not merely visible.
        cardOpenMeanwhile = shown->isVisible() && QApplication::activeModalWidget() == shown;
        // Ends the event loop of exec(); without it the test would not get past that call.
        shown->tbCloseClick();  // the driver answers its question Yes
    });
    card.exec();
    EXPECT_TRUE(failureShown);
    EXPECT_TRUE(cardOpenMeanwhile);
    EXPECT_TRUE(closedByClick) << "the failure window's 关闭 did not reach it while the card was open";
}

// A download whose session is cut off half-way: its window says it failed and
// how to go on, and the folder chosen holds no part of the file.
TEST_F(Documents, ADownloadCutOffSaysSoAndLeavesNoFile)
{
    while (TFrmProgressForm *earlier = failureWindow())
        earlier->close();
    const QString big = localFile(QStringLiteral("down"), QStringLiteral("大文件.bin"), someBytes(16 * 1024 * 1024, 9));
    int id = 0;
    {
        auto card = openCard(0, 1);
        fillDocument(*card, QStringLiteral("中断下载"));
        // This upload runs to its end and is saved, so the list has a complete file to download
        // when the session is cut.
        attach(*card, big);
        ASSERT_TRUE(card->SaveData(false));
        id = card->RecordID;
    }
    TFrmDocMgrList list;
    list.show();
    ASSERT_TRUE(DM->dtDocMgrList->locate({QStringLiteral("ID")}, {id}));
    const QString folder = QDir(local.path()).filePath(QStringLiteral("into"));
    QDir().mkpath(folder);
    // Hidden files count as well, so a leftover under a temporary hidden name would fail the
    // check.
    const auto kept = [folder] { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); };
    list.ChooseFolder = [folder] { return folder; };
    Driver boxes;  // whatever the lost connection asks
    list.cxLoadPicClick();
    ASSERT_TRUE(DocTransfer::Running());
    // Under way: its window shows the first blocks (the file is written unnamed until whole).
    const auto underWay = [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TFrmProgressForm *>(w);
            if (form && form->isVisible() && form->ProgressBar->value() > 0)
                return true;
        }
        return false;
    };
    // The folder can't tell how far the download has come, so the progress bar decides when to
    // cut.
    ASSERT_TRUE(ClientFixture::waitFor(underWay, 30000));
    f.server().core().cutOff(DM->LoginOperInfo().SessionID);
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));

    const QPointer<TFrmProgressForm> window = failureWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->lblTitle->text(), QStringLiteral("下载失败"));
    EXPECT_EQ(window->lblInfo->text(), QStringLiteral("文件没有下载完成，本机没有保存这个文件。"));
    EXPECT_EQ(window->lblTime->text(), QStringLiteral("请确认与应用服务器的连接正常（需要时重新登录）后，再次下载该文件。"));
    EXPECT_EQ(kept(), QStringList());
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    EXPECT_TRUE(!window || !window->isVisible());
}

// Uses one row for two attempts: a refused folder must leave it empty and usable, and the second
// attempt then uploads a file of zero bytes.
TEST_F(Documents, AFolderTheServerRefusesStopsTheUploadAndAnEmptyFileGoesUp)
{
    auto card = openCard(0, 1);
    fillDocument(*card, QStringLiteral("拒绝与空文件"));
    const QString empty = localFile(QStringLiteral("e"), QStringLiteral("空.txt"), QByteArray());
    // Another account's folder: the server answers -1 for the first level.
    const QString account = PubVars->AccountName;
    // The client builds the remote path from this name, so the first folder it asks for belongs to
    // an account the session is not logged in to. It is put back right after the click, before any
    // check, so a failing one can't leave the wrong name behind.
    PubVars->AccountName = QStringLiteral("别的帐套");
    card->BtnAddDetailClick();
    card->dtDocDetailInfo->setValue(QStringLiteral("DOCKIND"), QStringLiteral("合同"));
    card->ChooseLocalFile = [empty] { return empty; };
    card->cxGridDBTableView2DOCNAMEPropertiesButtonClick();
    PubVars->AccountName = account;
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("服务端应用服务器创建文档存储路径失败！")));
    // Checked without a wait: the refusal comes before a transfer is started.
    EXPECT_FALSE(DocTransfer::Running());
    EXPECT_TRUE(card->dtDocDetailInfo->value(QStringLiteral("DOCNAME")).toString().isEmpty());
    // In its own folder the empty file goes up and the row names it.
    card->cxGridDBTableView2DOCNAMEPropertiesButtonClick();
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    EXPECT_EQ(card->dtDocDetailInfo->value(QStringLiteral("DOCNAME")).toString(), QStringLiteral("空.txt"))
        << card->dtDocDetailInfo->rowCount() << " " << card->dtDocDetailInfo->currentRow() << " "
        << int(card->dtDocDetailInfo->state()) << " " << int(card->dtDocMgrInfo->state());
    ASSERT_TRUE(card->SaveData(false));
    const auto rows = readRows(QStringLiteral("SELECT DOCNAME, DOCPATHNAME FROM DOCDETAILINFO WHERE DOCID = %1").arg(card->RecordID),
                               {QStringLiteral("DOCNAME"), QStringLiteral("DOCPATHNAME")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("空.txt"));
    const QString remote = rows[0][1].toString();
    ASSERT_FALSE(remote.isEmpty());
    // Size 0 is also what QFileInfo gives for a missing file, so the file's existence is checked
    // first.
    ASSERT_TRUE(QFileInfo(serverFile(remote)).isFile());
    EXPECT_EQ(QFileInfo(serverFile(remote)).size(), 0);
}

// Deletes the same file row twice, first without saving and then with it. The file on the server
// has to follow the saved state, not the card's.
TEST_F(Documents, AFileRowDeletedAndTheCardClosedUnsavedKeepsTheFile)
{
    const QByteArray bytes = someBytes(1000, 4);
    const QString path = localFile(QStringLiteral("k"), QStringLiteral("方案.txt"), bytes);
    int id = 0;
    QString remote;
    {
        auto card = openCard(0, 1);
        fillDocument(*card, QStringLiteral("删除明细"));
        attach(*card, path);
        ASSERT_TRUE(card->SaveData(false));
        id = card->RecordID;
        // Copied while the card is alive, since its table is gone after this scope.
        remote = card->dtDocDetailInfo->value(QStringLiteral("DOCPATHNAME")).toString();
    }
    ASSERT_EQ(readFile(serverFile(remote)), bytes);
    {
        // Declared before the card and so destroyed after it, which keeps the answers available
        // for as long as the card exists.
        Driver answers;
        auto card = openCard(id, 2);
        card->BtnDelDetailClick();
        EXPECT_TRUE(card->dtDocDetailInfo->isEmpty());
        card->tbCloseClick();  // unsaved: Yes, close without saving
        // Two questions in this order, one for deleting the row and one for closing unsaved. The
        // first alone must not touch the file.
        EXPECT_EQ(answers.questions, QStringList({QStringLiteral("您确认要删除当前文档明细吗？"),
                                                  QStringLiteral("当前文档还未保存，继续关闭当前窗口吗？")}));
    }
    EXPECT_EQ(readFile(serverFile(remote)), bytes);
    // Deleted and saved: the file goes with the row.
    {
        Driver answers;
        auto card = openCard(id, 2);
        card->BtnDelDetailClick();
        ASSERT_TRUE(card->SaveData(false));
    }
    EXPECT_FALSE(QFile::exists(serverFile(remote)));
}

// Changes the stored name behind the client's back and then downloads three times: into an empty
// folder, with replacing declined, and with replacing agreed.
TEST_F(Documents, AHostileStoredNameDownloadsInsideTheFolder)
{
    const QByteArray bytes = someBytes(5000, 5);
    const QString path = localFile(QStringLiteral("h"), QStringLiteral("x.bin"), bytes);
    int id = 0;
    {
        auto card = openCard(0, 1);
        fillDocument(*card, QStringLiteral("恶意名称"));
        attach(*card, path);
        ASSERT_TRUE(card->SaveData(false));
        id = card->RecordID;
    }
    // Written by SQL because an upload keeps only the bare file name and could not produce such a
    // value.
    f.execOnAccount(QStringLiteral("UPDATE DOCDETAILINFO SET DOCNAME = '../../escaped.bin' WHERE DOCID = %1").arg(id));
    // Two levels deep on purpose: from inside/deeper, ../../escaped.bin would lead to the
    // temporary folder itself, which is where the check below looks for a stray file.
    const QString folder = QDir(local.path()).filePath(QStringLiteral("inside/deeper"));
    QDir().mkpath(folder);
    TFrmDocMgrList list;
    list.show();
    ASSERT_TRUE(DM->dtDocMgrList->locate({QStringLiteral("ID")}, {id}));
    ASSERT_EQ(list.dtDocDetail->rowCount(), 1);
    list.ChooseFolder = [folder] { return folder; };
    list.cxLoadPicClick();
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("escaped.bin"))), bytes);
    EXPECT_FALSE(QFile::exists(QDir(local.path()).filePath(QStringLiteral("escaped.bin"))));
    // A file of that name in the folder is replaced only when the user agrees.
    ASSERT_TRUE(writeFile(QDir(folder).filePath(QStringLiteral("escaped.bin")), QByteArray("mine")));
    {
        zelkor::client::testing::ModalDriver<QDialog> answers;
        // The driver answers Yes unless told otherwise. With No the click must not start a
        // transfer, so the check after it doesn't wait for one.
        answers.answerYes = false;
        list.cxLoadPicClick();
        EXPECT_EQ(answers.questions, QStringList{QStringLiteral("文件“escaped.bin”已存在，是否替换？")});
    }
    EXPECT_FALSE(DocTransfer::Running());
    EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("escaped.bin"))), QByteArray("mine"));
    {
        zelkor::client::testing::ModalDriver<QDialog> answers;
        list.cxLoadPicClick();
        ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    }
    EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("escaped.bin"))), bytes);
}

// Four documents cover own and foreign, level 0 and level 1. Level 0 is listed whoever owns it;
// level 1 is listed for its owner, so the foreign one at level 1 is the single row that has to be
// absent.
TEST_F(Documents, ARestrictedDocumentIsListedForItsOwnerOnly)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    const struct {
        const char *subject;
        int owner;  // 0: the operator
        int level;
        bool listed;
    } docs[] = {{"自己的公共", 0, 0, true}, {"自己的限制", 0, 1, true}, {"别人的公共", 9999, 0, true}, {"别人的限制", 9999, 1, false}};
    for (const auto &d : docs)
        f.execOnAccount(QStringLiteral("INSERT INTO DOCMGRINFO (ID, USERID, CREATEDATE, DOCTYPE, DOCSUBJECT, SAFELEVEL) "
                                       "VALUES (GEN_ID(GEN_DOCMGRINFO, 1), %1, '%2', '01', '%3', %4)")
                            .arg(d.owner ? d.owner : OperData->OperID)
                            .arg(today, QString::fromUtf8(d.subject))
                            .arg(d.level));
    TFrmDocMgrList list;
    // The rows are inserted before the list opens, so it reads them on its first load.
    list.show();
    for (const auto &d : docs)
        EXPECT_EQ(DM->dtDocMgrList->locate({QStringLiteral("DOCSUBJECT")}, {QString::fromUtf8(d.subject)}), d.listed)
            << d.subject;
    // A customer name with a quote narrows without breaking the query.
    list.client->box->setText(QStringLiteral("O'Brien"));
    list.QueryList();
    EXPECT_TRUE(DM->dtDocMgrList->isEmpty());
}

} // namespace documents_test

namespace documents_test {

// A server that takes files of at most 100000 bytes.
class SmallUploadLimit : public Documents
{
protected:
    // A static constant, so the constructor below can hand it to the base class before any member
    // of this object exists.
    static constexpr qint64 kLimit = 100000;
    SmallUploadLimit() : Documents(kLimit) {}
};

TEST_F(SmallUploadLimit, AFileAboveTheLimitIsRefusedWithItsSizeAndNothingIsStored)
{
    // One byte over the limit, and its neighbour exactly at it, so an off-by-one in the comparison
    // fails one of the two uploads.
    const QString big = localFile(QStringLiteral("big"), QStringLiteral("太大.bin"), someBytes(kLimit + 1, 8));
    const QString fits = localFile(QStringLiteral("fits"), QStringLiteral("刚好.bin"), someBytes(kLimit, 9));
    auto card = openCard(0, 1);
    fillDocument(*card, QStringLiteral("上传上限"));
    {
        ModalBoxAnswerer boxes;
        attach(*card, big);
        // The warning may come up after the transfer has stopped running, so the end of attach is
        // not enough to wait for.
        ASSERT_TRUE(ClientFixture::waitFor([&boxes] { return !boxes.boxes.isEmpty(); }));
        // One warning naming both sizes, never the busy-file question.
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
        // 100001 and 100000 bytes both come to 98 K (about 97.7), so the exact byte counts are
        // what tells the user the two sizes apart.
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("文件太大，不能上传！\n文件大小为 98 K（100,001 字节），"
                                                      "服务器允许上传的文件最大为 98 K（100,000 字节）。"));
    }
    // The row is as it was and the server holds nothing of the file.
    zelkor::data::MemTable *files = card->dtDocDetailInfo;
    EXPECT_TRUE(files->value(QStringLiteral("DOCNAME")).toString().isEmpty());
    EXPECT_TRUE(files->value(QStringLiteral("DOCPATHNAME")).toString().isEmpty());
    const QString remote = RemoteDocumentPath(f.accountName(), QDate::currentDate(), OperData->OperID, big);
    EXPECT_FALSE(QFileInfo::exists(serverFile(remote)));

    // A file of exactly the limit goes up into the same row.
    card->ChooseLocalFile = [fits] { return fits; };
    // The refused row is used again without adding another; it was left empty and still open for
    // editing.
    card->cxGridDBTableView2DOCNAMEPropertiesButtonClick();
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    EXPECT_EQ(files->value(QStringLiteral("DOCNAME")).toString(), QStringLiteral("刚好.bin"));
    EXPECT_EQ(QFileInfo(serverFile(files->value(QStringLiteral("DOCPATHNAME")).toString())).size(), kLimit);
    ASSERT_TRUE(card->SaveData(false));
}

} // namespace documents_test

namespace documents_test {

// 选择文件… before any file row: the card says what to do first and opens no
// file dialog; after 添加 the same click uploads into the new row.
TEST_F(Documents, ChoosingAFileBeforeAnyFileRowSaysToAddOneFirst)
{
    const QString path = localFile(QStringLiteral("first"), QStringLiteral("先添加.txt"), QByteArray("abc"));
    auto card = openCard(0, 1);
    fillDocument(*card, QStringLiteral("先添加"));
    // Counts the calls of the file choice, to tell a click that was refused beforehand from one
    // that asked for a file and then gave up.
    int dialogs = 0;
    card->ChooseLocalFile = [&dialogs, path] {
        ++dialogs;
        return path;
    };
    auto *choose = card->findChild<QPushButton *>(QStringLiteral("BtnDOCNAME"));
    ASSERT_NE(choose, nullptr);
    ASSERT_TRUE(card->dtDocDetailInfo->isEmpty());
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("请先点击“添加”增加一行文档明细，再选择文件！")));
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(DocTransfer::Running());

    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("BtnAddDetail")), Qt::LeftButton);
    card->dtDocDetailInfo->setValue(QStringLiteral("DOCKIND"), QStringLiteral("合同"));
    QTest::mouseClick(choose, Qt::LeftButton);
    // One call in total: the first click made none and the second exactly one.
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    EXPECT_EQ(card->dtDocDetailInfo->value(QStringLiteral("DOCNAME")).toString(), QStringLiteral("先添加.txt"));
    // The test ends without saving, so the new row and the document's edits are both dropped
    // before the card is destroyed.
    card->dtDocDetailInfo->cancel();
    card->dtDocMgrInfo->cancelPendingChanges();
}

// The category picked in the tree picker fills the card's category, and the
// document saves with it.
TEST_F(Documents, TheCategoryPickerFillsTheCategory)
{
    // The parent code is NULL, so this category has no parent. It has to be stored before the
    // picker is opened.
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('文档类别', '001', '合同', NULL)"));
    auto card = openCard(0, 1);
    {
        ModalDriver<TFrmFindTree> driver([](TFrmFindTree *picker) {
            auto *tree = picker->findChild<QTreeView *>(QStringLiteral("TreeList"));
            // Searches from the first entry through all levels for an exact match and stops at the
            // first hit, so the test doesn't depend on where the category stands in the tree.
            const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                              QStringLiteral("合同"), 1, Qt::MatchExactly | Qt::MatchRecursive);
            // Leaves the callback only, not the test; the checks after the picker then fail as
            // well.
            ASSERT_FALSE(hits.isEmpty());
            tree->setCurrentIndex(hits.front());
            picker->findChild<QAbstractButton *>(QStringLiteral("btnSelect"))->click();
        });
        card->Btn_EdtDOCTYPENAME->click();
        EXPECT_EQ(driver.windows, 1);
    }
    // The field shows the name 合同 while the table keeps the code 001, and the code is what has to
    // reach the database.
    EXPECT_EQ(card->EdtDOCTYPENAME->text(), QStringLiteral("合同"));
    EXPECT_EQ(card->dtDocMgrInfo->value(QStringLiteral("DOCTYPE")).toString(), QStringLiteral("001"));
    card->dtDocMgrInfo->setValue(QStringLiteral("DOCSUBJECT"), QStringLiteral("选类别"));
    ASSERT_TRUE(card->CheckInput());
    ASSERT_TRUE(card->SaveData(false));
    // QList::value gives a default value for a missing row, so an empty result fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(readRows(QStringLiteral("SELECT DOCTYPE FROM DOCMGRINFO WHERE ID = %1").arg(card->RecordID), {QStringLiteral("DOCTYPE")})
                  .value(0).value(0).toString(),
              QStringLiteral("001"));
}

} // namespace documents_test

namespace documents_test {

// A file row added but given no file (or no type) is named by the check, on
// the next 添加 and on the save, instead of the table refusing it with an error.
TEST_F(Documents, AFileRowWithoutItsFileIsNamedByTheCheck)
{
    auto card = openCard(0, 1);
    fillDocument(*card, QStringLiteral("没有文件"));
    // The second case has neither a type nor a file, and a single message about the type is
    // expected, so the type is checked before the file.
    const struct {
        const char *kind;
        const char *message;
    } cases[] = {{"合同", "文档内容不能为空！"}, {"", "文档类型不能为空！"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        card->BtnAddDetailClick();
        ASSERT_EQ(card->dtDocDetailInfo->state(), zelkor::data::MemTable::State::Insert);
        if (*c.kind)
            card->dtDocDetailInfo->setValue(QStringLiteral("DOCKIND"), QString::fromUtf8(c.kind));
        // Both ways of leaving the unfinished row must give the same single message and keep the
        // row in insert state, so the user can still complete it. A fresh answerer for each run
        // keeps the messages apart.
        for (const auto &act : {std::function<void()>([&] { card->BtnAddDetailClick(); }),
                                std::function<void()>([&] { EXPECT_FALSE(card->CheckInput()); })}) {
            ModalBoxAnswerer boxes;
            act();
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(card->dtDocDetailInfo->state(), zelkor::data::MemTable::State::Insert);
        }
        // Drops the unfinished row, so the next case can add its own and the count after the loop
        // is 0.
        card->dtDocDetailInfo->cancel();
    }
    EXPECT_EQ(card->dtDocDetailInfo->rowCount(), 0);
    // 删除 on an unfinished row drops that row only, not the file row before it.
    attach(*card, localFile(QStringLiteral("kept"), QStringLiteral("留下.txt"), QByteArray("kept")));
    ASSERT_EQ(card->dtDocDetailInfo->rowCount(), 1);
    // Now allowed, because the row before it has both its type and its file.
    card->BtnAddDetailClick();
    {
        Driver answers;  // 您确认要删除当前文档明细吗？ Yes
        card->BtnDelDetailClick();
        EXPECT_EQ(answers.questions, QStringList{QStringLiteral("您确认要删除当前文档明细吗？")});
    }
    // Browse state and one remaining row show that the delete undid the insertion and did not go
    // on to the finished row.
    EXPECT_EQ(card->dtDocDetailInfo->state(), zelkor::data::MemTable::State::Browse);
    ASSERT_EQ(card->dtDocDetailInfo->rowCount(), 1);
    EXPECT_EQ(card->dtDocDetailInfo->value(QStringLiteral("DOCNAME")).toString(), QStringLiteral("留下.txt"));
    // Without the unfinished row the document saves.
    ASSERT_TRUE(card->CheckInput());
    ASSERT_TRUE(card->SaveData(false));
}

} // namespace documents_test

namespace documents_test {

// A file row's note and extension fields are typed in their cells of the
// card's file grid, opened from the list with 修改, and saved with 保存.
TEST_F(Documents, AFilesNoteAndExtensionFieldsAreTypedInTheirCells)
{
    using zelkor::client::testing::CellLeaving;
    using zelkor::client::testing::CellOpening;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    // A fixed ID, so that the file row, the search in the list and the final query can all name
    // document 71.
    f.execOnAccount(QStringLiteral("INSERT INTO DOCMGRINFO (ID, USERID, CREATEDATE, DOCTYPE, DOCSUBJECT, SAFELEVEL) "
                                   "VALUES (71, %1, '%2', '01', '带明细的文档', 0)")
                        .arg(OperData->OperID)
                        .arg(today));
    f.execOnAccount(QStringLiteral("INSERT INTO DOCDETAILINFO (ID, DOCID, CREATETIME, DOCNAME, DOCKIND, DOCPATHNAME) "
                                   "VALUES (GEN_ID(GEN_DOCDETAILINFO, 1), 71, '%1', '方案.txt', '合同', '\\x\\方案.txt')")
                        .arg(today));
    // Each cell pairs a way of opening the editor with a way of leaving it. The last one stays
    // open, so the save itself has to take over text that is still in an editor.
    const struct {
        const char *field;
        const char *text;
        CellOpening opening;
        CellLeaving leaving;
    } cells[] = {
        {"EXTEXT1", "ext-1", CellOpening::Typing, CellLeaving::Tab},
        {"EXTEXT2", "第二扩展", CellOpening::DoubleClick, CellLeaving::Enter},
        {"EXTEXT3", "e3", CellOpening::DoubleClick, CellLeaving::Click},
        {"DOCNOTE", "签字版", CellOpening::Typing, CellLeaving::Tab},
        {"EXTEXT4", "扩展四", CellOpening::DoubleClick, CellLeaving::StaysOpen},
    };
    // Comes before the list is used, since the card below is opened by the list's own action and
    // not built by the test.
    RegisterDocumentWindows();
    TFrmDocMgrList list;
    list.show();
    ASSERT_TRUE(DM->dtDocMgrList->locate({QStringLiteral("ID")}, {71}));
    zelkor::widgets::DataGrid *rows = list.cxGrid1DBTableView1;
    // A hidden column has an empty visual rectangle, so the click needs the first visible one.
    int shown = 0;
    while (rows->isColumnHidden(shown))
        ++shown;
    const QModelIndex row = rows->model()->index(DM->dtDocMgrList->currentRow(), shown);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->visualRect(row).center());
    // Installed before the action is triggered, because the list runs the card modally and the
    // trigger returns when the card has closed.
    ModalDriver<TFrmDocMgrInfo> driver([&](TFrmDocMgrInfo *card) {
        EXPECT_EQ(card->dtDocDetailInfo->rowCount(), 1);
        for (const auto &c : cells) {
            SCOPED_TRACE(c.field);
            zelkor::client::testing::TypeIntoCell(card->cxGridDBTableView2, QLatin1String(c.field),
                                                  QString::fromUtf8(c.text), c.opening, c.leaving);
        }
        // Clicks the action's button on the toolbar, as a user would, while the EXTEXT4 editor is
        // still open.
        QTest::mouseClick(card->dxBarManager1Bar1->widgetForAction(card->tbSave), Qt::LeftButton);
        // If the open editor's text had been left behind as an edit, the card would still report
        // unsaved data and the close would bring up a question.
        EXPECT_FALSE(card->HasUnsavedData());
        card->tbClose->trigger();
    });
    list.dxBLBModify->trigger();
    ASSERT_EQ(driver.windows, 1);
    // Warnings met while the card was open are collected by the driver and printed here if there
    // were any.
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    QStringList fields;
    for (const auto &c : cells)
        fields << QLatin1String(c.field);
    // The columns are selected in the order of cells, so one index serves both lists in the loop
    // below.
    const auto stored = readRows(QStringLiteral("SELECT %1 FROM DOCDETAILINFO WHERE DOCID = 71").arg(fields.join(',')), fields);
    ASSERT_EQ(stored.size(), 1);
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_EQ(stored[0][i].toString(), QString::fromUtf8(cells[i].text)) << cells[i].field;
}

} // namespace documents_test

#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "client/framework/testing/modaltesting.h"
#include "platform/data/memtablemodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace documents_test {

// The fields a grid shows, in the order it shows them.
QStringList shownFields(QTableView *grid)
{
    // Walks the header by visual position and maps each to its logical column, because a user can
    // move columns without changing the model. Hidden columns are left out.
    QStringList fields;
    QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!grid->isColumnHidden(column))
            fields << GridColumnField(grid, column);
    }
    return fields;
}

// 列配置 of the card's file grid: the note column hidden and the path column
// renamed in the dialog, then 保存.
void configureFileColumns(TFrmDocMgrInfo &card)
{
    // The answer is prepared before the button is clicked, as the dialog blocks inside click()
    // until its own save button closes it.
    zelkor::client::testing::AnswerModal<TFrmBillConfig>([](TFrmBillConfig *dialog) {
        auto *model = qobject_cast<zelkor::data::MemTableModel *>(dialog->cxGrid1->model());
        ASSERT_TRUE(model);
        zelkor::data::MemTable *rows = model->table();
        const int name = rows->fieldIndex(QStringLiteral("COLUMNNAME"));
        // The rows of the dialog describe the grid's columns. They are picked by field name, so
        // the order in which they are listed doesn't matter.
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString field = model->index(r, name).data().toString();
            if (field == QStringLiteral("DOCNOTE"))
                model->setData(model->index(r, rows->fieldIndex(QStringLiteral("ISDISPLAY"))), 0);
            if (field == QStringLiteral("DOCPATHNAME"))
                model->setData(model->index(r, rows->fieldIndex(QStringLiteral("COLUMNCNAME"))), QStringLiteral("存放位置"));
        }
        dialog->btnSave->click();
    });
    card.BtnCfgDetail->click();
}

// The layout saved from the card's file grid reaches that grid (at once and
// when a card opens again) and the list's file grid, never the list's own grid.
TEST_F(Documents, TheFileGridsLayoutReachesTheFileGridsAndLeavesTheListGridAlone)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    f.execOnAccount(QStringLiteral("INSERT INTO DOCMGRINFO (ID, USERID, CREATEDATE, DOCTYPE, DOCSUBJECT, SAFELEVEL) "
                                   "VALUES (7, %1, '%2', '01', '布局', 0)").arg(OperData->OperID).arg(today));
    f.execOnAccount(QStringLiteral("INSERT INTO DOCDETAILINFO (ID, DOCID, DOCKIND, DOCNAME, DOCNOTE) "
                                   "VALUES (GEN_ID(GEN_DOCDETAILINFO, 1), 7, '合同', 'a.txt', '备')"));
    // Taken before anything is configured and from a list that is closed again, so the list opened
    // at the end has to read its layout afresh.
    QStringList listGridBefore;
    {
        TFrmDocMgrList list;
        list.show();
        listGridBefore = shownFields(list.cxGrid1DBTableView1);
    }
    ASSERT_FALSE(listGridBefore.isEmpty());

    auto card = openCard(7, 2);
    // Makes sure the note column is visible to begin with; otherwise its absence later would prove
    // nothing.
    ASSERT_TRUE(shownFields(card->cxGridDBTableView2).contains(QStringLiteral("DOCNOTE")));
    configureFileColumns(*card);
    const auto expectConfigured = [](QTableView *grid, const char *which) {
        SCOPED_TRACE(which);
        EXPECT_FALSE(shownFields(grid).contains(QStringLiteral("DOCNOTE")));
        // Fatal, because indexOf would give -1 for a missing column and the lookup after it would
        // have no meaning.
        ASSERT_TRUE(shownFields(grid).contains(QStringLiteral("DOCPATHNAME")));
        const int path = int(shownFields(grid).indexOf(QStringLiteral("DOCPATHNAME")));
        const int column = grid->horizontalHeader()->logicalIndex(path);
        EXPECT_EQ(grid->model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("存放位置"));
    };
    expectConfigured(card->cxGridDBTableView2, "the card at once");
    // Pictures of the card for a reviewer, when a folder is named for them.
    if (const QString shots = qEnvironmentVariable("ZELKOR_SHOTS_DIR"); !shots.isEmpty()) {
        for (const QSize size : {QSize(1400, 900), QSize(1024, 700)}) {
            card->resize(size);
            // Lets the resize and the layout take effect before the card is painted into the
            // picture.
            QApplication::processEvents();
            card->grab().save(QDir(shots).filePath(QStringLiteral("45-7-card-%1x%2.png").arg(size.width()).arg(size.height())));
        }
    }
    card->close();
    // The first card is destroyed, so the next one can get the configuration only from where it
    // was saved.
    card.reset();

    auto again = openCard(7, 2);
    expectConfigured(again->cxGridDBTableView2, "a card opened again");
    again->close();
    again.reset();

    TFrmDocMgrList list;
    list.show();
    ASSERT_TRUE(DM->dtDocMgrList->locate({QStringLiteral("ID")}, {7}));
    EXPECT_EQ(shownFields(list.cxGrid1DBTableView1), listGridBefore);
    expectConfigured(list.cxGrid2DBTableView2, "the list's file grid");
}

} // namespace documents_test

namespace documents_test {

// The texts a file dialog's detail view shows for the rows of its folder.
QStringList shownCells(QFileDialog *dialog)
{
    // Reads the tree view inside Qt's own file dialog by its object name; without that view the
    // list is empty. The folder's content is loaded in the background, so callers wait until
    // enough cells have appeared.
    QStringList cells;
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !view->model())
        return cells;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        for (int column = 0; column < view->model()->columnCount(root); ++column)
            if (!view->isColumnHidden(column))
                cells << view->model()->index(row, column, root).data().toString();
    return cells;
}

// 下载 asks for a folder starting in the user's home (not the program's
// folder), then where the last download went, kept in Pellard.ini; the
// dialog names kinds, sizes and dates in Chinese.
TEST_F(Documents, TheDownloadFolderStartsAtHomeThenWhereTheLastWentInChinese)
{
    zelkor::UseChineseFileDialogs();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    f.execOnAccount(QStringLiteral("INSERT INTO DOCMGRINFO (ID, USERID, CREATEDATE, DOCTYPE, DOCSUBJECT, SAFELEVEL) "
                                   "VALUES (72, %1, '%2', '01', '下载的文档', 0)")
                        .arg(OperData->OperID)
                        .arg(today));
    f.execOnAccount(QStringLiteral("INSERT INTO DOCDETAILINFO (ID, DOCID, CREATETIME, DOCNAME, DOCKIND, DOCPATHNAME) "
                                   "VALUES (GEN_ID(GEN_DOCDETAILINFO, 1), 72, '%1', '方案.txt', '合同', '\\x\\方案.txt')")
                        .arg(today));
    // Two separate folders, so the start in the home folder and the later start in the last target
    // can't be mistaken for each other.
    const QString home = QDir(local.path()).filePath(QStringLiteral("home"));
    const QString target = QDir(local.path()).filePath(QStringLiteral("下载处"));
    QDir().mkpath(home);
    QDir().mkpath(target + QStringLiteral("/子文件夹"));
    // Exactly 12 bytes, which the size column is expected to show as 12 字节.
    ASSERT_TRUE(writeFile(target + QStringLiteral("/a.txt"), QByteArray(12, 'x')));
    const QByteArray homeBefore = qgetenv("HOME");
    qputenv("HOME", home.toLocal8Bit());
    // The old HOME comes back through a destructor, so it is also restored when a fatal assertion
    // leaves the test early.
    struct RestoreHome {
        QByteArray value;
        ~RestoreHome() { qputenv("HOME", value); }
    } restoreHome{homeBefore};

    RegisterDocumentWindows();
    TFrmDocMgrList list;
    list.show();
    ASSERT_TRUE(DM->dtDocMgrList->locate({QStringLiteral("ID")}, {72}));
    ASSERT_EQ(list.dtDocDetail->rowCount(), 1);

    QStringList startedIn, cells;
    {
        ModalDriver<QFileDialog> driver([&](QFileDialog *dialog) {
            // Noted first, before the callback moves the dialog anywhere. The second dialog is
            // needed only for this value and is cancelled at once.
            startedIn << QDir(dialog->directory()).absolutePath();
            if (startedIn.size() > 1) {
                dialog->reject();
                return;
            }
            // Into the folder, as its path is typed, and the detail view.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QInputMethodEvent typing;
            // The closing slash makes the dialog enter the folder instead of treating the text as
            // a name to choose.
            typing.setCommitString(target + QLatin1Char('/'));
            QApplication::sendEvent(name, &typing);
            ClientFixture::waitFor([&] { return QDir(dialog->directory()).absolutePath() == QDir(target).absolutePath(); }, 2000);
            // If typing did not change the folder in time, it is set directly; the test is about
            // where the dialog starts, not about how one moves in it.
            if (QDir(dialog->directory()).absolutePath() != QDir(target).absolutePath())
                dialog->setDirectory(target);
            dialog->setViewMode(QFileDialog::Detail);
            // The detail view has four columns, name, size, kind and date, so four cells mean that
            // one entry has been loaded.
            ClientFixture::waitFor([&] { return shownCells(dialog).size() >= 4; }, 5000);
            cells = shownCells(dialog);
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            ASSERT_NE(buttons, nullptr);
            ASSERT_NE(buttons->button(QDialogButtonBox::Open), nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        });
        // The dialog runs inside this click, so the transfer is waited for only after the driver
        // has dealt with the folder choice.
        QTest::mouseClick(list.cxLoadPic, Qt::LeftButton);
        ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
        QTest::mouseClick(list.cxLoadPic, Qt::LeftButton);
        ASSERT_TRUE(ClientFixture::waitFor([] { return !DocTransfer::Running(); }, 30000));
    }
    ASSERT_EQ(startedIn.size(), 2);
    EXPECT_EQ(startedIn[0], QDir(home).absolutePath());
    EXPECT_EQ(startedIn[1], QDir(target).absolutePath());
    // Read through a separate settings object from the file itself, which shows that the folder
    // was written out and not just remembered by the list.
    EXPECT_EQ(QDir(QSettings(PubVars->IniFile, QSettings::IniFormat).value(QStringLiteral("DocMgr/DownloadFolder")).toString())
                  .absolutePath(),
              QDir(target).absolutePath());

    // The card's file chooser shows the same folder's file.
    auto card = openCard(0, 1);
    fillDocument(*card, QStringLiteral("选文件"));
    card->BtnAddDetailClick();
    {
        ModalDriver<QFileDialog> driver([&](QFileDialog *dialog) {
            dialog->setDirectory(target);
            dialog->setViewMode(QFileDialog::Detail);
            // The target holds one subfolder and one file, so both rows make eight cells.
            ClientFixture::waitFor([&] { return shownCells(dialog).size() >= 8; }, 5000);
            // Added to the cells of the folder dialog, so the checks below cover both dialogs in
            // one go.
            cells << shownCells(dialog);
            // Nothing is chosen, so no upload starts; the card served only to open its file
            // dialog.
            dialog->reject();
        });
        card->cxGridDBTableView2DOCNAMEPropertiesButtonClick();
        ASSERT_TRUE(ClientFixture::waitFor([&] { return driver.windows == 1 && !QApplication::activeModalWidget(); }, 5000));
    }
    // The folder and the file, named in Chinese: no English word in any cell.
    const QString joined = cells.join(QStringLiteral(" | "));
    EXPECT_TRUE(cells.contains(QStringLiteral("文件夹"))) << joined.toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("txt 文件"))) << joined.toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("12 字节"))) << joined.toStdString();
    // Whole words with exact case, so the txt in "txt 文件" passes, while an English kind, unit or
    // month name in any collected cell fails.
    EXPECT_FALSE(joined.contains(QRegularExpression(QStringLiteral("\\b(Folder|File|bytes|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\b"))))
        << joined.toStdString();
}

} // namespace documents_test
