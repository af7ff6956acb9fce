#pragma once
// Internal to the database layer: reads a Firebird message description into
// column descriptions and owns the metadata reference.

#include "platform/db/columninfo.h"
#include "platform/db/fbref.h"

#include <vector>

namespace Firebird {
class IMessageMetadata;
}

namespace zelkor::db {

class MessageLayout
{
public:
    MessageLayout() = default;
    // Takes over one reference of `metadata` (may be null: a statement without that message).
    MessageLayout(Firebird::IMessageMetadata *metadata, const QString &purpose);

    Firebird::IMessageMetadata *metadata() const { return m_metadata.get(); }
    const std::vector<ColumnInfo> &columns() const { return m_columns; }
    unsigned length() const { return m_length; }

private:
    FbRef<Firebird::IMessageMetadata> m_metadata;
    std::vector<ColumnInfo> m_columns;
    unsigned m_length = 0;
};

} // namespace zelkor::db
