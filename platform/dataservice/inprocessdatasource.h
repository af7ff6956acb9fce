#pragma once
// A data source that calls the data service in the same process, on one
// connection: used by tests of memory tables and by server-side tools.

#include "platform/data/datasource.h"
#include "platform/dataservice/dataservice.h"

#include <QStringList>

namespace zelkor::data {

class InProcessDataSource : public DataSource {
public:
    InProcessDataSource(const Schema &schema, db::Attachment &connection) : m_service(schema, connection) {}

    void getData(const QStringList &tableNames, const QList<TableRequest> &requests, const ChunkSink &sink) override
    {
        m_service.getData(tableNames, requests, sink);
    }
    void sqlGetData(const QString &sql, int maxRecords, const ChunkSink &sink) override
    {
        m_service.sqlGetData(sql, maxRecords, sink);
    }
    QByteArray updateData(const QByteArray &delta) override
    {
        UpdateResult result = m_service.updateData(delta);
        m_changed += result.changedDatasets;
        return result.processedDelta;
    }

    // Datasets whose saves were announced, in order (what the server would send as events).
    const QStringList &announcedChanges() const { return m_changed; }
    DataService &service() { return m_service; }

private:
    DataService m_service;
    QStringList m_changed;
};

} // namespace zelkor::data
