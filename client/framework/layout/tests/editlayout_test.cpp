// The edit-layout engine against the real server: edit layouts captured from
// a card and applied to its editors.
#include "client/framework/layout/tests/layoutworld.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/layout/billconfig.h"
#include "client/framework/layout/editlayout.h"
#include "platform/data/memtable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace editlayout_test {

using zelkor::client::DM;
using zelkor::client::testing::LayoutWorld;
namespace zc = zelkor::client;
namespace zd = zelkor::data;

// A card: a required region editor with label and picker button, a
// data-aware name editor, a label-less check box, an editor with tag -10 and
// one on a panel with tag -10.
struct Card {
    // The form is a value and owns the widgets below as its children, so they go with the card and
    // the raw pointers must not outlive it. Labels and buttons are tied to their editor by name
    // alone: Lbl_ or Btn_ followed by the editor's object name.
    QWidget form;
    QWidget *panel, *hiddenPanel;
    QLineEdit *region, *name, *skipped, *inPanel;
    QLabel *regionLabel, *nameLabel;
    QToolButton *regionButton;
    QCheckBox *vip;
    Card()
    {
        form.setObjectName(QStringLiteral("FrmCard"));
        form.resize(600, 400);
        // An unnamed first child that no editor sits on, as a card's tool button.
        new QWidget(&form);
        panel = new QWidget(&form);
        panel->setObjectName(QStringLiteral("Panel1"));
        panel->setGeometry(0, 0, 600, 300);
        hiddenPanel = new QWidget(&form);
        hiddenPanel->setObjectName(QStringLiteral("Panel2"));
        // The tag on the panel excludes the editors on it too: EdtINPANEL has no tag of its own,
        // yet no row is stored for it.
        hiddenPanel->setProperty("tag", -10);
        // The blanks, the star and the colon each matter. The stored COLUMNCNAME is the bare 地区,
        // the required list gets the trimmed text with its star, and COLUMNCNAMEDEFAULT keeps the
        // text unchanged.
        regionLabel = new QLabel(QStringLiteral(" *地区： "), panel);
        regionLabel->setObjectName(QStringLiteral("Lbl_EdtREGION"));
        regionLabel->move(10, 12);
        region = new QLineEdit(panel);
        region->setObjectName(QStringLiteral("EdtREGION"));
        region->setGeometry(80, 10, 120, 22);
        regionButton = new QToolButton(panel);
        regionButton->setObjectName(QStringLiteral("Btn_EdtREGION"));
        regionButton->move(205, 10);
        nameLabel = new QLabel(QStringLiteral("客户名称"), panel);
        nameLabel->setObjectName(QStringLiteral("Lbl_dbName"));
        nameLabel->move(10, 42);
        name = new QLineEdit(panel);
        name->setObjectName(QStringLiteral("dbName"));
        // DataField decides the stored COLUMNNAME, so this editor's row is CLIENTNAME. Editors
        // without it are stored under their object name less the Edt prefix, as EdtREGION under
        // REGION.
        name->setProperty("DataField", QStringLiteral("CLIENTNAME"));
        name->setGeometry(80, 40, 200, 22);
        // With no label of its own, the box's text serves as the caption, and the star at its end
        // makes it required just as one at the start does.
        vip = new QCheckBox(QStringLiteral("重要客户*"), panel);
        vip->setObjectName(QStringLiteral("EdtVIP"));
        vip->move(80, 70);
        skipped = new QLineEdit(panel);
        skipped->setObjectName(QStringLiteral("EdtSKIP"));
        skipped->setProperty("tag", -10);
        inPanel = new QLineEdit(hiddenPanel);
        inPanel->setObjectName(QStringLiteral("EdtINPANEL"));
    }
};

