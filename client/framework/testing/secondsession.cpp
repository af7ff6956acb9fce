// A second operator's session on the same server, for tests of two operators.
#include "client/framework/testing/secondsession.h"

#include "testserver.h"

#include "platform/data/sqltext.h"

#include <QStringList>

namespace zelkor::client::testing {

namespace {

// A value as SQL text: numbers as they are, texts quoted.
QString literal(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
        return value.toString();
    default:
        return data::QuotedStr(value.toString());
    }
}

} // namespace

QString KeyCondition(const QVariantMap &key)
{
    QStringList parts;
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        parts << it.key() + QStringLiteral(" = ") + literal(it.value());
    return parts.join(QStringLiteral(" AND "));
}

SecondSession::SecondSession(quint16 port, const QString &account, int operId, const QString &password)
    : m_client(std::make_unique<server::testing::TestClient>(port)),
      m_adapter(std::make_unique<RemoteDataAdapter>(m_client->data, m_client->channel)),
      m_table(std::make_unique<data::MemTable>())
{
    try {
        m_loggedIn = m_client->logIn(account, operId, password);
    } catch (const std::exception &error) {
        qWarning("second session: the login failed: %s", error.what());
    }
}

SecondSession::~SecondSession() = default;

bool SecondSession::Read(const QString &dataset, const QVariantMap &key, Reading reading, const QVariantMap &params)
{
    // A table of its own for each read: no parameter of an earlier dataset stays behind.
    m_table = std::make_unique<data::MemTable>();
    m_table->setDataSource(m_adapter.get());
    m_table->setLogicalName(dataset);
    // A value named as a field that is no parameter of the dataset filters on that column.
    const QVariantMap request = reading == Reading::ByKey ? key : reading == Reading::ByParams ? params : QVariantMap();
    for (auto it = request.cbegin(); it != request.cend(); ++it)
        m_table->setParam(it.key(), it.value());
    m_table->open();
    return m_table->locate(key.keys(), key.values());
}

QVariant SecondSession::Value(const QString &field) const
{
    return m_table->value(field);
}

void SecondSession::Set(const QString &field, const QVariant &value)
{
    if (m_table->state() == data::MemTable::State::Browse)
        m_table->edit();
    m_table->setValue(field, value);
}

void SecondSession::Save()
{
    if (m_table->state() != data::MemTable::State::Browse)
        m_table->post();
    m_table->applyUpdates();
}

QVariantMap SecondSession::StoredRow(const QString &table, const QVariantMap &key)
{
    const data::DataTable rows = m_client->select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, KeyCondition(key)));
    QVariantMap row;
    if (rows.rows.isEmpty())
        return row;
    for (int field = 0; field < rows.fields.size(); ++field)
        row.insert(rows.fields[field].name.toUpper(), rows.rows.front().value(field));
    return row;
}

data::FieldList SecondSession::Columns(const QString &table)
{
    return m_client->select(QStringLiteral("SELECT FIRST 1 * FROM %1").arg(table)).fields;
}

void SecondSession::Execute(const QString &sql)
{
    m_client->data.SQLExecuteCommand(sql);
}

} // namespace zelkor::client::testing
