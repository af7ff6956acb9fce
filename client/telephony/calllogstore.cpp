/*
 * Writes one call row at a time through a shared memory table and turns failures into an empty ID
 * or false. Insert, Update and Store differ in their where text and mode; write does the work for
 * all three. It opens the row, hands the store to the caller's columns function, then posts and
 * applies. The setters and IsNewRow speak of the table's current row, so they belong inside that
 * function.
 */
#include "client/telephony/calllogstore.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/reopen.h"
#include "client/telephony/tcallinfo.h"
#include "platform/data/memtable.h"

#include <QDateTime>

namespace zelkor::client {

QString CallLogStore::Insert(const Columns &columns)
{
    QString id;
    return write(QStringLiteral("ID = 0"), Mode::Insert, columns, &id) ? id : QString();
}

bool CallLogStore::Update(const QString &recordId, const Columns &columns)
{
    bool ok = false;
    // Only a parsed number reaches the where text; blank text, other text and 0 find no row to
    // update.
    const qlonglong id = recordId.trimmed().toLongLong(&ok);
    if (!ok || id == 0)
        return false;
    return write(QStringLiteral("ID = %1").arg(id), Mode::Update, columns, nullptr);
}

QString CallLogStore::Store(const QString &where, const Columns &columns)
{
    QString id;
    return write(where, Mode::UpdateOrInsert, columns, &id) ? id : QString();
}

bool CallLogStore::write(const QString &where, Mode mode, const Columns &columns, QString *newId)
{
    data::MemTable &table = *m_table;
    const data::ControlsDisabled off(&table);
    try {
        ReopenWhere(table, where);
        const bool insert = mode == Mode::Insert || (mode == Mode::UpdateOrInsert && table.isEmpty());
        if (insert) {
            table.insert();
        } else {
            if (table.isEmpty())
                return false;
            table.first();
            table.edit();
        }
        // Set before the columns function runs, since that function may ask IsNewRow.
        m_newRow = insert;
        columns(*this);
        table.post();
        table.applyUpdates();
        // Read after applyUpdates, when the row has the ID the server gave it.
        if (newId)
            *newId = table.value(QStringLiteral("ID")).toString();
        return true;
    } catch (const std::exception &error) {
        // cancel drops a row still being edited, cancelPendingChanges one that was posted but not
        // applied; left in place, it could go out with a later write.
        if (table.isOpen()) {
            table.cancel();
            table.cancelPendingChanges();
        }
        ReportFailure(QStringLiteral("保存通话记录"), error, FailureAudience::Log);
        return false;
    }
}

void CallLogStore::SetText(const QString &field, const QString &text)
{
    const int index = m_table->fieldIndex(field);
    // A width of 0, for an unknown field or a column without a size, means no cut.
    const int width = index >= 0 ? int(m_table->fields()[index].size) : 0;
    QString fitted = text;
    if (width > 0 && fitted.size() > width) {
        fitted.truncate(width);
        // The cut must not split a surrogate pair: at width 4, "abc" and an emoji (5 units) is cut
        // to 4, then to "abc".
        if (fitted.back().isHighSurrogate())
            fitted.chop(1);
    }
    m_table->setValue(field, fitted);
}

void CallLogStore::SetTime(const QString &field, const QString &timeText)
{
    const QDateTime time = QDateTime::fromString(timeText.trimmed(), CallTimeFormat);
    m_table->setValue(field, time.isValid() ? QVariant(time) : QVariant());
}

void CallLogStore::SetInt(const QString &field, const QString &number)
{
    bool ok = false;
    const qlonglong value = number.trimmed().toLongLong(&ok);
    // Text that is no integer is stored as 0, not NULL.
    m_table->setValue(field, ok ? QVariant(value) : QVariant(0));
}

QVariant CallLogStore::Value(const QString &field) const
{
    return m_table->value(field);
}

} // namespace zelkor::client
