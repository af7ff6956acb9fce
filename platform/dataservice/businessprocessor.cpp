// Generated INSERT/UPDATE/DELETE for deltas.
#include "platform/dataservice/businessprocessor.h"

#include "platform/data/dataerror.h"
#include "platform/data/sqlscanner.h"
#include "platform/data/statementtext.h"
#include "platform/dataservice/datasetparameters.h"
#include "platform/dataservice/enginerefusal.h"
#include "platform/dataservice/resultstreamer.h"
#include "platform/db/dberror.h"

#include <QAnyStringView>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUtf8StringView>

#include <optional>
#include <type_traits>

namespace zelkor::data {

Q_LOGGING_CATEGORY(lcBusinessProcessor, "zelkor.dataservice")

namespace {

// An identifier as generated SQL writes it: upper case (as the engine folds
// unquoted names), quoted so reserved words such as LEVEL work, quotes doubled.
QString quoteName(const QString &name)
{
    QString quoted = name.toUpper();
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// A prepared INSERT for one shape of new row: which fields it binds and which
// take a generated key.
struct BusinessProcessor::InsertPlan {
    db::Statement *statement = nullptr;
    QList<int> bound;
    QList<int> generated;
};

// A prepared UPDATE for one set of changed fields: the values it binds (new
// values, then the old key, then the old values it compares) and the fields compared.
struct BusinessProcessor::UpdatePlan {
    db::Statement *statement = nullptr;
    QList<std::pair<int, bool>> bound;  // field, old value?
    QList<int> written;   // the fields of the new values, the first parameters
    QList<int> compared;
    // The same UPDATE for a row stored as it was read, returning nothing: it
    // binds the read's stamp last and writes only while the stored version is
    // older than the read. Null where a stamp cannot tell (see stampTells).
    db::Statement *asRead = nullptr;
};

// What the processor knows about one dataset delta: which delta field writes
// which column of the target table, and the statements it prepared for it.
// Rows of one shape share a statement, so a delta of many similar rows builds
// and prepares its SQL text once.
struct BusinessProcessor::Target {
    const DatasetDef *dataset = nullptr;
    const DatasetDelta *delta = nullptr;
    QStringList columns;  // per delta field: target column, empty when not written
    QList<int> keys;      // delta field indexes of the key fields
    QString returned;     // every written column, blobs and memos included: "A, B, ..."
    QList<int> returnedFields;  // their delta field indexes
    // Fields that refer to a master's key: "MASTER.FIELD" and the delta field index.
    QList<std::pair<QString, int>> masterKeys;
    QHash<QByteArray, InsertPlan> insertPlans;  // by row shape
    QHash<QByteArray, UpdatePlan> updatePlans;  // by changed fields
    QByteArray shape;                           // the current row's changed fields
    // Every written column is a key column: a row is a member of a set (the
    // rights of a role), stored or not, and nothing else.
    bool membersOnly = false;
    // Whether the delta's read stamp tells that a row is stored as read; worked out on the first update.
    std::optional<bool> stampTells;

    QString table() const { return quoteName(dataset->table); }
    QString column(int i) const { return quoteName(columns[i]); }
    QString returning() const { return QStringLiteral(" RETURNING ") + returned; }
    // The conditions under which field i is stored as it was read, and what
    // they bind. The engine compares texts and text blobs as if blank padded
    // ('orig' equals 'orig   '), so a text's length in bytes is compared as
    // well, the value read taken as the column's type (a CHAR keeps its
    // padding). Binary blobs compare byte by byte.
    void compareAsRead(int i, QStringList &conditions, QList<std::pair<int, bool>> &bound) const
    {
        conditions.append(column(i) + QStringLiteral(" IS NOT DISTINCT FROM ?"));
        bound.append({i, true});
        const FieldType type = delta->fields[i].type;
        if (type != FieldType::Text && type != FieldType::Memo)
            return;
        conditions.append(QStringLiteral("OCTET_LENGTH(%1) IS NOT DISTINCT FROM OCTET_LENGTH(CAST(? AS TYPE OF COLUMN %2.%1))")
                              .arg(column(i), table()));
        bound.append({i, true});
    }
    // The delta field that writes a column of the target table; empty for any other.
    QString fieldOf(const QString &table, const QString &column) const
    {
        if (table.compare(dataset->table, Qt::CaseInsensitive) != 0)
            return QString();
        const qsizetype i = columns.indexOf(column, Qt::CaseInsensitive);
        return i < 0 ? QString() : delta->fields[i].name;
    }
    RefusalError::Facts where() const
    {
        return {{QStringLiteral("dataset"), dataset->name}, {QStringLiteral("table"), dataset->table}};
    }
};

namespace {

const char *kindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Insert: return "新增";
    case ChangeKind::Update: return "修改";
    case ChangeKind::Delete: return "删除";
    }
    return "变更";
}

// A value as the log line and the refusal's facts show it: a long memo cut,
// binary data by its size.
QString shownValue(const QVariant &v)
{
    constexpr int kShownCharacters = 500;
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("（%1 字节的二进制数据）").arg(v.toByteArray().size());
    const QString text = v.toString();
    if (text.size() <= kShownCharacters)
        return text;
    return text.left(kShownCharacters) + QStringLiteral("…（共 %1 个字符）").arg(text.size());
}

// A stored value of a column: a blob read whole (RETURNING and SELECT give its
// id), the rest as the result streamer reads it.
QVariant storedValue(const db::RowView &row, int column, const FieldDef &field, const std::function<QByteArray()> &blob)
{
    const db::ColumnInfo &info = row.column(column);
    if (info.type != db::SqlType::Blob)
        return ResultStreamer::valueOf(row, column, field);
    if (row.isNull(column))
        return QVariant();
    const QByteArray bytes = blob();
    return RowCodec::checkedValue(field, info.isTextBlob() ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes));
}

// Whether a stored value of the output row is the value sent, told without
// converting it where that is cheap: texts compared in their stored UTF-8
// (with the bytes they arrived in, when known: sentBytes), numbers as numbers.
// Empty when only the converted value can tell.
std::optional<bool> storedEquals(const db::RowView &row, int column, const FieldDef &field, const QVariant &sent,
                                 std::string_view sentBytes)
{
    if (row.isNull(column))
        return isNullValue(sent);
    if (isNullValue(sent))
        return false;
    const db::ColumnInfo &info = row.column(column);
    switch (info.type) {
    case db::SqlType::Text:
    case db::SqlType::Varying:
        if (info.charset == db::CharsetOctets || (field.type != FieldType::Text && field.type != FieldType::Memo)
            || sent.typeId() != QMetaType::QString)
            return std::nullopt;
        {
            const std::string_view bytes = row.textBytes(column);
            // A text arrives as its u32 byte count, then its UTF-8: the same
            // bytes are the same text. Other bytes may still be (a text that
            // arrived malformed was read with replacement characters).
            if (sentBytes.size() >= 4 && sentBytes.substr(4) == bytes)
                return true;
            return QAnyStringView::equal(*static_cast<const QString *>(sent.constData()),
                                         QUtf8StringView(bytes.data(), qsizetype(bytes.size())));
        }
    case db::SqlType::Short:
    case db::SqlType::Long:
    case db::SqlType::Int64:
        if (info.scale != 0)
            break;  // a NUMERIC: by its value below
        if ((sent.typeId() != QMetaType::Int && sent.typeId() != QMetaType::LongLong)
            || (field.type != FieldType::SmallInt && field.type != FieldType::Integer && field.type != FieldType::LargeInt))
            return std::nullopt;
        return row.integer(column) == sent.toLongLong();
    default:
        break;
    }
    // The rest by the value the buffer holds, built without allocating.
    return row.visit(column, [&](auto v) -> std::optional<bool> {
        using V = decltype(v);
        if constexpr (std::is_same_v<V, db::ScaledInteger> || std::is_same_v<V, double>) {
            if (field.type != FieldType::Float || sent.typeId() != QMetaType::Double)
                return std::nullopt;
            const double stored = [&] {
                if constexpr (std::is_same_v<V, double>)
                    return v;
                else
                    return v.toDouble();
            }();
            return stored == *static_cast<const double *>(sent.constData());
        } else if constexpr (std::is_same_v<V, db::FbTimestamp>) {
            if (field.type != FieldType::DateTime || sent.typeId() != QMetaType::QDateTime)
                return std::nullopt;
            const QDateTime &dt = *static_cast<const QDateTime *>(sent.constData());
            if (dt.timeSpec() != Qt::UTC)
                return std::nullopt;
            return dt.date() == v.date.toQDate() && dt.time() == v.time.toQTime();
        } else if constexpr (std::is_same_v<V, db::FbDate>) {
            if (field.type != FieldType::Date || sent.typeId() != QMetaType::QDate)
                return std::nullopt;
            return *static_cast<const QDate *>(sent.constData()) == v.toQDate();
        } else {
            return std::nullopt;
        }
    });
}

bool hasWhereMacro(const QString &sql)
{
    const QList<SqlToken> tokens = SqlScanner::scan(sql);
    return std::any_of(tokens.begin(), tokens.end(), [](const SqlToken &t) { return SqlScanner::isWhereMacro(t); });
}

// The dataset's own statement narrowed to one row by its key: the key fields
// as conditions in its {Where}, or, for a statement without one, parameters
// that are all key fields. Empty when the key alone cannot narrow it.
std::optional<StatementText> keyedStatement(const DatasetDef &dataset)
{
    if (!hasWhereMacro(dataset.sql)) {
        StatementText text = StatementText::build(dataset.sql, QString());
        const bool byKey = !text.parameters.isEmpty()
            && std::all_of(text.parameters.begin(), text.parameters.end(),
                           [&](const QString &name) { return dataset.isKey(name); });
        return byKey ? std::optional(text) : std::nullopt;
    }
    QList<FieldCondition> conditions;
    for (const QString &key : dataset.keyFields) {
        const QString expression = dataset.columnExpression(key);
        if (expression.isEmpty())
            return std::nullopt;
        conditions.append({expression, key});
    }
    return StatementText::build(dataset.sql, QString(), conditions);
}

bool isTemporaryKey(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok && n < 0;
}

QString keyName(const QString &dataset, const QString &field)
{
    return dataset.toUpper() + QLatin1Char('.') + field.toUpper();
}

} // namespace

