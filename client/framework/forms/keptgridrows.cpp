// A grid that keeps its rows while the client is not logged in.
#include "client/framework/forms/keptgridrows.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QHeaderView>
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

KeptGridRows::KeptGridRows(widgets::DataGrid *grid, std::function<void()> readAgain, QObject *parent)
    : QObject(parent), m_grid(grid), m_readAgain(std::move(readAgain)), m_kept(std::make_unique<Kept>())
{
    if (DM)
        connect(DM, &TDM::disconnectedStateEntered, this, [this] { QTimer::singleShot(0, this, [this] { giveBack(); }); });
    connect(&LoggedInAgainEvents::Instance(), &LoggedInAgainEvents::loggedInAgain, this, [this] { readAgainAfterLogin(); });
}

KeptGridRows::~KeptGridRows() = default;

void KeptGridRows::Watch()
{
    data::MemTable *table = m_grid->table();
    if (!table || m_table == table)
        return;
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    m_kept->rows = table->keepRows();
    connect(table, &data::MemTable::tableReset, this, [this] { afterReset(); });
}

QString KeptGridRows::CountText() const
{
    const QString count = m_table ? QString::number(m_table->rowCount()) : QString();
    return m_old ? count + QStringLiteral("（") + kNote + QStringLiteral("）") : count;
}

void KeptGridRows::afterReset()
{
    const bool disconnected = DM && DM->Disconnected();
    if (m_table->isOpen()) {
        // A read while connected is fresh; the rows given back stay old until then.
        if (!disconnected) {
            m_kept->rows = m_table->keepRows();
            showOld(false);
        } else if (!m_old) {
            m_kept->rows = m_table->keepRows();
        }
        return;
    }
    // Closed for a read that may fail: once the failure is known, the rows come back.
    if (disconnected)
        QTimer::singleShot(0, this, [this] { giveBack(); });
}

void KeptGridRows::rememberWidth(int column)
{
    m_noteColumn = column;
    m_noteColumnWidth = column >= 0 ? m_grid->horizontalHeader()->sectionSize(column) : 0;
}

void KeptGridRows::giveBack()
{
    if (!m_table || m_grid->table() != m_table || !DM || !DM->Disconnected())
        return;
    // The width before anything says the rows are old (a count that carries
    // the note widens its column too).
    if (m_noteField.isEmpty() && m_noteColumn < 0) {
        const QHeaderView *header = m_grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!m_grid->isColumnHidden(column) && column < m_table->fields().size()) {
                rememberWidth(column);
                break;
            }
        }
    }
    // Rows still shown are kept as they are; they may be old now.
    if (m_table->isOpen()) {
        if (!m_old && !m_table->isEmpty()) {
            m_old = true;
            showOld(true);
        }
        return;
    }
    if (!m_kept->rows.wasOpen())
        return;
    // What the window does when its rows change is its own; a failure of it stays in the log.
    RunBackground(QStringLiteral("保留未连接时的列表数据"), [this] {
        m_old = true;
        m_table->restoreRows(m_kept->rows);
        showOld(true);
    });
}

void KeptGridRows::showOld(bool old)
{
    if (!old) {
        m_old = false;
        if (!m_noteField.isEmpty()) {
            const bool counted = m_noteField.compare(m_countColumn, Qt::CaseInsensitive) == 0;
            m_grid->setFooterText(m_noteField, counted ? CountText() : m_noteBefore);
            m_grid->setFooterVisible(m_footerWasVisible);
            m_noteField.clear();
        }
        if (m_noteColumn >= 0)
            m_grid->horizontalHeader()->resizeSection(m_noteColumn, m_noteColumnWidth);
        m_noteColumn = -1;
        return;
    }
    // The note goes below the first column shown (after the count, where it is that one).
    QString field;
    int fieldColumn = -1;
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int visual = 0; visual < header->count() && field.isEmpty(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!m_grid->isColumnHidden(column) && column < m_table->fields().size()) {
            field = m_table->fields()[column].name;
            fieldColumn = column;
        }
    }
    if (field.isEmpty())
        return;
    if (m_noteField.isEmpty()) {
        m_footerWasVisible = m_grid->footerVisible();
        m_noteBefore = m_grid->footerText(field);
        if (m_noteColumn != fieldColumn)
            rememberWidth(fieldColumn);
    }
    m_noteField = field;
    const bool counted = field.compare(m_countColumn, Qt::CaseInsensitive) == 0;
    m_grid->setFooterText(field, counted ? CountText() : kNote);
    m_grid->setFooterVisible(true);
}

void KeptGridRows::readAgainAfterLogin()
{
    // After the action that logged in has run again (its 查询 reads the rows anew).
    QTimer::singleShot(0, this, [this] {
        if (!m_old || !m_readAgain || (DM && DM->Disconnected()))
            return;
        // A window is open over the list (a card on its own table, a question
        // about its rows): what it shows and holds comes first; the rows are
        // read once it has closed.
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(kRetryMs, this, [this] { readAgainAfterLogin(); });
            return;
        }
        RunBackground(QStringLiteral("登录后重新读取列表"), m_readAgain);
    });
}

} // namespace zelkor::client
