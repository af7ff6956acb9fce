// The binder over a real memory table and real editors on the offscreen
// platform: each editor kind shows its field and writes what the user does,
// list-only combos refuse foreign text, read-only editors refuse input, and
// the table's moves, cancels and reloads show again without writing back.
#include "platform/widgets/databinder.h"

#include "platform/data/memtable.h"
#include "platform/widgets/datetimeeditor.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace databinder_test {

namespace zd = zelkor::data;
using zelkor::widgets::DataBinder;
using zelkor::widgets::DateTimeEditor;

// The order matters: appendPerson writes its values by position, so a field added or moved here
// must be added or moved there too. ID is the key field; the number after the type is the size of
// a text field.
zd::FieldList cardFields()
{
    using T = zd::FieldType;
    return {{QStringLiteral("ID"), T::Integer, 0, zd::FieldKey}, {QStringLiteral("NAME"), T::Text, 40, 0},
            {QStringLiteral("PLAN"), T::Text, 40, 0},           {QStringLiteral("CITY"), T::Text, 20, 0},
            {QStringLiteral("GRADE"), T::Text, 10, 0},          {QStringLiteral("KIND"), T::Integer, 0, 0},
            {QStringLiteral("AMOUNT"), T::Integer, 0, 0},       {QStringLiteral("PRICE"), T::Float, 0, 0},
            {QStringLiteral("BIRTHDAY"), T::Date, 0, 0},        {QStringLiteral("VISIT"), T::DateTime, 0, 0},
            {QStringLiteral("VIP"), T::Text, 1, 0},             {QStringLiteral("ACTIVE"), T::Integer, 0, 0},
            {QStringLiteral("NOTE"), T::Memo, 0, 0},            {QStringLiteral("INTRO"), T::Memo, 0, 0}};
}

struct Person {
    int id;
    const char *name, *plan, *city, *grade;
    int kind, amount;
    double price;
    QDate birthday;
    QDateTime visit;
    const char *vip;
    int active;
    const char *note, *intro;
};

// Appends one row through insert, setValue and post. The values stand in the order of cardFields,
// because they are written by field index and not by name.
void appendPerson(zd::MemTable &table, const Person &p)
{
    table.insert();
    // An invalid birthday goes in as a null variant instead of an invalid QDate, which gives
    // kSecond its null date.
    const QVariantList values{p.id, QString::fromUtf8(p.name), QString::fromUtf8(p.plan), QString::fromUtf8(p.city),
                              QString::fromUtf8(p.grade), p.kind, p.amount, p.price,
                              p.birthday.isValid() ? QVariant(p.birthday) : QVariant(), p.visit,
                              QString::fromLatin1(p.vip), p.active, QString::fromUtf8(p.note), QString::fromUtf8(p.intro)};
    for (int f = 0; f < values.size(); ++f)
        table.setValue(f, values[f]);
    table.post();
}

// The row the tests start on. Nearly every check of a shown value relies on these values differing
// from those of kSecond, so that an editor that fails to follow a move is noticed.
const Person kFirst{1, "甲公司", "2024年工作计划", "北京", "一级", 1, 5, 2.5, QDate(1990, 5, 1),
                    QDateTime(QDate(2024, 3, 8), QTime(9, 30), Qt::UTC), "Y", 1, "备注一", "简介一"};
// The edge cases of showing: an empty plan under an input mask, a null birthday, and both check
// boxes off (N and 0).
const Person kSecond{2, "乙公司", "", "上海", "二级", 2, 7, 4.0, QDate(), QDateTime(QDate(2023, 1, 2), QTime(14, 0), Qt::UTC),
                     "N", 0, "备注二", "简介二"};

void fillPeople(zd::MemTable &table)
{
    table.setFields(cardFields());
    table.setLogChanges(false);  // rows as read: pending changes are the binder's only
    appendPerson(table, kFirst);
    appendPerson(table, kSecond);
    // Back to kFirst, the row the tests expect to find when the binder is made.
    table.first();
}

