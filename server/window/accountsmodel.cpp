// The account grid's model.
#include "server/window/accountsmodel.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

namespace zelkor::server {

namespace {
// Feeds the account grid from a list it does not own: reload() fills m_rows with indexes into
// m_list.rows, and lookups go from the grid row through m_rows to the AccountRow. Cell contents
// are read from the list at the moment of painting, but added, removed or newly disabled accounts
// appear only after reload(). The table of column specs is indexed by the Column enum and supplies
// titles, widths and alignment.
struct AccountColumnSpec {
    const char16_t *title;
    int width;
    bool centred;
};
// The entries stand in the order of AccountsModel::Column. A new column needs its entry at the
// same place, or titles, widths and alignment shift against the data.
const AccountColumnSpec kAccountColumns[] = {
    {u"启用", 38, true},       {u"账套名称", 107, false},  {u"账套数据库文件", 250, false},
    {u"账套状态", 82, true},   {u"账套版本", 82, true},    {u"自动备份", 82, true},
    {u"上次备份时间", 135, true}, {u"创建日期", 135, true}, {u"数据连接名", 80, true},
};

QString accountDateText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}
} // namespace

AccountsModel::AccountsModel(AccountList &list, QObject *parent)
    : QAbstractTableModel(parent),
      m_list(list),
      m_on(QIcon::fromTheme(QStringLiteral("emblem-default"), qApp->style()->standardIcon(QStyle::SP_DialogApplyButton))),
      m_off(QIcon::fromTheme(QStringLiteral("process-stop"), qApp->style()->standardIcon(QStyle::SP_DialogCancelButton)))
{
}

void AccountsModel::reload(bool hideDisabled)
{
    // The reset makes attached views drop their selection and current row, so a caller that wants
    // to keep the row must remember the account name first.
    beginResetModel();
    m_rows.clear();
    for (std::size_t i = 0; i < m_list.rows.size(); ++i) {
        // With three accounts of which the second is disabled, hiding gives m_rows = {0, 2}, so
        // grid row 1 is list row 2.
        if (!hideDisabled || m_list.rows[i].isEnabled())
            m_rows.push_back(int(i));
    }
    endResetModel();
}

QString AccountsModel::accountName(int row) const
{
    // The last test covers a list that has become shorter since reload(): an index past its end
    // gives an empty name.
    if (row < 0 || row >= int(m_rows.size()) || m_rows[std::size_t(row)] >= int(m_list.rows.size()))
        return {};
    return m_list.rows[std::size_t(m_rows[std::size_t(row)])].accountName;
}

int AccountsModel::rowOf(const QString &accountName) const
{
    // Compares without regard to case and returns the first match; an account hidden by reload()
    // is not found.
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (this->accountName(r).compare(accountName, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

int AccountsModel::columnWidth(int column)
{
    return column >= 0 && column < ColumnCount ? kAccountColumns[column].width : 80;
}

int AccountsModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AccountsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AccountsModel::data(const QModelIndex &index, int role) const
{
    // Repeats the test of accountName() for indexes that the list has outgrown downwards since
    // reload().
    if (!index.isValid() || index.row() >= int(m_rows.size()) || m_rows[std::size_t(index.row())] >= int(m_list.rows.size()))
        return {};
    const AccountRow &row = m_list.rows[std::size_t(m_rows[std::size_t(index.row())])];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case IsUse: return QString();  // the picture only
        case Name: return row.accountName;
        case FileName: return row.accountFileName;
        case Status: return row.status;
        case Version: return row.accountVer;
        case AutoBackup: return row.autoBackup == 1 ? QStringLiteral("√") : QString();
        case BackupDate: return accountDateText(row.backupDate);
        case CreateDate: return accountDateText(row.createDate);
        case ConnName: return row.connName;
        }
        return {};
    case Qt::DecorationRole:
        if (column == IsUse)
            return row.isUse == 1 ? m_on : m_off;
        return {};
    case Qt::ForegroundRole:
        if (column == Status
            && (row.status == AccountStatus::kFileMissing || row.status == AccountStatus::kCannotConnect
                || row.status == AccountStatus::kNeedsUpgrade))
            return QColor(Qt::red);
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (kAccountColumns[column].centred ? Qt::AlignHCenter : Qt::AlignLeft));
    case Qt::UserRole:
        // The raw value behind the picture, given for whichever column is asked, since the IsUse
        // column has no text.
        return row.isUse;
    }
    return {};
}

QVariant AccountsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf16(kAccountColumns[section].title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zelkor::server
