// A day with the knowledge base and suggestions, through the windows as the
// people use them: the administrator writes a knowledge item with a formatted
// answer, a colleague reads it and has it marked learned; an employee's
// suggestion is opened to a vote, colleagues vote, and it becomes a bug.
#include "client/collaboration/tests/knowledgetesting.h"
#include "client/collaboration/tfrm_suggestinfo.h"
#include "client/collaboration/tfrm_suggestlist.h"
#include "client/collaboration/tfrm_vote.h"
#include "client/collaboration/tfrmthesaurusinfo.h"
#include "client/collaboration/tfrmthesauruslist.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/richtexteditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <memory>

namespace collabscenario_test {

using zelkor::client::DM;
using zelkor::client::TFrm_SuggestInfo;
using zelkor::client::TFrm_SuggestList;
using zelkor::client::TFrm_Vote;
using zelkor::client::TFrmThesaurusInfo;
using zelkor::client::TFrmThesaurusList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;
using namespace knowledgetesting;

// Plays several people's work on one account by logging the same client in as one operator after
// another. Modal cards are handled by drivers set up before the click that opens them; their
// handlers fill in the card and close it, and only then does the click return. A knowledge item is
// written and read, then a suggestion passes through answer, vote and bug, each stage needing the
// state the last one stored. The combo helper selects an entry by its text and emits the signal a
// person's choice would send.
void pick(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    // A missing entry ends only this helper; the calling handler carries on, so its card still
    // gets closed.
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so slots connected to
    // it need this.
    emit combo->activated(index);
}

// Logs in as the operator, opens the answered suggestion with id 1 and votes from its card. Two
// modal windows are nested: the card's handler clicks the vote button, the vote dialog's handler
// answers and closes it, and only then is the card closed.
void voteAs(ClientFixture &f, int operId, bool inFavour)
{
    ASSERT_TRUE(f.LogIn(operId, QStringLiteral("secret")));
    auto list = std::make_unique<TFrm_SuggestList>();
    list->show();
    // Has to come before the locate below, which looks for the suggestion among the answered ones.
    list->cxIsCheck->click();  // the suggestion is answered
    ASSERT_TRUE(DM->dtSuggList->locate({QStringLiteral("ID")}, {1}));
    int votes = 0;
    // Both drivers must be alive before the browse click, because the vote dialog opens while the
    // card is still open.
    ModalDriver<TFrm_Vote> voting([&](TFrm_Vote *dialog) {
        ++votes;
        (inFavour ? dialog->yes : dialog->butNo)->click();
        dialog->close();
    });
    ModalDriver<TFrm_SuggestInfo> cards([&](TFrm_SuggestInfo *card) {
        EXPECT_TRUE(card->btnVote->isVisibleTo(card));
        card->btnVote->click();
        card->tbClose->trigger();
    });
    list->dxBLBBrowserClick();
    // Exactly one dialog: zero means the button opened nothing, more would distort the tally
    // checked later.
    EXPECT_EQ(votes, 1);
}

TEST(CollaborationDay, KnowledgeIsWrittenAndLearnedAndASuggestionIsVotedIntoABug)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    AddDepartments(f);
    AddOperator(f, 4, QStringLiteral("E004"), QStringLiteral("王五"), 20);
    AddCategory(f, QStringLiteral("知识类别"), QStringLiteral("01"), QString(), QStringLiteral("办公设备"));
    // Operators 2 and 4 get both rights before their first login.
    for (int oper : {2, 4})
        for (const char *right : {"9001", "9002"})
            GrantRight(f, oper, QString::fromLatin1(right));

    // The administrator writes a knowledge item for the whole company.
    ASSERT_TRUE(f.LogIn());
    {
        auto list = std::make_unique<TFrmThesaurusList>();
        list->show();
        ModalDriver<TFrmThesaurusInfo> cards([](TFrmThesaurusInfo *card) {
            pick(card->EdtVISIBLERIGHT, QStringLiteral("公司知识"));
            // Sets the code and the name straight in the record, without going through the
            // category picker.
            card->dtThesaurusInfo->setValue(QStringLiteral("THESAURUSTYPE"), QStringLiteral("01"));
            card->dtThesaurusInfo->setValue(QStringLiteral("THESAURUSTYPENAME"), QStringLiteral("办公设备"));
            TypeText(card->EdtQUESTION, QStringLiteral("打印机卡纸怎么办"));
            TypeText(card->EDTKEYWORD, QStringLiteral("打印机"));
            // Bold is switched on before the text goes in, so the inserted characters take that
            // format; the reader's check for font-weight:700 depends on it.
            card->rve->BoldButton->trigger();
            card->rve->rve->insertPlainText(QStringLiteral("先关机"));
            card->tbSaveClose->trigger();
        });
        list->dxBLBAddClick();
        EXPECT_EQ(cards.windows, 1);
        EXPECT_TRUE(cards.warnings.isEmpty()) << cards.warnings.join('|').toStdString();
    }
    // The id is assigned on saving, so it is read back here for the colleague's locate.
    const QList<int> items = ReadIds(QStringLiteral("SELECT ID FROM THESAURUSINFO"));
    ASSERT_EQ(items.size(), 1);