// A card with one editor of every kind, a line edit of a field the table lacks,
// and a line edit in a window of its own inside the card.
struct Card {
    zd::MemTable table;
    QWidget form;
    QLineEdit *name = new QLineEdit;
    QLineEdit *plan = new QLineEdit;
    QComboBox *city = new QComboBox;
    QComboBox *grade = new QComboBox;
    QComboBox *kind = new QComboBox;
    QSpinBox *amount = new QSpinBox;
    QDoubleSpinBox *price = new QDoubleSpinBox;
    DateTimeEditor *birthday = new DateTimeEditor(DateTimeEditor::Kind::Date);
    DateTimeEditor *visit = new DateTimeEditor(DateTimeEditor::Kind::DateTime);
    QCheckBox *vip = new QCheckBox;
    QCheckBox *active = new QCheckBox;
    QPlainTextEdit *note = new QPlainTextEdit;
    QTextEdit *intro = new QTextEdit;
    QLineEdit *stranger = new QLineEdit;
    QDialog *nested = nullptr;
    std::unique_ptr<DataBinder> binder;

    // Sets the editors up before the binder exists, because a DataField changed later counts only
    // after rebind(). EXPECT is used instead of ASSERT, since an ASSERT returns from its function
    // and cannot stand in a constructor.
    Card()
    {
        fillPeople(table);
        auto *layout = new QVBoxLayout(&form);
        const QList<QPair<QWidget *, const char *>> editors{
            {name, "NAME"},   {plan, "PLAN"},     {city, "CITY"},         {grade, "GRADE"},   {kind, "KIND"},
            {amount, "AMOUNT"}, {price, "PRICE"}, {birthday, "BIRTHDAY"}, {visit, "VISIT"},   {vip, "VIP"},
            {active, "ACTIVE"}, {note, "NOTE"},   {intro, "INTRO"},       {stranger, "NOSUCH"}};
        for (const auto &[editor, field] : editors) {
            editor->setProperty("DataField", QString::fromLatin1(field));
            layout->addWidget(editor);
        }
        // Each 0 in the mask allows a digit without requiring it; the rest is literal text. An
        // empty value therefore still reads as the literals alone, which the binder has to tell
        // from a typed text.
        plan->setInputMask(QStringLiteral("0000年工作计划"));
        city->setEditable(true);
        city->addItems({QStringLiteral("北京"), QStringLiteral("上海")});
        grade->setEditable(true);
        // The items are chosen for their beginnings: 二 begins one item only, while 三 begins both
        // 三级 and 三级甲. The tests of half-typed text depend on this.
        grade->addItems({QStringLiteral("一级"), QStringLiteral("二级"), QStringLiteral("三级"), QStringLiteral("三级甲")});
        DataBinder::setListOnly(grade, true);
        // The table stores the number and the combo shows its text, so a stored 2 appears as 重要
        // and choosing 紧急 writes 3.
        DataBinder::setValueTexts(kind, {{1, QStringLiteral("普通")}, {2, QStringLiteral("重要")}, {3, QStringLiteral("紧急")}});
        kind->setEditable(true);
        DataBinder::setListOnly(kind, true);
        amount->setRange(0, 1000);
        price->setRange(0, 1000);
        // vip stores the texts Y and N. active gets no values of its own and is expected to work
        // with 1 and 0.
        DataBinder::setCheckValues(vip, QStringLiteral("Y"), QStringLiteral("N"));
        vip->setText(QStringLiteral("贵宾"));
        active->setText(QStringLiteral("有效"));
        // With rich text off, INTRO is stored as plain text. ARichTextEditorWritesHtml turns it on
        // again to get HTML.
        intro->setAcceptRichText(false);
        // The dialog is a child of the form and its editor names a field the table has, so being a
        // window of its own is the only thing that keeps that editor unbound.
        nested = new QDialog(&form);
        auto *inner = new QLineEdit(nested);
        inner->setProperty("DataField", QStringLiteral("NAME"));
        binder = std::make_unique<DataBinder>(&table, &form);
        // The key, mouse and focus steps of the tests need a form that is really on the screen,
        // hence the wait for its exposure.
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Reads the table's current row and not the editor, so a test can compare what is stored with
    // what is shown.
    QVariant value(const char *field) const { return table.value(QString::fromLatin1(field)); }
    // A click on a check box's box, which stands at its left.
    static void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
};

// Text as an input method commits it: QTest cannot type Chinese.
void commitText(QWidget *editor, const QString &text)
{
    // The commit string replaces the selection, as typed keys would. sendEvent delivers it before
    // returning, so the caller can check the result at once.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(editor, &event);
}

TEST(DataBinder, BindsTheFormsOwnEditorsOfTheTablesFields)
{
    Card c;
    EXPECT_EQ(c.binder->table(), &c.table);
    const QList<QWidget *> bound = c.binder->editors();
    // Fourteen editors of the card's layout carry a DataField; without stranger, whose field does
    // not exist, 13 remain.
    EXPECT_EQ(bound.size(), 13);
    EXPECT_FALSE(bound.contains(c.stranger)) << "a field the table lacks";
    EXPECT_EQ(c.nested->findChild<QLineEdit *>()->text(), QString()) << "an editor in a window of its own";
    EXPECT_EQ(c.table.state(), zd::MemTable::State::Browse) << "binding writes nothing";
    EXPECT_FALSE(c.table.hasPendingChanges());
}

TEST(DataBinder, EachEditorShowsItsFieldAndFollowsTheTable)
{
    Card c;
    // Checks all thirteen bound editors against kFirst. It runs after binding, after a move away
    // and back, and after a cancel; the text passed in tells which of these failed.
    const auto expectFirst = [&c](const char *when) {
        EXPECT_EQ(c.name->text(), QStringLiteral("甲公司")) << when;
        EXPECT_EQ(c.plan->text(), QStringLiteral("2024年工作计划")) << when;
        EXPECT_EQ(c.city->currentText(), QStringLiteral("北京")) << when;
        EXPECT_EQ(c.grade->currentText(), QStringLiteral("一级")) << when;
        EXPECT_EQ(c.kind->currentText(), QStringLiteral("普通")) << when;
        EXPECT_EQ(c.amount->value(), 5) << when;
        EXPECT_DOUBLE_EQ(c.price->value(), 2.5) << when;
        EXPECT_EQ(c.birthday->date(), QDate(1990, 5, 1)) << when;
        // The row holds 9:30 in UTC, and the editor is expected to give 9:30 in local time: the
        // clock reading is kept, not the instant.
        EXPECT_EQ(c.visit->dateTime(), QDateTime(QDate(2024, 3, 8), QTime(9, 30))) << when;
        EXPECT_TRUE(c.vip->isChecked()) << when;
        EXPECT_TRUE(c.active->isChecked()) << when;
        EXPECT_EQ(c.note->toPlainText(), QStringLiteral("备注一")) << when;
        EXPECT_EQ(c.intro->toPlainText(), QStringLiteral("简介一")) << when;
    };
    expectFirst("bound");

    c.table.next();
    EXPECT_EQ(c.name->text(), QStringLiteral("乙公司"));
    EXPECT_EQ(c.plan->text(), QStringLiteral("年工作计划")) << "an empty masked text shows its literals";
    EXPECT_EQ(c.kind->currentText(), QStringLiteral("重要"));
    EXPECT_EQ(c.birthday->text(), QString()) << "a null date shows empty";
    EXPECT_FALSE(c.vip->isChecked());
    EXPECT_FALSE(c.active->isChecked());
    EXPECT_EQ(c.table.state(), zd::MemTable::State::Browse) << "showing a row writes nothing back";
    EXPECT_FALSE(c.table.hasPendingChanges());

    c.table.first();
    expectFirst("moved back");

    // A cancel shows the stored values again.
    c.name->selectAll();
    // Typing reaches the table without a post or a change of focus, so there is an unposted edit
    // for the cancel to drop.
    QTest::keyClicks(c.name, "Changed");
    EXPECT_EQ(c.value("NAME").toString(), QStringLiteral("Changed"));
    // The editors have to show the row again here although the current row has not changed.
    c.table.cancel();
    expectFirst("cancelled");

    // A reload with other rows shows them.
    zd::MemTable other;
    // The other table has the same fields but only kSecond, so after cloneFrom the first row is
    // 乙公司 where 甲公司 stood.
    other.setFields(cardFields());
    appendPerson(other, kSecond);
    c.table.cloneFrom(other);
    c.table.first();
    EXPECT_EQ(c.name->text(), QStringLiteral("乙公司"));
    EXPECT_EQ(c.table.state(), zd::MemTable::State::Browse);
}

// A new row is no row of the table until posted: what code writes into it
// (a default, a rule that follows another field, a pick) shows at once, and
// the editor being typed into keeps its text.
TEST(DataBinder, CodeWritingIntoANewRowShowsAtOnce)
{
    Card c;
    // The row stays unposted for the whole test, which the last check confirms by the Insert
    // state.
    c.table.insert();
    // The name box keeps the focus while code writes the other fields below. Its half-finished
    // "Acme" must survive each of those writes, in the editor and in the table.
    c.name->setFocus();
    QTest::keyClicks(c.name, "Acme");
    c.table.setValue(QStringLiteral("CITY"), QStringLiteral("上海"));
    // The number is written, and the combo is expected to show the text that belongs to it, 紧急.
    c.table.setValue(QStringLiteral("KIND"), 3);
    c.table.setValue(QStringLiteral("BIRTHDAY"), QDate(2001, 2, 3));
    c.table.setValue(QStringLiteral("NOTE"), QStringLiteral("规则"));
    EXPECT_EQ(c.city->currentText(), QStringLiteral("上海"));
    EXPECT_EQ(c.kind->currentText(), QStringLiteral("紧急"));
    EXPECT_EQ(c.birthday->date(), QDate(2001, 2, 3));
    EXPECT_EQ(c.note->toPlainText(), QStringLiteral("规则"));
    EXPECT_EQ(c.name->text(), QStringLiteral("Acme"));
    EXPECT_EQ(c.value("NAME").toString(), QStringLiteral("Acme"));
    EXPECT_EQ(c.table.state(), zd::MemTable::State::Insert);
}

// A name longer than its box shows its beginning when a row is shown, even in
// the box that has the focus; typing in the box keeps its caret where it is.
TEST(DataBinder, ALongTextShowsItsBeginning)
{
    Card c;
    const QString longName = QStringLiteral("上海市浦东新区长江软件技术有限公司第一分公司销售服务中心");
    // 80 pixels are far too narrow for the 28 characters, so the caret's place decides which part
    // of the name is seen.
    c.name->setFixedWidth(80);
    c.table.last();
    c.table.edit();
    c.table.setValue(QStringLiteral("NAME"), longName);
    c.table.post();
    // Moving away and back makes the binder show the long name because of a move; the write by
    // code above would not prove that case.
    c.table.first();
    c.table.last();
    EXPECT_EQ(c.name->text(), longName);
    // Makes sure the box has the focus, so that the caret check after it covers the focused box
    // and not just an idle one.
    EXPECT_TRUE(c.name->hasFocus());
    EXPECT_EQ(c.name->cursorPosition(), 0) << "shown by a move";

    // The caret is put after the 28 characters, and the X moves it to 29. The 29 characters still
    // fit the field's size of 40. If the binder showed the value again after its own write, the
    // caret would jump back to 0.
    c.name->end(false);
    QTest::keyClicks(c.name, "X");
    EXPECT_EQ(c.name->cursorPosition(), longName.size() + 1) << "the caret of the box being typed in";
}

TEST(DataBinder, EachEditorKindWritesWhatTheUserDoes)
{
    Card c;
    QSignalSpy edited(c.binder.get(), &DataBinder::fieldEdited);
    // The cases share one card and run in order, so some start from what an earlier one stored:
    // "chosen" goes up from the 3 that "typed" wrote and ends at 2. QVariant() as the expected
    // value means that emptying the editor stores null and not an empty text.
    const struct {
        const char *name;
        const char *field;
        std::function<void()> act;
        QVariant expected;
    } cases[] = {
        {"line edit", "NAME", [&] { c.name->selectAll(); QTest::keyClicks(c.name, "Acme"); }, QStringLiteral("Acme")},
        {"line edit, Chinese", "NAME", [&] { c.name->selectAll(); commitText(c.name, QStringLiteral("丙公司")); },
         QStringLiteral("丙公司")},
        {"masked line edit", "PLAN", [&] { c.plan->setCursorPosition(0); QTest::keyClicks(c.plan, "2025"); },
         QStringLiteral("2025年工作计划")},
        {"masked line edit emptied", "PLAN", [&] { c.plan->selectAll(); QTest::keyClick(c.plan, Qt::Key_Delete); }, QVariant()},
        {"editable combo", "CITY", [&] { c.city->lineEdit()->selectAll(); QTest::keyClicks(c.city->lineEdit(), "Xian"); },
         QStringLiteral("Xian")},
        {"editable combo's list", "CITY", [&] { QTest::keyClick(c.city, Qt::Key_Down); }, QStringLiteral("上海")},
        {"list-only combo, a whole item", "GRADE", [&] { c.grade->lineEdit()->selectAll(); commitText(c.grade->lineEdit(), QStringLiteral("三级")); },
         QStringLiteral("三级")},
        {"value-to-text combo, typed", "KIND", [&] { c.kind->lineEdit()->selectAll(); commitText(c.kind->lineEdit(), QStringLiteral("紧急")); }, 3},
        {"value-to-text combo, chosen", "KIND", [&] { QTest::keyClick(c.kind, Qt::Key_Up); }, 2},
        {"spin box", "AMOUNT", [&] { QTest::keyClick(c.amount, Qt::Key_Up); }, 6},
        {"double spin box", "PRICE", [&] { QTest::keyClick(c.price, Qt::Key_Up); }, 3.5},
        {"date editor", "BIRTHDAY", [&] { c.birthday->selectAll(); QTest::keyClicks(c.birthday, "19910501"); },
         QDate(1991, 5, 1)},
        {"date editor emptied", "BIRTHDAY", [&] { c.birthday->selectAll(); QTest::keyClick(c.birthday, Qt::Key_Delete); },
         QVariant()},
        {"date-time editor", "VISIT", [&] { c.visit->selectAll(); QTest::keyClicks(c.visit, "2025-3-8 9:30"); },
         QDateTime(QDate(2025, 3, 8), QTime(9, 30), Qt::UTC)},
        {"check box with its values", "VIP", [&] { Card::tick(c.vip); }, QStringLiteral("N")},
        {"check box", "ACTIVE", [&] { Card::tick(c.active); }, 0},
        {"plain text editor", "NOTE", [&] { c.note->selectAll(); QTest::keyClicks(c.note, "memo"); }, QStringLiteral("memo")},
        {"plain text editor emptied", "NOTE", [&] { c.note->clear(); }, QVariant()},
        {"text editor", "INTRO", [&] { c.intro->selectAll(); QTest::keyClicks(c.intro, "intro"); }, QStringLiteral("intro")},
    };
    for (const auto &k : cases) {
        // Only signals of this case may count in the checks below.
        edited.clear();
        k.act();
        // The post at the end of each round puts the table back to browsing, so the Edit state
        // found here comes from this case's own action.
        EXPECT_EQ(c.table.state(), zd::MemTable::State::Edit) << k.name;
        EXPECT_TRUE(zd::sameValue(c.value(k.field), k.expected)) << k.name << ": " << c.value(k.field).toString().toStdString();
        // An ASSERT, because last() on an empty list would crash the run instead of reporting a
        // failure.
        ASSERT_FALSE(edited.isEmpty()) << k.name;
        // The last signal is looked at, since an action of several keys can report its field more
        // than once.
        EXPECT_EQ(edited.last().first().toString(), QString::fromLatin1(k.field)) << k.name;
        c.table.post();
    }
    // Writing never shows the value again under the user's hands: the cursor stays where the user typed.
    c.name->setCursorPosition(1);
    // NAME holds 丙公司 from the second case. With the caret at 1 the x gives 丙x公司 and the caret
    // moves to 2; a value shown again would send it to the beginning.
    QTest::keyClicks(c.name, "x");
    EXPECT_EQ(c.value("NAME").toString(), QStringLiteral("丙x公司"));
    EXPECT_EQ(c.name->cursorPosition(), 2);
}

TEST(DataBinder, ARichTextEditorWritesHtml)
{
    Card c;
    // Switched on after the binder was made, so the write has to follow the mode the editor is in
    // at that time.
    c.intro->setAcceptRichText(true);
    c.intro->selectAll();
    QTest::keyClicks(c.intro, "rich");
    EXPECT_TRUE(c.value("INTRO").toString().contains(QStringLiteral("<html"))) << c.value("INTRO").toString().toStdString();
    c.table.post();
    // Moving away and back loads the editor from the stored HTML. It reads "rich" only if the
    // markup is taken as markup and not shown as text.
    c.table.next();
    c.table.first();
    EXPECT_EQ(c.intro->toPlainText(), QStringLiteral("rich"));
}

TEST(DataBinder, AListOnlyComboRefusesTextOutsideItsList)
{
    Card c;
    // The start of an item is let through but written only once it is the whole item.
    c.grade->lineEdit()->selectAll();
    // 二 is the start of 二级, so the editor accepts it, but the table keeps 一级 because no item is
    // exactly 二.
    commitText(c.grade->lineEdit(), QStringLiteral("二"));
    EXPECT_EQ(c.grade->currentText(), QStringLiteral("二"));
    EXPECT_EQ(c.value("GRADE").toString(), QStringLiteral("一级"));

    // The second text has the length and ending of a real item but a beginning that no item has.
    // The third goes into the combo whose table value is a number, where the stored 1 must stay.
    const struct {
        const char *name;
        QComboBox *combo;
        QString typed;
        const char *field;
        QVariant stored;
    } foreign[] = {
        {"letters", c.grade, QStringLiteral("zz"), "GRADE", QStringLiteral("一级")},
        {"a text no item begins with", c.grade, QStringLiteral("四级"), "GRADE", QStringLiteral("一级")},
        {"a value-to-text combo", c.kind, QStringLiteral("无关"), "KIND", 1},
    };
    for (const auto &f : foreign) {
        // With everything selected, a text that got through would replace the whole content and be
        // seen by the check for it.
        f.combo->lineEdit()->selectAll();
        commitText(f.combo->lineEdit(), f.typed);
        EXPECT_FALSE(f.combo->currentText().contains(f.typed)) << f.name;
        EXPECT_TRUE(zd::sameValue(c.value(f.field), f.stored)) << f.name;
    }
    // Leaving with the start of an item: the item the combo's completion shows is taken;
    // without completion the one item it begins is taken, and the start of two shows
    // the stored value again.
    QApplication::setActiveWindow(&c.form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c.form));
    // The cases build on each other. 三 becomes 三级 by completion, although 三级甲 begins with it too.
    // Without completion 二 can only mean 二级, which is stored. The last 三 fits two items, so the 二级
    // of the case before comes back.
    const struct {
        const char *name;
        bool completion;
        const char *typed;
        const char *shown;
    } leaving[] = {{"completed", true, "三", "三级"}, {"one item", false, "二", "二级"}, {"two items", false, "三", "二级"}};
    for (const auto &l : leaving) {
        // The completer stays off from here on, so a case that needs completion has to come before
        // those without it.
        if (!l.completion)
            c.grade->setCompleter(nullptr);
        c.grade->setFocus();
        c.grade->lineEdit()->selectAll();
        commitText(c.grade->lineEdit(), QString::fromUtf8(l.typed));
        // Taking the focus away is what settles the half-typed text; until then it may stand in
        // the editor unwritten.
        c.name->setFocus();
        EXPECT_EQ(c.grade->currentText(), QString::fromUtf8(l.shown)) << l.name;
        EXPECT_EQ(c.value("GRADE").toString(), QString::fromUtf8(l.shown)) << l.name;
    }
}