BusinessProcessor::BusinessProcessor(const Schema &schema, db::Attachment &connection)
    : m_schema(schema), m_connection(connection)
{
}

BusinessProcessor::Target BusinessProcessor::describe(const DatasetDelta &delta) const
{
    Target target;
    target.delta = &delta;
    target.dataset = &m_schema.requireDataset(delta.dataset);
    const DatasetDef &def = *target.dataset;
    if (!def.canSave())
        throw DataError(QStringLiteral("dataset %1 is read-only: it has no target table").arg(def.name));
    for (int i = 0; i < delta.fields.size(); ++i) {
        const FieldDef &f = delta.fields[i];
        const bool known = def.shape.starOnly()
            || std::any_of(def.shape.items.begin(), def.shape.items.end(),
                           [&](const SelectItem &item) { return item.name.compare(f.name, Qt::CaseInsensitive) == 0; });
        if (!known && !f.has(FieldClientOnly))
            throw DataError(QStringLiteral("dataset %1 has no field %2").arg(def.name, f.name));
        // Field names of a SELECT * dataset come from the client and become column names.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]{0,62}$"));
        if (def.shape.starOnly() && !plainName.match(f.name).hasMatch())
            throw DataError(QStringLiteral("dataset %1: \"%2\" is not a column name").arg(def.name, f.name));
        target.columns.append(known && !f.has(FieldClientOnly) ? def.columnOf(f.name) : QString());
    }
    for (const QString &key : def.keyFields) {
        const int i = fieldIndex(delta.fields, key);
        if (i < 0)
            throw DataError(QStringLiteral("the delta of %1 lacks the key field %2").arg(def.name, key));
        target.keys.append(i);
    }
    for (const RelationshipDef &r : m_schema.relationships()) {
        if (r.detail.compare(def.name, Qt::CaseInsensitive) != 0)
            continue;
        for (int p = 0; p < r.detailFields.size(); ++p) {
            const int i = fieldIndex(delta.fields, r.detailFields[p]);
            if (i >= 0)
                target.masterKeys.append({keyName(r.master, r.masterFields[p]), i});
        }
    }
    QStringList names;
    for (int i = 0; i < target.columns.size(); ++i) {
        if (target.columns[i].isEmpty())
            continue;
        names.append(target.column(i));
        target.returnedFields.append(i);
    }
    target.returned = names.join(QStringLiteral(", "));  // the keys at least
    target.membersOnly = !target.returnedFields.isEmpty()
        && std::all_of(target.returnedFields.begin(), target.returnedFields.end(),
                       [&](int i) { return target.keys.contains(i); });
    return target;
}

