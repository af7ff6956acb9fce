// Delta encoding.
#include "platform/data/delta.h"

#include <QSet>

namespace zelkor::data {

namespace {

const char kDeltaMagic[4] = {'Z', 'D', 'D', '1'};

// An applied change answers only what the database now holds: the client has
// the old values itself, so the processed delta does not carry them back.
bool hasOld(const DeltaChange &change)
{
    return change.kind != ChangeKind::Insert && change.status != ChangeStatus::Applied;
}
bool hasNew(const DeltaChange &change) { return change.kind != ChangeKind::Delete; }

void writeChange(ByteWriter &out, const FieldList &fields, const DeltaChange &change)
{
    out.u32(change.id);
    out.u8(static_cast<quint8>(change.kind));
    out.u8(static_cast<quint8>(change.status));
    out.str32(change.message);
    if (hasOld(change))
        RowCodec::writeRow(out, fields, change.oldValues);
    if (hasNew(change))
        RowCodec::writeRow(out, fields, change.newValues);
}

DeltaChange readChange(ByteReader &in, const FieldList &fields, const StreamLimits &limits)
{
    DeltaChange change;
    change.id = in.u32();
    const quint8 kind = in.u8();
    const quint8 status = in.u8();
    if (kind < 1 || kind > 3)
        throw DataError(QStringLiteral("change %1 has unknown kind %2").arg(change.id).arg(kind));
    if (status > 3)
        throw DataError(QStringLiteral("change %1 has unknown status %2").arg(change.id).arg(status));
    change.kind = static_cast<ChangeKind>(kind);
    change.status = static_cast<ChangeStatus>(status);
    change.message = in.str32(limits.maxTextBytes, "a change message");
    // An update's new row repeats most of its old row: those values are shared.
    RowCodec::ValueBytes oldBytes;
    if (hasOld(change))
        change.oldValues = RowCodec::readRow(in, fields, limits, oldBytes);
    if (hasNew(change))
        change.newValues = RowCodec::readRowLike(in, fields, limits, change.oldValues, oldBytes);
    return change;
}

} // namespace

QByteArray DeltaCodec::encode(const QList<DatasetDelta> &deltas)
{
    QByteArray bytes(kDeltaMagic, 4);
    ByteWriter out(bytes);
    out.u32(static_cast<quint32>(deltas.size()));
    for (const DatasetDelta &d : deltas) {
        out.str32(d.dataset);
        RowCodec::writeFields(out, d.fields);
        out.u32(static_cast<quint32>(d.changes.size()));
        for (const DeltaChange &c : d.changes)
            writeChange(out, d.fields, c);
    }
    return bytes;
}

QList<DatasetDelta> DeltaCodec::decode(const QByteArray &bytes, StreamLimits limits)
{
    ByteReader in(bytes.constData(), bytes.size());
    if (std::memcmp(in.take(4, "the delta signature"), kDeltaMagic, 4) != 0)
        throw DataError(QStringLiteral("not a delta (bad signature)"));
    const quint32 count = in.u32();
    if (count > limits.maxTables)
        throw DataError(QStringLiteral("a delta of %1 datasets is over its limit").arg(count));
    QList<DatasetDelta> deltas;
    for (quint32 i = 0; i < count; ++i) {
        QSet<quint32> ids;
        DatasetDelta d;
        d.dataset = in.str32(limits.maxNameBytes, "a dataset name");
        if (d.dataset.isEmpty())
            throw DataError(QStringLiteral("a delta without a dataset name"));
        d.fields = RowCodec::readFields(in, limits);
        const quint32 changes = in.u32();
        // Each change takes at least its 10 fixed bytes.
        if (static_cast<qint64>(changes) * 10 > in.remaining())
            throw DataError(QStringLiteral("change count %1 does not fit the delta").arg(changes));
        for (quint32 c = 0; c < changes; ++c) {
            DeltaChange change = readChange(in, d.fields, limits);
            if (ids.contains(change.id))
                throw DataError(QStringLiteral("change %1 appears twice").arg(change.id));
            ids.insert(change.id);
            d.changes.append(std::move(change));
        }
        deltas.append(std::move(d));
    }
    if (!in.atEnd())
        throw DataError(QStringLiteral("%1 stray bytes after the delta").arg(in.remaining()));
    return deltas;
}

} // namespace zelkor::data
