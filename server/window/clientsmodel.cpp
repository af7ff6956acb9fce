// The connected-client grid's model.
#include "server/window/clientsmodel.h"

namespace zelkor::server {

namespace {
// Shows a snapshot of the connected clients: reload() copies the list into m_rows, and the other
// methods read only that copy. A client that comes or goes therefore changes nothing in the grid
// until the next reload(), and row numbers hold until then.
struct ClientColumnSpec {
    const char16_t *title;
    int width;
    bool centred;
};
// One entry per value of ClientsModel::Column, in the same order, because the enum value is the
// index.
const ClientColumnSpec kClientColumns[] = {
    {u"客户端IP", 150, true}, {u"登录用户", 120, true}, {u"连接帐套", 160, false},
    {u"登录时间", 150, true}, {u"登录设备", 120, false},
};
} // namespace

ClientsModel::ClientsModel(const ConnectedClients &clients, QObject *parent)
    : QAbstractTableModel(parent), m_clients(clients)
{
}

void ClientsModel::reload()
{
    // The reset clears the view's current row; the window finds it again by session id, as row
    // numbers may have moved.
    beginResetModel();
    m_rows = m_clients.rows();
    endResetModel();
}

int ClientsModel::columnWidth(int column)
{
    return column >= 0 && column < ColumnCount ? kClientColumns[column].width : 80;
}

int ClientsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ClientsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ClientsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ClientRow &row = m_rows[std::size_t(index.row())];
    // Answered before the role filter below, which lets only display text through.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (kClientColumns[index.column()].centred ? Qt::AlignHCenter : Qt::AlignLeft));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case LoginIp: return row.loginIp;
    case UserName: return row.userName;
    case AccountName: return row.accountName;
    // An invalid login time leaves the cell empty.
    case LoginDate: return row.loginDate.isValid() ? row.loginDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    case ClientType: return row.clientType;
    }
    return {};
}

QVariant ClientsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall through to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf16(kClientColumns[section].title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zelkor::server