// An editable combo whose list is open (as entering an empty one opens it)
// still takes what is typed: the keys go to its text (the list would only
// search its items with them) and are written, for Latin keys and for text
// an input method commits alike.
TEST(DataBinder, AnEditableComboWithItsListOpenTakesTheTypedText)
{
    Card c;
    // The actions name no combo: a null widget lets QTest find the target, and focusWidget() is
    // whatever has the focus. The text thus arrives at the open list, as it would from a real
    // keyboard.
    const struct {
        const char *name;
        QComboBox *combo;
        std::function<void()> type;
        const char *field;
        QString stored;
    } cases[] = {
        {"keys", c.city, [] { QTest::keyClicks(static_cast<QWidget *>(nullptr), "Xian"); }, "CITY", QStringLiteral("Xian")},
        {"an input method's text", c.city,
         [] { commitText(QApplication::focusWidget(), QStringLiteral("西安")); }, "CITY", QStringLiteral("西安")},
        {"a list-only combo's whole item", c.grade,
         [] { commitText(QApplication::focusWidget(), QStringLiteral("三级甲")); }, "GRADE", QStringLiteral("三级甲")},
    };
    QApplication::setActiveWindow(&c.form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c.form));
    for (const auto &k : cases) {
        // A new row for each case, dropped again by the cancel at the end, so that no text of an
        // earlier case can make a check pass.
        c.table.insert();
        k.combo->setFocus();
        k.combo->showPopup();
        ASSERT_TRUE(k.combo->view()->isVisible()) << k.name;
        // Proves that the list and not the line edit has the focus. Otherwise the typing would
        // reach the text directly and the case would test nothing.
        ASSERT_EQ(QApplication::focusWidget(), k.combo->view()) << k.name;
        k.type();
        EXPECT_FALSE(k.combo->view()->isVisible()) << k.name << ": the list closes";
        EXPECT_EQ(k.combo->currentText().toStdString(), k.stored.toStdString()) << k.name;
        EXPECT_EQ(c.value(k.field).toString().toStdString(), k.stored.toStdString()) << k.name;
        c.table.cancel();
    }
    // Keys that move in the list still move in it.
    c.city->showPopup();
    // The counterpart of the cases above: a Down key belongs to the list, so it must not close it
    // or be passed on to the text.
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Down);
    EXPECT_TRUE(c.city->view()->isVisible());
    // An open popup takes the keyboard, so it is closed before the card goes away.
    c.city->hidePopup();
}

