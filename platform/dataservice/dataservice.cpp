// The data service's operations on one connection.
#include "platform/dataservice/dataservice.h"

#include "platform/dataservice/businessprocessor.h"
#include "platform/dataservice/datasetparameters.h"
#include "platform/dataservice/enginerefusal.h"
#include "platform/data/dataerror.h"
#include "platform/dataservice/resultstreamer.h"
#include "platform/data/sqlscanner.h"
#include "platform/data/statementtext.h"

#include "platform/db/selectlimit.h"

#include <QLoggingCategory>

namespace zelkor::data {

namespace {

// Runs reads in read-only snapshot transactions and writes in transactions with a lock timeout,
// all on the one connection the service refers to. A read prepares its statement, opens a cursor
// and streams the rows through a TableStreamWriter, which is finished after the commit. A raw
// statement or a command first asks for the answer kept under its write id, and only without one
// executes, records its answer and commits. A delta goes to a BusinessProcessor, which is handed
// the same write id and timeout and whose outcome becomes a result or an exception.
Q_LOGGING_CATEGORY(lcDataService, "zelkor.dataservice.read")

// When the rows of a read transaction are read. Unknown when the engine does
// not tell: the rows are then answered in full after each save, as always.
ReadStamp readStampOf(db::Attachment &connection, const db::Transaction &transaction)
{
    // Either call failing leaves the whole stamp empty, never half filled, and the read itself
    // goes on.
    try {
        return {connection.databaseIdentity(), transaction.oldestActiveAtStart()};
    } catch (const std::exception &e) {
        qCWarning(lcDataService, "the read goes without its stamp: %s", e.what());
        return {};
    }
}

// One snapshot makes all tables of a getData call show the same state of the database, so a master
// and its details fit together even if others commit between the two reads.
db::TransactionOptions readOptions()
{
    db::TransactionOptions options;
    options.isolation = db::TransactionOptions::Isolation::Snapshot;
    options.readOnly = true;
    return options;
}

QByteArray collect(const std::function<void(TableStreamWriter::Sink)> &produce)
{
    QByteArray stream;
    produce([&stream](const QByteArray &chunk) { stream.append(chunk); });
    return stream;
}

// The result points into the list passed in, so it lasts only as long as that list stays
// unchanged; matchCommandInputs relies on this to work out an index from it. The first match wins,
// and nullptr means there is none.
const ParamDef *findParam(const QList<ParamDef> &params, const QString &name)
{
    for (const ParamDef &p : params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace

namespace {

// A statement the engine refuses for a reason the caller can act on (a
// procedure's exception, a number taken, a missing value) throws that refusal,
// in the words the engine's error had.
template <typename Fn>
auto refusingByEngine(const QString &dataset, Fn &&run)
{
    try {
        return run();
    } catch (const db::DbError &e) {
        // No fieldOf callback is given here, so a refusal names the engine's own columns. An error
        // that is no refusal is rethrown as the DbError it was.
        if (auto refusal = EngineRefusal(e, e.text(), EnginePlace{dataset, {}}))
            throw *refusal;
        throw;
    }
}

} // namespace

db::TransactionOptions DataService::writeOptions() const
{
    db::TransactionOptions options;
    options.lockTimeoutSeconds = m_lockTimeoutSeconds;
    return options;
}

DataService::DataService(const Schema &schema, db::Attachment &connection)
    : m_schema(schema), m_connection(connection)
{
}

// Has to be called inside the write's transaction and before the write is executed. Without a
// write id it answers nullopt, just as for an id newly claimed, so callers go on to execute in
// both cases.
std::optional<QByteArray> DataService::earlierAnswer(db::Transaction &transaction)
{
    return m_appliedWrite ? m_appliedWrite->claim(m_connection, transaction) : std::nullopt;
}

// Called before the commit and with the transaction that did the work, so that the change and its
// kept answer become permanent together or not at all.
void DataService::recordAnswer(db::Transaction &transaction, const QByteArray &answer)
{
    if (m_appliedWrite)
        m_appliedWrite->record(m_connection, transaction, answer);
}

namespace {

// Given values that are not parameters of the dataset but name one of its
// columns filter on that column: a detail read with its master's key works
// whether or not its dataset declares that key as a parameter.
QList<FieldCondition> fieldConditions(const DatasetDef &dataset, const DataParameterList &given)
{
    QList<FieldCondition> conditions;
    for (const DataParameter &p : given) {
        // A declared parameter goes before a column of the same name: its value is bound to the
        // parameter's marker and adds no condition.
        if (dataset.param(p.name))
            continue;
        const QString expression = dataset.columnExpression(p.name);
        // Skipping an unknown name instead would answer rows the caller meant to filter out.
        if (expression.isEmpty())
            throw DataError(QStringLiteral("dataset %1 has no parameter or column %2").arg(dataset.name, p.name));
        // The given name goes along with the expression so that bindDatasetParameters can find the
        // value again when it meets the name in the marker order.
        conditions.append({expression, p.name});
    }
    return conditions;
}

// FIRST n lets the engine stop early; a UNION is left alone, since FIRST would
// limit only its first part (the reader still stops after n rows).
QString limited(const QString &sql, int maxRecords)
{
    // Only a negative count means no limit; 0 goes on to withFirst like other counts.
    if (maxRecords < 0)
        return sql;
    try {
        // A UNION word anywhere in the statement, even inside a subselect, keeps FIRST out of it.
        for (const SqlToken &t : SqlScanner::scan(sql)) {
            if (t.isWord("UNION"))
                return sql;
        }
    } catch (const DataError &) {
        return sql;  // the engine names what is wrong with the text
    }
    return db::SelectLimit::withFirst(sql, maxRecords);
}

// The stream plan of a statement, worked out on its first use and kept with it.
const ResultStreamer::Plan &planOf(db::Statement &statement, const DatasetDef *dataset)
{
    using Kept = std::shared_ptr<const ResultStreamer::Plan>;
    // The plan lives in the statement's companion slot, so a statement that prepareCached hands
    // out again brings its plan along. The dataset pointer is compared as well, because a plan
    // made for one dataset, or for raw SQL with nullptr, does not fit another. The returned
    // reference is good only until the slot is filled anew or the statement goes away.
    std::any &slot = statement.companion();
    if (const Kept *kept = std::any_cast<Kept>(&slot); kept && (*kept)->dataset == dataset)
        return **kept;
    slot = std::make_shared<const ResultStreamer::Plan>(ResultStreamer::plan(statement.columns(), dataset));
    return *std::any_cast<Kept &>(slot);
}

} // namespace

QByteArray DataService::getData(const QStringList &tableNames, const QList<TableRequest> &requests)
{
    return collect([&](TableStreamWriter::Sink sink) { getData(tableNames, requests, std::move(sink)); });
}

void DataService::getData(const QStringList &tableNames, const QList<TableRequest> &requests,
                          TableStreamWriter::Sink sink)
{
    if (tableNames.size() != requests.size())
        throw DataError(QStringLiteral("%1 table names but %2 requests").arg(tableNames.size()).arg(requests.size()));
    // All names are checked before the writer and the transaction exist, so an unknown name in
    // last place fails before the first table has sent anything to the sink.
    for (const QString &name : tableNames)
        m_schema.requireDataset(name);
    TableStreamWriter writer(std::move(sink));
    db::Transaction transaction = m_connection.begin(readOptions());
    writer.readStamp(readStampOf(m_connection, transaction));
    for (int t = 0; t < tableNames.size(); ++t) {
        const DatasetDef &dataset = m_schema.requireDataset(tableNames[t]);
        const TableRequest &request = requests[t];
        const QList<FieldCondition> conditions = fieldConditions(dataset, request.parameters);
        // The ready text serves when there is nothing to filter on. Values for declared parameters
        // do not count as conditions, so a request with only those and a filter of blanks takes it
        // too.
        const StatementText text = conditions.isEmpty() && request.userFilter.trimmed().isEmpty() && dataset.unfiltered
                                       ? *dataset.unfiltered
                                       : StatementText::build(dataset.sql, request.userFilter, conditions);
        const auto statement = m_connection.prepareCached(transaction, limited(text.text, request.maxRecords),
                                                          QStringLiteral("读取数据"), dataset.name);
        // text.parameters lists the marker names in the order of the statement just built, so text
        // and binding must come from the same StatementText.
        bindDatasetParameters(*statement, dataset, text.parameters, request.parameters);
        db::ResultSet result = statement->openCursor(transaction);
        ResultStreamer::write(result, dataset.name, planOf(*statement, &dataset), request.maxRecords, writer);
    }
    // An error up to and including the commit leaves the stream unfinished, though chunks may have
    // reached the sink by then.
    transaction.commit();
    writer.finish();
}

QByteArray DataService::sqlGetData(const QString &sql, bool, int maxRecords)
{
    return collect([&](TableStreamWriter::Sink sink) { sqlGetData(sql, maxRecords, std::move(sink)); });
}

void DataService::sqlGetData(const QString &sql, int maxRecords, TableStreamWriter::Sink sink)
{
    TableStreamWriter writer(std::move(sink));
    db::Transaction transaction = m_connection.begin(readOptions());
    writer.readStamp(readStampOf(m_connection, transaction));
    const auto statement = m_connection.prepareCached(transaction, limited(sql, maxRecords), QStringLiteral("执行查询语句"));
    db::ResultSet result = statement->openCursor(transaction);
    // With no dataset the plan is made from the statement's columns alone, and the fixed name
    // stands where getData passes the dataset's.
    ResultStreamer::write(result, QStringLiteral("SQL"), planOf(*statement, nullptr), maxRecords, writer);
    transaction.commit();
    writer.finish();
}

int DataService::sqlExecuteCommand(const QString &sql)
{
    db::Transaction transaction = m_connection.begin(writeOptions());
    // A repeat returns here before the statement is executed; a raw statement has no outputs,
    // hence the nullptr.
    if (const std::optional<QByteArray> earlier = earlierAnswer(transaction))
        return AppliedWrite::decodeCommandAnswer(*earlier, nullptr);
    const std::uint64_t affected =
        refusingByEngine({}, [&] { return m_connection.execute(transaction, sql, QStringLiteral("执行SQL语句")); });
    // The count is recorded with the same cast to int as the returned one, so a repeat answers the
    // same number.
    recordAnswer(transaction, AppliedWrite::encodeCommandAnswer(static_cast<int>(affected), {}));
    transaction.commit();
    return static_cast<int>(affected);
}

QList<QVariant> DataService::matchCommandInputs(const CommandDef &command, const DataParameterList &inputs)
{
    // One empty QVariant per declared input: an input the caller leaves out stays empty, as no
    // declared default is filled in here.
    QList<QVariant> values(command.inputs.size());
    for (const DataParameter &given : inputs) {
        const ParamDef *input = findParam(command.inputs, given.name);
        if (!input) {
            if (findParam(command.outputs, given.name))
                continue;  // an output the caller announced among its inputs
            throw DataError(QStringLiteral("command %1 has no parameter %2").arg(command.name, given.name));
        }
        // The pointer's distance from the start of the list is the input's position: the third
        // declared input lands in values[2]. A name given twice keeps the later value.
        values[input - command.inputs.constData()] = typedParameterValue(*input, given.value);
    }
    return values;
}

int DataService::executeCommandEx(const QString &name, const DataParameterList &inputs, DataParameterList *outputs)
{
    const CommandDef &command = m_schema.requireCommand(name);
    // Matching comes before the transaction begins, so a wrong name or value fails without one
    // being opened.
    const QList<QVariant> values = matchCommandInputs(command, inputs);
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks.append(QStringLiteral("?"));
    // Three inputs give "(?, ?, ?)" after the procedure's name, and none leaves the parentheses
    // out. Values are bound by position, so the inputs must be declared in the procedure's own
    // order.
    const QString sql = QStringLiteral("EXECUTE PROCEDURE %1%2")
                            .arg(command.procedure, marks.isEmpty() ? QString() : QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    db::Transaction transaction = m_connection.begin(writeOptions());
    if (const std::optional<QByteArray> earlier = earlierAnswer(transaction)) {
        DataParameterList answered;
        const int affected = AppliedWrite::decodeCommandAnswer(*earlier, &answered);
        if (outputs)
            *outputs = answered;
        return affected;
    }
    const auto statement = m_connection.prepareCached(transaction, sql, QStringLiteral("执行命令"), command.name);
    for (int i = 0; i < values.size(); ++i)
        statement->params().setValue(i, values[i]);
    const std::uint64_t affected = refusingByEngine(command.name, [&] { return statement->execute(transaction); });
    DataParameterList answered;
    // With a write id the outputs are read even if this caller wants none, because they are part
    // of the recorded answer.
    if (outputs || m_appliedWrite) {
        const db::RowView out = statement->output();
        for (int o = 0; o < command.outputs.size(); ++o) {
            const ParamDef &def = command.outputs[o];
            // Say A and B are declared and the procedure returns A and X: B is not found by name,
            // so it takes column 1, which is X. If the procedure returns A alone, B has no column
            // and starts from an empty value.
            int column = out.indexOf(def.name);
            if (column < 0 && o < out.count())
                column = o;  // the procedure names it differently: take it by position
            QVariant value = column < 0 ? QVariant() : out.value(column);
            if (def.type)
                value = convertToFieldType(value, def.type->type);
            answered.append({def.name, value});
        }
    }
    recordAnswer(transaction, AppliedWrite::encodeCommandAnswer(static_cast<int>(affected), answered));
    transaction.commit();
    // Filled only after the commit, so a failed command leaves the caller's list as it was.
    if (outputs)
        *outputs = answered;
    return static_cast<int>(affected);
}

int DataService::executeCommand(const QString &name, const DataParameterList &inputs)
{
    return executeCommandEx(name, inputs, nullptr);
}

UpdateResult DataService::updateData(const QByteArray &delta, const BusinessProcessor::RowCheck &rowCheck)
{
    // Must outlive the whole call, since the processor and the encoder get no more than a pointer
    // to it.
    ArrivedRows arrived;
    const QList<DatasetDelta> deltas = DeltaCodec::decode(delta, arrived);
    return updateData(deltas, rowCheck, &arrived);
}

UpdateResult DataService::updateData(const QList<DatasetDelta> &deltas, const BusinessProcessor::RowCheck &rowCheck,
                                     const ArrivedRows *arrived)
{
    BusinessProcessor processor(m_schema, m_connection);
    processor.setRowCheck(rowCheck);
    processor.setLockTimeoutSeconds(m_lockTimeoutSeconds);
    // The processor is handed the write id itself, so this path does not go through earlierAnswer
    // and recordAnswer.
    processor.setAppliedWrite(m_appliedWrite ? &*m_appliedWrite : nullptr);
    processor.setArrivedRows(arrived);
    const ApplyOutcome outcome = processor.apply(deltas);
    // A repeat is answered with the kept bytes and an empty list of changed datasets, so the
    // caller announces no change a second time.
    if (outcome.repeated)
        return {outcome.answer, {}};
    // The checks run from the most telling error to the plainest: a refusal first, then a
    // concurrent change, then the bare text. Past them the delta has been applied.
    if (!outcome.applied && outcome.refusal)
        throw *outcome.refusal;
    if (!outcome.applied && outcome.concurrentChange)
        throw ConcurrentChangeError(outcome.error, outcome.holderEnded);
    if (!outcome.applied)
        throw DataError(outcome.error);
    return {DeltaCodec::encode(outcome.processed, arrived), outcome.changedDatasets};
}

QString DataService::getSchema(const QString &filter) const
{
    QStringList parts;
    const QString f = filter.trimmed();
    // A filter is compared with whole names, not parts of them. A dataset and a command of the
    // same name are both answered, datasets first, and no match gives an empty text.
    for (const DatasetDef *d : m_schema.datasets()) {
        if (f.isEmpty() || d->name.compare(f, Qt::CaseInsensitive) == 0)
            parts.append(d->definition);
    }
    for (const CommandDef *c : m_schema.commands()) {
        if (f.isEmpty() || c->name.compare(f, Qt::CaseInsensitive) == 0)
            parts.append(c->definition);
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString DataService::getTableSchema(const QStringList &names) const
{
    QStringList parts;
    for (const QString &name : names)
        parts.append(m_schema.requireDataset(name).definition);
    return parts.join(QStringLiteral("\n\n"));
}

QString DataService::getCommandSchema(const QStringList &names) const
{
    QStringList parts;
    for (const QString &name : names)
        parts.append(m_schema.requireCommand(name).definition);
    return parts.join(QStringLiteral("\n\n"));
}

QString DataService::getDatasetScripts(const QString &) const
{
    return {};  // datasets carry no client-side scripts
}

QByteArray DataService::sqlGetDataEx(const QString &, bool, int, const QString &)
{
    throw DataError(QStringLiteral("SQLGetDataEx is not supported: structured WHERE texts are not offered"));
}

int DataService::sqlExecuteCommandEx(const QString &, const QString &)
{
    throw DataError(QStringLiteral("SQLExecuteCommandEx is not supported: structured WHERE texts are not offered"));
}

void DataService::registerForDataChangeNotification(const QString &)
{
}

void DataService::unregisterForDataChangeNotification(const QString &)
{
}

} // namespace zelkor::data
