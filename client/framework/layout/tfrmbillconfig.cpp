// The grid-column dialog and its launchers.
#include "client/framework/data/actionguard.h"
#include "client/framework/layout/tfrmbillconfig.h"

#include "client/framework/layout/billconfig.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/controls/configgriddelegate.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// The dialog keeps no copy of the rows: the model, the move buttons and the row drag all work on
// this one shared table. LoadColumns loads, synchronises and sorts it, the handlers change its
// rows in place, SaveLocalGridConfig writes it out and FormClose unsorts and closes it. Handlers
// that edit rows test isOpen() first, because loading may have failed or the dialog may already
// have closed. ShowGridColumnConfig applies the result to the caller's grid only after the dialog
// has let go of the table.
data::MemTable *gridDialogLocal()
{
    return DM->dtBillCfgLocal;
}

// On success the found row becomes the current one, which is what the callers are after; the
// result only tells whether such an order exists.
bool gridDialogLocateOrder(data::MemTable *table, int order)
{
    return table->locate({QStringLiteral("COLUMNORDER")}, {order});
}

// Works on the current row. The table is sorted by COLUMNORDER while the dialog is up, so the post
// can move the row; locate again before editing another one.
void gridDialogSetOrder(data::MemTable *table, int order)
{
    table->edit();
    SetBillCfg(table, "COLUMNORDER", order);
    table->post();
}

void gridDialogLinkColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Replaces the server's rows of the key with this machine's; the failure is logged.
bool publishGridRows(data::MemTable *local, const QString &key)
{
    data::MemTable *server = DM->dtBillCfg;
    // Nothing has been touched yet at this point, so giving up here leaves both tables as they
    // were.
    if (!OpenServerGridConfig())
        return false;
    try {
        const data::ControlsDisabled offLocal(local);
        const data::ControlsDisabled offServer(server);
        // A cell still being edited in the grid is posted first, so that its value is published
        // too. What goes out is the state of the table, whether or not it has been saved to the
        // file.
        PostIfEditing(local);
        // The filter confines the delete loop to this key; without it the loop would empty the
        // server table of the other layouts as well.
        FilterBillCfg(server, 0, key);
        // Deleting shrinks the filtered view, so the loop takes the first row until none is left
        // instead of counting an index.
        while (!server->isEmpty()) {
            server->first();
            server->deleteCurrent();
        }
        FilterBillCfg(local, 0, key);
        for (int row = 0; row < local->rowCount(); ++row) {
            // CopyGridColumnRow is given the tables and no row number, so the row to copy has to
            // be the current one.
            local->setCurrentRow(row);
            CopyGridColumnRow(local, server, key);
        }
        // The last copied row may still be in edit state. Deletions and new rows then go to the
        // server in one applyUpdates.
        PostIfEditing(server);
        server->applyUpdates();
        return true;
    } catch (const std::exception &e) {
        // The server table is shared and outlives the dialog; deletions left pending here would be
        // sent by the next applyUpdates on it.
        server->cancelPendingChanges();
        ReportFailure(QStringLiteral("保存为默认表格列配置"), e, FailureAudience::Log);
        return false;
    }
}

} // namespace

