// The two layout dialogs against the real server: the grid-column dialog
// edits this machine's rows of a grid and the grid follows at once and after a
// reload; the edit-layout dialog edits a card's editor rows on the server and
// the card takes them when applied again.
#include "client/framework/layout/tests/layoutworld.h"
#include "client/framework/testing/modaltesting.h"
#include "client/framework/testing/uitesting.h"

#include "client/framework/layout/billconfig.h"
#include "client/framework/layout/editlayout.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/controls/configgriddelegate.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "client/framework/layout/tfrmformconfig.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <QCheckBox>
#include <QTimer>
#include <QCoreApplication>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace cfgdialogs_test {

using zelkor::client::DM;
using zelkor::client::testing::AnswerModal;
using zelkor::client::testing::LayoutWorld;
namespace zc = zelkor::client;
namespace zd = zelkor::data;

// A list grid of the given fields, each 100 wide; AMOUNT (when listed) has edit
// properties, SECRET a negative tag.
struct ListGrid {
    // The members are destroyed in reverse order: the view first, then the model that points into
    // the table, then the table. Reordering these declarations would leave the model or the view
    // with a dangling pointer.
    zd::MemTable table;
    std::unique_ptr<zd::MemTableModel> model;
    QTableView view;
    // The order of fields fixes the logical column numbers. The tests find columns by field name
    // through column(), so a list may have other fields, such as C1 to C6 for the dragging test.
    explicit ListGrid(const QStringList &fields = {"NAME", "PHONE", "AMOUNT", "SECRET"})
    {
        zd::FieldList defs;
        for (const QString &name : fields)
            defs.append(zd::FieldDef{name, zd::FieldType::Text, 20, 0});
        table.setFields(defs);
        table.setLogChanges(false);
        model = std::make_unique<zd::MemTableModel>(&table);
        // The model goes in before any width is set: a header has no sections until its view has a
        // model, so resizing earlier would have nothing to act on.
        view.setModel(model.get());
        // indexOf gives -1 for a list without AMOUNT, and the delegate is then skipped. A view
        // does not take ownership of a column delegate; here the view is also its parent, which
        // deletes it.
        if (const int amount = int(fields.indexOf(QStringLiteral("AMOUNT"))); amount >= 0)
            view.setItemDelegateForColumn(amount, new zelkor::widgets::GridColumnDelegate(&view));
        // The negative tag keeps SECRET out of the dialog: of the four default fields the tests
        // expect three rows, numbered 1 to 3.
        zc::SetGridColumnTag(&view, QStringLiteral("SECRET"), -1);
        for (int c = 0; c < fields.size(); ++c)
            view.horizontalHeader()->resizeSection(c, 100);
    }
    // Gives the logical index, which stays the same when the header's sections are moved. Where a
    // column stands for the user is told by visual().
    int column(const char *field) const { return table.fieldIndex(QLatin1String(field)); }
    QString caption(const char *field) const
    {
        return view.model()->headerData(column(field), Qt::Horizontal).toString();
    }
    int visual(const char *field) const { return view.horizontalHeader()->visualIndex(column(field)); }
    int width(const char *field) const { return view.horizontalHeader()->sectionSize(column(field)); }
};

// The dialog's rows as "name:order", in the order the grid shows them.
QStringList dialogRows(zc::TFrmBillConfig *dialog)
{
    // The rows are read through the grid's model, so they come in its present order, while the
    // column numbers come from the local table's fields. This works as long as the model's columns
    // follow that table's fields.
    QAbstractItemModel *m = dialog->cxGrid1->model();
    const int name = DM->dtBillCfgLocal->fieldIndex(QStringLiteral("COLUMNNAME"));
    const int order = DM->dtBillCfgLocal->fieldIndex(QStringLiteral("COLUMNORDER"));
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, name).data().toString() + QLatin1Char(':') + m->index(r, order).data().toString();
    return rows;
}

// Writes through the grid's model, as an edit in the cell would, so row counts in the order the
// grid shows now. A failing ASSERT leaves this helper only; the calling test goes on.
void setCell(QTableView *grid, int row, const char *field, const QVariant &value)
{
    // The grid must have the table's model set directly; with a proxy model in between the cast
    // would give null.
    auto *model = qobject_cast<zd::MemTableModel *>(grid->model());
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->setData(model->index(row, model->table()->fieldIndex(QLatin1String(field))), value)) << field;
}

