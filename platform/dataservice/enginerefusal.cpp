// The engine's refusals by their codes.
#include "platform/dataservice/enginerefusal.h"

#include <QStringList>

namespace zelkor::data {

namespace {

// Turns a database error into a refusal with a kind and named details. EngineRefusal asks the
// error for a user exception, then a key violation, then a null violation, and the first one
// present decides. The refusal is returned, not thrown, and nullopt leaves the caller to deal with
// the original error. Columns are named through the place's callback, or by their own name when it
// is missing or answers nothing.
QString fieldOf(const EnginePlace &place, const QString &table, const QString &column)
{
    const QString field = place.fieldOf ? place.fieldOf(table, column) : QString();
    return field.isEmpty() ? column : field;
}

} // namespace

std::optional<RefusalError> EngineRefusal(const db::DbError &error, const QString &message, const EnginePlace &place)
{
    if (const auto raised = error.userException()) {
        return RefusalError(message, refusal::kRecordFixed,
                            {{QStringLiteral("words"), raised->words}, {QStringLiteral("exception"), raised->name}});
    }
    if (const auto key = error.keyViolation()) {
        // A key over columns A and B holding 1 and 2 gives the field text "A, B" and the value
        // text "1, 2".
        QStringList fields;
        for (const QString &column : key->columns)
            fields.append(fieldOf(place, key->table, column));
        return RefusalError(message, refusal::kNumberTaken,
                            {{QStringLiteral("dataset"), place.dataset},
                             {QStringLiteral("table"), key->table},
                             {QStringLiteral("field"), fields.join(QStringLiteral(", "))},
                             {QStringLiteral("value"), key->values.join(QStringLiteral(", "))}});
    }
    if (const auto null = error.nullViolation()) {
        return RefusalError(message, refusal::kValueRequired,
                            {{QStringLiteral("dataset"), place.dataset},
                             {QStringLiteral("table"), null->table},
                             {QStringLiteral("field"), fieldOf(place, null->table, null->column)}});
    }
    return std::nullopt;
}

} // namespace zelkor::data
