// The customer card's classification pickers with the Internet-source
// message, and walking the list with the region's name following the row.
#include "client/customers/tfrmclientinfo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace clientinfopickers_test {

using zelkor::client::DM;
using zelkor::client::TFrmClientInfo;
using zelkor::client::TFrmFindTree;

// Puts a small code table into CLASSIFYINFO: three customer sources, with 001002 below 001, and
// one region. Both tests run it before opening the window and rely on these exact codes and names.
void seedCodes(customerworld::CustomerWorld &w)
{
    const char *const rows[][4] = {
        {"客户来源", "001", "互联网", nullptr}, {"客户来源", "001002", "某网站", "001"}, {"客户来源", "002", "展会", nullptr},
        {"地区编码", "01", "华东", nullptr},
    };
    // A null fourth entry becomes an unquoted SQL NULL, which marks a top-level code; any other
    // parent is quoted. The second row thus ends in '001', the first in NULL.
    for (const auto &r : rows)
        w.f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('%1', '%2', '%3', %4)")
                              .arg(QString::fromUtf8(r[0]), QLatin1String(r[1]), QString::fromUtf8(r[2]),
                                   r[3] ? QStringLiteral("'%1'").arg(QLatin1String(r[3])) : QStringLiteral("NULL")));
}

// Picks the named node in the tree picker the card opens; the boxes shown afterwards.
QStringList pickSource(TFrmClientInfo *card, const QString &name)
{
    // The driver has to exist before the button is clicked, because the picker is modal and the
    // click returns only once it is closed. The lambda does its work in between.
    zelkor::client::testing::ModalDriver<TFrmFindTree> driver([&](TFrmFindTree *picker) {
        auto *tree = picker->findChild<QTreeView *>(QStringLiteral("TreeList"));
        // The recursive flag matters: 某网站 lies below 互联网, so a match over the top-level rows alone
        // would not find it. One hit is enough, since the seeded names differ.
        const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        // ASSERT needs a function returning void, which this lambda is and pickSource is not. On
        // failure it leaves only the lambda.
        ASSERT_FALSE(hits.isEmpty()) << name.toStdString();
        tree->setCurrentIndex(hits.front());
        picker->findChild<QAbstractButton *>(QStringLiteral("btnSelect"))->click();
    });
    card->findChild<QAbstractButton *>(QStringLiteral("Btn_EdtClientSourceName"))->click();
    // The driver is local to the call, so the returned list holds the boxes of this one pick and
    // nothing from an earlier one.
    return driver.warnings;
}

TEST(TFrmClientInfoPickers, TheSourcePickerStoresTheCodeAndAnnouncesInternetSources)
{
    customerworld::CustomerWorld w;
    seedCodes(w);
    ASSERT_TRUE(w.open());
    w.query();
    auto card = std::make_unique<TFrmClientInfo>(DM->dtClientInfo);
    card->Mode = 1;
    card->ListTable = DM->dtClientInfo;
    card->OpenClient();
    card->show();
    const QString internet = QStringLiteral("当客户来源是互联网时，客户名称简称自动匹配为QQ,输入QQ后直接保存即可");
    EXPECT_EQ(pickSource(card.get(), QStringLiteral("某网站")), QStringList{internet}) << "a child of 001 is an Internet source";
    // The row keeps the code while the edit shows the name, so both are checked.
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTSOURCE")).toString(), QStringLiteral("001002"));
    EXPECT_EQ(card->ClassificationEdit(QStringLiteral("客户来源"))->text(), QStringLiteral("某网站"));
    // The second pick on the same card must replace 001002 with 002, and as 002 is not below 001
    // no message may appear.
    EXPECT_TRUE(pickSource(card.get(), QStringLiteral("展会")).isEmpty());
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTSOURCE")).toString(), QStringLiteral("002"));
    // Declared before the close click, so that it is in place for a dialog the closing may open.
    zelkor::client::testing::ModalDriver<QDialog> closing;
    card->tbCloseClick();
}

TEST(TFrmClientInfoPickers, WalkingShowsEachRowsNamesAndStopsAtTheEnds)
{
    customerworld::CustomerWorld w;
    seedCodes(w);
    customerseed::AddClient(w.f, {.id = 1, .name = QStringLiteral("有地区"), .region = QStringLiteral("01")});
    customerseed::AddClient(w.f, {.id = 2, .name = QStringLiteral("无地区")});
    ASSERT_TRUE(w.open());
    w.query();
    // Puts the list on customer 1, so that the current row agrees with the RecordID given to the
    // card below.
    DM->dtClientInfo->first();
    auto card = std::make_unique<TFrmClientInfo>(DM->dtClientInfo);
    card->Mode = 2;
    card->RecordID = 1;
    card->ListTable = DM->dtClientInfo;
    card->OpenClient();
    card->show();
    // The pointer is fetched once and read again after each step, so the checks cover the text of
    // the same edit as the row changes.
    QLineEdit *region = card->ClassificationEdit(QStringLiteral("地区编码"));
    EXPECT_EQ(region->text(), QStringLiteral("华东"));
    // Despite its name this button steps backwards: on the first row it reports that there is no
    // earlier record.
    card->tbLastClick();
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("当前已是第一条记录")));
    card->tbNextClick();
    EXPECT_EQ(card->RecordID, 2);
    EXPECT_EQ(card->Mode, 2);
    EXPECT_TRUE(region->text().isEmpty()) << "a row without a region empties the edit";
    // The step before moved from customer 1 to customer 2, the last of the two, so this one can
    // only give the notice.
    card->tbNextClick();
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("当前已是最后一条记录")));
    zelkor::client::testing::ModalDriver<QDialog> closing;
    card->tbCloseClick();
}

} // namespace clientinfopickers_test
