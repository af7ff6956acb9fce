// The customer card: the evaluation, the pinyin code, browse mode, the checks
// in their order with their switches, the automatic number, the save and the
// push of customers whose state became 成交客户.
#include "client/customers/tclientdata.h"
#include "client/customers/tfrmclientinfo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/systemparams.h"
#include "client/framework/testing/uitesting.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "pushstandin.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <memory>

namespace clientinfo_test {

using customerseed::AddClient;
using customerworld::CustomerWorld;
using zelkor::client::DM;
using zelkor::client::TFrmClientInfo;
using Driver = zelkor::client::testing::ModalDriver<QDialog>;

// Checks the customer card from its grading rule to the push of closed customers. The grading test
// calls a static function alone; the others build a CardWorld, open and query it, open a card in a
// mode, change the row or type into editors, and then save or close. The card and the tests work
// on the same table, DM->dtClientInfo, so a test can compare the boxes raised, the row in the
// table and the row stored on the account. Parameters are set after open, and the table must stand
// on the wanted customer before a card is opened on it.
TEST(ClientEvaluation, WeighsTheFiveItemsInWholeTenths)
{
    // The first value counts 0.3 of the points in its brackets and the others 0.2. In the 6.4 case
    // 8, 7, 6, 2 and 5 points give 2.4 + 1.4 + 1.2 + 0.4 + 1. B差级 has no points and adds 0. A sum
    // too low for a grade gives two spaces, not an empty text.
    const struct {
        const char *name;
        QStringList values;
        QString grade;
    } cases[] = {
        {"3 + 1 + 1 + 0 + 2 = 7",
         {"实力雄厚（10）", "范围狭窄（5）", "行业新秀（5）", "B差级", "高成长性（10）"},
         "较好客户"},
        {"all at the top: 11", {"实力雄厚（10）", "范围广泛，能提升我们知名度（10）", "龙头老大（10）", "AAA优秀级（10）", "高成长性（10）"}, "重点客户"},
        {"none chosen: 0", {"", "", "", "", ""}, "  "},
        {"3 + 2 + 1.6 + 1.2 + 0.2 is exactly 8",
         {"实力雄厚（10）", "范围广泛，能提升我们知名度（10）", "零头羊（8）", "AA良好级（6）", "衰退阶段（3）"},
         "重点客户"},
        {"2.4 + 1.4 + 1.2 + 0.4 + 1 = 6.4", {"实力一般（8）", "范围中等（7）", "行业知名（6）", "BBB一般级（2）", "一般水平（5）"}, "较好客户"},
        {"1.2 + 1 + 0.8 + 0.4 + 0.6 = 4", {"实力不强（4）", "范围狭窄（5）", "其他（4）", "BBB一般级（2）", "衰退阶段（3）"}, "一般客户"},
        {"a text not of the list adds nothing", {"实力雄厚", "范围狭窄（5）", "", "", ""}, "  "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TFrmClientInfo::EvaluationClass(c.values), c.grade);
    }
}

// Holds one card at a time over the shared customer table. Because set and the card change the
// same row, a value written here is what the next save checks and sends.
struct CardWorld : CustomerWorld {
    std::unique_ptr<TFrmClientInfo> card;

