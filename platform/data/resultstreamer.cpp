// Result set to table stream.
#include "platform/data/resultstreamer.h"

namespace zelkor::data {

using db::ColumnInfo;
using db::SqlType;

// A column's alias wins over its own name, so the later lookups by field name go by what the query
// calls the column.
FieldDef ResultStreamer::fieldOf(const ColumnInfo &c)
{
    FieldDef f;
    f.name = c.alias.isEmpty() ? c.name : c.alias;
    f.flags = c.nullable ? 0 : FieldRequired;
    switch (c.type) {
    // An integer column with a scale holds a decimal fraction, so it becomes Float; only scale 0
    // keeps an integer type. The same holds for the two cases below.
    case SqlType::Short: f.type = c.scale == 0 ? FieldType::SmallInt : FieldType::Float; break;
    case SqlType::Long: f.type = c.scale == 0 ? FieldType::Integer : FieldType::Float; break;
    case SqlType::Int64: f.type = c.scale == 0 ? FieldType::LargeInt : FieldType::Float; break;
    case SqlType::Float:
    case SqlType::Double:
    case SqlType::DFloat: f.type = FieldType::Float; break;
    case SqlType::Text:
    case SqlType::Varying:
        // Binary text holds bytes rather than characters, so it travels as a Blob and gives no
        // character size.
        f.type = c.isBinaryText() ? FieldType::Blob : FieldType::Text;
        f.size = c.isBinaryText() ? 0 : c.characters();
        break;
    case SqlType::Date: f.type = FieldType::Date; break;
    case SqlType::Time: f.type = FieldType::Time; break;
    case SqlType::Timestamp: f.type = FieldType::DateTime; break;
    case SqlType::Boolean: f.type = FieldType::Boolean; break;
    case SqlType::Blob: f.type = c.isTextBlob() ? FieldType::Memo : FieldType::Blob; break;
    default: f.type = FieldType::Text; break;
    }
    return f;
}

FieldList ResultStreamer::fieldsOf(const std::vector<ColumnInfo> &columns, const DatasetDef *dataset)
{
    FieldList fields;
    for (const ColumnInfo &c : columns) {
        FieldDef f = fieldOf(c);
        if (dataset) {
            // Names match without regard to case, and the loop runs on after a match, so of two
            // overrides for one field the later one counts. Only type and size are replaced; the
            // flags stay.
            for (const auto &[name, type] : dataset->typeOverrides) {
                if (name.compare(f.name, Qt::CaseInsensitive) == 0) {
                    f.type = type.type;
                    f.size = type.size;
                }
            }
            if (dataset->isKey(f.name))
                f.flags |= FieldKey;
            if (!dataset->generatorOf(f.name).isEmpty())
                f.flags |= FieldGenerated;
            // A field with no column behind it cannot be written back, so it is read-only; it is
            // also marked as joined when the dataset can save.
            if (dataset->columnOf(f.name).isEmpty())
                f.flags |= FieldReadOnly | (dataset->canSave() ? FieldJoined : 0);
        }
        fields.append(f);
    }
    return fields;
}

qint64 ResultStreamer::write(db::ResultSet &result, const QString &tableName, const DatasetDef *dataset,
                             int maxRecords, TableStreamWriter &writer)
{
    const FieldList fields = fieldsOf(result.columns(), dataset);
    writer.beginTable(tableName, fields);
    qint64 count = 0;
    const int n = static_cast<int>(fields.size());
    Row row(n);
    // A negative maxRecords means no limit. The count is tested before the fetch, so with a limit
    // of 10 no eleventh row is fetched, and with 0 none is.
    while ((maxRecords < 0 || count < maxRecords) && result.fetch()) {
        // The one row buffer serves all rows; every slot is overwritten here, so nothing of the
        // previous row remains.
        for (int i = 0; i < n; ++i)
            row[i] = result.value(i);
        writer.addRow(row);
        ++count;
    }
    result.close();
    writer.endTable();
    return count;
}

} // namespace zelkor::data
