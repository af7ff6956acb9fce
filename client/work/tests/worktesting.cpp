// What the tests of the work windows share.
#include "client/work/tests/worktesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

#include <QComboBox>
#include <QImage>

#include <gtest/gtest.h>

namespace zelkor::client::work::testing {

// Runs raw SQL through the data module's remote adapter into a throwaway table and copies the
// wanted cells out; LogValue and SeedLog read their results this way. A failed open is recorded as
// a test failure without stopping the test. The combo helpers set the selection and then send the
// signal that a user's choice would bring, and PictureFile writes its image once, when
// constructed.
QList<QVariantList> ReadRows(const QString &sql, const QStringList &fields)
{
    data::MemTable table;
    table.setDataSource(&DM->RemoteDataAdapter());
    EXPECT_TRUE(OpenTableBySQL(sql, &table)) << sql.toStdString();
    QList<QVariantList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QVariantList values;
        for (const QString &field : fields)
            values << table.value(row, table.fieldIndex(field));
        rows << values;
    }
    return rows;
}

QVariant LogValue(int id, const QString &field)
{
    // Both arguments go into the SQL as text, so field must be a column name; an ID without a row
    // gives an invalid QVariant.
    const auto rows = ReadRows(QStringLiteral("SELECT %1 FROM OFFICELOGINFO WHERE ID = %2").arg(field).arg(id), {field});
    return rows.isEmpty() ? QVariant() : rows[0][0];
}

int SeedLog(client::testing::ClientFixture &f, const QList<std::pair<QString, QString>> &columns)
{
    QStringList names{QStringLiteral("ID")}, values{QStringLiteral("GEN_ID(GEN_OFFICELOGINFO, 1)")};
    for (const auto &[name, value] : columns) {
        names << name;
        values << value;
    }
    f.execOnAccount(QStringLiteral("INSERT INTO OFFICELOGINFO (%1) VALUES (%2)").arg(names.join(','), values.join(',')));
    // The insert returns no ID, so the highest one is read back; this needs the generator to run
    // ahead of the IDs present.
    const auto rows = ReadRows(QStringLiteral("SELECT MAX(ID) AS ID FROM OFFICELOGINFO"), {QStringLiteral("ID")});
    return rows.isEmpty() ? 0 : rows[0][0].toInt();
}

void PickText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    EXPECT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user.
    emit combo->activated(index);
}

void PickData(QComboBox *combo, const QVariant &data)
{
    const int index = combo->findData(data);
    EXPECT_GE(index, 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

PictureFile::PictureFile()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::green);
    image.save(path(), "BMP");
}

QString PictureFile::path() const
{
    return m_dir.filePath(QStringLiteral("picture.bmp"));
}

} // namespace zelkor::client::work::testing