TFrmBillConfig::TFrmBillConfig(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmBillConfig"));
    setWindowTitle(QStringLiteral("表格数据列配置"));
    setBorderStyle(BorderStyle::Dialog);

    lbTitle = new QLabel(QStringLiteral("配置表格数据列属性"), this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont heading = lbTitle->font();
    heading.setBold(true);
    lbTitle->setFont(heading);
    lbHint = new QLabel(QStringLiteral("设置数据列名、宽度、对齐方式、是否显示等"), this);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    // A QLabel has no double-click signal, so eventFilter catches the event; lbSaveAsDefault below
    // gets its click and hover handling in the same way.
    Image1->installEventFilter(this);
    lbSaveAsDefault = new QLabel(QStringLiteral("保存为默认配置"), this);
    lbSaveAsDefault->setObjectName(QStringLiteral("lbSaveAsDefault"));
    lbSaveAsDefault->setToolTip(QStringLiteral("保存为默认配置后，其他机器点“还原默认”按钮时将使用此配置"));
    lbSaveAsDefault->setCursor(Qt::PointingHandCursor);
    QFont link = lbSaveAsDefault->font();
    link.setUnderline(true);
    lbSaveAsDefault->setFont(link);
    gridDialogLinkColour(lbSaveAsDefault, Qt::blue);
    lbSaveAsDefault->installEventFilter(this);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setToolTip(QStringLiteral("选中行后拖动进行排序码设置"));
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    // Header sorting stays off because moving and dragging treat a row's position as its order
    // number.
    cxGrid1->setSortingEnabled(false);
    // Mouse events of an item view arrive at its viewport, so a filter on the view itself would
    // not see the row drag.
    cxGrid1->viewport()->installEventFilter(this);
    alignDelegate = new ConfigGridDelegate(ConfigGridDelegate::Kind::Choice, this);
    // The numbers are what the ALIGNTYPE field stores; the texts are only shown.
    alignDelegate->setChoices({{QStringLiteral("居左"), 1}, {QStringLiteral("居右"), 2}, {QStringLiteral("居中"), 3}});
    displayDelegate = new ConfigGridDelegate(ConfigGridDelegate::Kind::Check, this);

    const auto button = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    btnMoveUp = button("btnMoveUp", QStringLiteral("↑"), QStringLiteral("上移数据列"));
    btnMoveDown = button("btnMoveDown", QStringLiteral("↓"), QStringLiteral("下移数据列"));
    btnSave = button("btnSave", QStringLiteral("保存配置"), {});
    btnDefault = button("btnDefault", QStringLiteral("还原默认"), {});
    btnClose = button("btnClose", QStringLiteral("关闭窗口"), {});

    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(lbTitle);
    texts->addWidget(lbHint);
    header->addLayout(texts, 1);
    header->addWidget(lbSaveAsDefault, 0, Qt::AlignBottom);
    header->addWidget(Image1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnMoveUp);
    buttons->addWidget(btnMoveDown);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnDefault);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(buttons);
    setFixedSize(560, 420);

    connect(btnMoveUp, &QPushButton::clicked, this, Guarded(this, &TFrmBillConfig::btnMoveUpClick));
    connect(btnMoveDown, &QPushButton::clicked, this, Guarded(this, &TFrmBillConfig::btnMoveDownClick));
    connect(btnSave, &QPushButton::clicked, this, Guarded(this, &TFrmBillConfig::btnSaveClick));
    connect(btnDefault, &QPushButton::clicked, this, Guarded(this, &TFrmBillConfig::btnDefaultClick));
    connect(btnClose, &QPushButton::clicked, this, Guarded(this, &TFrmBillConfig::btnCloseClick));
    FormCreate();
}

// Usually done() has closed already and FormClose returns at once. This call covers a dialog
// destroyed without having been ended, for example when LoadColumns throws. The child widgets
// still exist here, since QWidget deletes them after this body.
TFrmBillConfig::~TFrmBillConfig()
{
    // The model and the shared table part here, whichever way the dialog ended.
    FormClose();
}

void TFrmBillConfig::FormCreate()
{
    TZKRForm::FormCreate();
}

