// The memory tables' data source over the channel.
#include "client/framework/remotedataadapter.h"

namespace zelkor::client {

// Passes the memory tables' reads and updates on to the service, converting their request types to
// the contract's types on the way. Both reads hand the caller's sink to a streamed call, so the
// data goes straight to it and the methods return nothing. An update sends the delta in one call
// and returns the service's answer bytes unchanged. getData uses toContract for the parameters of
// each request.
contract::DataParameterArray RemoteDataAdapter::toContract(const data::DataParameterList &parameters)
{
    contract::DataParameterArray out;
    for (const data::DataParameter &p : parameters)
        out.push_back(contract::DataParameter{p.name, p.value});
    return out;
}

void RemoteDataAdapter::getData(const QStringList &tableNames, const QList<data::TableRequest> &requests,
                                const ChunkSink &sink)
{
    contract::StringArray names;
    for (const QString &name : tableNames)
        names.push_back(name);
    contract::TableRequestInfoArray infos;
    for (const data::TableRequest &r : requests)
        infos.push_back(contract::TableRequestInfo{r.userFilter, r.includeSchema, r.maxRecords, toContract(r.parameters)});
    // The table stream goes to the memory table while it still arrives.
    m_service.GetData.streamed(sink, names, infos);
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
