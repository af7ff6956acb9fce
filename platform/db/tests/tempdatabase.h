#pragma once
// Test support: a fresh embedded database file in a temporary folder per test.

#include "platform/db/attachment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelkor::db::testsupport {

class TempDatabase
{
public:
    TempDatabase()
    {
        EXPECT_TRUE(m_dir.isValid());
        m_params = ConnectionParams::embedded(m_dir.filePath(QStringLiteral("test.ydb")));
        Attachment::create(m_params).close();
    }

    const ConnectionParams &params() const { return m_params; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    Attachment open() const { return Attachment::open(m_params); }

    // Runs statements, each committed, for table set-up.
    void exec(std::initializer_list<const char *> statements) const
    {
        Attachment a = open();
        for (const char *sql : statements) {
            Transaction t = a.begin();
            a.execute(t, QString::fromUtf8(sql), QStringLiteral("set-up"));
            t.commit();
        }
    }

private:
    QTemporaryDir m_dir;
    ConnectionParams m_params;
};

} // namespace zelkor::db::testsupport
