// The layout engine against the real server: grid columns saved to this
// machine's file and applied again, the precedence of this machine's rows over
// the server's, the local file, and edit layouts captured from a card and
// applied to its editors.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaltesting.h"

#include "client/framework/layout/billconfig.h"
#include "client/framework/data/globals.h"
#include "client/framework/controls/gridcolumndelegate.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace layoutconfig_test {

using zelkor::client::DM;
using zelkor::client::testing::AnswerModal;
using zelkor::client::testing::ClientFixture;
namespace zc = zelkor::client;
namespace zd = zelkor::data;

// A world logged in, with the server's layout rows read and this machine's
// table closed so that it reads the fixture's home folder.
struct LoggedIn {
    ClientFixture f;
    bool ready = false;
    explicit LoggedIn(const QStringList &seed = {})
    {
        if (!f.ok())
            return;
        for (const QString &sql : seed)
            f.execOnAccount(sql);
        if (!f.LogIn())
            return;
        reopenServerRows();
        DM->dtBillCfgLocal->close();
        ready = true;
    }
    static void reopenServerRows()
    {
        DM->dtBillCfg->close();
        DM->dtBillCfg->open();
    }
};

// A grid in its design: fields NAME, PHONE, AMOUNT, SECRET; AMOUNT has edit
// properties (right-aligned), SECRET a negative tag.
struct Grid {
    zd::MemTable table;
    std::unique_ptr<zd::MemTableModel> model;
    QTableView view;
    zc::GridColumnDelegate *amount = nullptr;
    Grid()
    {
        zd::FieldDef name{QStringLiteral("NAME"), zd::FieldType::Text, 20, 0};
        zd::FieldDef phone{QStringLiteral("PHONE"), zd::FieldType::Text, 20, 0};
        zd::FieldDef money{QStringLiteral("AMOUNT"), zd::FieldType::Integer, 0, 0};
        zd::FieldDef secret{QStringLiteral("SECRET"), zd::FieldType::Text, 20, 0};
        table.setFields({name, phone, money, secret});
        table.setLogChanges(false);
        table.insert();
        table.setValue(QStringLiteral("NAME"), QStringLiteral("甲"));
        table.post();
        model = std::make_unique<zd::MemTableModel>(&table);
        view.setModel(model.get());
        amount = new zc::GridColumnDelegate(&view);
        amount->setAlignment(1);
        view.setItemDelegateForColumn(2, amount);
        zc::SetGridColumnTag(&view, QStringLiteral("SECRET"), -1);
        for (int c = 0; c < 4; ++c)
            view.horizontalHeader()->resizeSection(c, 100);
    }
    QString caption(int c) const { return view.model()->headerData(c, Qt::Horizontal).toString(); }
    int visual(int c) const { return view.horizontalHeader()->visualIndex(c); }
    int width(int c) const { return view.horizontalHeader()->sectionSize(c); }
};

QStringList localColumns(const QString &key)
{
    zd::MemTable *local = DM->dtBillCfgLocal;
    local->setFilter(zc::BillCfgFilter(0, key));
    local->setFiltered(true);
    QStringList names;
    for (int r = 0; r < local->rowCount(); ++r)
        names << local->value(r, local->fieldIndex(QStringLiteral("COLUMNNAME"))).toString();
    return names;
}

QString serverRow(const QString &key, const QString &column, const QString &name, const QString &caption, int width,
                  int order, const QString &display)
{
    return QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, COLUMNCNAME, COLUMNWIDTH, "
                          "COLUMNORDER, ALIGNTYPE, ISDISPLAY) VALUES (GEN_ID(GEN_BILLCONFIG, 1), 0, '%1', '%2', "
                          "'%3', %4, %5, %6, %7)")
        .arg(key, name, caption)
        .arg(width)
        .arg(order)
        .arg(column == QLatin1String("center") ? 3 : 0)
        .arg(display);
}