void TFrmBillConfig::LoadColumns(const QString &key, QTableView *view)
{
    m_saved = false;
    if (!LoadLocalGridConfig()) {
        ShowInfo(QStringLiteral("打开本地表格列配置数据集失败，无法进行列配置！"));
        return;
    }
    // Set only once the table has loaded. An empty key tells moving, restoring, deleting and
    // publishing that there is nothing to work on.
    m_key = key;
    m_view = view;
    data::MemTable *local = gridDialogLocal();
    {
        const data::ControlsDisabled off(local);
        SyncGridColumnRows(local, key, view, {});
        // Written before the user edits anything, so rows added by the synchronisation are kept
        // even if the dialog is closed without saving.
        SaveLocalGridConfig();
        // The grid lists the rows by their order.
        local->setSort({{QStringLiteral("COLUMNORDER"), true}});
        local->first();
    }
    m_model = std::make_unique<data::MemTableModel>(local);
    cxGrid1->setModel(m_model.get());
    ShowConfigColumns(cxGrid1, m_model.get(),
                      {{QStringLiteral("COLUMNCNAMEDEFAULT"), QStringLiteral("默认列名")},
                       {QStringLiteral("COLUMNCNAME"), QStringLiteral("自定义列名")},
                       {QStringLiteral("COLUMNWIDTH"), QStringLiteral("显示宽度")},
                       {QStringLiteral("ALIGNTYPE"), QStringLiteral("对齐"), true, alignDelegate},
                       {QStringLiteral("ISDISPLAY"), QStringLiteral("显示"), true, displayDelegate},
                       {QStringLiteral("COLUMNORDER"), QStringLiteral("排序"), false}});
    BindConfigGridCursor(cxGrid1, local);
    local->first();
    if (!local->isEmpty())
        cxGrid1->selectRow(0);
}

int TFrmBillConfig::focusedOrder() const
{
    data::MemTable *local = gridDialogLocal();
    return local->isOpen() && !local->isEmpty() ? BillCfgInt(local, "COLUMNORDER") : 0;
}

void TFrmBillConfig::focusOrder(int order)
{
    gridDialogLocateOrder(gridDialogLocal(), order);
}

// Exchanges the order numbers of the current column and the one before (-1) or after (1). It
// expects orders to run 1 to n without gaps. With o = 3 and step -1, the row holding 2 gets 3,
// then the original row gets 2.
void TFrmBillConfig::swapWithNeighbour(int step)
{
    data::MemTable *local = gridDialogLocal();
    if (m_key.isEmpty() || !local->isOpen() || local->isEmpty())
        return;
    PostIfEditing(local);
    const int o = BillCfgInt(local, "COLUMNORDER");
    const QString n = local->value(QStringLiteral("COLUMNNAME")).toString();
    // The first column cannot go up. Downwards the row count is the limit: with 5 rows and o = 5,
    // 5 < 6 stops the move.
    if (step < 0 && o < 2)
        return;
    if (step > 0 && local->rowCount() < o + 1)
        return;
    if (!gridDialogLocateOrder(local, o + step))
        return;
    gridDialogSetOrder(local, o);
    // For a moment two rows carry order o, so the column name is needed to find the one that was
    // moved.
    if (local->locate({QStringLiteral("COLUMNNAME"), QStringLiteral("COLUMNORDER")}, {n, o}))
        gridDialogSetOrder(local, o + step);
}

void TFrmBillConfig::btnMoveUpClick()
{
    swapWithNeighbour(-1);
}

void TFrmBillConfig::btnMoveDownClick()
{
    swapWithNeighbour(1);
}

// Must run before the drag moves the current row, which is still the grabbed one now. Positions
// count from 1, so 0 can mean that there is no drag.
void TFrmBillConfig::cxGrid1DBTableView1StartDrag()
{
    m_dragStart = gridDialogLocal()->isOpen() ? gridDialogLocal()->currentRow() + 1 : 0;
}

bool TFrmBillConfig::cxGrid1DBTableView1DragOver(const QPoint &viewportPos) const
{
    return cxGrid1->viewport()->rect().contains(viewportPos);
}

