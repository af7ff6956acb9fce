#pragma once
// RemoteDataAdapter: the memory tables' data source over the channel. Schema
// tables read their logical tables with GetData and post their deltas with
// UpdateData; raw-SQL tables read with SQLGetData. Every call goes through the
// data module's DataService proxy, so its failures reach the data module's
// failure handling like any other call. Reads hand the table stream to the
// table chunk by chunk as it arrives, so loading overlaps receiving. A delta
// whose answer was lost takes it from the channel once the channel settles it.

#include "contract/tdataservice_proxy.h"
#include "platform/data/datasource.h"
#include "platform/rpc/clientchannel.h"

namespace zelkor::client {

class RemoteDataAdapter : public data::DataSource
{
public:
    RemoteDataAdapter(contract::TDataService_Proxy &service, rpc::ClientChannel &channel)
        : m_service(service), m_channel(channel)
    {
    }

    void getData(const QStringList &tableNames, const QList<data::TableRequest> &requests,
                 const ChunkSink &sink) override;
    void sqlGetData(const QString &sql, int maxRecords, const ChunkSink &sink) override;
    QByteArray updateData(const QByteArray &delta) override;
    bool answerLater(const std::exception &failure, LaterAnswer answer) override;

private:
    contract::TDataService_Proxy &m_service;
    rpc::ClientChannel &m_channel;
};

} // namespace zelkor::client
