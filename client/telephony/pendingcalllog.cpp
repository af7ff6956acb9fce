#include "client/telephony/pendingcalllog.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace zelkor::client {

namespace {

// The entry's texts by their names in the file; one list serves reading and writing.
struct TextField {
    const char *name;
    QString PendingCall::*member;
};

const TextField kTextFields[] = {
    {"account", &PendingCall::Account},       {"recordId", &PendingCall::RecordId},
    {"callType", &PendingCall::CallType},     {"phone", &PendingCall::PhoneNumber},
    {"ownNumber", &PendingCall::OwnNumber},   {"callDate", &PendingCall::CallDate},
    {"createDate", &PendingCall::CreateDate}, {"talkBegin", &PendingCall::TalkBegin},
    {"talkTotal", &PendingCall::TalkTotal},   {"recBegin", &PendingCall::RecBegin},
    {"recTotal", &PendingCall::RecTotal},     {"recFile", &PendingCall::RecFileName},
};

QJsonObject toJson(const PendingCall &call)
{
    QJsonObject object;
    for (const TextField &field : kTextFields)
        object.insert(QLatin1String(field.name), call.*field.member);
    object.insert(QStringLiteral("operator"), call.OperatorId);
    return object;
}

PendingCall fromJson(const QJsonObject &object)
{
    PendingCall call;
    for (const TextField &field : kTextFields)
        call.*field.member = object.value(QLatin1String(field.name)).toString();
    call.OperatorId = object.value(QStringLiteral("operator")).toInt();
    return call;
}

} // namespace

QList<PendingCall> PendingCallLog::Load() const
{
    QList<PendingCall> calls;
    read(&calls);
    return calls;
}

bool PendingCallLog::read(QList<PendingCall> *calls) const
{
    QFile file(Path());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return false;
    for (const QJsonValue &entry : document.array()) {
        if (entry.isObject())
            calls->append(fromJson(entry.toObject()));
    }
    return true;
}

bool PendingCallLog::Save(const QList<PendingCall> &calls) const
{
    if (calls.isEmpty())
        return !QFile::exists(Path()) || QFile::remove(Path());
    QJsonArray entries;
    for (const PendingCall &call : calls)
        entries.append(toJson(call));
    QSaveFile file(Path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(entries).toJson());
    return file.commit();
}

bool PendingCallLog::Add(const PendingCall &call) const
{
    QList<PendingCall> calls;
    // A file that cannot be read is kept aside for a person, never written over.
    if (!read(&calls))
        QFile::rename(Path(), Path() + QStringLiteral(".unreadable-")
                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    calls.append(call);
    return Save(calls);
}

} // namespace zelkor::client