// Moves the dragged column to the drop position and shifts the columns in between by one.
// Positions are compared with COLUMNORDER values, so this too needs orders running 1 to n.
void TFrmBillConfig::cxGrid1DBTableView1EndDrag(bool droppedOnControl)
{
    data::MemTable *local = gridDialogLocal();
    if (!droppedOnControl || m_dragStart < 1 || !local->isOpen() || local->isEmpty())
        return;
    const int s = m_dragStart;
    // eventFilter has kept the current row under the mouse during the drag, so the current row is
    // the drop target.
    const int d = local->currentRow() + 1;
    m_dragDrop = d;
    if (d == s)
        return;
    {
        const data::ControlsDisabled off(local);
        PostIfEditing(local);
        // Renumber from a snapshot of the orders: each edit re-sorts the visible rows.
        QList<std::pair<QString, int>> rows;
        for (int r = 0; r < local->rowCount(); ++r) {
            local->setCurrentRow(r);
            rows.append({local->value(QStringLiteral("COLUMNNAME")).toString(), BillCfgInt(local, "COLUMNORDER")});
        }
        for (const auto &[name, order] : rows) {
            // Dragging 2 to 4 turns orders 1,2,3,4,5 into 1,4,2,3,5; dragging 4 to 2 gives
            // 1,3,4,2,5. Orders outside the span stay as they are.
            int renumbered = order;
            if (order == s)
                renumbered = d;
            else if (d < s && order >= d && order < s)
                renumbered = order + 1;
            else if (s < d && order > s && order <= d)
                renumbered = order - 1;
            // Midway two rows can share an order: after 2 has become 4, the old 4 is still waiting
            // to become 3. The name together with the old order still finds the right one.
            if (renumbered != order &&
                local->locate({QStringLiteral("COLUMNNAME"), QStringLiteral("COLUMNORDER")}, {name, order}))
                gridDialogSetOrder(local, renumbered);
        }
    }
    // The dragged column now holds order d, so this puts the focus back on it after the loop has
    // moved the cursor about.
    focusOrder(d);
}

void TFrmBillConfig::btnSaveClick()
{
    try {
        SaveLocalGridConfig();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("保存表格列配置"), e, FailureAudience::Log);
        ShowInfo(QStringLiteral("保存单据列配置失败，请检查后重试！"));
        return;
    }
    // ShowGridColumnConfig asks Saved() and not the dialog result, so the flag has to be set
    // before the dialog ends. After a failed save the dialog stays open and the flag is left
    // alone.
    m_saved = true;
    accept();
}

void TFrmBillConfig::btnDefaultClick()
{
    if (!gridDialogLocal()->isOpen() || m_key.isEmpty())
        return;
    try {
        if (RestoreDefaultGridConfig(m_key)) {
            ShowInfo(QStringLiteral("单据列配置已恢复为默认配置！"));
            // The dialog stays open after a restore. The flag holds even if the user then leaves
            // with the close button, so the caller's grid is still updated.
            m_saved = true;
        }
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("还原默认表格列配置"), e, FailureAudience::User);
    }
}

void TFrmBillConfig::btnCloseClick()
{
    reject();
}

// Removes this machine's rows of the key and writes the file at once, without waiting for the save
// button. It does not set m_saved, so by itself it causes no reapplying to the caller's grid.
void TFrmBillConfig::Image1DblClick()
{
    data::MemTable *local = gridDialogLocal();
    if (m_key.isEmpty() || !local->isOpen())
        return;
    try {
        {
            const data::ControlsDisabled off(local);
            // Only rows of this key may be visible to the loop below, since the same table holds
            // the rows of other grids.
            FilterBillCfg(local, 0, m_key);
            while (!local->isEmpty()) {
                local->first();
                local->deleteCurrent();
            }
            SaveLocalGridConfig();
        }
        ShowInfo(QStringLiteral("数据列配置已删除，重新打开功能窗口自动加载初始配置！"));
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("删除本机表格列配置"), e, FailureAudience::User);
    }
}

void TFrmBillConfig::lbSaveAsDefaultClick()
{
    data::MemTable *local = gridDialogLocal();
    if (m_key.isEmpty() || !local->isOpen())
        return;
    ShowInfo(publishGridRows(local, m_key) ? QStringLiteral("已将当前列配置作为系统默认配置！")
                                           : QStringLiteral("将当前列配置设置为系统默认配置失败！"));
}

void TFrmBillConfig::lbSaveAsDefaultMouseEnter()
{
    gridDialogLinkColour(lbSaveAsDefault, Qt::red);
}

