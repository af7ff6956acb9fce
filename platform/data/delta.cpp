// Delta encoding.
#include "platform/data/delta.h"

#include <QSet>

namespace zelkor::data {

namespace {

// A delta of the first layout carries no read stamp; it is still read.
const char kDeltaMagic[4] = {'Z', 'D', 'D', '2'};
const char kStamplessMagic[4] = {'Z', 'D', 'D', '1'};

// An applied change answers only what the database now holds: the client has
// the old values itself, so the processed delta does not carry them back.
bool hasOld(const DeltaChange &change)
{
    // The stream has no flag for the old row: writer and reader both work it out from kind and
    // status here, so a change to this rule changes the format. A conflicting update carries its
    // old row, an applied one does not.
    return change.kind != ChangeKind::Insert && change.status != ChangeStatus::Applied;
}
bool hasNew(const DeltaChange &change) { return change.kind != ChangeKind::Delete; }

// arrived: the bytes of the new row as it arrived, when its values went through unchanged.
void writeChange(ByteWriter &out, const FieldList &fields, const DeltaChange &change, QByteArrayView arrived)
{
    // Kind and status must precede the rows, since readChange needs them to know which rows
    // follow. The id, the two bytes and the message's count make up the 10 fixed bytes that decode
    // counts on.
    out.u32(change.id);
    out.u8(static_cast<quint8>(change.kind));
    out.u8(static_cast<quint8>(change.status));
    out.str32(change.message);
    if (hasOld(change))
        RowCodec::writeRow(out, fields, change.oldValues);
    if (!hasNew(change))
        return;
    if (!arrived.isEmpty())
        out.buffer().append(arrived);
    else
        RowCodec::writeRow(out, fields, change.newValues);
}

DeltaChange readChange(ByteReader &in, const FieldList &fields, const StreamLimits &limits,
                       ArrivedRows::NewRow *arrived)
{
    DeltaChange change;
    change.id = in.u32();
    const quint8 kind = in.u8();
    const quint8 status = in.u8();
    // The raw bytes are checked before the casts, so hasOld and hasNew only see declared enum
    // values. A kind of 0 is refused, while a status of 0 is Pending.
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
    if (hasNew(change)) {
        // Taken before the row is read, so that start and the later position frame exactly the
        // bytes encode may copy back.
        const qsizetype start = in.position();
        RowCodec::ValueBytes newBytes;
        // For an insert or an applied change the old values are empty here, so there is nothing to
        // share. The new value bytes are collected only when the caller wants the arrived rows.
        change.newValues = RowCodec::readRowLike(in, fields, limits, change.oldValues, oldBytes,
                                                 arrived ? &newBytes : nullptr);
        // The noted row shares its values with the change; that shared address is what valueBytes
        // and encode test later.
        if (arrived)
            *arrived = {change.newValues, start, in.position() - start, std::move(newBytes)};
    }
    return change;
}

} // namespace

// The pointer handed out leads into this object's rows, so it holds only as long as they are left
// alone.
const RowCodec::ValueBytes *ArrivedRows::valueBytes(qsizetype dataset, qsizetype change, const Row &values) const
{
    if (dataset < 0 || dataset >= rows.size() || change < 0 || change >= rows[dataset].size())
        return nullptr;
    // The test is identity, not equality: a row rebuilt with equal values has another address and
    // gets null. Because the noted row keeps its own share of the values, their address cannot be
    // reused for another row meanwhile.
    const NewRow &row = rows[dataset][change];
    // A row changed since it arrived no longer is what its bytes say.
    if (row.size == 0 || values.constData() != row.values.constData() || values.size() != row.values.size()
        || row.valueBytes.size() != std::size_t(values.size()))
        return nullptr;
    return &row.valueBytes;
}

QByteArray DeltaCodec::encode(const QList<DatasetDelta> &deltas, const ArrivedRows *arrived)
{
    // The length is needed because the signature array has no terminating zero.
    QByteArray bytes(kDeltaMagic, 4);
    if (arrived)
        bytes.reserve(arrived->bytes.size());  // an answer carries at most about what arrived
    ByteWriter out(bytes);
    out.u32(static_cast<quint32>(deltas.size()));
    for (qsizetype t = 0; t < deltas.size(); ++t) {
        const DatasetDelta &d = deltas[t];
        out.str32(d.dataset);
        RowCodec::writeFields(out, d.fields);
        out.i64(d.stamp.database);
        out.i64(d.stamp.transaction);
        out.u32(static_cast<quint32>(d.changes.size()));
        // The arrived rows answer for this dataset only while its fields are the decoded ones.
        const QList<ArrivedRows::NewRow> *rows = arrived && t < arrived->rows.size() && t < arrived->fields.size()
                && d.fields.constData() == arrived->fields[t].constData()
            ? &arrived->rows[t]
            : nullptr;
        for (qsizetype c = 0; c < d.changes.size(); ++c) {
            const DeltaChange &change = d.changes[c];
            // Rows are paired with changes by position. A change moved to another place fails the
            // address test below and is simply encoded anew.
            const ArrivedRows::NewRow *row = rows && c < rows->size() ? &(*rows)[c] : nullptr;
            // The size test comes first to rule out deletes: they have no arrived row, and two
            // empty value lists could share an address.
            const bool asArrived = row && row->size > 0 && change.newValues.size() == row->values.size()
                && change.newValues.constData() == row->values.constData();
            writeChange(out, d.fields, change,
                        asArrived ? QByteArrayView(arrived->bytes).sliced(row->offset, row->size) : QByteArrayView());
        }
    }
    return bytes;
}

QList<DatasetDelta> DeltaCodec::decode(const QByteArray &bytes, StreamLimits limits)
{
    // Only fills the parameter; with noteArrived false it stays empty.
    ArrivedRows unused;
    return decode(bytes, unused, limits, false);
}

QList<DatasetDelta> DeltaCodec::decode(const QByteArray &bytes, ArrivedRows &arrived, StreamLimits limits)
{
    return decode(bytes, arrived, limits, true);
}

QList<DatasetDelta> DeltaCodec::decode(const QByteArray &bytes, ArrivedRows &arrived, const StreamLimits &limits,
                                       bool noteArrived)
{
    ByteReader in(bytes.constData(), bytes.size());
    const char *magic = in.take(4, "the delta signature");
    const bool stamped = std::memcmp(magic, kDeltaMagic, 4) == 0;
    if (!stamped && std::memcmp(magic, kStamplessMagic, 4) != 0)
        throw DataError(QStringLiteral("not a delta (bad signature)"));
    const quint32 count = in.u32();
    // Checked before the loop, so a forged count cannot drive it.
    if (count > limits.maxTables)
        throw DataError(QStringLiteral("a delta of %1 datasets is over its limit").arg(count));
    QList<DatasetDelta> deltas;
    // Collected apart and moved out at the very end, so a throw midway leaves the caller's arrived
    // as it was.
    ArrivedRows noted;
    for (quint32 i = 0; i < count; ++i) {
        // One set per dataset: the same id may appear again in another dataset of the delta.
        QSet<quint32> ids;
        DatasetDelta d;
        d.dataset = in.str32(limits.maxNameBytes, "a dataset name");
        if (d.dataset.isEmpty())
            throw DataError(QStringLiteral("a delta without a dataset name"));
        d.fields = RowCodec::readFields(in, limits);
        if (stamped) {
            d.stamp.database = in.i64();
            d.stamp.transaction = in.i64();
        }
        // The check below multiplies in 64 bits. In 32 bits, 429,496,730 changes times 10 would
        // wrap round to 4 and pass.
        const quint32 changes = in.u32();
        // Each change takes at least its 10 fixed bytes.
        if (static_cast<qint64>(changes) * 10 > in.remaining())
            throw DataError(QStringLiteral("change count %1 does not fit the delta").arg(changes));
        d.changes.reserve(changes);  // at most one per 10 bytes left, checked above
        QList<ArrivedRows::NewRow> rows;
        if (noteArrived)
            rows.reserve(changes);
        for (quint32 c = 0; c < changes; ++c) {
            ArrivedRows::NewRow row;
            DeltaChange change = readChange(in, d.fields, limits, noteArrived ? &row : nullptr);
            if (ids.contains(change.id))
                throw DataError(QStringLiteral("change %1 appears twice").arg(change.id));
            ids.insert(change.id);
            d.changes.append(std::move(change));
            if (noteArrived)
                rows.append(std::move(row));
        }
        if (noteArrived) {
            // Must come before d is moved away. The noted list shares its data with the delta's,
            // which lets encode recognise unchanged fields by address.
            noted.fields.append(d.fields);
            noted.rows.append(std::move(rows));
        }
        deltas.append(std::move(d));
    }
    if (!in.atEnd())
        throw DataError(QStringLiteral("%1 stray bytes after the delta").arg(in.remaining()));
    if (noteArrived) {
        // This copy shares the buffer just read and keeps it alive for the noted value bytes,
        // which point into it.
        noted.bytes = bytes;
        arrived = std::move(noted);
    }
    return deltas;
}

} // namespace zelkor::data
