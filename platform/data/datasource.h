#pragma once
// Where a memory table reads its rows from and posts its changes to. The
// client's remote adapter implements it over the RPC channel; tests and
// server-side tools use InProcessDataSource over the data service itself.

#include "platform/data/dataparameter.h"

#include <QByteArray>
#include <QStringList>

#include <exception>
#include <functional>

namespace zelkor::data {

class DataSource {
public:
    using ChunkSink = std::function<void(const QByteArray &chunk)>;

    virtual ~DataSource() = default;

    // Table-stream bytes of the named datasets, handed on chunk by chunk as they arrive.
    virtual void getData(const QStringList &tableNames, const QList<TableRequest> &requests, const ChunkSink &sink) = 0;
    // Table-stream bytes of a raw SELECT.
    virtual void sqlGetData(const QString &sql, int maxRecords, const ChunkSink &sink) = 0;
    // Posts a delta; answers the processed delta. Throws when any row failed.
    virtual QByteArray updateData(const QByteArray &delta) = 0;
    // After updateData threw: when the failure left the delta in doubt (it
    // was sent, its answer lost, so the server may have applied it), answer is
    // called with the processed delta once the delta has been settled, and
    // true comes back; false when nothing of it was applied or can be.
    using LaterAnswer = std::function<void(const QByteArray &processed)>;
    virtual bool answerLater(const std::exception &failure, LaterAnswer answer)
    {
        Q_UNUSED(failure);
        Q_UNUSED(answer);
        return false;
    }
};

} // namespace zelkor::data