db::Statement &BusinessProcessor::statement(db::Transaction &transaction, const QString &sql, const QString &purpose,
                                            const QString &dataset)
{
    // Held here for the whole delta even if the connection's cache lets it go meanwhile.
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, m_connection.prepareCached(transaction, sql, purpose, dataset)).first;
    return *it->second;
}

namespace {

// Inserts and updates run master first (delta order); deletes run details
// first (reverse order), so foreign keys hold at every step.
QList<std::pair<int, int>> applicationOrder(const QList<DatasetDelta> &deltas)
{
    QList<std::pair<int, int>> order;
    const auto add = [&](int t, bool deletes) {
        for (int c = 0; c < deltas[t].changes.size(); ++c) {
            if ((deltas[t].changes[c].kind == ChangeKind::Delete) == deletes)
                order.append({t, c});
        }
    };
    for (int t = 0; t < deltas.size(); ++t)
        add(t, false);
    for (int t = int(deltas.size()) - 1; t >= 0; --t)
        add(t, true);
    return order;
}

QString reasonOf(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&e))
        return dbError->message();
    if (const auto *dataError = dynamic_cast<const DataError *>(&e))
        return dataError->message();
    return QString::fromUtf8(e.what());
}

} // namespace

QString BusinessProcessor::failureText(const Target &target, const DeltaChange &change, const QString &reason) const
{
    QStringList keyText;
    const Row &keyRow = change.kind == ChangeKind::Insert ? change.newValues : change.oldValues;
    for (int k : target.keys)
        keyText.append(target.delta->fields[k].name + QLatin1Char('=') + shownValue(keyRow.value(k)));
    return QStringLiteral("%1 记录 #%2（%3 %4）：%5")
        .arg(target.dataset->name).arg(change.id)
        .arg(QString::fromUtf8(kindName(change.kind)), keyText.join(QStringLiteral(", ")), reason);
}

