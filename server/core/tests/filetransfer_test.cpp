// The document store over the file-transfer service: a 1 MB file uploaded and
// downloaded in blocks, the offset and block rules, every escaping name
// refused, and no file operation without a login.
#include "testserver.h"

#include "platform/rpc/rpcerror.h"
#include "server/core/documentstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace filetransfer_test {

using namespace zelkor;
using server::DocumentStore;
using server::testing::TestClient;
using server::testing::TestServer;

QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

TEST(FileTransfer, OneMegabyteUpAndDownInBlocks)
{
    TestServer server({QStringLiteral("演示帐套")});
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(QStringLiteral("演示帐套")));

    const QByteArray content = randomBytes(1024 * 1024 + 123);
    const qint64 size = content.size();
    EXPECT_EQ(client.rfc.MakeDir(QStringLiteral("\\演示帐套")), 0);
    EXPECT_EQ(client.rfc.MakeDir(QStringLiteral("\\演示帐套\\Doc")), 0);
    EXPECT_EQ(client.rfc.MakeDir(QStringLiteral("\\演示帐套\\Doc")), 0);  // an existing folder is fine
    // The last block first: the file has its name once every block is there.
    std::vector<qint64> offsets;
    for (qint64 o = 0; o < size; o += DocumentStore::kBlockSize)
        offsets.push_back(o);
    std::reverse(offsets.begin(), offsets.end());
    for (qint64 o : offsets) {
        EXPECT_EQ(client.rfc.UploadBlock(QStringLiteral("\\演示帐套\\Doc\\报价单.bin"), o, content.mid(o, DocumentStore::kBlockSize), size), 0);
        qint64 stored = 0;
        EXPECT_EQ(client.rfc.GetFileSizeCount(QStringLiteral("\\演示帐套\\Doc\\报价单.bin"), stored), o == 0 ? 0 : -1);
        EXPECT_EQ(stored, o == 0 ? size : 0);
    }
    QByteArray back;
    for (qint64 block = 1;; ++block) {
        QByteArray data;
        qint64 fileSize = 0;
        ASSERT_EQ(client.rfc.DownloadBlock(QStringLiteral("/演示帐套/Doc/报价单.bin"), block, data, fileSize), 0);
        EXPECT_EQ(fileSize, size);
        if (data.isEmpty())
            break;  // a block past the end is empty
        EXPECT_LE(data.size(), DocumentStore::kBlockSize);
        back += data;
    }
    EXPECT_EQ(back, content);
    EXPECT_TRUE(QFile::exists(QDir(server.core().settings().docSavePath).filePath(QStringLiteral("演示帐套/Doc/报价单.bin"))));

    // A shorter upload over a longer file cuts it.
    EXPECT_EQ(client.rfc.UploadBlock(QStringLiteral("\\演示帐套\\Doc\\报价单.bin"), 0, QByteArray("abc"), 3), 0);
    qint64 stored = 0;
    EXPECT_EQ(client.rfc.GetFileSizeCount(QStringLiteral("\\演示帐套\\Doc\\报价单.bin"), stored), 0);
    EXPECT_EQ(stored, 3);
    QByteArray data;
    qint64 fileSize = 0;
    EXPECT_EQ(client.rfc.DownloadBlock(QStringLiteral("\\演示帐套\\Doc\\报价单.bin"), 0, data, fileSize), -1);  // block numbers start at 1
    EXPECT_EQ(client.rfc.DeleteOne(QStringLiteral("\\演示帐套\\Doc\\报价单.bin")), 0);
    EXPECT_EQ(client.rfc.DeleteOne(QStringLiteral("\\演示帐套\\Doc\\报价单.bin")), 0);  // a missing file counts as deleted
    EXPECT_EQ(client.rfc.GetFileSizeCount(QStringLiteral("\\演示帐套\\Doc\\报价单.bin"), stored), -1);
    EXPECT_EQ(client.rfc.DownloadBlock(QStringLiteral("\\演示帐套\\Doc\\报价单.bin"), 1, data, fileSize), -1);
    EXPECT_THROW(client.rfc.MakeDir(QStringLiteral("\\演示帐套\\甲\\乙")), rpc::RpcError);  // the parent must exist

    // Over the wire as well: names that leave the document root are refused.
    for (const char *name : {"..\\..\\etc\\passwd", "\\演示帐套\\Doc\\..\\..\\x.bin", "C:\\boot.ini"}) {
        const QString n = QString::fromUtf8(name);
        EXPECT_EQ(client.rfc.UploadBlock(n, 0, QByteArray("x"), 1), -1) << name;
        EXPECT_EQ(client.rfc.DownloadBlock(n, 1, data, fileSize), -1) << name;
        EXPECT_EQ(client.rfc.GetFileSizeCount(n, stored), -1) << name;
        EXPECT_EQ(client.rfc.DeleteOne(n), -1) << name;
        EXPECT_EQ(client.rfc.MakeDir(n), -1) << name;
    }

    TestClient anonymous(server.core().tcpPort());
    EXPECT_THROW(anonymous.rfc.GetFileSizeCount(QStringLiteral("\\演示帐套\\Doc"), stored), rpc::RpcError);
}