TEST(LayoutConfig, GridColumnsSavedToTheFileComeBackInAFreshGrid)
{
    LoggedIn w;
    ASSERT_TRUE(w.ready);
    {
        Grid g;
        g.model->setCaption(QStringLiteral("PHONE"), QStringLiteral("电话"));
        g.view.horizontalHeader()->resizeSection(1, 140);
        g.view.setColumnHidden(0, true);
        g.view.horizontalHeader()->moveSection(g.visual(2), 0); // AMOUNT first
        g.amount->setAlignment(2);
        zc::SaveGridColumnLayout(QStringLiteral("101"), &g.view);
    }
    // Negative-tag columns are never stored.
    EXPECT_EQ(localColumns(QStringLiteral("101")), (QStringList{"AMOUNT", "NAME", "PHONE"}));
    ASSERT_TRUE(QFile::exists(zc::BillCfgLocalFile()));

    DM->dtBillCfgLocal->close(); // the next use reads the file again
    Grid fresh;
    zc::ApplyGridColumnConfig(QStringLiteral("101"), &fresh.view, true);
    EXPECT_EQ(fresh.visual(2), 0);
    EXPECT_EQ(fresh.visual(0), 1);
    EXPECT_EQ(fresh.visual(1), 2);
    EXPECT_TRUE(fresh.view.isColumnHidden(0));
    EXPECT_FALSE(fresh.view.isColumnHidden(1));
    EXPECT_EQ(fresh.width(1), 140);
    EXPECT_EQ(fresh.caption(1), QStringLiteral("电话"));
    EXPECT_EQ(fresh.amount->alignment(), 2);
    // The hidden column kept its width in the file.
    DM->dtBillCfgLocal->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("NAME")});
    EXPECT_EQ(DM->dtBillCfgLocal->value(QStringLiteral("COLUMNWIDTH")).toInt(), 100);
    EXPECT_EQ(DM->dtBillCfgLocal->value(QStringLiteral("ISDISPLAY")).toInt(), 0);

    // Without widths the design widths stay; a reset of the grid's rows keeps the layout.
    Grid noWidths;
    zc::ApplyGridColumnConfig(QStringLiteral("101"), &noWidths.view, false);
    EXPECT_EQ(noWidths.width(1), 100);
    noWidths.table.setFields(noWidths.table.fields());
    EXPECT_EQ(noWidths.visual(2), 0);
    EXPECT_TRUE(noWidths.view.isColumnHidden(0));
}

TEST(LayoutConfig, ThisMachinesRowsWinOverTheServersUntilRestored)
{
    const QString key = QStringLiteral("202");
    LoggedIn w({serverRow(key, "left", "PHONE", "服务器电话", 60, 1, "1"),
                serverRow(key, "center", "AMOUNT", "服务器金额", 70, 2, "NULL"),
                serverRow(key, "left", "GONE", "已删除的列", 70, 3, "1")});
    ASSERT_TRUE(w.ready);

    // Only server rows: they apply. An empty ISDISPLAY shows the column, ALIGNTYPE 3 centres.
    Grid g;
    zc::ApplyGridColumnConfig(key, &g.view, true);
    EXPECT_EQ(g.caption(1), QStringLiteral("服务器电话"));
    EXPECT_EQ(g.visual(1), 0);
    EXPECT_EQ(g.width(2), 70);
    EXPECT_FALSE(g.view.isColumnHidden(2));
    EXPECT_EQ(g.amount->alignment(), 2);

    // One change on this machine stores every column; from then on the server's rows are ignored here.
    Grid design;
    zc::SaveGridColumnLayout(key, &design.view);
    Grid local;
    zc::ApplyGridColumnConfig(key, &local.view, true);
    EXPECT_EQ(local.caption(1), QStringLiteral("PHONE"));
    EXPECT_EQ(local.visual(1), 1);

    // Restoring takes the server's rows into the file.
    ASSERT_TRUE(zc::RestoreDefaultGridConfig(key));
    DM->dtBillCfgLocal->close();
    Grid restored;
    zc::ApplyGridColumnConfig(key, &restored.view, true);
    EXPECT_EQ(restored.caption(1), QStringLiteral("服务器电话"));
    EXPECT_EQ(localColumns(key), (QStringList{"PHONE", "AMOUNT", "GONE"})); // a row without column stays

    // A key with neither kind of row keeps the design.
    Grid untouched;
    zc::ApplyGridColumnConfig(QStringLiteral("303"), &untouched.view, true);
    EXPECT_EQ(untouched.caption(1), QStringLiteral("PHONE"));
    EXPECT_EQ(untouched.visual(3), 3);

    // Restoring a key the server has no rows of says so and leaves the local rows.
    QString said;
    AnswerModal<QMessageBox>([&](QMessageBox *box) {
        said = box->text();
        box->accept();
    });
    EXPECT_FALSE(zc::RestoreDefaultGridConfig(QStringLiteral("101O'X")));
    EXPECT_EQ(said, QStringLiteral("系统中没有默认表格数据列配置信息，无法还原为默认配置！"));
    EXPECT_EQ(localColumns(key).size(), 3);
}