ApplyOutcome BusinessProcessor::apply(const QList<DatasetDelta> &deltas)
{
    QList<Target> targets;
    for (const DatasetDelta &d : deltas)
        targets.append(describe(d));

    ApplyOutcome outcome;
    outcome.processed = deltas;
    m_assignedKeys.clear();
    db::TransactionOptions options;
    options.lockTimeoutSeconds = m_lockTimeoutSeconds;
    db::Transaction transaction = m_connection.begin(options);
    if (m_appliedWrite) {
        if (std::optional<QByteArray> earlier = m_appliedWrite->claim(m_connection, transaction)) {
            // The repeat's bytes are the first request's (the id's digest says
            // so): its rows and what was kept make the first answer again.
            outcome.applied = true;
            outcome.repeated = true;
            outcome.processed = AppliedWrite::decodeDeltaAnswer(deltas, *earlier);
            outcome.answer = DeltaCodec::encode(outcome.processed, m_arrived);
            return outcome;
        }
    }
    for (const auto &[t, c] : applicationOrder(deltas)) {
        DeltaChange &change = outcome.processed[t].changes[c];
        m_applying = {t, c};
        try {
            applyChange(targets[t], change, transaction);
            change.status = ChangeStatus::Applied;
            change.message.clear();
        } catch (const std::exception &e) {
            outcome.error = failureText(targets[t], change, reasonOf(e));
            if (const auto *refusal = dynamic_cast<const RefusalError *>(&e))
                outcome.refusal = refusal->reworded(outcome.error);
            const auto *dbError = dynamic_cast<const db::DbError *>(&e);
            outcome.concurrentChange = dbError && dbError->isConcurrentChange();
            outcome.holderEnded = dbError && dbError->isUpdateConflict();
            transaction.rollback();
            outcome.processed = deltas;  // nothing was written: every other row stays pending
            DeltaChange &failed = outcome.processed[t].changes[c];
            const bool conflict = outcome.refusal
                && (outcome.refusal->code() == QLatin1String(refusal::kRowChanged)
                    || outcome.refusal->code() == QLatin1String(refusal::kRowDeleted));
            failed.status = conflict ? ChangeStatus::Conflict : ChangeStatus::Failed;
            failed.message = outcome.error;
            return outcome;
        }
    }
    if (m_appliedWrite)
        m_appliedWrite->record(m_connection, transaction, AppliedWrite::encodeDeltaAnswer(deltas, outcome.processed));
    transaction.commit();
    outcome.applied = true;
    for (const Target &target : targets) {
        const QString announced =
            target.dataset->announceName.isEmpty() ? target.dataset->name : target.dataset->announceName;
        if (target.dataset->announce && !target.delta->changes.isEmpty() && !outcome.changedDatasets.contains(announced))
            outcome.changedDatasets.append(announced);
    }
    return outcome;
}

