// The push of a customer that became a closed deal.
#include "client/customers/closedclientpush.h"

#include "client/customers/tclientdata.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/web/webdatasoap.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

namespace zelkor::client {

namespace {

// Sends a customer to the web service as JSON once a save has turned it into a closed deal. The
// caller's table is narrowed to that one customer, its row is turned into an object by field type,
// and the table's filter is put back on every way out. A failed push is logged and shown to the
// user but not thrown on.
nlohmann::json jsonValue(const data::FieldDef &field, const QVariant &value)
{
    // A null field stays in the object as a JSON null, so the set of members does not depend on
    // the row's values.
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (field.type) {
    case data::FieldType::SmallInt:
    case data::FieldType::Integer:
    case data::FieldType::LargeInt:
        return value.toLongLong();
    case data::FieldType::Float:
        return value.toDouble();
    case data::FieldType::Boolean:
        return value.toBool();
    case data::FieldType::Blob: {
        // MIME Base64: lines of 76 characters.
        const QByteArray base64 = value.toByteArray().toBase64();
        QByteArray lines;
        // The break goes before each line but the first, so none trails: 75 bytes make 100
        // characters, sent as 76, CRLF and 24.
        for (qsizetype at = 0; at < base64.size(); at += 76) {
            if (at > 0)
                lines += "\r\n";
            lines += base64.mid(at, 76);
        }
        return lines.toStdString();
    }
    case data::FieldType::DateTime:
    case data::FieldType::Date: {
        // The stored wall-clock time is local time; the number is UTC milliseconds.
        const QDateTime stored = value.toDateTime();
        // Date and time are taken apart and rebuilt so that any time zone the stored value carries
        // is ignored. On a machine at UTC+8, 1970-01-01 08:00 gives 0.
        return QDateTime(stored.date(), stored.time(), Qt::LocalTime).toMSecsSinceEpoch();
    }
    default:
        return value.toString().toStdString();
    }
}

} // namespace

QByteArray ClientJson(const data::MemTable *table)
{
    nlohmann::json object = nlohmann::json::object();
    const data::FieldList &fields = table->fields();
    for (int i = 0; i < fields.size(); ++i)
        object[fields[i].name.toStdString()] = jsonValue(fields[i], table->value(table->currentRow(), i));
    // Compact, with characters beyond ASCII as they are.
    return QByteArray::fromStdString(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void PushClosedClient(data::MemTable *clients, int clientId, const QString &loadedState)
{
    const QString closed = ClosedClientState();
    const data::ControlsDisabled off(clients);
    // The saved customer alone, whatever filter the list has set.
    const QString savedFilter = clients->filter();
    const bool savedFiltered = clients->filtered();
    // Declared after the controls were disabled, this is destroyed before they are enabled again,
    // so the narrowed table is not shown. The customer is located last, once the old filter
    // decides which rows can be found.
    struct RestoreFilter {
        data::MemTable *table;
        QString filter;
        bool filtered;
        int id;
        ~RestoreFilter()
        {
            table->setFiltered(false);
            table->setFilter(filter);
            table->setFiltered(filtered);
            table->locate({QStringLiteral("CLIENTID")}, {id});
        }
    } restore{clients, savedFilter, savedFiltered, clientId};
    clients->setFiltered(false);
    clients->setFilter(QStringLiteral(" ClientID = ") + QString::number(clientId));
    clients->setFiltered(true);
    // The empty test comes first because the state is read from the current row. A customer loaded
    // as a closed deal is not pushed again.
    if (clients->isEmpty() || loadedState == closed || clients->value(QStringLiteral("CLIENTSTATE")).toString() != closed)
        return;
    try {
        // The JSON is built inside the try, so a failing conversion is reported like a failing
        // call.
        webdatasoap::PushClientInfo(QString::fromUtf8(ClientJson(clients)));
    } catch (const std::exception &error) {
        // The customer stays saved; the next save of this card tries again.
        ReportFailure(QStringLiteral("推送成交客户"), error, FailureAudience::Log);
        ShowWarning(QStringLiteral("该客户状态由[") + loadedState + QStringLiteral("]转为[") + closed +
                    QStringLiteral("]，导入接口失败！") + QChar(13) + QStringLiteral("请检查Web服务配置是否正确或者Web服务器是否启动！"));
    }
}

} // namespace zelkor::client
