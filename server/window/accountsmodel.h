#pragma once
// AccountsModel: the account grid's rows (the account list, without the
// disabled rows when HideDB is set) and its drawing rules as roles: the status
// words of an unusable account in red, "√" for automatic backup, the 启用
// pictures, dates as "yyyy-mm-dd hh:mm", and each column's alignment.

#include "server/core/accountlist.h"

#include <QAbstractTableModel>
#include <QIcon>

namespace zelkor::server {

class AccountsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { IsUse, Name, FileName, Status, Version, AutoBackup, BackupDate, CreateDate, ConnName, ColumnCount };

    explicit AccountsModel(AccountList &list, QObject *parent = nullptr);

    // Reads the list again (after every command); hideDisabled applies HideDB.
    void reload(bool hideDisabled);
    // The account of a grid row; empty when there is none.
    QString accountName(int row) const;
    int rowOf(const QString &accountName) const;
    static int columnWidth(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    AccountList &m_list;
    std::vector<int> m_rows;  // indexes into the list
    QIcon m_on;
    QIcon m_off;
};

} // namespace zelkor::server