void BusinessProcessor::applyChange(Target &target, DeltaChange &change, db::Transaction &transaction)
{
    const qsizetype n = target.delta->fields.size();
    if ((change.kind != ChangeKind::Insert && change.oldValues.size() != n)
        || (change.kind != ChangeKind::Delete && change.newValues.size() != n))
        throw DataError(QStringLiteral("the row does not hold one value per field"));
    if (m_rowCheck && change.kind != ChangeKind::Delete)
        m_rowCheck(*target.dataset, target.delta->fields, change, m_connection, transaction);
    switch (change.kind) {
    case ChangeKind::Insert: insertRow(target, change, transaction); return;
    case ChangeKind::Update: updateRow(target, change, transaction); return;
    case ChangeKind::Delete: deleteRow(target, change, transaction); return;
    }
}

void BusinessProcessor::passMasterKeys(const Target &target, DeltaChange &change) const
{
    if (m_assignedKeys.isEmpty())
        return;  // no new master row took a generated key yet
    for (const auto &[masterKey, i] : target.masterKeys) {
        const auto assigned = m_assignedKeys.constFind(masterKey);
        if (assigned == m_assignedKeys.constEnd() || !change.newValues.at(i).isValid())
            continue;
        const auto real = assigned->constFind(change.newValues.at(i).toString());
        if (real != assigned->constEnd())
            change.newValues[i] = RowCodec::checkedValue(target.delta->fields[i], *real);
    }
}

bool BusinessProcessor::takeStored(const Target &target, const db::RowView &out, const QList<int> &fields,
                                   DeltaChange &change, const std::function<QByteArray(int)> &blob) const
{
    // Most stored values are what the caller sent: those are compared where
    // they lie in the engine's buffer and the sent value stays; only a value
    // that differs (another user's change, a default, a trigger's value, a
    // generated key, a number rounded to its column) is converted and replaces it.
    // Taken before any value is replaced: the bytes of the values not yet replaced stay theirs.
    const RowCodec::ValueBytes *arrived =
        m_arrived ? m_arrived->valueBytes(m_applying.first, m_applying.second, change.newValues) : nullptr;
    bool differs = false;
    for (int r = 0; r < fields.size(); ++r) {
        const int i = fields[r];
        const FieldDef &field = target.delta->fields[i];
        const QVariant &sent = change.newValues.at(i);
        const std::string_view sentBytes = arrived ? (*arrived)[std::size_t(i)] : std::string_view();
        if (std::optional<bool> same = storedEquals(out, r, field, sent, sentBytes)) {
            if (*same)
                continue;
            change.newValues[i] = storedValue(out, r, field, [&] { return blob(r); });
            differs = true;
            continue;
        }
        QVariant stored = storedValue(out, r, field, [&] { return blob(r); });
        if (sameValue(stored, sent))
            continue;
        change.newValues[i] = std::move(stored);
        differs = true;
    }
    return differs;
}

void BusinessProcessor::bind(const Target &target, db::Statement &statement, int parameter, int field,
                             const QVariant &value) const
{
    try {
        statement.params().setValue(parameter, value);
    } catch (const db::ParameterError &e) {
        // The parameter layer knows the column's limits; the caller knows the field.
        const QString name = target.delta->fields[field].name;
        RefusalError::Facts facts = target.where();
        facts.append({QStringLiteral("field"), name});
        const QString message = QStringLiteral("字段 %1：%2").arg(name, e.message());
        switch (e.reason()) {
        case db::ParameterError::Reason::TooLong:
            facts.append({QStringLiteral("limit"), QString::number(e.limit)});
            facts.append({QStringLiteral("length"), QString::number(e.length)});
            throw RefusalError(message, refusal::kTextTooLong, facts);
        case db::ParameterError::Reason::WrongValue:
            facts.append({QStringLiteral("value"), shownValue(value)});
            throw RefusalError(message, refusal::kWrongType, facts);
        case db::ParameterError::Reason::Other:
            break;
        }
        throw;
    }
}

std::uint64_t BusinessProcessor::execute(const Target &target, db::Statement &statement,
                                         db::Transaction &transaction) const
{
    try {
        return statement.execute(transaction);
    } catch (const db::DbError &e) {
        const EnginePlace place{target.dataset->name, [&target](const QString &table, const QString &column) {
                                    return target.fieldOf(table, column);
                                }};
        if (auto refusal = EngineRefusal(e, e.message(), place))
            throw *refusal;
        throw;
    }
}