TEST(DataBinder, ReadOnlyEditorsShowButRefuseInput)
{
    Card c;
    c.note->setReadOnly(true);  // read-only by its own design
    // Binds the note again now that it is read-only by itself, so that lifting the binder's own
    // read-only state later has something to leave alone.
    c.binder->rebind();
    c.binder->setReadOnly(true);
    EXPECT_TRUE(c.binder->readOnly());
    // Each attempt uses the input its editor would normally react to, including ways around
    // typing: the date editor's calendar opened by Down, and a check box toggled by the space key.
    const struct {
        const char *name;
        std::function<void()> act;
        std::function<bool()> unchanged;
    } attempts[] = {
        {"line edit", [&] { QTest::keyClicks(c.name, "x"); }, [&] { return c.name->text() == QStringLiteral("甲公司"); }},
        {"combo box", [&] { QTest::keyClick(c.city, Qt::Key_Down); }, [&] { return c.city->currentText() == QStringLiteral("北京"); }},
        {"value-to-text combo", [&] { QTest::keyClick(c.kind, Qt::Key_Down); }, [&] { return c.kind->currentText() == QStringLiteral("普通"); }},
        {"spin box", [&] { QTest::keyClick(c.amount, Qt::Key_Up); }, [&] { return c.amount->value() == 5; }},
        {"date editor", [&] { c.birthday->selectAll(); QTest::keyClicks(c.birthday, "20000101"); },
         [&] { return c.birthday->date() == QDate(1990, 5, 1); }},
        {"date editor's calendar", [&] { QTest::keyClick(c.birthday, Qt::Key_Down); },
         [&] { return !c.birthday->calendarVisible(); }},
        {"check box", [&] { Card::tick(c.vip); }, [&] { return c.vip->isChecked(); }},
        {"check box by key", [&] { QTest::keyClick(c.active, Qt::Key_Space); }, [&] { return c.active->isChecked(); }},
        {"text editor", [&] { QTest::keyClicks(c.intro, "x"); }, [&] { return c.intro->toPlainText() == QStringLiteral("简介一"); }},
    };
    for (const auto &a : attempts) {
        a.act();
        EXPECT_TRUE(a.unchanged()) << a.name;
        // An unchanged editor is not enough: the table must not have been put into the Edit state
        // either.
        EXPECT_EQ(c.table.state(), zd::MemTable::State::Browse) << a.name;
    }
    c.binder->setReadOnly(false);
    EXPECT_FALSE(c.name->isReadOnly());
    EXPECT_TRUE(c.note->isReadOnly()) << "an editor read-only by design stays so";
    // Up takes the amount from 5 to 6 and the table follows, so both the editor and the writing
    // work again.
    QTest::keyClick(c.amount, Qt::Key_Up);
    EXPECT_EQ(c.value("AMOUNT").toInt(), 6) << "writable again";
}