// Counts the editor rows (BTYPE 1) of a key after reading the table again, so that the result
// shows what reached the server and not what is pending in memory. The filter stays on afterwards,
// and the callers' locate() calls rely on it to find rows of this key only.
int serverEditorRows(const QString &key)
{
    LayoutWorld::reopenServerRows();
    DM->dtBillCfg->setFilter(zc::BillCfgFilter(1, key));
    DM->dtBillCfg->setFiltered(true);
    return DM->dtBillCfg->rowCount();
}

// No rows exist for 104F, so ApplyFormLayoutConfig takes the card's design and sends it to the
// server itself; the test calls no applyUpdates().
TEST(EditLayout, TheFirstDisplayOfACardStoresItsDesignAndFillsTheRequiredLists)
{
    LayoutWorld w;
    ASSERT_TRUE(w.ready);
    Card card;
    // Both lists start with an entry that does not belong there, to show that the call replaces
    // their contents instead of adding to them.
    QList<QWidget *> edits{card.skipped};
    QStringList labels{QStringLiteral("old")};
    zc::ApplyFormLayoutConfig(QStringLiteral("104F"), &card.form, nullptr, edits, labels);
    // Region and vip have a star in their caption and the name editor has none, so it is left out.
    EXPECT_EQ(edits, (QList<QWidget *>{card.region, card.vip}));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("*地区："), QStringLiteral("重要客户*")}));
    // The design stays as it was.
    EXPECT_EQ(card.region->geometry(), QRect(80, 10, 120, 22));
    EXPECT_EQ(card.regionLabel->text(), QStringLiteral(" *地区： "));

    ASSERT_EQ(serverEditorRows(QStringLiteral("104F")), 3); // REGION, CLIENTNAME, VIP
    zd::MemTable *t = DM->dtBillCfg;
    struct Expect {
        const char *column;
        const char *cname;
        int width, lblLeft, btnLeft, order;
        // Compared through toInt(), which turns an empty QVariant into 0, so a null ISNOTNULL and
        // a stored 0 both pass for CLIENTNAME.
        QVariant notNull;
    };
    // A missing label or button is stored as position 0: CLIENTNAME has no button and VIP has
    // neither. The width of VIP is read from the card because the design sets none. The order runs
    // from 1, in the sequence in which the card creates its editors.
    const Expect rows[] = {
        {"REGION", "地区", 120, 10, 205, 1, 1},
        {"CLIENTNAME", "客户名称", 200, 10, 0, 2, QVariant()},
        {"VIP", "重要客户", card.vip->width(), 0, 0, 3, 1},
    };
    for (const Expect &e : rows) {
        // locate() makes the found row current, and the value() calls below read that row, so a
        // missing row must end the test here.
        ASSERT_TRUE(t->locate({QStringLiteral("COLUMNNAME")}, {QString::fromLatin1(e.column)})) << e.column;
        EXPECT_EQ(t->value(QStringLiteral("COLUMNCNAME")).toString(), QString::fromUtf8(e.cname)) << e.column;
        EXPECT_EQ(t->value(QStringLiteral("COLUMNWIDTH")).toInt(), e.width) << e.column;
        EXPECT_EQ(t->value(QStringLiteral("LBLLEFT")).toInt(), e.lblLeft) << e.column;
        EXPECT_EQ(t->value(QStringLiteral("BTNLEFT")).toInt(), e.btnLeft) << e.column;
        EXPECT_EQ(t->value(QStringLiteral("COLUMNORDER")).toInt(), e.order) << e.column;
        EXPECT_EQ(t->value(QStringLiteral("ISNOTNULL")).toInt(), e.notNull.toInt()) << e.column;
        EXPECT_EQ(t->value(QStringLiteral("PARENTNAME")).toString(), QStringLiteral("Panel1")) << e.column;
        EXPECT_EQ(t->value(QStringLiteral("PAGENAME")).toString(), QStringLiteral("0")) << e.column;
        EXPECT_EQ(t->value(QStringLiteral("ISDISPLAY")).toInt(), 1) << e.column;
    }
    // The loop left VIP as the current row.
    ASSERT_TRUE(t->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("REGION")}));
    EXPECT_EQ(t->value(QStringLiteral("COLUMNCNAMEDEFAULT")).toString(), QStringLiteral(" *地区： "));
    EXPECT_EQ(t->value(QStringLiteral("FONTSTYLE")).toString(), QStringLiteral("0000"));
    EXPECT_FALSE(t->value(QStringLiteral("FONTNAME")).toString().isEmpty());
}