    // Mode 1 opens a new customer, 2 edits and 3 browses. For 2 and 3 the id comes from the
    // table's current row, so a test moves there first. The returned pointer is owned by the world
    // and dangles after the next openCard.
    TFrmClientInfo *openCard(int mode)
    {
        // The new card is built before the assignment frees the old one, so for a moment both
        // exist over the same table.
        card = std::make_unique<TFrmClientInfo>(DM->dtClientInfo);
        card->Mode = mode;
        zelkor::data::MemTable *t = DM->dtClientInfo;
        // The empty table is ruled out before the current row is read; a new customer has RecordID
        // 0.
        card->RecordID = mode == 1 || t->isEmpty() ? 0 : t->value(QStringLiteral("CLIENTID")).toInt();
        card->ListTable = t;
        card->OpenClient();
        card->show();
        return card.get();
    }
    // Writes to the row and not through the editor, so limits on typing do not apply: this is how
    // a test gets a 201 character address in front of the save check.
    void set(const char *field, const QVariant &value)
    {
        zelkor::data::MemTable *t = DM->dtClientInfo;
        // A new row, or one already being edited, is not in Browse and keeps its pending values;
        // edit is called just for a row at rest, as after a save.
        if (t->state() == zelkor::data::MemTable::State::Browse)
            t->edit();
        t->setValue(QLatin1String(field), value);
        // The editors do not see a value written behind them until the binder refreshes.
        card->Binder()->refresh();
    }
    // Saves as " 保存(S)" does; the boxes it raised.
    QStringList save()
    {
        // The driver must live while the click runs, since it handles the boxes that would
        // otherwise wait for a person. An empty result means that no warning came up, which the
        // tests take as a successful save.
        Driver driver;
        card->tbSaveClick();
        return driver.warnings;
    }
    void setParam(const QString &name, const QString &value) { zelkor::client::testing::StoreSystemParameter(name, value); }
};

// Fills what a save asks for: name, short name and deal probability. The name serves as the short
// name too, so it must differ from other customers' unless the duplicate switches are on. Without
// a number CLIENTNO is left alone, for the automatic numbering to fill.
void fillRequired(CardWorld &w, const QString &name, const QString &number = QString())
{
    w.set("CLIENTNAME", name);
    w.set("CABBR", name);
    if (!number.isEmpty())
        w.set("CLIENTNO", number);
    w.set("CLIENTFINISH", QStringLiteral("了解客户需求-20%"));
}

TEST(TFrmClientInfo, KeepsPinyinAndGradeInStepAndBrowsesReadOnly)
{
    CardWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("老客户")});
    // Two dictionary values whose TAG order is the reverse of their insertion.
    w.f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, TAG) VALUES (9001, '经济类型', '乙类', 1001)"));
    w.f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, TAG) VALUES (9002, '经济类型', '甲类', 1000)"));
    ASSERT_TRUE(w.open());
    w.query();
    TFrmClientInfo *card = w.openCard(1);
    // Choice lists in the dictionary's TAG order; the fixed lists in theirs.
    const QStringList economyTypes =
        zelkor::client::testing::ComboItems(qobject_cast<QComboBox *>(card->Editor(QStringLiteral("ECONOMYTYPE"))));
    // Just the last two entries are compared, so other values of this type that sort ahead of them
    // do not disturb the test.
    EXPECT_EQ(economyTypes.mid(economyTypes.size() - 2), (QStringList{QStringLiteral("甲类"), QStringLiteral("乙类")}));
    EXPECT_EQ(zelkor::client::testing::ComboItems(qobject_cast<QComboBox *>(card->Editor(QStringLiteral("CLIENTSTATE")))),
              zelkor::client::ClientStateTexts());
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CTYPE")).toInt(), 0);
    zelkor::client::testing::TypeText(card->Editor(QStringLiteral("CLIENTNAME")), QStringLiteral("北京华信"));
    // One initial per character: bei, jing, hua, xin give BJHX.
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTPYM")).toString(), QStringLiteral("BJHX"));
    auto *economy = qobject_cast<QComboBox *>(card->Editor(QStringLiteral("ECONOMYPOWER")));
    economy->setCurrentIndex(economy->findText(QStringLiteral("实力雄厚（10）")));
    // Qt sends activated for a choice made by the user, not for setCurrentIndex, so the test sends
    // it itself to make the card regrade.
    emit economy->activated(economy->currentIndex());
    // One item of 10 points gives 3, which is below the lowest grade.
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("IMPORTANCEDEGREE")).toString(), QStringLiteral("  "));
    auto *area = qobject_cast<QComboBox *>(card->Editor(QStringLiteral("WORKAREA")));
    area->setCurrentIndex(area->findText(QStringLiteral("范围广泛，能提升我们知名度（10）")));
    emit area->activated(area->currentIndex());
    // The second item adds 10 times 0.2, so 3 + 2 = 5 reaches the lowest grade.
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("IMPORTANCEDEGREE")).toString(), QStringLiteral("一般客户"));
    {
        Driver driver;
        card->tbCloseClick();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("当前客户信息还未保存，继续关闭当前窗口吗？")});
    }
    EXPECT_EQ(w.shownIds(), QList<int>({1})) << "the cancelled new row is gone";

    // openCard takes the id from the current row, so the table is put back on customer 1 after the
    // new row has gone.
    DM->dtClientInfo->first();
    card = w.openCard(3);
    for (QAction *hidden : {card->tbAdd, card->tbAddCopy, card->tbSave, card->tbSaveAdd, card->tbSaveClose})
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
    EXPECT_FALSE(card->btnLinkMan->isVisible());
    EXPECT_TRUE(card->Binder()->readOnly());
    // The keys go to the editor of a read-only card; neither they nor the binder may change the
    // row.
    zelkor::client::testing::TypeText(card->Editor(QStringLiteral("CLIENTNAME")), QStringLiteral("改名"));
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("老客户"));
    {
        Driver driver;
        card->tbCloseClick();
        // Nothing could be changed, so closing must not ask about unsaved input.
        EXPECT_TRUE(driver.questions.isEmpty());
    }

    // The card is reopened before the lambda below copies the pointer; a copy of the earlier
    // pointer would refer to a freed card.
    card = w.openCard(1);

    // Live duplicate marks: each edit against its own column.
    w.f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET FAX = '010-777' WHERE CLIENTID = 1"));
    // The marks come after a pause in the typing, once the server answered.
    const auto colourOf = [card](const char *field) {
        // Without the wait the colour could still be that of the text before. EXPECT is used
        // because a gtest ASSERT returns without a value and cannot stand in a lambda that returns
        // one.
        EXPECT_TRUE(zelkor::client::testing::ClientFixture::waitFor([card] { return !card->DuplicateMarksPending(); }));
        return qobject_cast<QLineEdit *>(card->Editor(QLatin1String(field)))->palette().color(QPalette::Text);
    };
    zelkor::client::testing::TypeText(card->Editor(QStringLiteral("FAX")), QStringLiteral("010-777"));
    EXPECT_EQ(colourOf("FAX"), QColor(Qt::red));
    zelkor::client::testing::TypeText(card->Editor(QStringLiteral("CLIENTQQ")), QStringLiteral("010-777"));
    EXPECT_EQ(colourOf("CLIENTQQ"), QColor(Qt::black)) << "a QQ equal to another customer's fax is no duplicate";
    zelkor::client::testing::TypeText(card->Editor(QStringLiteral("CLIENTNAME")), QStringLiteral("老客户"));
    EXPECT_EQ(colourOf("CLIENTNAME"), QColor(Qt::red));
    {
        Driver driver;
        // The new row is unsaved, so closing raises the question; the driver is there to answer
        // it.
        card->tbCloseClick();
    }
}