// Makes the row current, which is the row the move buttons are expected to work on.
void focusRow(QTableView *grid, int row)
{
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

// Answers the next message box, noting its text.
void answerBox(QString *said)
{
    // Has to be armed before the click that opens the box, since that click does not come back
    // until the box is closed. The text is written at that moment, so said must outlive it; when
    // no box appears, said keeps its former text.
    AnswerModal<QMessageBox>([said](QMessageBox *box) {
        *said = box->text();
        box->accept();
    });
}

// Builds the SQL for one server row of a grid's columns. BTYPE 0 is the kind that serverGridRows
// filters for; the form layout tests filter for 1. The ID comes from the generator, so seeded rows
// need no numbers of their own.
QString serverGridRow(const QString &key, const QString &name, const QString &caption, int width, int order)
{
    return QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, COLUMNCNAME, COLUMNWIDTH, "
                          "COLUMNORDER, ALIGNTYPE, ISDISPLAY) VALUES (GEN_ID(GEN_BILLCONFIG, 1), 0, '%1', '%2', "
                          "'%3', %4, %5, 1, 1)")
        .arg(key, name, caption)
        .arg(width)
        .arg(order);
}

// Edits are made inside the modal dialog and checked twice: on the grid the dialog was opened for,
// then on a second grid that knows nothing but the stored configuration.
TEST(GridColumnDialog, ListsTheColumnsAndItsSavedEditsShowAtOnceAndAfterAReload)
{
    LayoutWorld w;
    ASSERT_TRUE(w.ready);
    const QString key = QStringLiteral("301");
    ListGrid grid;
    QStringList listed, headers;
    // The callback is only armed here. It runs while the modal call further down is waiting, and
    // fills the captured locals before that call returns.
    AnswerModal<zc::TFrmBillConfig>([&](zc::TFrmBillConfig *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("表格数据列配置"));
        listed = dialogRows(dialog);
        QHeaderView *header = dialog->cxGrid1->horizontalHeader();
        // Walks the header by visual position and skips hidden sections, so the list holds what
        // the user reads from left to right and not the model's own column order.
        for (int v = 0; v < header->count(); ++v)
            if (!header->isSectionHidden(header->logicalIndex(v)))
                headers << dialog->cxGrid1->model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
        // Caption and width of PHONE, NAME hidden and moved below PHONE, AMOUNT centred.
        setCell(dialog->cxGrid1, 1, "COLUMNCNAME", QStringLiteral("电话号码"));
        setCell(dialog->cxGrid1, 1, "COLUMNWIDTH", 150);
        setCell(dialog->cxGrid1, 0, "ISDISPLAY", 0);
        setCell(dialog->cxGrid1, 2, "ALIGNTYPE", 3);
        // NAME:1, PHONE:2 becomes PHONE:1, NAME:2: the rows trade places and the order numbers are
        // given out again from the top. The edits above address rows by their old places, so they
        // come before the move.
        focusRow(dialog->cxGrid1, 0);
        dialog->btnMoveDown->click();
        EXPECT_EQ(dialogRows(dialog), (QStringList{"PHONE:1", "NAME:2", "AMOUNT:3"}));
        // No click on the close button follows, so saving has to end the dialog itself; otherwise
        // the modal call would not return.
        dialog->btnSave->click();
    });
    zc::ShowGridColumnConfig(key, &grid.view);
    // The negative-tag column never shows up.
    EXPECT_EQ(listed, (QStringList{"NAME:1", "PHONE:2", "AMOUNT:3"}));
    EXPECT_EQ(headers, (QStringList{"默认列名", "自定义列名", "显示宽度", "对齐", "显示"}));

    // Shared by both grids so that they are held to the same result; the trace text tells which of
    // the two failed.
    const auto expectEdited = [](ListGrid &g, const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(g.caption("PHONE"), QStringLiteral("电话号码"));
        EXPECT_EQ(g.width("PHONE"), 150);
        EXPECT_TRUE(g.view.isColumnHidden(g.column("NAME")));
        // NAME is hidden but still has a place in the header, so the order saved for it can be
        // checked too: PHONE at 0, NAME at 1.
        EXPECT_EQ(g.visual("PHONE"), 0);
        EXPECT_EQ(g.visual("NAME"), 1);
        auto *amount = qobject_cast<zelkor::widgets::GridColumnDelegate *>(g.view.itemDelegateForColumn(g.column("AMOUNT")));
        ASSERT_TRUE(amount);
        // ALIGNTYPE was set to 3 in the dialog and arrives at the delegate as 2, so the two scales
        // are one apart here.
        EXPECT_EQ(amount->alignment(), 2);
    };
    expectEdited(grid, "at once");
    // A new grid starts with its field names as captions, widths of 100 and the design order, so
    // whatever passes below can only come from the stored rows.
    ListGrid reloaded;
    zc::ApplyGridColumnConfig(key, &reloaded.view, true);
    expectEdited(reloaded, "after a reload");
}

