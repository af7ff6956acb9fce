// The writes applied under a write id, in the account's APPLIEDWRITE table.
#include "platform/dataservice/appliedwrite.h"

#include "platform/data/dataerror.h"
#include "platform/db/dberror.h"

#include <QDataStream>
#include <QIODevice>

namespace zelkor::data {

namespace {

bool isClaimTaken(const db::DbError &e)
{
    const auto key = e.keyViolation();
    return key && key->constraint.compare(QLatin1String("PK_APPLIEDWRITE"), Qt::CaseInsensitive) == 0;
}

// One fixed stream format, so that an answer kept before an update still reads.
constexpr QDataStream::Version kAnswerFormat = QDataStream::Qt_6_4;

// A kept answer is compressed; one that compression does not shorten is kept
// as it is, after a mark that tells the two apart.
constexpr char kPlain = 0;
constexpr char kCompressed = 1;

QByteArray packed(const QByteArray &answer)
{
    const QByteArray compressed = answer.size() > 64 ? qCompress(answer) : QByteArray();
    if (!compressed.isEmpty() && compressed.size() < answer.size())
        return kCompressed + compressed;
    return kPlain + answer;
}

QByteArray unpacked(const QByteArray &kept)
{
    if (kept.isEmpty())
        return kept;
    const QByteArray body = kept.mid(1);
    if (kept.front() == kPlain)
        return body;
    const QByteArray answer = qUncompress(body);
    if (answer.isEmpty() && !body.isEmpty())
        throw DataError(QStringLiteral("已执行的写操作的结果无法读取"));
    return answer;
}

// The same value as the request carried, to the type: a key the server made
// in place of the client's placeholder, a number a column rounded differ.
bool sameAsCarried(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.metaType() == b.metaType() && a == b;
}

} // namespace

AppliedWrite::AppliedWrite(const QString &id, QByteArray digest, int operatorId)
    : m_key(id.toUtf8().toHex()), m_digest(digest.toHex()), m_operatorId(operatorId)
{
}

std::optional<QByteArray> AppliedWrite::claim(db::Attachment &connection, db::Transaction &transaction) const
{
    const auto select = connection.prepareCached(
        transaction, QStringLiteral("SELECT DIGEST, OPERID, ANSWER FROM APPLIEDWRITE WHERE WRITEID = ?"),
        QStringLiteral("查找已执行的写操作"));
    select->params().setText(0, QString::fromLatin1(m_key));
    db::ResultSet rows = select->openCursor(transaction);
    if (!rows.fetch())
        return std::nullopt;
    const bool same = rows.row().text(0).toLatin1() == m_digest && rows.row().value(1).toInt() == m_operatorId;
    const QByteArray answer = same && !rows.row().isNull(2) ? rows.readBlob(2) : QByteArray();
    rows.close();
    // One id names one request of one operator: anything else sent under it
    // is refused whole, so that nobody gets another write's answer.
    if (!same)
        throw RefusalError(QStringLiteral("写操作标识已用于另一项操作，未执行。"), refusal::kWriteIdTaken, {});
    return unpacked(answer);
}

void AppliedWrite::record(db::Attachment &connection, db::Transaction &transaction, const QByteArray &answer) const
{
    const auto insert = connection.prepareCached(
        transaction,
        QStringLiteral("INSERT INTO APPLIEDWRITE (WRITEID, DIGEST, OPERID, APPLIEDAT, ANSWER) "
                       "VALUES (?, ?, ?, CURRENT_TIMESTAMP, ?)"),
        QStringLiteral("记录写操作标识"));
    insert->params().setText(0, QString::fromLatin1(m_key));
    insert->params().setText(1, QString::fromLatin1(m_digest));
    insert->params().setInt64(2, m_operatorId);
    // Most answers keep nothing (an update the server stored as sent): no blob.
    if (answer.isEmpty())
        insert->params().setNull(3);
    else
        insert->params().setBytes(3, packed(answer));
    try {
        insert->execute(transaction);
    } catch (const db::DbError &e) {
        if (!isClaimTaken(e))
            throw;
        // Another call with this id committed while this one applied: this
        // one is rolled back and tried again, and then answers that one's answer.
        throw ConcurrentChangeError(QStringLiteral("写操作标识已被同时执行的另一请求占用"), true);
    }
}

int AppliedWrite::forgetOlderThan(db::Attachment &connection, int days)
{
    db::Transaction transaction = connection.begin();
    const std::uint64_t forgotten = connection.execute(
        transaction,
        QStringLiteral("DELETE FROM APPLIEDWRITE WHERE APPLIEDAT < DATEADD(%1 DAY TO CURRENT_TIMESTAMP)").arg(-days),
        QStringLiteral("清除过期的写操作标识"));
    transaction.commit();
    return static_cast<int>(forgotten);
}

QByteArray AppliedWrite::encodeCommandAnswer(int affected, const DataParameterList &outputs)
{
    QByteArray answer;
    QDataStream out(&answer, QIODevice::WriteOnly);
    out.setVersion(kAnswerFormat);
    out << qint32(affected) << qint32(outputs.size());
    for (const DataParameter &p : outputs)
        out << p.name << p.value;
    return answer;
}

int AppliedWrite::decodeCommandAnswer(const QByteArray &answer, DataParameterList *outputs)
{
    QDataStream in(answer);
    in.setVersion(kAnswerFormat);
    qint32 affected = 0;
    qint32 count = 0;
    in >> affected >> count;
    DataParameterList values;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DataParameter p;
        in >> p.name >> p.value;
        values.append(p);
    }
    if (in.status() != QDataStream::Ok)
        throw DataError(QStringLiteral("已执行的写操作的结果无法读取"));
    if (outputs)
        *outputs = values;
    return affected;
}

