#pragma once
// ClientsModel: the connected-client grid's rows, a copy of the connected-client
// list taken on the window's thread whenever the list changes.

#include "server/core/connectedclients.h"

#include <QAbstractTableModel>

#include <vector>

namespace zelkor::server {

class ClientsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { LoginIp, UserName, AccountName, LoginDate, ClientType, ColumnCount };

    explicit ClientsModel(const ConnectedClients &clients, QObject *parent = nullptr);
    void reload();
    const std::vector<ClientRow> &rows() const { return m_rows; }
    static int columnWidth(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ConnectedClients &m_clients;
    std::vector<ClientRow> m_rows;
};

} // namespace zelkor::server
