#pragma once
// SecondSession: a second operator at another desk, in the test process. It
// has a TCP connection of its own to the same real server, logs in as its own
// operator, and reads and saves rows of the server's logical tables through
// the contract's data service, as the desktop client's memory tables do: a
// second real client session, never a write behind the server's back. The
// tests of two operators on one record let it change a row under an open
// window and read what the server stored.

#include "client/framework/data/remotedataadapter.h"
#include "platform/data/memtable.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace zelkor::server::testing {
class TestClient;
}

namespace zelkor::client::testing {

class SecondSession
{
public:
    // Connects to the server on the loopback port and logs in to the account
    // as the operator; ok() says whether it did.
    SecondSession(quint16 port, const QString &account, int operId, const QString &password);
    ~SecondSession();
    SecondSession(const SecondSession &) = delete;
    SecondSession &operator=(const SecondSession &) = delete;

    bool ok() const { return m_loggedIn; }

    // Reads the row of the dataset whose key fields hold the values of key;
    // false when there is none. A dataset that declares parameters is read
    // with params (as the window that shows the row reads it), one that takes
    // no condition whole, any other by conditions on the key. The session
    // edits that row until the next Read.
    enum class Reading { ByKey, ByParams, Whole };
    bool Read(const QString &dataset, const QVariantMap &key, Reading reading = Reading::ByKey, const QVariantMap &params = {});
    // The read row's value of the field (with what Set gave it since).
    QVariant Value(const QString &field) const;
    // Sets the field of the read row; Save sends it.
    void Set(const QString &field, const QVariant &value);
    // Sends the changes as the client's memory tables do (UpdateData); throws
    // what the server answers when it refuses them.
    void Save();
    // The read table, its fields among them.
    const data::MemTable &Table() const { return *m_table; }

    // What the server holds now in the table's row of that key: every column,
    // by its name in upper case (empty when there is no such row).
    QVariantMap StoredRow(const QString &table, const QVariantMap &key);
    // The table's columns, as the server describes them.
    data::FieldList Columns(const QString &table);
    // Has the server run one statement for this session, for the tables that
    // no dataset writes (the windows that keep them write them that way too).
    void Execute(const QString &sql);

private:
    std::unique_ptr<server::testing::TestClient> m_client;
    std::unique_ptr<RemoteDataAdapter> m_adapter;
    std::unique_ptr<data::MemTable> m_table;
    bool m_loggedIn = false;
};

// A condition on every field of key ("CLASSIFY = '办公类别' AND CODE = '31'").
QString KeyCondition(const QVariantMap &key);

} // namespace zelkor::client::testing