TEST(GridColumnDialog, MovesAtTheEndsDoNothingAndClosingWithoutSaveKeepsFileAndGrid)
{
    LayoutWorld w;
    ASSERT_TRUE(w.ready);
    const QString key = QStringLiteral("302");
    ListGrid grid;
    QByteArray fileAfterLoad;
    AnswerModal<zc::TFrmBillConfig>([&](zc::TFrmBillConfig *dialog) {
        // The file is read with the dialog already open, because opening it prepares this
        // machine's rows and writes them. A copy taken before would differ from the file even if
        // nothing was edited.
        QFile file(zc::BillCfgLocalFile());
        // If the file cannot be opened, the copy stays empty, and the check after the dialog
        // reports it.
        if (file.open(QIODevice::ReadOnly))
            fileAfterLoad = file.readAll();
        const QStringList design{"NAME:1", "PHONE:2", "AMOUNT:3"};
        focusRow(dialog->cxGrid1, 0);
        dialog->btnMoveUp->click();
        EXPECT_EQ(dialogRows(dialog), design);
        // The last row is made current and stays so when moving down does nothing. The later move
        // up therefore takes AMOUNT from 3 to 2 and pushes PHONE to 3.
        focusRow(dialog->cxGrid1, 2);
        dialog->btnMoveDown->click();
        EXPECT_EQ(dialogRows(dialog), design);
        dialog->btnMoveUp->click(); // the last row goes up one
        EXPECT_EQ(dialogRows(dialog), (QStringList{"NAME:1", "AMOUNT:2", "PHONE:3"}));
        // Leaves a caption and a changed order unsaved at closing, so both the file and the grid
        // have something to lose.
        setCell(dialog->cxGrid1, 0, "COLUMNCNAME", QStringLiteral("未保存"));
        dialog->btnClose->click();
    });
    zc::ShowGridColumnConfig(key, &grid.view);
    EXPECT_FALSE(fileAfterLoad.isEmpty());
    QFile file(zc::BillCfgLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so a rewrite with any other content counts as a change.
    EXPECT_EQ(file.readAll(), fileAfterLoad);
    EXPECT_EQ(grid.caption("NAME"), QStringLiteral("NAME"));
    // AMOUNT stood second in the dialog when it closed, yet the grid still has it at its design
    // place, visual index 2.
    EXPECT_EQ(grid.visual("AMOUNT"), 2);
}

// pos is in the target's own coordinates. buttons is the state after the event: the left button
// for a press or a move with it held, none for the release. sendEvent delivers at once, so the
// effect can be checked on the next line.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST(GridColumnDialog, DraggingARowRenumbersTheRowsBetweenAndDroppingOutsideChangesNothing)
{
    LayoutWorld w;
    ASSERT_TRUE(w.ready);
    ListGrid grid({"C1", "C2", "C3", "C4", "C5", "C6"});
    QStringList dragged, outside;
    AnswerModal<zc::TFrmBillConfig>([&](zc::TFrmBillConfig *dialog) {
        QTableView *g = dialog->cxGrid1;
        const int caption = DM->dtBillCfgLocal->fieldIndex(QStringLiteral("COLUMNCNAME"));
        // The points are taken in the caption column because a hidden column has no visible
        // rectangle to aim at.
        const auto rowPoint = [g, caption](int row) { return g->visualRect(g->model()->index(row, caption)).center(); };
        // One whole drag: press, a first move of 20 pixels, a move to the goal and the release
        // there. The events go to the viewport, which is where an item view receives its mouse
        // input.
        const auto drag = [&](int from, const QPoint &to) {
            focusRow(g, from);
            QWidget *port = g->viewport();
            sendMouse(port, QEvent::MouseButtonPress, rowPoint(from), Qt::LeftButton);
            sendMouse(port, QEvent::MouseMove, rowPoint(from) + QPoint(0, 20), Qt::LeftButton);
            sendMouse(port, QEvent::MouseMove, to, Qt::LeftButton);
            sendMouse(port, QEvent::MouseButtonRelease, to, Qt::NoButton);
        };
        // C2 goes from 2 to 5, and the rows passed over each move up one: C3 from 3 to 2, C4 from
        // 4 to 3, C5 from 5 to 4. C1 and C6 lie outside the range and keep their numbers.
        drag(1, rowPoint(4)); // position 2 to position 5
        dragged = dialogRows(dialog);
        // The dataset's current record must follow the dragged row, not stay at the old position.
        EXPECT_EQ(DM->dtBillCfgLocal->value(QStringLiteral("COLUMNNAME")).toString(), QStringLiteral("C2"));
        // The height is that of a real row and just the x lies 30 pixels past the right edge, so
        // this checks that leaving the grid sideways is enough to cancel the drop.
        drag(0, QPoint(g->viewport()->width() + 30, rowPoint(3).y()));
        outside = dialogRows(dialog);
        dialog->btnClose->click();
    });
    zc::ShowGridColumnConfig(QStringLiteral("303"), &grid.view);
    EXPECT_EQ(dragged, (QStringList{"C1:1", "C3:2", "C4:3", "C5:4", "C2:5", "C6:6"}));
    EXPECT_EQ(outside, dragged);
}

TEST(GridColumnDialog, RestoreTakesTheServerRowsAndReachesTheGridEvenWhenClosedAfterwards)
{
    const QString key = QStringLiteral("304");
    // The single server row differs from the design in caption, width (80 against 100) and place,
    // so each of these shows whether the restore took it.
    LayoutWorld w({serverGridRow(key, QStringLiteral("PHONE"), QStringLiteral("服务器电话"), 80, 1)});
    ASSERT_TRUE(w.ready);
    ListGrid grid;
    // A key without server rows: the engine's information, the rows stay.
    ListGrid other;
    QString said;
    QStringList kept;
    AnswerModal<zc::TFrmBillConfig>([&](zc::TFrmBillConfig *dialog) {
        // The box opens on top of the dialog while the dialog's own callback is still running, so
        // its answer is armed in here, right before the click.
        answerBox(&said);
        dialog->btnDefault->click();
        kept = dialogRows(dialog);
        dialog->btnClose->click();
    });
    zc::ShowGridColumnConfig(QStringLiteral("305"), &other.view);
    EXPECT_EQ(said, QStringLiteral("系统中没有默认表格数据列配置信息，无法还原为默认配置！"));
    EXPECT_EQ(kept, (QStringList{"NAME:1", "PHONE:2", "AMOUNT:3"}));

    QStringList restored;
    AnswerModal<zc::TFrmBillConfig>([&](zc::TFrmBillConfig *dialog) {
        answerBox(&said);
        dialog->btnDefault->click();
        restored = dialogRows(dialog);
        // Closing without saving drops edits, but a restore is expected to be in force already, so
        // the grid must show it after this.
        dialog->btnClose->click();
    });
    zc::ShowGridColumnConfig(key, &grid.view);
    EXPECT_EQ(said, QStringLiteral("单据列配置已恢复为默认配置！"));
    // The restored rows replace the former ones and are not merged with them: NAME and AMOUNT have
    // no server row and are gone from the list.
    EXPECT_EQ(restored, (QStringList{"PHONE:1"}));
    EXPECT_EQ(grid.caption("PHONE"), QStringLiteral("服务器电话"));
    EXPECT_EQ(grid.width("PHONE"), 80);
    EXPECT_EQ(grid.visual("PHONE"), 0);
}

// Counts a grid's column rows on the server. The rows are reopened first, so the count does not
// rest on what the dataset held in memory.
int serverGridRows(const QString &key)
{
    LayoutWorld::reopenServerRows();
    DM->dtBillCfg->setFilter(zc::BillCfgFilter(0, key));
    // The filter stays on after the return, and the test that follows relies on it: its locate
    // calls search this key's rows alone.
    DM->dtBillCfg->setFiltered(true);
    return DM->dtBillCfg->rowCount();
}

TEST(GridColumnDialog, SaveAsDefaultPublishesTheRowsAndAnEmptySetRemovesTheServerRows)
{
    const QString key = QStringLiteral("306");
    // OLD is a column the grid does not have. It must be gone after publishing, which shows that
    // the server's set is replaced and not just added to.
    LayoutWorld w({serverGridRow(key, QStringLiteral("OLD"), QStringLiteral("旧列"), 80, 1)});
    ASSERT_TRUE(w.ready);
    ListGrid grid;
    QString said;
    AnswerModal<zc::TFrmBillConfig>([&](zc::TFrmBillConfig *dialog) {
        // This caption is not saved before publishing, yet it must reach the server: what is
        // published are the rows as the dialog holds them.
        setCell(dialog->cxGrid1, 1, "COLUMNCNAME", QStringLiteral("未保存的标题"));
        answerBox(&said);
        dialog->lbSaveAsDefaultClick();
        dialog->btnClose->click();
    });
    zc::ShowGridColumnConfig(key, &grid.view);
    EXPECT_EQ(said, QStringLiteral("已将当前列配置作为系统默认配置！"));
    // Three rows for NAME, PHONE and AMOUNT; SECRET is not published. This call also sets the
    // filter under which the lookups below run.
    ASSERT_EQ(serverGridRows(key), 3);
    EXPECT_FALSE(DM->dtBillCfg->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("OLD")}));
    ASSERT_TRUE(DM->dtBillCfg->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("PHONE")}));
    EXPECT_EQ(DM->dtBillCfg->value(QStringLiteral("COLUMNCNAME")).toString(), QStringLiteral("未保存的标题"));

    // The picture's double-click empties this machine's rows; publishing then empties the server's.
    AnswerModal<zc::TFrmBillConfig>([&](zc::TFrmBillConfig *dialog) {
        answerBox(&said);
        // The box is opened and answered inside this call, so its text can be checked as soon as
        // it returns.
        dialog->Image1DblClick();
        EXPECT_EQ(said, QStringLiteral("数据列配置已删除，重新打开功能窗口自动加载初始配置！"));
        EXPECT_TRUE(dialogRows(dialog).isEmpty());
        // An armed answer serves one box, so the publishing needs a new one.
        answerBox(&said);
        dialog->lbSaveAsDefaultClick();
        dialog->btnClose->click();
    });
    zc::ShowGridColumnConfig(key, &grid.view);
    EXPECT_EQ(said, QStringLiteral("已将当前列配置作为系统默认配置！"));
    EXPECT_EQ(serverGridRows(key), 0);
}

