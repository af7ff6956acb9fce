// A day's work through the windows: ADMIN opens 客户信息管理, adds a customer
// with two contacts and a photo, finds it by its pinyin, hands it to 张三,
// and 张三, logged in, finds it in his list.
#include "client/customers/tfrmclientinfo.h"
#include "client/customers/tfrmfindclientinfo.h"
#include "client/customers/tfrmlinkmaninfo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "customerworld.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

namespace customerjourney_test {

using zelkor::client::DM;
using zelkor::client::TFrmClientInfo;
using zelkor::client::TFrmLinkManInfo;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;

// The test plays one working day against a CustomerWorld, which holds the test account and the
// customer list window. The cards run as modal dialogs, so each is filled in by a ModalDriver that
// is built before the click or trigger that opens the card; a driver built afterwards would come
// too late. addContact adds a contact through the list's own button, and the test calls it twice
// for the customer it has just created. Later steps build on earlier ones: the customer's id,
// contacts and owner carry through to the second login.
void addContact(customerworld::CustomerWorld &w, const QString &name)
{
    ModalDriver<TFrmLinkManInfo> driver([&](TFrmLinkManInfo *card) {
        TypeText(card->Editor(QStringLiteral("USERNAME")), name);
        card->tbSaveCloseClick();
    });
    w.list->btnLinkAdd->click();
    EXPECT_EQ(driver.windows, 1);
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
}

TEST(CustomerJourney, AddWithContactsAndPhotoFindByPinyinHandOverAndFindAsTheNewOwner)
{
    customerworld::CustomerWorld w;
    ASSERT_TRUE(w.open());
    w.list->show();
    w.query();
    ASSERT_TRUE(w.shownIds().isEmpty());

    {
        ModalDriver<TFrmClientInfo> driver([](TFrmClientInfo *card) {
            TypeText(card->Editor(QStringLiteral("CLIENTNAME")), QStringLiteral("华信科技"));
            TypeText(card->Editor(QStringLiteral("CABBR")), QStringLiteral("华信"));
            // Setting the index from code does not emit activated, which Qt reserves for a choice
            // by the user. The signal is therefore emitted by hand, so that whatever listens to it
            // runs as it would for a person.
            auto *finish = qobject_cast<QComboBox *>(card->Editor(QStringLiteral("CLIENTFINISH")));
            finish->setCurrentIndex(2);
            emit finish->activated(2);
            card->tbSaveCloseClick();
        });
        w.list->dxBLBAdd->trigger();
        EXPECT_EQ(driver.windows, 1);
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    }
    ASSERT_EQ(w.shownIds().size(), 1);
    // The list was empty before the add, so its single row is the new customer.
    const int id = w.shownIds().front();
    // Nobody typed this code. It is made of the pinyin initials of the name: Hua, Xin, Ke, Ji give
    // HXKJ.
    EXPECT_EQ(w.stored(id, QStringLiteral("CLIENTPYM")).toString(), QStringLiteral("HXKJ"));
    EXPECT_EQ(w.stored(id, QStringLiteral("CLIENTNO")).toString(), QStringLiteral("000000000001"));

    addContact(w, QStringLiteral("王经理"));
    addContact(w, QStringLiteral("赵会计"));
    ASSERT_EQ(w.list->dtLinkMan->rowCount(), 2);
    QTemporaryDir dir;
    QImage picture(30, 40, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("王.jpg")), "JPEG"));
    // LoadContactPhoto takes a file and no contact, so the contact table is first put on a
    // definite row.
    w.list->dtLinkMan->first();
    EXPECT_TRUE(w.list->LoadContactPhoto(dir.filePath(QStringLiteral("王.jpg"))));

    // Found by its pinyin: in the list's search and in the picker (typed in lower case).
    w.list->EdtSearchField->setCurrentText(QStringLiteral("助 记 码"));
    // Three of the four letters of HXKJ, so this search also shows that part of the code is
    // enough.
    w.list->EdtSearchValue->setText(QStringLiteral("HXK"));
    w.list->dxBLBFind->trigger();
    EXPECT_EQ(w.shownIds(), QList<int>({id}));
    zelkor::client::TClientData found;
    zelkor::client::TFrmFindClientInfo::FindClient(0, 0, 0, QStringLiteral("hxkj"), found);
    EXPECT_EQ(found.CLIENTID, id);

    zelkor::client::TUserData zhang;
    ASSERT_TRUE(zhang.LoadUser(2));
    w.selectRows({0});
    {
        ModalDriver<QDialog> driver;
        w.list->HandOverSelectedClientsTo(zhang);
        EXPECT_EQ(driver.questions.size(), 1);
    }
    // ADMIN's list window goes before the second login, so no window of the first session lives on
    // into 张三's.
    w.list.reset();

    // 张三 logs in and finds his new customer with its contacts.
    ASSERT_TRUE(w.f.LogIn(2, QStringLiteral("secret")));
    zelkor::client::OpenSharedTables(2);
    ASSERT_TRUE(w.open(2, QStringLiteral("secret")));
    w.query();
    EXPECT_EQ(w.shownIds(), QList<int>({id}));
    // The name is read from the list's own table, so it shows the new owner as 张三 sees him, beside
    // the id already checked.
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("USERNAME")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(w.list->dtLinkMan->rowCount(), 2);
}

} // namespace customerjourney_test
