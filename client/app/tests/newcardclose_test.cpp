// A new card that nobody typed in closes without asking: its row holds only
// what its defaults made, so there is nothing to lose. Once something is
// typed, closing asks the card's question.
#include "cardhands.h"
#include "pellardfixture.h"

#include "conflictsweep.h"

#include "client/collaboration/tfrmdocmgrinfo.h"
#include "client/framework/forms/tzkrdatainfo.h"

#include <QAction>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace newcardclose_test {

using namespace zelkor::client::testing;
using namespace cardsweep;
using zelkor::client::TZKRDataInfo;

std::vector<std::string> cardParams()
{
    std::vector<std::string> lists;
    for (const SweptCard &c : CardNotes()) {
        if (ListsWhoseAddOpensNoWindow().contains(c.list.toUpper()))
            continue;
        if (std::find(lists.begin(), lists.end(), c.list.toStdString()) == lists.end())
            lists.push_back(c.list.toStdString());
    }
    return lists;
}

class UntouchedNewCard : public ::testing::TestWithParam<std::string>
{
};

TEST_P(UntouchedNewCard, ClosesWithoutAsking)
{
    const QString listClass = QString::fromStdString(GetParam());
    const SweptCard *c = NotesOfList(listClass);
    ASSERT_TRUE(c);
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(c->list);
    ASSERT_TRUE(list);
    bool cardSeen = false;
    bool closed = false;
    ToldUser told(false, [&](QDialog *dialog) {
        auto *card = qobject_cast<TZKRDataInfo *>(dialog);
        if (!card || cardSeen) {
            dialog->reject();
            return;
        }
        cardSeen = true;
        Press(card->tbClose);
        closed = !card->isVisible();
        if (!closed)
            static_cast<QDialog *>(card)->done(0);
    });
    c->add(list);
    ASSERT_TRUE(cardSeen);
    EXPECT_EQ(told.questions(), QStringList());
    EXPECT_TRUE(closed) << "the untouched new card stayed open";
    f.CloseTabs();
}

INSTANTIATE_TEST_SUITE_P(Cards, UntouchedNewCard, ::testing::ValuesIn(cardParams()), &PellardFixture::ParamName);

// The document card: untouched it closes at once; with a subject typed it
// asks, and 否 keeps it open with the typing.
TEST(NewDocumentCard, AsksOnlyOnceSomethingIsTyped)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMDOCMGRLIST"));
    ASSERT_TRUE(list);
    QAction *add = OwnAction(list, QStringLiteral("增加"));
    ASSERT_TRUE(add);
    QStringList asked;
    QString kept;
    bool stillOpen = false;
    ToldUser told(false, [&](QDialog *dialog) {
        auto *card = qobject_cast<zelkor::client::TFrmDocMgrInfo *>(dialog);
        if (!card) {
            dialog->reject();
            return;
        }
        conflictsweep::TypeInto(card->EdtDOCSUBJECT, QStringLiteral("季度合同"), {});
        Press(card->tbClose);  // the question, answered 否
        stillOpen = card->isVisible();
        kept = card->EdtDOCSUBJECT->text();
        static_cast<QDialog *>(card)->done(0);
    });
    Press(add);
    asked = told.questions();
    EXPECT_EQ(asked, QStringList{QStringLiteral("当前文档还未保存，继续关闭当前窗口吗？")});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, QStringLiteral("季度合同"));
}

} // namespace newcardclose_test