TEST(GridColumnDialog, AnOperatorWithoutTheRightIsRefused)
{
    // Logs in as operator 2, the one that the right is granted to further down.
    LayoutWorld w({}, 2, QStringLiteral("secret"));
    ASSERT_TRUE(w.ready);
    ListGrid grid;
    QString said;
    answerBox(&said);
    // This entry checks the operator's right before it opens the dialog; the other grid tests call
    // ShowGridColumnConfig and pass that check by.
    zc::ConfigureGridColumns(QStringLiteral("307"), &grid.view);
    EXPECT_EQ(said, zelkor::client::testing::NoRightBox(QStringLiteral("9008"), QStringLiteral("列表栏目配置")));
    EXPECT_FALSE(QFile::exists(zc::BillCfgLocalFile())); // no dialog prepared any rows

    // The right is granted in the database in the middle of the session, and the next call must
    // succeed without a new login, so a refusal may not be remembered.
    w.f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '9008')"));
    bool opened = false;
    AnswerModal<zc::TFrmBillConfig>([&](zc::TFrmBillConfig *dialog) {
        opened = true;
        dialog->btnClose->click();
    });
    zc::ConfigureGridColumns(QStringLiteral("307"), &grid.view);
    EXPECT_TRUE(opened);
}

// A small card: a required region editor with label and picker button, a
// data-aware name editor with label, a label-less required check box.
struct SmallCard {
    // The other widgets are children of form, which deletes them; the pointers below are for
    // access and must not be deleted.
    QWidget form;
    QLineEdit *region, *name;
    QLabel *regionLabel, *nameLabel;
    QToolButton *regionButton;
    QCheckBox *vip;
    SmallCard()
    {
        form.setObjectName(QStringLiteral("FrmSmallCard"));
        form.resize(600, 300);
        regionLabel = new QLabel(QStringLiteral("地区"), &form);
        // An editor's label and button are tied to it by name: "Lbl_" and "Btn_" before the
        // editor's own object name. Renaming one of them alone would break the tie.
        regionLabel->setObjectName(QStringLiteral("Lbl_EdtREGION"));
        regionLabel->move(10, 12);
        region = new QLineEdit(&form);
        region->setObjectName(QStringLiteral("EdtREGION"));
        // The two text editors differ in width as well as place, 120 against 200, so a swap that
        // moved them without resizing would be noticed.
        region->setGeometry(80, 10, 120, 22);
        regionButton = new QToolButton(&form);
        regionButton->setObjectName(QStringLiteral("Btn_EdtREGION"));
        regionButton->move(205, 10);
        nameLabel = new QLabel(QStringLiteral("客户名称"), &form);
        nameLabel->setObjectName(QStringLiteral("Lbl_dbName"));
        nameLabel->move(10, 42);
        name = new QLineEdit(&form);
        name->setObjectName(QStringLiteral("dbName"));
        name->setProperty("DataField", QStringLiteral("CLIENTNAME"));
        name->setGeometry(80, 40, 200, 22);
        // The one caption here that ends in "*"; the tests find this check box, and no other
        // editor, in the list of required ones.
        vip = new QCheckBox(QStringLiteral("重要客户*"), &form);
        vip->setObjectName(QStringLiteral("EdtVIP"));
        vip->move(80, 70);
    }
};