TEST(DataBinder, AValueTheTableRefusesIsReportedAndTheStoredValueShown)
{
    // A table and form of its own, because the card has no editor for the number field ID.
    zd::MemTable table;
    fillPeople(table);
    QWidget form;
    auto *id = new QLineEdit(&form);
    id->setProperty("DataField", QStringLiteral("ID"));
    DataBinder binder(&table, &form);
    QSignalSpy refused(&binder, &DataBinder::writeRefused);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    id->selectAll();
    QTest::keyClicks(id, "42");
    EXPECT_EQ(table.value(QStringLiteral("ID")).toInt(), 42) << "a number";
    id->selectAll();
    // The 4 is written as soon as it is typed. "4x" is no number, so it is neither written nor
    // reported, and the table stays at 4.
    QTest::keyClicks(id, "4x");
    EXPECT_EQ(refused.count(), 0) << "half-typed text is not refused while typing";
    EXPECT_EQ(table.value(QStringLiteral("ID")).toInt(), 4);
    // Return ends the input, and only then is the text that does not fit the field refused and
    // replaced by the stored 4.
    QTest::keyClick(id, Qt::Key_Return);
    ASSERT_EQ(refused.count(), 1) << "letters in a number field";
    EXPECT_EQ(refused.first().first().toString(), QStringLiteral("ID"));
    EXPECT_EQ(id->text(), QStringLiteral("4")) << "the stored value is shown again";

    // An empty table has no row to write into.
    table.cancel();
    // The cancel before this drops the unposted change of ID; then both rows are deleted until no
    // current row is left.
    while (!table.isEmpty())
        table.deleteCurrent();
    id->selectAll();
    QTest::keyClicks(id, "7");
    QTest::keyClick(id, Qt::Key_Return);
    // The count includes the refusal of "4x" above, so this step adds exactly one.
    EXPECT_EQ(refused.count(), 2) << "no row";
    EXPECT_EQ(id->text(), QString()) << "no row";
}

TEST(DataBinder, ATableThatGetsItsFieldsLaterBindsItsEditorsThen)
{
    zd::MemTable table;
    QWidget form;
    auto *name = new QLineEdit(&form);
    name->setProperty("DataField", QStringLiteral("NAME"));
    // The table has no fields yet, so NAME matches nothing and the binder starts without editors.
    DataBinder binder(&table, &form);
    EXPECT_TRUE(binder.editors().isEmpty());
    // setFields inside fillPeople must be enough for the binder to bind the editor; no rebind() is
    // called before the checks.
    fillPeople(table);
    EXPECT_EQ(binder.editors(), (QList<QWidget *>{name}));
    EXPECT_EQ(name->text(), QStringLiteral("甲公司"));

    // A DataField changed after binding counts after rebind.
    name->setProperty("DataField", QStringLiteral("CITY"));
    binder.rebind();
    EXPECT_EQ(name->text(), QStringLiteral("北京"));
    // refresh() shows the values again, and the Browse state below confirms that neither it nor
    // the rebind wrote anything.
    binder.refresh();
    EXPECT_EQ(table.state(), zd::MemTable::State::Browse);
}

} // namespace databinder_test