const BusinessProcessor::InsertPlan &BusinessProcessor::insertPlan(Target &target, const DeltaChange &change,
                                                                  db::Transaction &transaction)
{
    // Per field: not written, left to the column's default (NULL), bound, or generated.
    QByteArray shape(target.columns.size(), '-');
    for (int i = 0; i < target.columns.size(); ++i) {
        if (target.columns[i].isEmpty())
            continue;
        const bool generated = !target.dataset->generatorOf(target.delta->fields[i].name).isEmpty();
        if (generated && isTemporaryKey(change.newValues[i]))
            shape[i] = 'g';
        else if (change.newValues[i].isValid())
            shape[i] = 'b';
    }
    const auto found = target.insertPlans.constFind(shape);
    if (found != target.insertPlans.constEnd())
        return *found;
    InsertPlan plan;
    QStringList columns, values;
    for (int i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'g') {
            columns.append(target.column(i));
            values.append(QStringLiteral("GEN_ID(%1, 1)").arg(quoteName(target.dataset->generatorOf(target.delta->fields[i].name))));
            plan.generated.append(i);
        } else if (shape[i] == 'b') {
            columns.append(target.column(i));
            values.append(QStringLiteral("?"));
            plan.bound.append(i);
        }
    }
    if (columns.isEmpty())
        throw DataError(QStringLiteral("the new row sets no column of %1").arg(target.dataset->table));
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                            .arg(target.table(), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                                 target.returning());
    plan.statement = &statement(transaction, sql, QStringLiteral("新增记录"), target.dataset->name);
    return *target.insertPlans.insert(shape, plan);
}

void BusinessProcessor::insertRow(Target &target, DeltaChange &change, db::Transaction &transaction)
{
    passMasterKeys(target, change);
    const InsertPlan &plan = insertPlan(target, change, transaction);
    db::Statement &st = *plan.statement;
    for (int b = 0; b < plan.bound.size(); ++b)
        bind(target, st, b, plan.bound[b], change.newValues.at(plan.bound[b]));
    QList<std::pair<int, QVariant>> temporaryKeys;
    for (int i : plan.generated) {
        if (change.newValues[i].isValid())
            temporaryKeys.append({i, change.newValues[i]});
    }
    try {
        execute(target, st, transaction);
    } catch (const RefusalError &e) {
        // A member another user added meanwhile is there as this save wants it:
        // the sets merge. The failed statement undid itself; the transaction goes on.
        if (!target.membersOnly || plan.generated.size() > 0 || e.code() != QLatin1String(refusal::kNumberTaken))
            throw;
        return;
    }
    takeStored(target, st.output(), target.returnedFields, change, [&](int r) { return st.readOutputBlob(transaction, r); });
    for (const auto &[i, temporary] : temporaryKeys)
        m_assignedKeys[keyName(target.dataset->name, target.delta->fields[i].name)][temporary.toString()] = change.newValues[i];
}

const BusinessProcessor::UpdatePlan &BusinessProcessor::updatePlan(Target &target, const DeltaChange &change,
                                                                  db::Transaction &transaction)
{
    // The row's shape in a buffer kept across rows: a delta of many rows allocates no key per row.
    QByteArray &changed = target.shape;
    changed.fill('-', target.columns.size());
    for (int i = 0; i < target.columns.size(); ++i) {
        if (!target.columns[i].isEmpty() && !sameBits(change.oldValues.at(i), change.newValues.at(i))
            && !sameValue(change.oldValues.at(i), change.newValues.at(i)))
            changed[i] = 'c';
    }
    const auto found = target.updatePlans.constFind(changed);
    if (found != target.updatePlans.constEnd())
        return *found;
    UpdatePlan plan;
    QStringList sets, conditions;
    for (int i = 0; i < changed.size(); ++i) {
        if (changed[i] != 'c')
            continue;
        sets.append(target.column(i) + QStringLiteral(" = ?"));
        plan.bound.append({i, false});
        plan.written.append(i);
    }
    if (!sets.isEmpty()) {
        for (int k : target.keys) {
            conditions.append(target.column(k) + QStringLiteral(" = ?"));
            plan.bound.append({k, true});
        }
        // Every changed column, memos and blobs too: the engine compares blobs by
        // their contents, so a long text another user changed is refused like a short one.
        for (int i = 0; i < changed.size(); ++i) {
            if (changed[i] != 'c' || target.keys.contains(i))
                continue;
            target.compareAsRead(i, conditions, plan.bound);
            plan.compared.append(i);
        }
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                                .arg(target.table(), sets.join(QStringLiteral(", ")),
                                     conditions.join(QStringLiteral(" AND ")), target.returning());
        plan.statement = &statement(transaction, sql, QStringLiteral("修改记录"), target.dataset->name);
        if (!target.stampTells)
            target.stampTells = stampTells(target, transaction);
        if (*target.stampTells) {
            const QString asRead = QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND RDB$RECORD_VERSION < ?")
                                       .arg(target.table(), sets.join(QStringLiteral(", ")),
                                            conditions.join(QStringLiteral(" AND ")));
            try {
                plan.asRead = &statement(transaction, asRead, QStringLiteral("修改记录"), target.dataset->name);
            } catch (const db::DbError &e) {
                // An engine without record versions: every row is answered as stored.
                qCWarning(lcBusinessProcessor, "updates of %s return their rows: %s", qPrintable(target.dataset->name),
                          e.what());
                target.stampTells = false;
            }
        }
    }
    return *target.updatePlans.insert(changed, plan);
}

