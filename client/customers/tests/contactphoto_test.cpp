// The contact tab's photo: a JPEG is stored with the contact; other files and
// files over 5 MB are refused and nothing changes.
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/modaldriver.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace contactphoto_test {

using Driver = zelkor::client::testing::ModalDriver<QDialog>;

// Reads the photo with a query of its own into a new table, so the test sees what the account
// holds and not the list's copy. A missing user and a user without a photo both give an empty
// array.
QByteArray storedPhoto(int userId)
{
    zelkor::data::MemTable t;
    t.setDataSource(&zelkor::client::DM->DADataAdapter());
    zelkor::client::OpenTableBySQL(QStringLiteral("SELECT USERPHOTO FROM USERINFO WHERE USERID = %1").arg(userId), &t);
    return t.isEmpty() ? QByteArray() : t.value(0, 0).toByteArray();
}

// The format decides the content and the name just the extension, which lets a test write a PNG
// called .jpg. With padTo the file grows to that many bytes in total.
QString writeImage(const QTemporaryDir &dir, const QString &name, const char *format, qint64 padTo = 0)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    image.save(path, format);
    if (padTo > 0) {
        QFile file(path);
        file.open(QIODevice::Append);
        // The zeros go behind the finished image, so the start of the file is still a JPEG and its
        // size is the one thing wrong with it.
        file.write(QByteArray(padTo - file.size(), '\0'));
    }
    return path;
}

TEST(ContactPhoto, AJpegIsStoredOthersAreRefused)
{
    customerworld::CustomerWorld w;
    customerseed::AddClient(w.f, {.id = 1, .name = QStringLiteral("有联系人的")});
    // USERPARENT ties the contact to customer 1. The row must exist before the list is opened and
    // queried, or there is no contact to take the photo.
    w.f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERPARENT) "
                                     "VALUES (50, '李', '李经理', 0, 3, 1)"));
    ASSERT_TRUE(w.open());
    w.query();
    // LoadContactPhoto is given just a path, so the contact has to come from the list; one loaded
    // row makes it clear which.
    ASSERT_EQ(w.list->dtLinkMan->rowCount(), 1);
    QTemporaryDir dir;
    const QString jpeg = writeImage(dir, QStringLiteral("照片.jpg"), "JPEG");
    const QString png = writeImage(dir, QStringLiteral("假的.jpg"), "PNG");
    // 5 * 1024 * 1024 + 1 is 5242881 bytes, one byte over the limit.
    const QString huge = writeImage(dir, QStringLiteral("太大.jpg"), "JPEG", 5 * 1024 * 1024 + 1);

    // Wrong content, too many bytes and a missing file all end in the same warning. A new driver
    // for each keeps the warnings from adding up.
    for (const QString &bad : {png, huge, dir.filePath(QStringLiteral("没有.jpg"))}) {
        Driver driver;
        EXPECT_FALSE(w.list->LoadContactPhoto(bad)) << bad.toStdString();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("图片载入错误！")});
    }
    // Checked before the good file is loaded, as its photo would cover up anything a refused one
    // had written.
    EXPECT_TRUE(storedPhoto(50).isEmpty());
    ASSERT_TRUE(w.list->LoadContactPhoto(jpeg));
    QFile file(jpeg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Equal bytes mean the file is stored as it is, not decoded and compressed again.
    EXPECT_EQ(storedPhoto(50), file.readAll());
}

} // namespace contactphoto_test