QByteArray AppliedWrite::encodeDeltaAnswer(const QList<DatasetDelta> &sent, const QList<DatasetDelta> &processed)
{
    QByteArray answer;
    QDataStream out(&answer, QIODevice::WriteOnly);
    out.setVersion(kAnswerFormat);
    for (qsizetype t = 0; t < processed.size() && t < sent.size(); ++t) {
        for (qsizetype c = 0; c < processed[t].changes.size() && c < sent[t].changes.size(); ++c) {
            const Row &made = processed[t].changes[c].newValues;
            const Row &carried = sent[t].changes[c].newValues;
            if (made.constData() == carried.constData())
                continue;  // shared: nothing of the row was changed
            for (qsizetype f = 0; f < made.size(); ++f) {
                if (f >= carried.size() || !sameAsCarried(made[f], carried[f]))
                    out << qint32(t) << qint32(c) << qint32(f) << made[f];
            }
        }
    }
    return answer;
}

QList<DatasetDelta> AppliedWrite::decodeDeltaAnswer(const QList<DatasetDelta> &sent, const QByteArray &kept)
{
    QList<DatasetDelta> processed = sent;
    for (DatasetDelta &delta : processed) {
        for (DeltaChange &change : delta.changes) {
            change.status = ChangeStatus::Applied;
            change.message.clear();
        }
    }
    QDataStream in(kept);
    in.setVersion(kAnswerFormat);
    while (!in.atEnd()) {
        qint32 t = -1, c = -1, f = -1;
        QVariant value;
        in >> t >> c >> f >> value;
        if (in.status() != QDataStream::Ok || t < 0 || t >= processed.size() || c < 0
            || c >= processed[t].changes.size() || f < 0)
            throw DataError(QStringLiteral("已执行的写操作的结果无法读取"));
        Row &values = processed[t].changes[c].newValues;
        if (f >= values.size())
            values.resize(f + 1);
        values[f] = value;
    }
    return processed;
}

} // namespace zelkor::data