void BusinessProcessor::updateRow(Target &target, DeltaChange &change, db::Transaction &transaction)
{
    passMasterKeys(target, change);
    const UpdatePlan &plan = updatePlan(target, change, transaction);
    if (!plan.statement)
        return;  // nothing written changed
    const auto bindPlan = [&](db::Statement &st) {
        for (int b = 0; b < plan.bound.size(); ++b) {
            const auto &[i, old] = plan.bound[b];
            bind(target, st, b, i, old ? change.oldValues.at(i) : change.newValues.at(i));
        }
    };
    // A row whose stored version is older than the read was stored as read:
    // what it stores now is the read row with this change, the values sent as
    // their columns hold them (a NUMERIC rounded to its scale, a FLOAT to its
    // precision), which are the values bound.
    if (plan.asRead) {
        db::Parameters &params = plan.asRead->params();
        bindPlan(*plan.asRead);
        params.setValue(int(plan.bound.size()), target.delta->stamp.transaction);
        if (execute(target, *plan.asRead, transaction) == 1) {
            takeStored(target, params.view(), plan.written, change, [&](int p) { return params.boundBlob(p).value_or(QByteArray()); });
            return;
        }
    }
    db::Statement &st = *plan.statement;
    bindPlan(st);
    if (execute(target, st, transaction) == 0)
        reportConflict(target, change, plan.compared, transaction);
    // The stored row, with what others changed in the fields this save left
    // alone. Where another user changed a column (handed the customer over),
    // the names joined to it are read as stored too: the caller's row then
    // shows what is stored, not the names it read before.
    if (takeStored(target, st.output(), target.returnedFields, change,
                   [&](int r) { return st.readOutputBlob(transaction, r); }))
        readJoinedFields(target, change.newValues, transaction);
}

bool BusinessProcessor::stampTells(const Target &target, db::Transaction &transaction)
{
    // The stamp counts transactions of the database it was read from; and the
    // row stored is the read row with this change only where nothing else
    // writes it: a table (not a view) without triggers.
    const ReadStamp &stamp = target.delta->stamp;
    if (!stamp.isKnown())
        return false;
    // What cannot be told means no: the row is then answered as stored.
    try {
        if (stamp.database != m_connection.databaseIdentity())
            return false;
        db::Statement &st = statement(transaction,
                                      QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$TRIGGERS t"
                                                     " WHERE t.RDB$RELATION_NAME = r.RDB$RELATION_NAME)"
                                                     " FROM RDB$RELATIONS r"
                                                     " WHERE r.RDB$RELATION_NAME = ? AND r.RDB$VIEW_BLR IS NULL"),
                                      QStringLiteral("检查表的触发器"), target.dataset->name);
        st.params().setValue(0, target.dataset->table.toUpper());  // as quoteName writes it
        db::ResultSet rs = st.openCursor(transaction);
        const bool plain = rs.fetch() && rs.row().integer(0) == 0;
        rs.close();
        return plain;
    } catch (const db::DbError &e) {
        qCWarning(lcBusinessProcessor, "updates of %s return their rows: %s", qPrintable(target.dataset->name), e.what());
        return false;
    }
}