void TFrmBillConfig::lbSaveAsDefaultMouseLeave()
{
    gridDialogLinkColour(lbSaveAsDefault, Qt::blue);
}

// accept() and reject() both end up in QDialog's done(), so this one override releases the table
// for saving and closing alike.
void TFrmBillConfig::done(int result)
{
    FormClose();
    TZKRForm::done(result);
}

// Runs once per dialog object: done() calls it first and the destructor again. LoadColumns does
// not reset m_closed, so a dialog that has ended must not be loaded again; create a new one.
void TFrmBillConfig::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Unsaved edits are dropped: the next use reads the table from the file again.
    cxGrid1->setModel(nullptr);
    // The model reads the table, so it goes before the table is unsorted and closed, and the view
    // lets go of it before that.
    m_model.reset();
    data::MemTable *local = gridDialogLocal();
    try {
        local->setSort({});
        local->close();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("关闭本机表格列配置"), e, FailureAudience::Log);
    }
}

// Turns raw mouse events into the handlers above. Events of the label are passed on after
// handling, while the double click on the image and the moves and release of a running drag are
// swallowed.
bool TFrmBillConfig::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        return true;
    }
    if (watched == lbSaveAsDefault) {
        if (event->type() == QEvent::Enter)
            lbSaveAsDefaultMouseEnter();
        else if (event->type() == QEvent::Leave)
            lbSaveAsDefaultMouseLeave();
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            lbSaveAsDefaultClick();
    }
    if (watched == cxGrid1->viewport()) {
        // A row is dragged with the left button; the row under the mouse is focused meanwhile.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        // The press is only noted and still reaches the view, which selects the row as usual; the
        // drag starts from that row.
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_pressed = true;
                m_dragging = false;
                m_pressPos = mouse->position().toPoint();
            }
            break;
        case QEvent::MouseMove:
            // A move event reports held buttons in buttons(); its button() is always NoButton.
            if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
                break;
            // The mouse has to travel the platform's drag distance first, so that a slightly shaky
            // click does not reorder columns.
            if (!m_dragging &&
                (mouse->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                m_dragging = true;
                cxGrid1DBTableView1StartDrag();
            }
            if (m_dragging) {
                const QModelIndex under = cxGrid1->indexAt(mouse->position().toPoint());
                if (under.isValid())
                    gridDialogLocal()->setCurrentRow(under.row());
                // Keeps the view from handling the same move as a selection change of its own.
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging && mouse->button() == Qt::LeftButton) {
                m_pressed = m_dragging = false;
                const QPoint pos = mouse->position().toPoint();
                // The empty area below the last row lies within the viewport but holds no row, so
                // a release there counts as outside.
                const bool inside = cxGrid1DBTableView1DragOver(pos) && cxGrid1->indexAt(pos).isValid();
                // Released outside, nothing is renumbered and the focus returns to the grabbed
                // row; m_dragStart counts from 1 and setCurrentRow from 0.
                if (inside)
                    cxGrid1DBTableView1EndDrag(true);
                else if (m_dragStart > 0)
                    gridDialogLocal()->setCurrentRow(m_dragStart - 1);
                return true;
            }
            m_pressed = false;
            break;
        default:
            break;
        }
    }
    return TZKRForm::eventFilter(watched, event);
}

void ShowGridColumnConfig(const QString &key, QTableView *view)
{
    auto dialog = std::make_unique<TFrmBillConfig>();
    QCoreApplication::processEvents();
    dialog->LoadColumns(key, view);
    dialog->exec();
    // Read before the dialog is destroyed. The reset then guarantees that the shared table is
    // closed and unsorted before ApplyGridColumnConfig runs.
    const bool saved = dialog->Saved();
    dialog.reset();
    if (!saved)
        return;
    QCoreApplication::processEvents();
    ApplyGridColumnConfig(key, view, true);
}

void ConfigureGridColumns(const QString &key, QTableView *view)
{
    if (!CheckRight(QStringLiteral("9008")))
        return;
    ShowGridColumnConfig(key, view);
}

} // namespace zelkor::client