TEST(LayoutConfig, TheLocalFileKeepsEveryKeyAndAnUnreadableFileIsSetAside)
{
    LoggedIn w;
    ASSERT_TRUE(w.ready);
    Grid g;
    zc::SaveGridColumnLayout(QStringLiteral("A'1"), &g.view); // a quote in a key stays a literal
    zc::SaveGridColumnLayout(QStringLiteral("B2"), &g.view);
    DM->dtBillCfgLocal->close();
    ASSERT_TRUE(zc::LoadLocalGridConfig());
    EXPECT_EQ(localColumns(QStringLiteral("A'1")).size(), 3);
    EXPECT_EQ(localColumns(QStringLiteral("B2")).size(), 3);

    const QString path = zc::BillCfgLocalFile();
    DM->dtBillCfgLocal->close();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a table stream");
    }
    ASSERT_TRUE(zc::LoadLocalGridConfig());
    EXPECT_TRUE(DM->dtBillCfgLocal->isEmpty());
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".bad")));
    DM->dtBillCfgLocal->close();
    ASSERT_TRUE(zc::LoadLocalGridConfig()); // the new empty file reads back
    EXPECT_EQ(DM->dtBillCfgLocal->fields(), zc::BillCfgLocalFields());

    QFile::remove(path);
    DM->dtBillCfgLocal->close();
    ASSERT_TRUE(zc::LoadLocalGridConfig());
    EXPECT_TRUE(QFile::exists(path));
}

// A card: a required region editor with label and picker button, a
// data-aware name editor, a label-less check box, an editor with tag -10 and
// one on a panel with tag -10.
struct Card {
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
        panel = new QWidget(&form);
        panel->setObjectName(QStringLiteral("Panel1"));
        panel->setGeometry(0, 0, 600, 300);
        hiddenPanel = new QWidget(&form);
        hiddenPanel->setObjectName(QStringLiteral("Panel2"));
        hiddenPanel->setProperty("tag", -10);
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
        name->setProperty("DataField", QStringLiteral("CLIENTNAME"));
        name->setGeometry(80, 40, 200, 22);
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

int serverEditorRows(const QString &key)
{
    LoggedIn::reopenServerRows();
    DM->dtBillCfg->setFilter(zc::BillCfgFilter(1, key));
    DM->dtBillCfg->setFiltered(true);
    return DM->dtBillCfg->rowCount();
}

TEST(LayoutConfig, TheFirstDisplayOfACardStoresItsDesignAndFillsTheRequiredLists)
{
    LoggedIn w;
    ASSERT_TRUE(w.ready);
    Card card;
    QList<QWidget *> edits{card.skipped};
    QStringList labels{QStringLiteral("old")};
    zc::ApplyFormLayoutConfig(QStringLiteral("104F"), &card.form, nullptr, edits, labels);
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
        QVariant notNull;
    };
    const Expect rows[] = {
        {"REGION", "地区", 120, 10, 205, 1, 1},
        {"CLIENTNAME", "客户名称", 200, 10, 0, 2, QVariant()},
        {"VIP", "重要客户", card.vip->width(), 0, 0, 3, 1},
    };
    for (const Expect &e : rows) {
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
    ASSERT_TRUE(t->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("REGION")}));
    EXPECT_EQ(t->value(QStringLiteral("COLUMNCNAMEDEFAULT")).toString(), QStringLiteral(" *地区： "));
    EXPECT_EQ(t->value(QStringLiteral("FONTSTYLE")).toString(), QStringLiteral("0000"));
    EXPECT_FALSE(t->value(QStringLiteral("FONTNAME")).toString().isEmpty());
}