// The mobile number as a person edits it: digits and commas go in, the
// editing keys do what they do everywhere, and a number past the field's
// length is refused with the limit's words, never cut.
TEST(TFrmClientInfo, TheMobileNumberTakesDigitsCommasAndTheEditingKeysAndRefusesPastItsLimit)
{
    CardWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("老客户"), .phone = QStringLiteral("13800138000")});
    ASSERT_TRUE(w.open());
    w.query();
    using Keys = std::function<void(QLineEdit *)>;
    // The key and its modifiers are captured by value, because the step runs long after this call
    // has returned.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return Keys([k, m](QLineEdit *e) { QTest::keyClick(e, k, m); });
    };
    const auto type = [](const char *text) { return Keys([text](QLineEdit *e) { QTest::keyClicks(e, QLatin1String(text)); }); };
    // This puts the text on the clipboard and nothing more; the Ctrl+V step later in the case does
    // the pasting.
    const auto paste = [](const char *text) {
        return Keys([text](QLineEdit *) { QGuiApplication::clipboard()->setText(QLatin1String(text)); });
    };
    const QString limitWords = QStringLiteral("手机号码 的长度不能超过20个字符！");
    // Each case starts from 13800138000. In the caret case 5 goes in before the last two digits,
    // giving 138001380500, then 6 after the first, giving 1638001380500. Typing ",13900004242"
    // after the 11 digits would make 23 characters: the first nine fit and reach 20, the last
    // three are refused. A paste is taken or refused as a whole, so its 23 characters change
    // nothing.
    const struct {
        const char *name;
        QList<Keys> keys;
        QString shown;
        QStringList warnings;
    } cases[] = {
        {"letters and signs are dropped, digits and commas go in", {key(Qt::Key_End), type("a,1-3 9")},
         QStringLiteral("13800138000,139"), {}},
        {"Home then Delete removes the first digits", {key(Qt::Key_Home), key(Qt::Key_Delete), key(Qt::Key_Delete)},
         QStringLiteral("800138000"), {}},
        {"left and right move the caret", {key(Qt::Key_End), key(Qt::Key_Left), key(Qt::Key_Left), type("5"),
                                            key(Qt::Key_Home), key(Qt::Key_Right), type("6")},
         QStringLiteral("1638001380500"), {}},
        {"Ctrl+A then typing replaces the number", {key(Qt::Key_A, Qt::ControlModifier), type("13900004242")},
         QStringLiteral("13900004242"), {}},
        {"Shift+Home from the end selects the number", {key(Qt::Key_End), key(Qt::Key_Home, Qt::ShiftModifier), type("7")},
         QStringLiteral("7"), {}},
        {"the 21st character is refused with the limit's words",
         {key(Qt::Key_A, Qt::ControlModifier), type("13900004242,1390000"), type("9"), type("1")},
         QStringLiteral("13900004242,13900009"), {limitWords}},
        {"typing on past the limit: what fits goes in, each key past it is refused with the limit's words",
         {key(Qt::Key_End), type(",13900004242")}, QStringLiteral("13800138000,13900004"), {limitWords}},
        {"a pasted number past the limit is refused whole: the old number stays",
         {paste("13900004242,13900004242"), key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_V, Qt::ControlModifier)},
         QStringLiteral("13800138000"), {limitWords}},
        {"a pasted number within the limit replaces the selection",
         {paste("13900004242"), key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_V, Qt::ControlModifier)},
         QStringLiteral("13900004242"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the table on the customer again, because openCard reads the id from the current
        // row.
        ASSERT_TRUE(DM->dtClientInfo->locate({QStringLiteral("CLIENTID")}, {1}));
        TFrmClientInfo *card = w.openCard(2);
        auto *mobile = qobject_cast<QLineEdit *>(card->Editor(QStringLiteral("CONTACTPHONE")));
        ASSERT_NE(mobile, nullptr);
        // This also shows that the case before left nothing behind: its edit was dropped when its
        // card closed.
        ASSERT_EQ(mobile->text(), QStringLiteral("13800138000"));
        mobile->setFocus();
        QStringList warnings;
        {
            // The driver spans all the keys, since a refusal raises its box in the middle of the
            // typing.
            Driver driver;
            for (const Keys &k : c.keys)
                k(mobile);
            warnings = driver.warnings;
        }
        // Compared as std::string so that a failure prints readable UTF-8.
        EXPECT_EQ(mobile->text().toStdString(), c.shown.toStdString());
        EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CONTACTPHONE")).toString().toStdString(), c.shown.toStdString())
            << "the row holds what is shown";
        // Each key refused past the limit says why, in the limit's words.
        warnings.removeDuplicates();
        EXPECT_EQ(warnings.join(QLatin1Char('|')).toStdString(), c.warnings.join(QLatin1Char('|')).toStdString());
        {
            Driver driver;
            // Yes to closing with unsaved changes, so the edited number is thrown away and the
            // next case finds the stored one.
            driver.answerYes = true;
            card->tbCloseClick();
        }
    }
}

