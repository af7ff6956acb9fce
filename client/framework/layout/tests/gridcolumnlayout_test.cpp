// The grid-column engine against the real server: grid columns saved to this
// machine's file and applied again, the precedence of this machine's rows over
// the server's, and the local file.
#include "client/framework/layout/tests/layoutworld.h"
#include "client/framework/testing/modaltesting.h"
#include "client/framework/testing/uitesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/layout/billconfig.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace gridcolumnlayout_test {

using zelkor::client::DM;
using zelkor::client::testing::LayoutWorld;
using zelkor::client::testing::TodaysErrorLog;
using zelkor::client::testing::AnswerModal;
namespace zc = zelkor::client;
namespace zd = zelkor::data;

// A grid in its design: fields NAME, PHONE, AMOUNT, SECRET; AMOUNT has edit
// properties (right-aligned), SECRET a negative tag.
struct Grid {
    zd::MemTable table;
    std::unique_ptr<zd::MemTableModel> model;
    QTableView view;
    zelkor::widgets::GridColumnDelegate *amount = nullptr;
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
        amount = new zelkor::widgets::GridColumnDelegate(&view);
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

TEST(GridColumnLayout, GridColumnsSavedToTheFileComeBackInAFreshGrid)
{
    LayoutWorld w;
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

TEST(GridColumnLayout, ThisMachinesRowsWinOverTheServersUntilRestored)
{
    const QString key = QStringLiteral("202");
    LayoutWorld w({serverRow(key, "left", "PHONE", "服务器电话", 60, 1, "1"),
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

TEST(GridColumnLayout, TheLocalFileKeepsEveryKeyAndAnUnreadableFileIsSetAside)
{
    LayoutWorld w;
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
    EXPECT_TRUE(TodaysErrorLog(w.f.home()).contains(QStringLiteral("] 读取本机表格列配置文件：")));
    DM->dtBillCfgLocal->close();
    ASSERT_TRUE(zc::LoadLocalGridConfig()); // the new empty file reads back
    EXPECT_EQ(DM->dtBillCfgLocal->fields(), zc::BillCfgLocalFields());

    QFile::remove(path);
    DM->dtBillCfgLocal->close();
    ASSERT_TRUE(zc::LoadLocalGridConfig());
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace gridcolumnlayout_test