// A session reaches only the folder of its own account: another account's
// files, and names outside any account's folder, answer -1.
TEST(FileTransfer, AnotherAccountsFilesAreRefused)
{
    TestServer server({QStringLiteral("演示帐套"), QStringLiteral("分公司帐套")});
    ASSERT_TRUE(server.ok());
    TestClient owner(server.core().tcpPort());
    ASSERT_TRUE(owner.logIn(QStringLiteral("演示帐套")));
    TestClient other(server.core().tcpPort());
    ASSERT_TRUE(other.logIn(QStringLiteral("分公司帐套")));

    const QString file = QStringLiteral("\\演示帐套\\合同.doc");
    ASSERT_EQ(owner.rfc.MakeDir(QStringLiteral("\\演示帐套")), 0);
    ASSERT_EQ(owner.rfc.UploadBlock(file, 0, QByteArray("secret"), 6), 0);

    QByteArray data;
    qint64 size = 0;
    EXPECT_EQ(other.rfc.DownloadBlock(file, 1, data, size), -1);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(other.rfc.GetFileSizeCount(file, size), -1);
    EXPECT_EQ(other.rfc.UploadBlock(file, 0, QByteArray("x"), 1), -1);
    EXPECT_EQ(other.rfc.DeleteOne(file), -1);
    for (const char *name : {"\\分公司帐套\\..\\演示帐套\\合同.doc", "\\合同.doc", "\\演示帐套2\\a.doc", "\\"}) {
        EXPECT_EQ(other.rfc.UploadBlock(QString::fromUtf8(name), 0, QByteArray("x"), 1), -1) << name;
        EXPECT_EQ(other.rfc.MakeDir(QString::fromUtf8(name)), -1) << name;
    }
    // The owner's file is untouched and still the owner's.
    ASSERT_EQ(owner.rfc.DownloadBlock(file, 1, data, size), 0);
    EXPECT_EQ(data, QByteArray("secret"));
    EXPECT_EQ(other.rfc.MakeDir(QStringLiteral("\\分公司帐套")), 0);
}

// An upload cut off half-way, by the client's connection dropping or by the
// server ending its session, leaves no file under any name, and the name is
// free for the next upload; while it ran, the name was taken for others.
TEST(FileTransfer, AnUploadCutOffLeavesNoFileAndItsNameFree)
{
    TestServer server({QStringLiteral("演示帐套")});
    ASSERT_TRUE(server.ok());
    const QString name = QStringLiteral("\\演示帐套\\Doc\\big600.bin");
    const QDir folder(QDir(server.core().settings().docSavePath).filePath(QStringLiteral("演示帐套/Doc")));
    const QByteArray content = randomBytes(4 * DocumentStore::kBlockSize);
    const qint64 size = content.size();
    TestClient other(server.core().tcpPort());
    ASSERT_TRUE(other.logIn(QStringLiteral("演示帐套")));
    ASSERT_EQ(other.rfc.MakeDir(QStringLiteral("\\演示帐套")), 0);
    ASSERT_EQ(other.rfc.MakeDir(QStringLiteral("\\演示帐套\\Doc")), 0);
    const auto everything = [&] { return folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); };

    const char *cuts[] = {"the client's connection drops", "the server ends the session"};
    for (const char *cut : cuts) {
        SCOPED_TRACE(cut);
        auto sender = std::make_unique<TestClient>(server.core().tcpPort());
        ASSERT_TRUE(sender->logIn(QStringLiteral("演示帐套")));
        for (qint64 o = 0; o < 2 * DocumentStore::kBlockSize; o += DocumentStore::kBlockSize)
            ASSERT_EQ(sender->rfc.UploadBlock(name, o, content.mid(o, DocumentStore::kBlockSize), size), 0);
        // Half sent: no file by the name yet; the name is taken for everybody else.
        EXPECT_FALSE(folder.exists(QStringLiteral("big600.bin")));
        qint64 stored = 0;
        EXPECT_EQ(other.rfc.GetFileSizeCount(name, stored), 0);
        EXPECT_EQ(stored, size);
        EXPECT_EQ(other.rfc.UploadBlock(name, 0, content.left(10), size), -1);

        if (cut == cuts[0])
            sender.reset();
        else
            ASSERT_TRUE(server.core().cutOff(sender->sessionId()));
        ASSERT_TRUE(other.waitFor([&] { return server.core().documents().uploadsRunning() == 0; }));
        EXPECT_EQ(everything(), QStringList());
        EXPECT_EQ(other.rfc.GetFileSizeCount(name, stored), -1);
    }

    // The next upload of the name keeps the name and the file is whole.
    for (qint64 o = 0; o < size; o += DocumentStore::kBlockSize)
        ASSERT_EQ(other.rfc.UploadBlock(name, o, content.mid(o, DocumentStore::kBlockSize), size), 0);
    EXPECT_EQ(everything(), QStringList{QStringLiteral("big600.bin")});
    QFile stored(folder.filePath(QStringLiteral("big600.bin")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), content);
}