// Column of a field in the layout dialog's grid. It is looked up in dtBillCfg, the server's rows,
// while the grid-column dialog works on dtBillCfgLocal.
int fieldOf(const char *field)
{
    return DM->dtBillCfg->fieldIndex(QLatin1String(field));
}

TEST(FormLayoutDialog, SwappedAndRelabelledEditorsReachTheCardAndRestoreBringsTheDesignBack)
{
    LayoutWorld w;
    ASSERT_TRUE(w.ready);
    const QString key = QStringLiteral("401F");
    SmallCard card;
    QList<QWidget *> edits;
    QStringList labels;
    // Fills edits and labels and stores the card's design as rows for this key. The same two lists
    // are then handed to the dialog, which fills them anew.
    zc::ApplyFormLayoutConfig(key, &card.form, nullptr, edits, labels);
    ASSERT_EQ(edits, (QList<QWidget *>{card.vip}));

    // lockedName starts at the value the test rejects, so a callback that never ran could not pass
    // for an unlocked cell.
    bool lockedVip = true, lockedName = true;
    AnswerModal<zc::TFrmFormConfig>([&](zc::TFrmFormConfig *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("调整窗体布局"));
        QTableView *g = dialog->cxGrid1;
        // One row for each editor: the labels and the picker button belong to their editors and
        // have no rows.
        ASSERT_EQ(g->model()->rowCount(), 3);
        EXPECT_EQ(g->model()->index(0, fieldOf("COLUMNNAME")).data().toString(), QStringLiteral("REGION"));
        // The design's required check box cannot lose its flags; clicking says so.
        const QModelIndex vipRequired = g->model()->index(2, fieldOf("ISNOTNULL"));
        lockedVip = dialog->colISNOTNULL->cellLocked(vipRequired);
        lockedName = dialog->colISNOTNULL->cellLocked(g->model()->index(1, fieldOf("ISNOTNULL")));
        dialog->cxGrid1DBTableView1CellClick(vipRequired);
        // The name editor goes up: the two editors exchange their slots.
        focusRow(g, 1);
        dialog->btnMoveUp->click();
        // The move has changed the order of the rows, so the record is found by name and not by
        // its number.
        ASSERT_TRUE(DM->dtBillCfg->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("REGION")}));
        DM->dtBillCfg->edit();
        DM->dtBillCfg->setValue(QStringLiteral("LABELCAPTION"), QStringLiteral("区域"));
        // The edit has to be posted before the save is clicked, so that the new caption is part of
        // the row by then.
        DM->dtBillCfg->post();
        dialog->BtnSave->click();
    });
    zc::ConfigureFormLayout(key, &card.form, nullptr, edits, labels);
    EXPECT_TRUE(lockedVip);
    EXPECT_FALSE(lockedName);
    EXPECT_TRUE(zc::testing::NoticeShown(QStringLiteral("系统默认必填项不可取消")));
    EXPECT_TRUE(zc::testing::NoticeShown(QStringLiteral("调整布局成功！")));
    // The slot is taken over whole: the name editor gets the region editor's place and its width
    // of 120, and the region editor gets 200 in return.
    EXPECT_EQ(card.name->geometry(), QRect(80, 10, 120, 22));
    EXPECT_EQ(card.nameLabel->pos(), QPoint(10, 12));
    EXPECT_EQ(card.region->geometry(), QRect(80, 40, 200, 22));
    EXPECT_EQ(card.regionLabel->pos(), QPoint(10, 42));
    // The button follows its editor into the new slot. With no button there to take a place from,
    // it goes 2 pixels right of the editor's edge: 80 + 200 + 2 = 282, at the slot's height of 40.
    EXPECT_EQ(card.regionButton->pos(), QPoint(80 + 200 + 2, 40)); // no button in the other slot
    EXPECT_EQ(card.regionLabel->text(), QStringLiteral("区域"));
    // The tab order follows the new row order and counts from 0, though the rows' own numbers
    // start at 1.
    EXPECT_EQ(card.name->property("TabOrder").toInt(), 0);

    // A fresh card of the same key takes the stored layout from the server.
    LayoutWorld::reopenServerRows();
    SmallCard again;
    zc::ApplyFormLayoutConfig(key, &again.form, nullptr, edits, labels);
    EXPECT_EQ(again.region->geometry(), QRect(80, 40, 200, 22));
    EXPECT_EQ(again.regionLabel->text(), QStringLiteral("区域"));

    QString said;
    AnswerModal<zc::TFrmFormConfig>([&](zc::TFrmFormConfig *dialog) {
        answerBox(&said);
        // Restoring has to close the dialog by itself, as no other click follows.
        dialog->BtnDefault->click();
    });
    zc::ConfigureFormLayout(key, &again.form, nullptr, edits, labels);
    EXPECT_EQ(said, QStringLiteral("默认窗体布局恢复成功！"));
    // This card had the stored layout applied before the dialog opened, so the design cannot be
    // read off its widgets any more; it must have been kept from before.
    EXPECT_EQ(again.region->geometry(), QRect(80, 10, 120, 22));
    EXPECT_EQ(again.regionLabel->text(), QStringLiteral("地区"));
    EXPECT_EQ(edits, (QList<QWidget *>{again.vip})); // the required flags stay
}

