// The small pieces the list windows and cards share: the creation-date filter
// of a condition row, the double click that runs an action and the field grid
// of a card.
#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/forms/cardgrid.h"
#include "client/framework/forms/datefilter.h"
#include "client/framework/forms/doubleclick.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace formparts_test {

using namespace zelkor::client;

TEST(DateFilter, CreatesTheNamedEditsAndLaysThemOutBetweenTheCaptions)
{
    QWidget panel;
    auto *row = new QHBoxLayout(&panel);
    auto *before = new QLineEdit(&panel);
    // An edit already in the row shows that the filter is appended behind it and replaces nothing.
    row->addWidget(before);
    const DateFilterEdits edits = CreateDateFilterEdits(&panel);
    ASSERT_NE(edits.preset, nullptr);
    EXPECT_EQ(edits.preset->objectName(), QStringLiteral("cbxDate"));
    EXPECT_EQ(edits.from->objectName(), QStringLiteral("cxDT1"));
    EXPECT_EQ(edits.to->objectName(), QStringLiteral("cxDT2"));
    QStringList items;
    for (int i = 0; i < edits.preset->count(); ++i)
        items << edits.preset->itemText(i);
    // Compares the order as well as the texts, so the box must offer the presets just as
    // DateRangePresetTexts lists them.
    EXPECT_EQ(items, DateRangePresetTexts());
    for (QDateEdit *edit : {edits.from, edits.to}) {
        EXPECT_EQ(edit->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        EXPECT_TRUE(edit->calendarPopup());
        EXPECT_EQ(edit->parentWidget(), &panel);
    }

    AddDateFilter(row, QStringLiteral("创建时间："), edits);
    // One edit was there before, and the filter adds five items: caption, preset, start date, the
    // word 至 and end date.
    ASSERT_EQ(row->count(), 6);
    EXPECT_EQ(row->itemAt(0)->widget(), before);
    auto *caption = qobject_cast<QLabel *>(row->itemAt(1)->widget());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("创建时间："));
    EXPECT_EQ(caption->parentWidget(), &panel);
    EXPECT_EQ(row->itemAt(2)->widget(), edits.preset);
    EXPECT_EQ(row->itemAt(3)->widget(), edits.from);
    auto *between = qobject_cast<QLabel *>(row->itemAt(4)->widget());
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->text(), QStringLiteral("至"));
    EXPECT_EQ(row->itemAt(5)->widget(), edits.to);
}

TEST(DoubleClick, RunsTheActionOnEveryDoubleClickOnly)
{
    QLineEdit box;
    box.resize(120, 24);
    int runs = 0;
    OnDoubleClick(&box, [&runs] { ++runs; });
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(runs, 0);
    QTest::mouseDClick(&box, Qt::LeftButton);
    // A second double click shows that the action stays attached and does not run just once.
    QTest::mouseDClick(&box, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
}

TEST(DoubleClick, TheClickGoesNoFurther)
{
    // A plain box selects the word under a double click; the watched one does not.
    QLineEdit plain(QStringLiteral("客户名称"));
    QLineEdit box(QStringLiteral("客户名称"));
    // The action is empty, so any difference between the two boxes comes from the watching alone.
    OnDoubleClick(&box, [] {});
    for (QLineEdit *edit : {&plain, &box}) {
        edit->resize(200, 24);
        edit->setCursorPosition(0);
        // The point lies near the left end of the text and at half the height of 24, so the double
        // click hits a word.
        QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(10, 12));
    }
    EXPECT_TRUE(plain.hasSelectedText());
    EXPECT_FALSE(box.hasSelectedText());
}

TEST(CardGrid, PlacesEachEditorWithItsCaptionInItsColumnAndRow)
{
    QWidget card;
    // In the order used below: caption width 70, editor width 160, distance between columns 245,
    // distance between rows 30.
    const CardGrid grid{70, 160, 245, 30};
    auto *bound = grid.editor<QLineEdit>(&card, "EdtSUBJECT", "SUBJECT", QStringLiteral("主题"), 1, 2);
    auto *free = grid.editor<QLineEdit>(&card, "EdtNOTE", nullptr, QStringLiteral("备注"), 0, 3, 300, 60);
    EXPECT_EQ(bound->objectName(), QStringLiteral("EdtSUBJECT"));
    EXPECT_EQ(bound->property("DataField").toString(), QStringLiteral("SUBJECT"));
    // Column 1 and row 2 give x = 10 + 245 + 70 + 4 = 329 and y = 10 + 60 = 70. Width and height
    // were not passed, so the grid's 160 and a height of 24 apply.
    EXPECT_EQ(bound->geometry(), QRect(10 + 245 + 70 + 4, 10 + 2 * 30, 160, 24));
    // A null field name leaves the property unset, so the editor is not tied to a column.
    EXPECT_FALSE(free->property("DataField").isValid());
    EXPECT_EQ(free->geometry(), QRect(10 + 70 + 4, 10 + 3 * 30, 300, 60));
    auto *caption = card.findChild<QLabel *>(QStringLiteral("Lbl_EdtSUBJECT"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("主题"));
    // The caption starts where its column does, at x = 255, and sits 2 pixels lower than the
    // editor, at y = 72.
    EXPECT_EQ(caption->geometry(), QRect(10 + 245, 12 + 2 * 30, 70, 22));
    EXPECT_EQ(caption->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_NE(card.findChild<QLabel *>(QStringLiteral("Lbl_EdtNOTE")), nullptr);
}

TEST(CardGrid, ThePickerButtonSitsJustRightOfItsEditor)
{
    QWidget card;
    auto *editor = CardGrid{}.editor<QLineEdit>(&card, "EdtCLIENTNAME", "CLIENTNAME", QStringLiteral("客户"), 0, 1, 164);
    // A default grid has captions 68 wide, which puts the editor at x = 82 and y = 40. The width
    // of 164 passed in replaces the default one.
    EXPECT_EQ(editor->geometry(), QRect(10 + 68 + 4, 10 + 30, 164, 24));
    QPushButton *named = PlacePickerButton(&card, editor, QStringLiteral("选择客户"));
    EXPECT_EQ(named->objectName(), QStringLiteral("Btn_EdtCLIENTNAME"));
    EXPECT_EQ(named->text(), QStringLiteral("…"));
    EXPECT_EQ(named->toolTip(), QStringLiteral("选择客户"));
    // QRect::right() is the last pixel inside the rectangle: 82 + 164 - 1 = 245. Adding 2 puts the
    // button at 247, with one free pixel between the two.
    EXPECT_EQ(named->geometry(), QRect(editor->geometry().right() + 2, editor->geometry().top(), 24, 24));
    // A name passed in takes the place of the one derived from the editor, Btn_EdtCLIENTNAME.
    EXPECT_EQ(PlacePickerButton(&card, editor, QString(), QStringLiteral("SpeedButton1"))->objectName(),
              QStringLiteral("SpeedButton1"));
}

} // namespace formparts_test
