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

bool RemoteDataAdapter::answerLater(const std::exception &failure, LaterAnswer answer)
{
    const auto *error = dynamic_cast<const rpc::RpcError *>(&failure);
    if (!error || error->writeInDoubt().isEmpty())
        return false;
    m_channel.whenSettled(error->writeInDoubt(), [answer = std::move(answer)](const std::vector<rpc::Value> &values) {
        // UpdateData answers its processed delta as its result.
        if (!values.empty())
            answer(values.front().bytes());
    });
    return true;
}

} // namespace zelkor::client