void BusinessProcessor::deleteRow(const Target &target, DeltaChange &change, db::Transaction &transaction)
{
    // The row as it was read, every column the delta writes, as an update
    // compares what it changes: a row another user changed meanwhile is not
    // deleted unseen.
    QStringList conditions;
    QList<std::pair<int, bool>> bound;
    QList<int> compared;
    for (int k : target.keys) {
        conditions.append(target.column(k) + QStringLiteral(" = ?"));
        bound.append({k, true});
    }
    for (int i : target.returnedFields) {
        if (target.keys.contains(i))
            continue;
        target.compareAsRead(i, conditions, bound);
        compared.append(i);
    }
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(target.table(), conditions.join(QStringLiteral(" AND ")));
    db::Statement &st = statement(transaction, sql, QStringLiteral("删除记录"), target.dataset->name);
    for (int b = 0; b < bound.size(); ++b)
        bind(target, st, b, bound[b].first, change.oldValues.at(bound[b].first));
    // A member another user took out meanwhile is gone as this save wants it.
    if (execute(target, st, transaction) == 0 && !target.membersOnly)
        reportConflict(target, change, compared, transaction);
}

void BusinessProcessor::reportConflict(const Target &target, const DeltaChange &change, const QList<int> &compared,
                                       db::Transaction &transaction)
{
    QStringList conditions;
    for (int k : target.keys)
        conditions.append(target.column(k) + QStringLiteral(" = ?"));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(target.returned, target.table(), conditions.join(QStringLiteral(" AND ")));
    db::Statement &st = statement(transaction, sql, QStringLiteral("检查修改冲突"), target.dataset->name);
    for (int b = 0; b < target.keys.size(); ++b)
        st.params().setValue(b, change.oldValues[target.keys[b]]);
    RefusalError::Facts facts = target.where();
    facts.append({QStringLiteral("change"), QString::number(change.id)});
    db::ResultSet rs = st.openCursor(transaction);
    if (!rs.fetch())
        throw RefusalError(RowDeletedText(), refusal::kRowDeleted, facts);
    // The row as stored: the table's columns, then the joined fields as the dataset reads them.
    Row stored = change.oldValues;
    for (int r = 0; r < target.returnedFields.size(); ++r) {
        const int i = target.returnedFields[r];
        stored[i] = storedValue(rs.row(), r, target.delta->fields[i], [&] { return rs.readBlob(r); });
    }
    rs.close();
    readJoinedFields(target, stored, transaction);
    QString message = RowChangedText();
    for (int i : compared) {
        if (sameValue(stored[i], change.oldValues[i]))
            continue;
        const QString field = target.delta->fields[i].name;
        const QString now = shownValue(stored[i]);
        const QString read = shownValue(change.oldValues[i]);
        facts << std::pair(QStringLiteral("field"), field) << std::pair(QStringLiteral("stored"), now)
              << std::pair(QStringLiteral("read"), read);
        message += QStringLiteral("：字段 %1 现为 %2（读取时为 %3）").arg(field, now, read);
        break;
    }
    throw RefusalError(message, refusal::kRowChanged, facts, RowCodec::encodeRow(target.delta->fields, stored));
}

void BusinessProcessor::readJoinedFields(const Target &target, Row &stored, db::Transaction &transaction)
{
    QList<int> joined;
    for (int i = 0; i < target.columns.size(); ++i) {
        if (target.columns[i].isEmpty() && !target.delta->fields[i].has(FieldClientOnly))
            joined.append(i);
    }
    if (joined.isEmpty())
        return;
    // Any failure leaves the caller's values: the refusal matters more than the names it shows.
    try {
        const std::optional<StatementText> text = keyedStatement(*target.dataset);
        if (!text)
            return;
        db::Statement &st = statement(transaction, text->text, QStringLiteral("读取冲突记录"), target.dataset->name);
        DataParameterList keys;
        for (int k : target.keys)
            keys.append({target.delta->fields[k].name, stored[k]});
        bindDatasetParameters(st, *target.dataset, text->parameters, keys);
        db::ResultSet rs = st.openCursor(transaction);
        if (!rs.fetch())
            return;
        Row now = stored;
        for (int i : joined) {
            const int column = rs.row().indexOf(target.delta->fields[i].name);
            if (column >= 0)
                now[i] = storedValue(rs.row(), column, target.delta->fields[i], [&] { return rs.readBlob(column); });
        }
        rs.close();
        stored = now;
    } catch (const std::exception &e) {
        qCWarning(lcBusinessProcessor, "the joined fields of a changed row of %s were not read: %s",
                  qPrintable(target.dataset->name), e.what());
    }
}

} // namespace zelkor::data
