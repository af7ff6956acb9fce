// Column descriptions from IMessageMetadata.
#include "platform/db/messagelayout.h"

#include "platform/db/fbstatus.h"

namespace zelkor::db {

// Copies a message description, column by column, into plain ColumnInfo values, so that callers
// find types, offsets and lengths without asking Firebird again; a null description gives no
// columns and a length of 0.
MessageLayout::MessageLayout(Firebird::IMessageMetadata *metadata, const QString &purpose)
    : m_metadata(metadata)
{
    if (!metadata)
        return;
    FbStatus st;
    const unsigned count = metadata->getCount(st.get());
    st.check(purpose);
    m_columns.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(metadata->getField(st.get(), i));
        c.relation = QString::fromUtf8(metadata->getRelation(st.get(), i));
        c.owner = QString::fromUtf8(metadata->getOwner(st.get(), i));
        c.alias = QString::fromUtf8(metadata->getAlias(st.get(), i));
        // The lowest bit of Firebird's type code only marks a nullable column. Clearing it maps
        // 497 to 496, so one SqlType value covers both forms, and the nullable flag is read on its
        // own below.
        c.type = static_cast<SqlType>(metadata->getType(st.get(), i) & ~1u);
        c.nullable = metadata->isNullable(st.get(), i);
        c.subType = metadata->getSubType(st.get(), i);
        c.length = metadata->getLength(st.get(), i);
        c.scale = metadata->getScale(st.get(), i);
        c.charset = metadata->getCharSet(st.get(), i);
        c.offset = metadata->getOffset(st.get(), i);
        c.nullOffset = metadata->getNullOffset(st.get(), i);
        st.check(purpose);
        m_columns.push_back(std::move(c));
    }
    m_length = metadata->getMessageLength(st.get());
    st.check(purpose);
}

} // namespace zelkor::db
