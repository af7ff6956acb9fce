#pragma once
// What the administration module's tests share: reading the account's rows
// back as texts, and the rows of the operation log.

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace admin_testing {

// Every row of a SELECT as its values joined by "|", in the order read.
inline QStringList Rows(const QString &sql)
{
    zelkor::data::MemTable table;
    table.setDataSource(&zelkor::client::DM->DADataAdapter());
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(sql, &table)) << sql.toStdString();
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < table.fields().size(); ++c)
            values << table.value(r, c).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

inline QStringList LogNotes()
{
    return Rows(QStringLiteral("SELECT OPERNOTE FROM OPERLOGINFO ORDER BY LOGID"));
}

} // namespace admin_testing