// What a stopped server left half uploaded goes when the store opens again;
// other files stay.
TEST(DocumentStore, HalfUploadsOfAStoppedServerGoAtTheNextStart)
{
    QTemporaryDir base;
    QByteArray data;
    qint64 size = 0;
    {
        DocumentStore store(base.path(), 1 << 20);
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("a/b")));
        ASSERT_EQ(store.uploadBlock(QStringLiteral("a/b/half.bin"), 0, QByteArray(10, 'x'), 100), 0);
        ASSERT_EQ(store.uploadBlock(QStringLiteral("a/whole.bin"), 0, QByteArray(10, 'y'), 10), 0);
        EXPECT_TRUE(QFile::exists(DocumentStore::temporaryName(QDir(base.path()).filePath(QStringLiteral("a/b/half.bin")))));
    }
    DocumentStore again(base.path(), 1 << 20);
    QDirIterator it(base.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next().mid(base.path().size());
    EXPECT_EQ(files, QStringList{QStringLiteral("/a/whole.bin")});
    EXPECT_EQ(again.getFileSizeCount(QStringLiteral("a/b/half.bin"), size), -1);
    ASSERT_EQ(again.downloadBlock(QStringLiteral("a/whole.bin"), 1, data, size), 0);
    EXPECT_EQ(data, QByteArray(10, 'y'));
}

TEST(DocumentStore, EveryEscapingNameIsRefused)
{
    QTemporaryDir base;
    const QString root = QDir(base.path()).filePath(QStringLiteral("DocFolder"));
    const QString outside = QDir(base.path()).filePath(QStringLiteral("secret.txt"));
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("do not touch");
    f.close();
    DocumentStore store(root, 1 << 20);
    ASSERT_EQ(::symlink(QFile::encodeName(base.path()).constData(), QFile::encodeName(root + QStringLiteral("/link")).constData()), 0);

    EXPECT_EQ(store.resolve(QStringLiteral("\\a\\b.txt")), root + QStringLiteral("/a/b.txt"));
    EXPECT_EQ(store.resolve(QStringLiteral("a/../b.txt")), root + QStringLiteral("/b.txt"));  // stays inside

    const char *escaping[] = {"..\\secret.txt", "\\..\\secret.txt", "a/../../secret.txt", "C:\\Windows\\x.txt",
                              "\\link\\secret.txt", "link/DocFolder/../secret.txt", "/../../etc/passwd"};
    for (const char *name : escaping) {
        const QString n = QString::fromLatin1(name);
        EXPECT_FALSE(store.resolve(n).has_value()) << name;
        QByteArray data;
        qint64 size = 0;
        EXPECT_EQ(store.uploadBlock(n, 0, QByteArray("x"), 1), -1) << name;
        EXPECT_EQ(store.downloadBlock(n, 1, data, size), -1) << name;
        EXPECT_EQ(store.getFileSizeCount(n, size), -1) << name;
        EXPECT_EQ(store.deleteOne(n), -1) << name;
        EXPECT_EQ(store.makeDir(n), -1) << name;
    }
    QFile check(outside);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("do not touch"));
}

