// The memory tables' data source over the channel.
#include "client/framework/data/remotedataadapter.h"

#include "contract/dataparameters.h"

namespace zelkor::client {

void RemoteDataAdapter::getData(const QStringList &tableNames, const QList<data::TableRequest> &requests,
                                const ChunkSink &sink)
{
    // The table stream goes to the memory table while it still arrives.
    m_service.GetData.streamed(sink, contract::DataParameters::namesToContract(tableNames),
                               contract::DataParameters::requestsToContract(requests));
}

void RemoteDataAdapter::sqlGetData(const QString &sql, int maxRecords, const ChunkSink &sink)
{
    m_service.SQLGetData.streamed(sink, sql, true, maxRecords);
}

QByteArray RemoteDataAdapter::updateData(const QByteArray &delta)
{
    return m_service.UpdateData(delta);
}

} // namespace zelkor::client
