// libFuzzer target: the local filter parser and evaluator.
#include "platform/data/dataerror.h"
#include "platform/data/localfilter.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

// Parses each input as UTF-8 filter text against a fixed field list and, when it parses, evaluates
// the tree on two fixed rows, one filled and one all NULL. The match results are ignored. A
// DataError is an accepted outcome, while a crash or any other exception ends the run as a
// finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zelkor::data;
    static const FieldList fields = {
        {QStringLiteral("ID"), FieldType::Integer, 0, 0},
        {QStringLiteral("NAME"), FieldType::Text, 50, 0},
        {QStringLiteral("MONEY"), FieldType::Float, 0, 0},
        {QStringLiteral("CREATED"), FieldType::DateTime, 0, 0},
        {QStringLiteral("BIRTH"), FieldType::Date, 0, 0},
        {QStringLiteral("OK"), FieldType::Boolean, 0, 0},
    };
    // Values stand in the order of the fields above, since a parsed filter reads them by index.
    static const QList<Row> rows = {
        {1, QStringLiteral("上海华东"), 1.5, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC), QDate(1990, 1, 2), true},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const LocalFilter filter = LocalFilter::parse(text, fields);
        for (const Row &row : rows)
            filter.matches(row);
    } catch (const DataError &) {
        return 0;  // a refusal is the answer to bad bytes
    }
    return 0;
}
