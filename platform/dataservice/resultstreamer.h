#pragma once
// Reads an open result set into the table stream: the field list from the
// statement's columns (with the dataset's key and read-only marks when a
// dataset is given), then the rows, batch by batch, up to a row limit.

#include "platform/data/schema.h"
#include "platform/data/tablestream.h"

#include "platform/db/resultset.h"

namespace zelkor::data {

class ResultStreamer {
public:
    // The field a result column becomes.
    static FieldDef fieldOf(const db::ColumnInfo &column);
    // Fields of a dataset's result: names, types and required flags from the
    // statement; key, generator and read-only marks from the definition.
    static FieldList fieldsOf(const std::vector<db::ColumnInfo> &columns, const DatasetDef *dataset);

    // One value of a fetched row in the in-memory form of a field type, read
    // straight from the row buffer (no local-time conversion of date-times).
    // Blobs need their result set: a blob column answers NULL here.
    static QVariant valueOf(const db::RowView &row, int column, const FieldDef &field);

    // What a statement's rows become: the field list and whether every column
    // encodes straight from the row buffer. Worked out once per kept statement.
    struct Plan {
        const DatasetDef *dataset = nullptr;
        FieldList fields;
        bool direct = false;
    };
    static Plan plan(const std::vector<db::ColumnInfo> &columns, const DatasetDef *dataset);
    // Writes one table; maxRecords < 0 means no limit. Answers the rows written.
    static qint64 write(db::ResultSet &result, const QString &tableName, const DatasetDef *dataset,
                        int maxRecords, TableStreamWriter &writer);
    static qint64 write(db::ResultSet &result, const QString &tableName, const Plan &plan, int maxRecords,
                        TableStreamWriter &writer);
};

} // namespace zelkor::data