TEST(DocumentStore, SizesBeyondTheLimitAreRefused)
{
    QTemporaryDir base;
    DocumentStore store(base.path(), 1000);
    EXPECT_EQ(store.uploadBlock(QStringLiteral("ok.bin"), 0, QByteArray(10, 'x'), 1000), 0);
    EXPECT_EQ(store.uploadBlock(QStringLiteral("big.bin"), 0, QByteArray(10, 'x'), 1001), -1);
    EXPECT_EQ(store.uploadBlock(QStringLiteral("far.bin"), 995, QByteArray(10, 'x'), 1000), -1);
    EXPECT_EQ(store.uploadBlock(QStringLiteral("neg.bin"), -1, QByteArray(10, 'x'), 100), -1);
    EXPECT_FALSE(QFile::exists(QDir(base.path()).filePath(QStringLiteral("big.bin"))));
    // A folder's size count tells the limit; a missing name still answers -1.
    qint64 size = 0;
    ASSERT_TRUE(QDir(base.path()).mkdir(QStringLiteral("sub")));
    EXPECT_EQ(store.getFileSizeCount(QStringLiteral("\\sub"), size), 0);
    EXPECT_EQ(size, 1000);
    EXPECT_EQ(store.getFileSizeCount(QStringLiteral("\\none"), size), -1);
}

TEST(DocumentStore, OffsetsAndBlocks)
{
    QTemporaryDir base;
    DocumentStore store(base.path(), 1 << 20);
    QByteArray data("stale");
    qint64 size = -1;

    // Block 1 of an empty file: found, nothing in it.
    ASSERT_EQ(store.uploadBlock(QStringLiteral("\\empty.bin"), 0, QByteArray(), 0), 0);
    EXPECT_EQ(store.downloadBlock(QStringLiteral("\\empty.bin"), 1, data, size), 0);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(size, 0);

    // The second block first: the file has its name only once the first block is there too.
    const qint64 whole = DocumentStore::kBlockSize + 10;
    ASSERT_EQ(store.uploadBlock(QStringLiteral("\\late.bin"), DocumentStore::kBlockSize, QByteArray(10, 'b'), whole), 0);
    EXPECT_EQ(store.downloadBlock(QStringLiteral("\\late.bin"), 1, data, size), -1);
    ASSERT_EQ(store.uploadBlock(QStringLiteral("\\late.bin"), 0, QByteArray(int(DocumentStore::kBlockSize), 'a'), whole), 0);
    ASSERT_EQ(store.downloadBlock(QStringLiteral("\\late.bin"), 1, data, size), 0);
    EXPECT_EQ(data, QByteArray(int(DocumentStore::kBlockSize), 'a'));
    ASSERT_EQ(store.downloadBlock(QStringLiteral("\\late.bin"), 2, data, size), 0);
    EXPECT_EQ(data, QByteArray(10, 'b'));
    ASSERT_EQ(store.downloadBlock(QStringLiteral("\\late.bin"), 3, data, size), 0);
    EXPECT_TRUE(data.isEmpty());  // past the end
    EXPECT_EQ(size, whole);

    // A new upload of an existing name leaves the file as it was until the new one is whole.
    ASSERT_EQ(store.uploadBlock(QStringLiteral("\\late.bin"), 0, QByteArray(3, 'c'), whole), 0);
    ASSERT_EQ(store.downloadBlock(QStringLiteral("\\late.bin"), 1, data, size), 0);
    EXPECT_EQ(data.left(4), QByteArray("aaaa"));
    EXPECT_EQ(size, whole);
    for (int badBlock : {0, -1})
        EXPECT_EQ(store.downloadBlock(QStringLiteral("\\late.bin"), badBlock, data, size), -1) << badBlock;
}

TEST(DocumentStore, ReadersShareAFileAndAWriterExcludesOthers)
{
    QTemporaryDir base;
    DocumentStore store(base.path(), 1 << 20);
    ASSERT_EQ(store.uploadBlock(QStringLiteral("a.bin"), 0, QByteArray(100, 'x'), 100), 0);
    const QString path = QDir(base.path()).filePath(QStringLiteral("a.bin"));
    QByteArray data;
    qint64 size = 0;
    {
        // Another reader holds it: downloads still work, an upload is refused.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        EXPECT_EQ(store.downloadBlock(QStringLiteral("a.bin"), 1, data, size), 0);
        EXPECT_EQ(store.uploadBlock(QStringLiteral("a.bin"), 0, QByteArray("y"), 100), -1);
        ::close(fd);
    }
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_THROW(store.downloadBlock(QStringLiteral("a.bin"), 1, data, size), std::runtime_error);
        EXPECT_EQ(store.getFileSizeCount(QStringLiteral("a.bin"), size), 0);  // a size query shares with writers
        ::close(fd);
    }
    EXPECT_EQ(store.uploadBlock(QStringLiteral("a.bin"), 0, QByteArray("y"), 100), 0);
}

} // namespace filetransfer_test