// Works in two passes: a first card puts its design rows on the server, SQL changes them, and a
// second, fresh card must take the changed values.
TEST(EditLayout, StoredEditorRowsMoveRelabelAndHideTheEditors)
{
    const QString key = QStringLiteral("105F");
    LayoutWorld w;
    ASSERT_TRUE(w.ready);
    {
        // This card is needed only for the rows it stores. Without them the UPDATE statements
        // below would match nothing.
        Card design;
        QList<QWidget *> edits;
        QStringList labels;
        zc::ApplyFormLayoutConfig(key, &design.form, nullptr, edits, labels);
    }
    // What a layout dialog would have saved, and one row for the -10 editor that must stay unused.
    w.f.execOnAccount(QStringLiteral("UPDATE BILLCONFIG SET EDTLEFT = 300, EDTTOP = 50, COLUMNWIDTH = 90, "
                                     "LABELCAPTION = ' 区域 ', LBLLEFT = 240, LBLTOP = 52, BTNLEFT = 395, ALIGNTYPE = 3, "
                                     "FONTNAME = 'Noto Sans', FONTSIZE = 'abc', FONTCOLOR = 'clRed', FONTSTYLE = '1010', "
                                     "PARENTNAME = 'NoSuchPanel', ISNOTNULL = 0, PAGENAME = '2', COLUMNORDER = 3 "
                                     "WHERE FORMNO = '105F' AND COLUMNNAME = 'REGION'"));
    // In an editor row an empty ISDISPLAY hides the editor, while in a grid-column row it shows
    // the column.
    w.f.execOnAccount(QStringLiteral("UPDATE BILLCONFIG SET ISDISPLAY = NULL, ISNOTNULL = 1, LABELCAPTION = '', "
                                     "COLUMNORDER = 1, ALIGNTYPE = 0, PARENTNAME = '' "
                                     "WHERE FORMNO = '105F' AND COLUMNNAME = 'CLIENTNAME'"));
    w.f.execOnAccount(QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, EDTLEFT, ISDISPLAY) "
                                     "VALUES (GEN_ID(GEN_BILLCONFIG, 1), 1, '105F', 'SKIP', 333, 0)"));
    // The statements went straight to the server, so the table still holds the design values until
    // it is read again.
    LayoutWorld::reopenServerRows();

    Card card;
    // Right alignment is set first because a line edit is left-aligned by default, and the check
    // of ALIGNTYPE 0 would otherwise prove nothing.
    card.name->setAlignment(Qt::AlignRight);
    QList<QWidget *> edits;
    QStringList labels;
    zc::ApplyFormLayoutConfig(key, &card.form, nullptr, edits, labels);
    // Left, top and width come from the changed row; the height of 22 is still the design's.
    EXPECT_EQ(card.region->geometry(), QRect(300, 50, 90, 22));
    EXPECT_EQ(card.region->parentWidget(), card.panel); // no such parent: it keeps its own
    EXPECT_EQ(card.name->parentWidget(), card.panel);   // an empty name names no parent
    EXPECT_EQ(card.region->property("tag").toInt(), 1);
    // ALIGNTYPE 3 centres. The mask drops the vertical flags, which are not under test.
    EXPECT_EQ(card.region->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(card.regionLabel->text(), QStringLiteral(" 区域 "));
    EXPECT_EQ(card.regionLabel->pos(), QPoint(240, 52));
    EXPECT_EQ(card.regionButton->x(), 395);
    // FONTSIZE 'abc' is no number, and the size becomes 10.
    EXPECT_EQ(card.regionLabel->font().pointSize(), 10);
    // FONTSTYLE holds one digit per style. In 1010 the first turns bold on, the second leaves
    // italic off and the third turns underline on.
    EXPECT_TRUE(card.regionLabel->font().bold());
    EXPECT_FALSE(card.regionLabel->font().italic());
    EXPECT_TRUE(card.regionLabel->font().underline());
    EXPECT_EQ(card.regionLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
    // An empty ISDISPLAY hides an editor with its label; ALIGNTYPE 0 is left; an empty caption keeps the label's.
    EXPECT_TRUE(card.name->isHidden());
    EXPECT_TRUE(card.nameLabel->isHidden());
    EXPECT_EQ(card.name->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(card.nameLabel->text(), QStringLiteral("客户名称"));
    EXPECT_FALSE(card.region->isHidden());
    // The required lists follow the stored flags, not the label's star.
    EXPECT_EQ(edits, (QList<QWidget *>{card.name, card.vip}));
    // The list takes the stored caption, which is empty here, although the label on the card keeps
    // its own text.
    EXPECT_EQ(labels.first(), QString());
    // The tab order follows the stored order: name, vip, region.
    EXPECT_EQ(card.name->property("TabOrder").toInt(), 0);
    // REGION and VIP both have COLUMNORDER 3, since VIP keeps the 3 from the first display. Region
    // still comes last, at 2 counted from 0.
    EXPECT_EQ(card.region->property("TabOrder").toInt(), 2);
    // The -10 editor is never configured, even with a row of its key.
    EXPECT_NE(card.skipped->x(), 333);
}

// Calls the capture directly on a key that already has rows: it must merge the design into them,
// filling what is empty without overwriting what is set.
TEST(EditLayout, CaptureDeletesTheRowOfATaggedEditorAndCompletesEmptyColumns)
{
    const QString key = QStringLiteral("106F");
    // The two seeded rows cover both cases: SKIP belongs to an editor with tag -10, and REGION has
    // only EDTLEFT and PARENTNAME filled.
    LayoutWorld w({QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME) "
                               "VALUES (GEN_ID(GEN_BILLCONFIG, 1), 1, '106F', 'SKIP')"),
                QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, EDTLEFT, PARENTNAME) "
                               "VALUES (GEN_ID(GEN_BILLCONFIG, 1), 1, '106F', 'REGION', 7, 'panel1')")});
    ASSERT_TRUE(w.ready);
    Card card;
    zc::CaptureFormLayoutConfig(key, &card.form, nullptr);
    // The capture changes only the table in memory. The changes must be sent before
    // serverEditorRows() reads the table again, or the count would not include them.
    DM->dtBillCfg->applyUpdates();
    ASSERT_EQ(serverEditorRows(key), 3); // SKIP gone; CLIENTNAME and VIP added
    zd::MemTable *t = DM->dtBillCfg;
    EXPECT_FALSE(t->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("SKIP")}));
    ASSERT_TRUE(t->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("REGION")}));
    // The design has 80 here, so 7 shows that the stored value won.
    EXPECT_EQ(t->value(QStringLiteral("EDTLEFT")).toInt(), 7);      // kept
    EXPECT_EQ(t->value(QStringLiteral("COLUMNWIDTH")).toInt(), 120); // filled
    EXPECT_EQ(t->value(QStringLiteral("COLUMNCNAME")).toString(), QStringLiteral("地区"));
    EXPECT_EQ(t->value(QStringLiteral("PARENTNAME")).toString(), QStringLiteral("panel1")); // same ignoring case
    EXPECT_TRUE(t->value(QStringLiteral("COLUMNORDER")).isNull()); // untouched
}

} // namespace editlayout_test
