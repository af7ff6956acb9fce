// A view that keeps its rows while the client is not logged in.
#include "client/framework/forms/keptgridrows.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>

namespace zelkor::client {

namespace {
const QString kNote = QStringLiteral("未连接，数据可能不是最新的");
// How often a read put off by an open window looks again.
constexpr int kRetryMs = 300;
} // namespace

struct KeptGridRows::Kept {
    data::MemTable::KeptRows rows;
};

KeptGridRows::KeptGridRows(QAbstractItemView *view, std::function<void()> readAgain, QObject *parent)
    : QObject(parent), m_view(view), m_readAgain(std::move(readAgain)), m_kept(std::make_unique<Kept>())
{
    if (DM)
        connect(DM, &TDM::disconnectedStateEntered, this, [this] { QTimer::singleShot(0, this, [this] { giveBack(); }); });
    connect(&LoggedInAgainEvents::Instance(), &LoggedInAgainEvents::loggedInAgain, this, [this] { readAgainAfterLogin(); });
}

KeptGridRows::~KeptGridRows() = default;

data::MemTable *KeptGridRows::tableOfView() const
{
    if (auto *grid = qobject_cast<widgets::DataGrid *>(m_view))
        return grid->table();
    if (auto *tree = qobject_cast<widgets::DataTreeList *>(m_view))
        return tree->table();
    return nullptr;
}

void KeptGridRows::Watch()
{
    // The view's own model: while it resets, the selection it shows is the reset's, not the person's.
    if (QAbstractItemModel *model = m_view->model(); model != m_model) {
        for (const QMetaObject::Connection &each : std::as_const(m_modelConnections))
            disconnect(each);
        m_modelConnections.clear();
        m_model = model;
        // A grid's model is the first to hear of its table's reset: whatever
        // the window's own handlers of the reset do (or fail to do) after it,
        // the grid's rows are kept and its note shown.
        const bool grid = qobject_cast<widgets::DataGrid *>(m_view);
        if (model) {
            m_modelConnections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_resetting = true; })
                               << connect(model, &QAbstractItemModel::modelReset, this, [this, grid] {
                                      m_resetting = false;
                                      if (grid && m_table && tableOfView() == m_table)
                                          afterReset();
                                  });
        }
        // A tree follows its table's row, which says what the person chose; a grid's selection says more.
        QItemSelectionModel *selection = m_view->selectionModel();
        if (grid && selection) {
            m_modelConnections << connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { noteChoice(); })
                               << connect(selection, &QItemSelectionModel::currentRowChanged, this, [this] { noteChoice(); });
        }
    }
    data::MemTable *table = tableOfView();
    if (!table || m_table == table)
        return;
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    m_oldReads = table->readCount();
    m_kept->rows = table->keepRows();
    m_chosen = RowsByKey();
    noteChoice();
    if (!qobject_cast<widgets::DataGrid *>(m_view))
        connect(table, &data::MemTable::tableReset, this, [this] { afterReset(); });
    connect(table, &data::MemTable::currentRowChanged, this, [this] { noteChoice(); });
}

void KeptGridRows::noteChoice()
{
    if (m_resetting || m_givingBack || !m_table || !m_table->isOpen() || m_table->isEmpty())
        return;
    const RowsByKey now(m_table, qobject_cast<widgets::DataGrid *>(m_view) ? m_view->selectionModel() : nullptr,
                        m_keyFields ? m_keyFields() : QStringList());
    if (!now.isEmpty())
        m_chosen = now;
}

void KeptGridRows::afterReset()
{
    m_resetting = false;
    const bool disconnected = DM && DM->Disconnected();
    if (m_table->isOpen()) {
        // A read while connected is fresh; the rows given back stay old until then.
        if (!disconnected) {
            m_kept->rows = m_table->keepRows();
            // A read after the login (of kept rows, the read again with the
            // filters it sets after, or the action that runs again): the person
            // stays on what he chose.
            if (m_old || m_readingAgain || RunningAgain())
                restoreChoice();
            // A redraw is no read: old rows a save changed (a delete run again
            // after the login) or sorted stay old until the list reads.
            if (m_table->readCount() != m_oldReads)
                showOld(false);
            return;
        }
        // Rows shown while the client is not logged in are old (a read that
        // failed put them back, or the window filled them from what the
        // client holds), on what the person chose in them.
        if (!m_old)
            m_kept->rows = m_table->keepRows();
        if (m_old || !m_table->isEmpty())
            showOld(true);
        restoreChoice();
        return;
    }
    // Closed for a read that may fail: once the failure is known, the rows come back.
    if (disconnected)
        QTimer::singleShot(0, this, [this] { giveBack(); });
}