TEST(LayoutConfig, StoredEditorRowsMoveRelabelAndHideTheEditors)
{
    const QString key = QStringLiteral("105F");
    LoggedIn w;
    ASSERT_TRUE(w.ready);
    {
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
    w.f.execOnAccount(QStringLiteral("UPDATE BILLCONFIG SET ISDISPLAY = NULL, ISNOTNULL = 1, LABELCAPTION = '', "
                                     "COLUMNORDER = 1, ALIGNTYPE = 0 WHERE FORMNO = '105F' AND COLUMNNAME = 'CLIENTNAME'"));
    w.f.execOnAccount(QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, EDTLEFT, ISDISPLAY) "
                                     "VALUES (GEN_ID(GEN_BILLCONFIG, 1), 1, '105F', 'SKIP', 333, 0)"));
    LoggedIn::reopenServerRows();

    Card card;
    card.name->setAlignment(Qt::AlignRight);
    QList<QWidget *> edits;
    QStringList labels;
    zc::ApplyFormLayoutConfig(key, &card.form, nullptr, edits, labels);
    EXPECT_EQ(card.region->geometry(), QRect(300, 50, 90, 22));
    EXPECT_EQ(card.region->parentWidget(), card.panel); // no such parent: it keeps its own
    EXPECT_EQ(card.region->property("tag").toInt(), 1);
    EXPECT_EQ(card.region->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(card.regionLabel->text(), QStringLiteral(" 区域 "));
    EXPECT_EQ(card.regionLabel->pos(), QPoint(240, 52));
    EXPECT_EQ(card.regionButton->x(), 395);
    EXPECT_EQ(card.regionLabel->font().pointSize(), 10);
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
    EXPECT_EQ(labels.first(), QString());
    // The tab order follows the stored order: name, vip, region.
    EXPECT_EQ(card.name->property("TabOrder").toInt(), 0);
    EXPECT_EQ(card.region->property("TabOrder").toInt(), 2);
    // The -10 editor is never configured, even with a row of its key.
    EXPECT_NE(card.skipped->x(), 333);
}

TEST(LayoutConfig, CaptureDeletesTheRowOfATaggedEditorAndCompletesEmptyColumns)
{
    const QString key = QStringLiteral("106F");
    LoggedIn w({QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME) "
                               "VALUES (GEN_ID(GEN_BILLCONFIG, 1), 1, '106F', 'SKIP')"),
                QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, EDTLEFT, PARENTNAME) "
                               "VALUES (GEN_ID(GEN_BILLCONFIG, 1), 1, '106F', 'REGION', 7, 'panel1')")});
    ASSERT_TRUE(w.ready);
    Card card;
    zc::CaptureFormLayoutConfig(key, &card.form, nullptr);
    DM->dtBillCfg->applyUpdates();
    ASSERT_EQ(serverEditorRows(key), 3); // SKIP gone; CLIENTNAME and VIP added
    zd::MemTable *t = DM->dtBillCfg;
    EXPECT_FALSE(t->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("SKIP")}));
    ASSERT_TRUE(t->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("REGION")}));
    EXPECT_EQ(t->value(QStringLiteral("EDTLEFT")).toInt(), 7);      // kept
    EXPECT_EQ(t->value(QStringLiteral("COLUMNWIDTH")).toInt(), 120); // filled
    EXPECT_EQ(t->value(QStringLiteral("COLUMNCNAME")).toString(), QStringLiteral("地区"));
    EXPECT_EQ(t->value(QStringLiteral("PARENTNAME")).toString(), QStringLiteral("panel1")); // same ignoring case
    EXPECT_TRUE(t->value(QStringLiteral("COLUMNORDER")).isNull()); // untouched
}

} // namespace layoutconfig_test
