// The writes applied under a write id, in the account's APPLIEDWRITE table.
#include "platform/dataservice/appliedwrite.h"

#include "platform/data/dataerror.h"
#include "platform/db/dberror.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

namespace zelkor::data {

namespace {

const QString kKey = QStringLiteral("WRITEID = ? AND OPERATION = ? AND SUBJECTHASH = ?");

bool isClaimTaken(const db::DbError &e)
{
    const auto key = e.keyViolation();
    return key && key->constraint.compare(QLatin1String("PK_APPLIEDWRITE"), Qt::CaseInsensitive) == 0;
}

// One fixed stream format, so that an answer kept before an update still reads.
constexpr QDataStream::Version kAnswerFormat = QDataStream::Qt_6_4;

} // namespace

AppliedWrite::AppliedWrite(QString id, QString operation, const QString &subject, int operatorId)
    : m_id(std::move(id)), m_operation(std::move(operation)),
      m_subjectDigest(QString::fromLatin1(QCryptographicHash::hash(subject.toUtf8(), QCryptographicHash::Sha1).toHex())),
      m_operatorId(operatorId)
{
}

void AppliedWrite::bindKey(db::Statement &statement, int first) const
{
    statement.params().setText(first, m_id);
    statement.params().setText(first + 1, m_operation);
    statement.params().setText(first + 2, m_subjectDigest);
}

std::optional<QByteArray> AppliedWrite::storedAnswer(db::Attachment &connection, db::Transaction &transaction) const
{
    const auto select = connection.prepareCached(
        transaction, QStringLiteral("SELECT ANSWER FROM APPLIEDWRITE WHERE ") + kKey, QStringLiteral("查找已执行的写操作"));
    bindKey(*select, 0);
    db::ResultSet rows = select->openCursor(transaction);
    std::optional<QByteArray> answer;
    if (rows.fetch())
        answer = rows.row().isNull(0) ? QByteArray() : rows.readBlob(0);
    rows.close();
    return answer;
}

std::optional<QByteArray> AppliedWrite::claim(db::Attachment &connection, db::Transaction &transaction) const
{
    if (std::optional<QByteArray> earlier = storedAnswer(connection, transaction))
        return earlier;
    const auto insert = connection.prepareCached(
        transaction,
        QStringLiteral("INSERT INTO APPLIEDWRITE (WRITEID, OPERATION, SUBJECTHASH, OPERID, APPLIEDAT) "
                       "VALUES (?, ?, ?, ?, CURRENT_TIMESTAMP)"),
        QStringLiteral("记录写操作标识"));
    bindKey(*insert, 0);
    insert->params().setInt64(3, m_operatorId);
    try {
        insert->execute(transaction);
        return std::nullopt;
    } catch (const db::DbError &e) {
        if (!isClaimTaken(e))
            throw;
    }
    // Another call with this id committed while this one waited for it at the
    // key: its answer is this call's (the failed insert left the transaction usable).
    if (std::optional<QByteArray> earlier = storedAnswer(connection, transaction))
        return earlier;
    throw DataError(QStringLiteral("写操作 %1 的标识 %2 已被占用，却查不到其结果").arg(m_operation, m_id));
}

void AppliedWrite::record(db::Attachment &connection, db::Transaction &transaction, const QByteArray &answer) const
{
    const auto update = connection.prepareCached(
        transaction, QStringLiteral("UPDATE APPLIEDWRITE SET ANSWER = ? WHERE ") + kKey,
        QStringLiteral("记录写操作的结果"));
    update->params().setBytes(0, answer);
    bindKey(*update, 1);
    update->execute(transaction);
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

} // namespace zelkor::data