TEST(TFrmClientInfo, TheFirstOptionNeedsRight9026)
{
    CardWorld w;
    ASSERT_TRUE(w.open(2, QStringLiteral("secret")));
    w.query();
    TFrmClientInfo *card = w.openCard(1);
    EXPECT_FALSE(card->Editor(QStringLiteral("EXOPTION1"))->isEnabled());
    {
        Driver driver;
        card->tbCloseClick();
    }
    // Granted while no card is in use; the card opened next must show the option enabled.
    customerseed::GrantRight(w.f, 2, QStringLiteral("9026"));
    card = w.openCard(1);
    EXPECT_TRUE(card->Editor(QStringLiteral("EXOPTION1"))->isEnabled());
    {
        Driver driver;
        card->tbCloseClick();
    }
}

TEST(TFrmClientInfo, ChecksRunInTheirOrderAndTheSwitchesSkipThem)
{
    CardWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("甲公司"), .number = QStringLiteral("C1")});
    // Gives customer 1 the fax and QQ number that the contact checks further down must find.
    w.f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET FAX = '010-1', CLIENTQQ = '555' WHERE CLIENTID = 1"));
    ASSERT_TRUE(w.open());
    // With automatic numbers off the card keeps the numbers typed here, which the duplicate check
    // needs.
    w.setParam(QStringLiteral("客户编码自动生成"), QStringLiteral("False"));
    w.query();
    w.openCard(1);

    // The deal probability comes first: nothing else is checked.
    w.set("CLIENTNAME", QStringLiteral("甲公司"));
    w.set("CLIENTNO", QStringLiteral("C1"));
    // Name and number already repeat customer 1's, yet the missing probability is the one warning:
    // the first failed check ends the save.
    EXPECT_EQ(w.save(), QStringList{QStringLiteral("成交几率 不能为空！")});
    w.set("CLIENTFINISH", QStringLiteral("业务成交-100%"));
    // Then the required fields of the layout (简称 is empty).
    EXPECT_EQ(w.save(), QStringList{QStringLiteral("数据项[简称]不能为空，请输入！")});
    w.set("CABBR", QStringLiteral("甲"));
    const struct {
        const char *step;
        const char *field;
        QVariant value;
        const char *switchName;
        QString refusal;
    } steps[] = {
        {"number", "CLIENTNO", QStringLiteral("C2"), "允许客户编码重复", QStringLiteral("客户编码 已存在！")},
        {"name", "CLIENTNAME", QStringLiteral("乙公司"), "允许客户名称重复", QStringLiteral("客户名称 已存在！")},
        {"short name", "CABBR", QStringLiteral("乙"), "允许客户简称重复", QStringLiteral("客户简称 已存在！")},
    };
    // Now number, name and short name all equal those of customer 1, so the order of the three
    // refusals shows the order of the checks.
    w.set("CABBR", QStringLiteral("甲公司"));
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(w.save(), QStringList{s.refusal});
        // Mending the refused field lets the next save get past this check and stop at the
        // following one.
        w.set(s.field, s.value);
    }
    // A switch that is on skips its check; a value that is no Boolean counts as off.
    w.set("CLIENTNO", QStringLiteral("C1"));
    w.setParam(QStringLiteral("允许客户编码重复"), QStringLiteral("是"));
    EXPECT_EQ(w.save(), QStringList{QStringLiteral("客户编码 已存在！")});
    w.setParam(QStringLiteral("允许客户编码重复"), QStringLiteral("True"));
    w.set("FAX", QStringLiteral("010-1"));
    w.set("CLIENTQQ", QStringLiteral("555"));
    // Fax and QQ both repeat customer 1's; the fax is checked first and stops the save before the
    // QQ.
    EXPECT_EQ(w.save(), QStringList{QStringLiteral("传真 已存在！")});
    w.set("FAX", QString());
    EXPECT_EQ(w.save(), QStringList{QStringLiteral("QQ 已存在！")}) << "an empty fax is skipped";
    w.setParam(QStringLiteral("允许联系人信息重复"), QStringLiteral("True"));
    EXPECT_TRUE(w.save().isEmpty());
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("保存成功")));
    const int id = DM->dtClientInfo->value(QStringLiteral("CLIENTID")).toInt();
    EXPECT_GT(id, 1);
    // After its first save the card goes on as an edit of the stored customer, so a further save
    // updates it and does not add another.
    EXPECT_EQ(w.card->Mode, 2);
    EXPECT_EQ(w.stored(id, QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("乙公司"));
    EXPECT_EQ(w.stored(id, QStringLiteral("CREATEUSER")).toInt(), 1);
    // The test never sets this date; saving a new customer fills it.
    EXPECT_FALSE(w.stored(id, QStringLiteral("HANDOVERDATE")).isNull());
    // Saving again without changing the number: its own row does not count.
    w.setParam(QStringLiteral("允许客户编码重复"), QStringLiteral("False"));
    w.set("CLIENTNO", QStringLiteral("C9"));
    EXPECT_TRUE(w.save().isEmpty());
    // The first save stored C9, so this one finds C9 in the table, on the very customer being
    // saved.
    EXPECT_TRUE(w.save().isEmpty());

    // An Internet customer: name and short name take the QQ number before the checks.
    w.openCard(1);
    w.set("CLIENTFINISH", QStringLiteral("业务成交-100%"));
    w.set("CLIENTNO", QStringLiteral("C10"));
    w.set("CLIENTQQ", QStringLiteral("12345"));
    EXPECT_TRUE(w.save().isEmpty());
    const int internet = DM->dtClientInfo->value(QStringLiteral("CLIENTID")).toInt();
    EXPECT_EQ(w.stored(internet, QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("12345"));
    EXPECT_EQ(w.stored(internet, QStringLiteral("CABBR")).toString(), QStringLiteral("12345"));

    // A value over its column's size is named before anything is sent; the input stays.
    w.openCard(1);
    fillRequired(w, QString(50, u'名'), QStringLiteral("C11"));
    // One character over the 200 that the column holds.
    w.set("CADDRESS", QString(201, u'路'));
    EXPECT_EQ(w.save(), QStringList{QStringLiteral("客户地址 的长度不能超过200个字符！")});
    EXPECT_EQ(w.card->Mode, 1);
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CADDRESS")).toString(), QString(201, u'路'));
    // 200 characters plus a quote and a backslash make 202, so the save is refused with a single
    // warning.
    w.set("CADDRESS", QString(200, u'路') + QStringLiteral("'\\"));
    EXPECT_EQ(w.save().size(), 1);
    // The emoji takes two UTF-16 units, so the QString has size 201 but 200 characters. The check
    // must count characters; counting by size() would refuse this address.
    w.set("CADDRESS", QString(199, u'路') + QStringLiteral("😀"));
    EXPECT_TRUE(w.save().isEmpty()) << "200 characters with an emoji fit";
    // A quote, the LIKE wildcards and an emoji must come back from the account unchanged, as the
    // last comparison shows.
    w.set("CADDRESS", QStringLiteral("路'%_😀"));
    EXPECT_TRUE(w.save().isEmpty()) << "50 characters of Chinese fit, quotes and emoji too";
    const int named = DM->dtClientInfo->value(QStringLiteral("CLIENTID")).toInt();
    EXPECT_EQ(w.stored(named, QStringLiteral("CLIENTNAME")).toString(), QString(50, u'名'));
    EXPECT_EQ(w.stored(named, QStringLiteral("CADDRESS")).toString(), QStringLiteral("路'%_😀"));
}

TEST(TFrmClientInfo, DrawsTheNextAutomaticNumberWithCarries)
{
    CardWorld w;
    ASSERT_TRUE(w.f.ok());
    ASSERT_TRUE(w.open());
    w.setParam(QStringLiteral("客户编码自动生成"), QStringLiteral("True"));
    w.query();
    TFrmClientInfo *card = w.openCard(1);
    // With automatic numbers on, nobody may type over the number.
    EXPECT_TRUE(qobject_cast<QLineEdit *>(card->Editor(QStringLiteral("CLIENTNO")))->isReadOnly());
    fillRequired(w, QStringLiteral("第一家"));
    EXPECT_TRUE(w.save().isEmpty());
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTNO")).toString(), QStringLiteral("000000000001"));

    // Written straight to the account behind the open client. The next number follows the highest
    // stored one, not the count of customers: 99 + 1 carries over two nines to 100.
    AddClient(w.f, {.id = 50, .name = QStringLiteral("旧号"), .number = QStringLiteral("000000000099")});
    w.openCard(1);
    fillRequired(w, QStringLiteral("第二家"));
    EXPECT_TRUE(w.save().isEmpty());
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTNO")).toString(), QStringLiteral("000000000100"));

    // Another client saves the number this card drew before this card saves: the
    // server refuses it, the card keeps its input and the next save draws anew.
    w.openCard(1);
    fillRequired(w, QStringLiteral("第三家"));
    w.set("TELEPHONE", QStringLiteral("010-3"));
    // Checking the card is what draws the number: the row holds ...101 while nothing is stored
    // yet, which leaves room for the other client.
    ASSERT_TRUE(w.card->ValidateClient());
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTNO")).toString(), QStringLiteral("000000000101"));
    AddClient(w.f, {.id = 60, .name = QStringLiteral("别的客户端"), .number = QStringLiteral("000000000101")});
    {
        Driver driver;
        // SaveClient is called directly, without a new check, so the number drawn above is sent as
        // it stands and meets the one stored meanwhile.
        EXPECT_FALSE(w.card->SaveClient(false));
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("客户编码 已存在！")});
    }
    EXPECT_EQ(w.card->Mode, 1);
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("TELEPHONE")).toString(), QStringLiteral("010-3"));
    // The full save checks again and so draws again; 101 is taken by now and the card gets 102.
    EXPECT_TRUE(w.save().isEmpty());
    EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTNO")).toString(), QStringLiteral("000000000102"));
    // The single row is the other client's: the refused save left none behind.
    EXPECT_EQ(w.storedCount(QStringLiteral("CLIENTNO = '000000000101'")), 1);
}