TEST(FormLayoutDialog, ClosingWithChangesAsksAndMovesAcrossPagesAreRefused)
{
    LayoutWorld w;
    ASSERT_TRUE(w.ready);
    const QString key = QStringLiteral("402F");
    SmallCard card;
    // Two pages: the check box lies on the second.
    QTabWidget pages(&card.form);
    // The blanks around this title are deliberate: the dialog's page list is expected to show it
    // without them.
    pages.addTab(new QWidget, QStringLiteral(" 基本信息 "));
    pages.addTab(new QWidget, QStringLiteral("其他"));
    // The tag is the page counted from 0, while the dialog's page choices count from 1, so tag 1
    // is page 2. The check box stays a child of the form; its page is decided by the tag alone.
    card.vip->setProperty("tag", 1);
    QList<QWidget *> edits;
    QStringList labels;
    zc::ApplyFormLayoutConfig(key, &card.form, &pages, edits, labels);

    QString said, asked;
    bool stayedOpen = false;
    AnswerModal<zc::TFrmFormConfig>([&](zc::TFrmFormConfig *dialog) {
        QTableView *g = dialog->cxGrid1;
        EXPECT_EQ(dialog->colPAGENAME->choices(),
                  (zc::ConfigGridDelegate::Choices{{QStringLiteral("基本信息"), 1}, {QStringLiteral("其他"), 2}}));
        focusRow(g, 2); // VIP sorts last, on page 2
        // The row above VIP belongs to page 1, so moving VIP up would take it across pages; this
        // must end in a box and leave the order as it was.
        answerBox(&said);
        dialog->btnMoveUp->click();
        focusRow(g, 0);
        dialog->btnMoveUp->click(); // the first row: nothing
        // Makes a pending change, which is what brings up the question when the dialog is closed.
        setCell(g, 0, "COLUMNWIDTH", 55);
        // The first closing is answered No and must leave the dialog open. The second is answered
        // Yes and must close it and drop the change.
        AnswerModal<QMessageBox>([&](QMessageBox *box) {
            asked = box->text();
            box->button(QMessageBox::No)->click();
        });
        dialog->BtnColse->click();
        stayedOpen = dialog->isVisible();
        AnswerModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        dialog->BtnColse->click();
    });
    zc::ConfigureFormLayout(key, &card.form, &pages, edits, labels);
    EXPECT_EQ(said, QStringLiteral("不在同一页面，不能移动"));
    EXPECT_EQ(asked, QStringLiteral("当前数据还未保存，关闭窗口后数据不被保存，是否继续？"));
    EXPECT_TRUE(stayedOpen);
    // Yes means the edit is gone from the dataset too, and not merely left unsaved for a later
    // save to pick up.
    EXPECT_FALSE(DM->dtBillCfg->hasPendingChanges());
    EXPECT_EQ(card.region->width(), 120);
    DM->dtBillCfg->setFilter(zc::BillCfgFilter(1, key));
    DM->dtBillCfg->setFiltered(true);
    ASSERT_TRUE(DM->dtBillCfg->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("VIP")}));
    // VIP is still third: the refused move left the stored order alone.
    EXPECT_EQ(DM->dtBillCfg->value(QStringLiteral("COLUMNORDER")).toInt(), 3);
}

