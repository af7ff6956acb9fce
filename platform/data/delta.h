#pragma once
// A delta: the changed rows of one or more datasets, posted by the client and
// returned by the server processed (generated keys and refreshed values in the
// new values, a status and a message per row). docs/datastream.md gives the bytes.

#include "platform/data/readstamp.h"
#include "platform/data/rowcodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zelkor::data {

enum class ChangeKind : quint8 { Insert = 1, Update = 2, Delete = 3 };
enum class ChangeStatus : quint8 { Pending = 0, Applied = 1, Failed = 2, Conflict = 3 };

struct DeltaChange {
    quint32 id = 0;            // the client's row number, unique within its dataset's delta
    ChangeKind kind = ChangeKind::Insert;
    ChangeStatus status = ChangeStatus::Pending;
    QString message;           // why it failed, empty otherwise
    Row oldValues;             // as read (update, delete); empty for an insert and once applied
    Row newValues;             // as posted (insert, update); empty for a delete
};

struct DatasetDelta {
    QString dataset;
    FieldList fields;
    QList<DeltaChange> changes;
    // When the old rows were read (the stamp of the read that gave the table
    // its rows, or the earliest of several); unknown when not from one read.
    ReadStamp stamp;
};

// The new rows of a decoded delta as they arrived. A processed row whose
// values are still the very ones decoded (shared, so nothing changed them:
// any change of a row's values gives it values of its own) is answered with
// the bytes it arrived in instead of being encoded again.
struct ArrivedRows {
    struct NewRow {
        Row values;          // shares the decoded new values
        qsizetype offset = 0;
        qsizetype size = 0;  // 0: the change carried no new row
        // Each value's bytes as they arrived (a text: its u32 count, then its
        // UTF-8), by field; they point into bytes below.
        RowCodec::ValueBytes valueBytes;
    };
    // The arrived bytes of the values of a change's new row, while values are
    // still the ones decoded from them; null otherwise.
    const RowCodec::ValueBytes *valueBytes(qsizetype dataset, qsizetype change, const Row &values) const;
    QByteArray bytes;
    QList<FieldList> fields;     // per dataset
    QList<QList<NewRow>> rows;   // per dataset, per change
};

class DeltaCodec {
public:
    static QByteArray encode(const QList<DatasetDelta> &deltas, const ArrivedRows *arrived = nullptr);
    // Throws DataError on anything truncated, over its caps or inconsistent.
    static QList<DatasetDelta> decode(const QByteArray &bytes, StreamLimits limits = {});
    // The same, noting the new rows as they arrived.
    static QList<DatasetDelta> decode(const QByteArray &bytes, ArrivedRows &arrived, StreamLimits limits = {});

private:
    static QList<DatasetDelta> decode(const QByteArray &bytes, ArrivedRows &arrived, const StreamLimits &limits,
                                      bool noteArrived);
};

} // namespace zelkor::data