    // A colleague reads it: the answer is formatted, and it is learned afterwards.
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    {
        auto list = std::make_unique<TFrmThesaurusList>();
        list->show();
        ASSERT_TRUE(DM->dtThesaurusList->locate({QStringLiteral("ID")}, {items[0]}));
        // The item starts as not learned for this reader; closing the card must turn the same row
        // to 1 without another locate.
        EXPECT_EQ(DM->dtThesaurusList->value(QStringLiteral("ISLEARN")).toInt(), 0);
        ModalDriver<TFrmThesaurusInfo> cards([](TFrmThesaurusInfo *card) {
            EXPECT_EQ(card->rve->rve->toPlainText(), QStringLiteral("先关机"));
            EXPECT_TRUE(card->rve->rve->toHtml().contains(QStringLiteral("font-weight:700")));
            card->tbClose->trigger();
        });
        list->dxBLBBrowserClick();
        EXPECT_EQ(cards.windows, 1);
        EXPECT_EQ(DM->dtThesaurusList->value(QStringLiteral("ISLEARN")).toInt(), 1);
    }

    // The employee suggests something for everybody to see.
    {
        auto list = std::make_unique<TFrm_SuggestList>();
        list->show();
        ModalDriver<TFrm_SuggestInfo> cards([](TFrm_SuggestInfo *card) {
            // Chosen by the entry's data value 0 rather than its caption, so the helper that
            // searches by text isn't used.
            const int index = card->EdtVISIBLERIGHT->findData(0);
            card->EdtVISIBLERIGHT->setCurrentIndex(index);
            emit card->EdtVISIBLERIGHT->activated(index);
            TypeText(card->EdtQUESTION, QStringLiteral("打印机换成双面的"));
            card->tbSaveClose->trigger();
        });
        list->dxBLBAddClick();
        EXPECT_EQ(cards.windows, 1);
        EXPECT_EQ(DM->dtSuggList->rowCount(), 1);
    }
    // Has no WHERE clause, which works because the table holds just the one suggestion; with two
    // rows both would get the same id.
    f.execOnAccount(QStringLiteral("UPDATE SUGGESTINFO SET ID = 1"));  // a fixed id for the steps below

    // The administrator opens it to a vote.
    ASSERT_TRUE(f.LogIn());
    {
        auto list = std::make_unique<TFrm_SuggestList>();
        list->show();
        ASSERT_TRUE(DM->dtSuggList->locate({QStringLiteral("ID")}, {1}));
        ModalDriver<TFrm_SuggestInfo> cards([](TFrm_SuggestInfo *card) {
            // The choice 表决 is what opens the vote; it is stored as EXCHECK1 = 1, checked after
            // the card closes.
            pick(card->EdtEXTEXT1, QStringLiteral("表决"));
            TypeText(card->EdtANSWER, QStringLiteral("大家表决"));
            card->tbSaveClose->trigger();
        });
        list->CellClick(QStringLiteral("批复"));
        EXPECT_EQ(cards.windows, 1);
    }
    // value(0) yields 0 for an empty list, so a missing row fails the comparison instead of
    // reading out of range.
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT EXCHECK1 FROM SUGGESTINFO WHERE ID = 1")).value(0), 1);

    // Colleagues vote.
    voteAs(f, 2, true);
    voteAs(f, 4, false);

    // The administrator sees the tally and files the bug.
    ASSERT_TRUE(f.LogIn());
    {
        auto list = std::make_unique<TFrm_SuggestList>();
        list->show();
        list->cxIsCheck->click();  // answered now
        ASSERT_TRUE(DM->dtSuggList->locate({QStringLiteral("ID")}, {1}));
        ModalDriver<TFrm_SuggestInfo> cards([](TFrm_SuggestInfo *card) {
            // Operator 2 voted in favour and operator 4 against, which gives 1 for, 0 neutral and
            // 1 against.
            EXPECT_EQ(card->lblVote->text(), QStringLiteral("赞成:1中立:0反对:1"));
            card->tbGenBug->trigger();
            card->tbClose->trigger();
        });
        list->dxBLBModifyClick();
        EXPECT_EQ(cards.windows, 1);
        // The success message is collected among the driver's warnings, so this one entry also
        // shows that no other warning came up.
        EXPECT_EQ(cards.warnings, QStringList{QStringLiteral("生成成功")});
    }
    // The bug's creator is operator 2, who made the suggestion, not the administrator who
    // generated it. EXFIELD5 holds the suggestion's id as text, here "1".
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT BUGSUBJECT, CREATERID, EXFIELD5 FROM BUGINFO"),
                       {QStringLiteral("BUGSUBJECT"), QStringLiteral("CREATERID"), QStringLiteral("EXFIELD5")}),
              (QList<QVariantList>{{QStringLiteral("建议:打印机换成双面的"), 2, QStringLiteral("1")}}));
    // EXCHECK2 is 1 on the suggestion once its bug has been generated.
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT EXCHECK2 FROM SUGGESTINFO WHERE ID = 1")).value(0), 1);
}

} // namespace collabscenario_test