TEST(FormLayoutDialog, HidingAnEditorMovesItDownSilentlyToItsPagesEnd)
{
    LayoutWorld w;
    ASSERT_TRUE(w.ready);
    const QString key = QStringLiteral("403F");
    // Two editors on the first page, three on the second.
    QWidget form;
    form.resize(600, 300);
    // Declared after form, its parent, so it is destroyed first and takes itself off the form. The
    // other way round the form would try to delete an object on the stack.
    QTabWidget pages(&form);
    pages.addTab(new QWidget, QStringLiteral("基本信息"));
    pages.addTab(new QWidget, QStringLiteral("其他"));
    const char *names[] = {"EdtA", "EdtB", "EdtC", "EdtD", "EdtE"};
    for (int i = 0; i < 5; ++i) {
        auto *edit = new QLineEdit(&form);
        edit->setObjectName(QLatin1String(names[i]));
        edit->setGeometry(80, 10 + 30 * i, 120, 22);
        // A and B get tag 0, the first page; C, D and E get tag 1, the second.
        edit->setProperty("tag", i < 2 ? 0 : 1);
    }
    QList<QWidget *> edits;
    QStringList labels;
    zc::ApplyFormLayoutConfig(key, &form, &pages, edits, labels);

    // Information boxes are counted; the closing question is answered Yes.
    int boxes = 0;
    // A timer stands in for answerBox because the number of boxes is what is being tested. It also
    // fires inside the event loops of modal windows, so it can see a box whenever one opens.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&boxes] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // The closing question is expected and is not counted; any other box would be the
            // notice that must not appear.
            if (box->icon() == QMessageBox::Question) {
                box->button(QMessageBox::Yes)->click();
            } else {
                ++boxes;
                box->accept();
            }
        }
    });
    watcher.start(5);
    QString firstRowAfter;
    AnswerModal<zc::TFrmFormConfig>([&](zc::TFrmFormConfig *dialog) {
        QTableView *g = dialog->cxGrid1;
        ASSERT_EQ(g->model()->rowCount(), 5);
        focusRow(g, 0);
        // The grid's current row and the dataset's current record are both set to A, so the edit
        // and the handler work on the same row.
        DM->dtBillCfg->setCurrentRow(0);
        DM->dtBillCfg->edit();
        DM->dtBillCfg->setValue(QStringLiteral("ISDISPLAY"), 0);
        DM->dtBillCfg->post();
        // The value was set in the dataset and not typed in the cell, so the handler for a changed
        // cell is called by hand.
        dialog->colISDISPLAYPropertiesEditValueChanged(0);
        // Lets queued events and the timer run before the first row is read.
        QCoreApplication::processEvents();
        firstRowAfter = g->model()->index(0, fieldOf("COLUMNNAME")).data().toString();
        // The hidden flag and the new order are unsaved, so closing asks, and the timer answers
        // Yes.
        dialog->BtnColse->click();
    });
    zc::ConfigureFormLayout(key, &form, &pages, edits, labels);
    EXPECT_EQ(boxes, 0) << "no notice when the row reaches its page's end";
    // A moves from row 0 to row 1 and stops, because row 2 holds C from the other page; that
    // leaves B first.
    EXPECT_EQ(firstRowAfter, QStringLiteral("B")) << "the hidden editor went down within its page";
}

TEST(FormLayoutDialog, AnOperatorWithoutTheRightIsRefused)
{
    LayoutWorld w({}, 2, QStringLiteral("secret"));
    ASSERT_TRUE(w.ready);
    SmallCard card;
    QList<QWidget *> edits;
    QStringList labels;
    QString said;
    answerBox(&said);
    zc::ConfigureFormLayout(QStringLiteral("403F"), &card.form, nullptr, edits, labels);
    EXPECT_EQ(said, zelkor::client::testing::NoRightBox(QStringLiteral("9009"), QStringLiteral("编辑界面配置")));
    // Layout rows are kept in dtBillCfg, so that is where a dialog opened by mistake would have
    // left its traces; the grid test looks for the local file instead.
    DM->dtBillCfg->setFilter(zc::BillCfgFilter(1, QStringLiteral("403F")));
    DM->dtBillCfg->setFiltered(true);
    EXPECT_TRUE(DM->dtBillCfg->isEmpty()); // no dialog captured the card
}

} // namespace cfgdialogs_test