void KeptGridRows::restoreChoice()
{
    // A card open over the view saves into its table, which resets it with
    // the rows it merged: the card stays on its record.
    if (const QWidget *modal = QApplication::activeModalWidget();
        modal && modal != m_view->window() && modal->inherits("zelkor::client::TZKRDataInfo"))
        return;
    // A card edits the view's own table (a new record, typing not yet
    // stored): moving its current row would take the card off its record.
    if (m_table->state() != data::MemTable::State::Browse || m_table->hasPendingChanges())
        return;
    const RowsByKey chosen = m_chosen;
    try {
        chosen.restore(m_table, qobject_cast<widgets::DataGrid *>(m_view) ? m_view->selectionModel() : nullptr);
    } catch (const std::exception &error) {
        // The details of the chosen row could not follow it; they keep what they show.
        ReportFailure(QStringLiteral("读取明细"), error, FailureAudience::Log);
    }
}

void KeptGridRows::giveBack()
{
    if (!m_table || tableOfView() != m_table || !DM || !DM->Disconnected())
        return;
    // A read under way (the table's controls off) announces its end; the rows come back then.
    if (m_table->controlsDisabled())
        return;
    // Rows still shown are kept as they are; they may be old now. So may an
    // empty list: a record added meanwhile shows once it reads after the login.
    if (m_table->isOpen()) {
        showOld(true);
        return;
    }
    if (!m_kept->rows.wasOpen())
        return;
    // What the window does when its rows change is its own; a failure of it stays in the log.
    RunBackground(QStringLiteral("保留未连接时的列表数据"), [this] {
        {
            // The rows of the last read (on the records the person had chosen since, see afterReset).
            const QScopedValueRollback<bool> givingBack(m_givingBack, true);
            m_table->restoreRows(m_kept->rows);
        }
        showOld(true);
    });
}

void KeptGridRows::MarkOld()
{
    showOld(true);
}

void KeptGridRows::showOld(bool old)
{
    // Rows shown as old stay old until the table reads rows anew.
    if (old && m_table)
        m_oldReads = m_table->readCount();
    if (old == m_old)
        return;
    m_old = old;
    showNote(old ? kNote : QString());
}

void KeptGridRows::showNote(const QString &note)
{
    if (auto *grid = qobject_cast<widgets::DataGrid *>(m_view)) {
        grid->setFooterNote(note);
        return;
    }
    // A tree has no footer: the note lies along its bottom edge.
    if (!m_note) {
        m_note = new QLabel(m_view);
        m_note->setObjectName(QStringLiteral("keptRowsNote"));
        m_note->setAutoFillBackground(true);
        m_note->setBackgroundRole(QPalette::ToolTipBase);
        m_note->setForegroundRole(QPalette::ToolTipText);
        m_note->setMargin(2);
        m_note->setWordWrap(true);
        m_view->installEventFilter(this);
    }
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    placeNote();
}

void KeptGridRows::placeNote()
{
    if (!m_note || !m_note->isVisible())
        return;
    const QRect rows = m_view->viewport()->geometry();
    const int height = m_note->heightForWidth(rows.width());
    m_note->setGeometry(rows.left(), rows.bottom() + 1 - height, rows.width(), height);
    m_note->raise();
}

bool KeptGridRows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeNote();
    return QObject::eventFilter(watched, event);
}

void KeptGridRows::readAgainAfterLogin()
{
    // After the action that logged in has run again: a list that was old at
    // the login is old still unless it read since (its 查询 read the rows
    // anew); what the action wrote into its rows (a delete, a card's save)
    // redrew them and is no read.
    QTimer::singleShot(0, this, [this] {
        if (!m_old || !m_readAgain || (DM && DM->Disconnected()))
            return;
        // A picker that is not showing reads when it is opened next.
        if (!m_view->window()->isVisible())
            return;
        // A window is open over the list (a card on its own table, a question
        // about its rows): what it shows and holds comes first; the rows are
        // read once it has closed.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_view->window()) {
            QTimer::singleShot(kRetryMs, this, [this] { readAgainAfterLogin(); });
            return;
        }
        const QScopedValueRollback<bool> reading(m_readingAgain, true);
        RunBackground(QStringLiteral("登录后重新读取列表"), m_readAgain);
    });
}

} // namespace zelkor::client