TEST(TFrmClientInfo, PushesACustomerWhoseStateBecameClosed)
{
    CardWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("早已成交"), .state = QStringLiteral("成交客户"),
                    .number = QStringLiteral("N1")});
    AddClient(w.f, {.id = 2, .name = QStringLiteral("有意向"), .state = QStringLiteral("意向客户"),
                    .number = QStringLiteral("N2")});
    pushstandin::PushStandIn service;
    ASSERT_TRUE(w.open());
    pushstandin::PushStandIn::pointAt(service.port());
    w.setParam(QStringLiteral("客户编码自动生成"), QStringLiteral("False"));
    w.query();

    // A new customer saved as 成交客户 is pushed, and again at the next save of the same card.
    w.openCard(1);
    // The quote, the backslash and the tab in the name each need escaping in JSON; parsing the
    // text below must give the same name back.
    fillRequired(w, QStringLiteral("新\"成交\\客户\t"), QStringLiteral("N3"));
    w.set("CLIENTSTATE", QStringLiteral("成交客户"));
    EXPECT_TRUE(w.save().isEmpty());
    // An ASSERT, because front() on the next line needs an element.
    ASSERT_EQ(service.jsons().size(), 1);
    const QString json = service.jsons().front();
    EXPECT_FALSE(json.contains(u'\n'));
    EXPECT_FALSE(json.contains(QStringLiteral("\\u")) && !json.contains(QStringLiteral("\\u0009")))
        << "characters beyond ASCII travel as they are";
    QJsonParseError error;
    const QJsonObject pushed = QJsonDocument::fromJson(json.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    EXPECT_EQ(pushed.value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("新\"成交\\客户\t"));
    // Qt calls a JSON number a double; the id must travel as a number and not as a text.
    EXPECT_TRUE(pushed.value(QStringLiteral("CLIENTID")).isDouble());
    EXPECT_EQ(pushed.value(QStringLiteral("CLIENTID")).toInt(), DM->dtClientInfo->value(QStringLiteral("CLIENTID")).toInt());
    // The default -1 tells a missing key from the real kind 0.
    EXPECT_EQ(pushed.value(QStringLiteral("CTYPE")).toInt(-1), 0);
    // An unset date is sent as null. A missing key would be undefined, for which isNull is false,
    // so this also proves that the key is there.
    EXPECT_TRUE(pushed.value(QStringLiteral("EXDATE1")).isNull());
    EXPECT_TRUE(pushed.value(QStringLiteral("HANDOVERDATE")).isDouble());
    EXPECT_EQ(pushed.value(QStringLiteral("USERNAME")).toString(), QStringLiteral("管理员")) << "display columns too";
    w.set("TELEPHONE", QStringLiteral("010-99"));
    EXPECT_TRUE(w.save().isEmpty());
    // What counts is the state the card was opened with, not that of the last save: this card
    // began as a new customer, so it pushes again although the stored state was already closed.
    EXPECT_EQ(service.jsons().size(), 2);

    // A customer loaded as 成交客户 is never pushed.
    ASSERT_TRUE(DM->dtClientInfo->locate({QStringLiteral("CLIENTID")}, {1}));
    w.openCard(2);
    // The save refuses an empty probability, so it is filled here before the push can be tested.
    w.set("CLIENTFINISH", QStringLiteral("业务成交-100%"));
    w.set("CABBR", QStringLiteral("早已"));
    EXPECT_TRUE(w.save().isEmpty());
    // Still the two from the first card: the save went through and sent nothing.
    EXPECT_EQ(service.jsons().size(), 2);

    // The service failing: its own warning, and the customer stays saved.
    service.setFailing(true);
    ASSERT_TRUE(DM->dtClientInfo->locate({QStringLiteral("CLIENTID")}, {2}));
    w.openCard(2);
    w.set("CLIENTFINISH", QStringLiteral("业务成交-100%"));
    w.set("CABBR", QStringLiteral("有意"));
    w.set("CLIENTSTATE", QStringLiteral("成交客户"));
    // The warning names the state the card was opened with and the new one. It comes after the
    // save, so the closed state is on the account in spite of it.
    EXPECT_EQ(w.save(), QStringList{QStringLiteral("该客户状态由[意向客户]转为[成交客户]，导入接口失败！\r"
                                                   "请检查Web服务配置是否正确或者Web服务器是否启动！")});
    EXPECT_EQ(w.stored(2, QStringLiteral("CLIENTSTATE")).toString(), QStringLiteral("成交客户"));
    // The failing service did receive the request, so the count grows from 2 to 3.
    EXPECT_EQ(service.jsons().size(), 3);

    // Nobody listening at the address: the same warning, the save stands.
    pushstandin::PushStandIn::pointAt(zelkor::client::testing::UnusedLoopbackPort());
    // The card is still the one opened as 意向客户, so this save tries to push again, now to a port
    // where nothing answers.
    w.set("CABBR", QStringLiteral("有意2"));
    EXPECT_EQ(w.save().size(), 1);
    EXPECT_EQ(w.stored(2, QStringLiteral("CABBR")).toString(), QStringLiteral("有意2"));
}

} // namespace clientinfo_test
