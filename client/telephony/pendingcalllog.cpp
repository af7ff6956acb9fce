/*
 * Keeps unsaved calls as a JSON array in one file and rescues what it can from a damaged one.
 * Load, Add and SetAsideIfDamaged share read, which takes the file as a whole or not at all.
 * SetAsideIfDamaged then cuts the raw text into single objects, parses each alone and queues the
 * good ones again through Save. No list is held between calls: the file is the only state.
 */
#include "client/telephony/pendingcalllog.h"

#include <QDateTime>
#include <QDir>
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

// A new text of PendingCall needs a line here to survive a restart. Changing a name makes that
// text load empty from files already waiting.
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
    // Kept apart from the table because it is a number, not a QString.
    object.insert(QStringLiteral("operator"), call.OperatorId);
    return object;
}

PendingCall fromJson(const QJsonObject &object)
{
    PendingCall call;
    // A missing name gives an empty text, and a missing operator 0, so an entry lacking some names
    // still loads.
    for (const TextField &field : kTextFields)
        call.*field.member = object.value(QLatin1String(field.name)).toString();
    call.OperatorId = object.value(QStringLiteral("operator")).toInt();
    return call;
}

// The texts of the entries of a file that is no whole array: each object at
// the top level (of the array, or of the text when even the array is
// broken), and the last one unfinished when the text ends inside it.
QList<QByteArray> entryTexts(const QByteArray &text)
{
    // Tracks brace depth outside strings, so a "}" inside a text ends nothing. From
    // [{"a":"}"},{"b" it takes {"a":"}"} whole and {"b" as the unfinished last entry.
    QList<QByteArray> entries;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{') {
            // Only the outermost brace marks a start; nested objects stay part of their entry.
            if (depth++ == 0)
                start = i;
        } else if (c == '}' && depth > 0 && --depth == 0) {
            entries.append(text.mid(start, i - start + 1));
            start = -1;
        }
    }
    // The unfinished rest will not parse, but it lets the caller count the call as unreadable.
    if (depth > 0 && start >= 0)
        entries.append(text.mid(start));
    return entries;
}

QString asideName(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString name = base;
    // A name taken within the same second gets "-2", then "-3" and so on, so no earlier file is
    // hit.
    for (int n = 2; QFile::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

} // namespace

QString DamagedCallLog::Description() const
{
    // With no unreadable entry counted, the text says instead that no calls could be recognised,
    // as for a file without a single "{".
    const QString what = Unreadable > 0
                             ? QStringLiteral("有 %1 个通话无法读取，未能写入通话记录").arg(Unreadable)
                             : QStringLiteral("无法识别其中的通话");
    QString text = QStringLiteral("待写入通话记录的文件已损坏，") + what;
    if (Kept > 0)
        text += QStringLiteral("（可以读取的 %1 个通话照常写入）").arg(Kept);
    return text + (Moved ? QStringLiteral("；原文件已另存为 ") : QStringLiteral("；文件无法移开，仍在 "))
           + QDir::toNativeSeparators(AsidePath);
}

QList<PendingCall> PendingCallLog::Load() const
{
    QList<PendingCall> calls;
    read(&calls);
    return calls;
}

bool PendingCallLog::read(QList<PendingCall> *calls) const
{
    QFile file(Path());
    // A missing file is an empty queue, not damage.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return false;
    QList<PendingCall> read;
    for (const QJsonValue &entry : document.array()) {
        // An entry that is no call makes the file one that is not whole.
        if (!entry.isObject())
            return false;
        read.append(fromJson(entry.toObject()));
    }
    // Appended only once every entry has passed, so a failed read leaves the caller's list as it
    // was.
    calls->append(read);
    return true;
}

std::optional<DamagedCallLog> PendingCallLog::SetAsideIfDamaged() const
{
    QList<PendingCall> whole;
    if (read(&whole))
        return std::nullopt;
    QFile file(Path());
    QByteArray text;
    // A file that cannot be opened leaves text empty: no calls are found, but moving it is still
    // tried.
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    file.close();
    DamagedCallLog damaged;
    QList<PendingCall> kept;
    for (const QByteArray &entry : entryTexts(text)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(entry, &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            kept.append(fromJson(document.object()));
        else
            ++damaged.Unreadable;
    }
    // The move comes before Save, which writes to the same path and would replace the only copy of
    // the damaged text.
    damaged.AsidePath = asideName(Path());
    if (!QFile::rename(Path(), damaged.AsidePath)) {
        // It stays where it is, and nothing is written over it.
        damaged.AsidePath = Path();
        damaged.Moved = false;
        // The readable calls were not queued again either, so they count as not written.
        damaged.Unreadable += int(kept.size());
        return damaged;
    }
    // With nothing kept, Save finds no file at the path and succeeds.
    if (Save(kept))
        damaged.Kept = int(kept.size());
    else
        damaged.Unreadable += int(kept.size());
    return damaged;
}

bool PendingCallLog::Save(const QList<PendingCall> &calls) const
{
    // An empty queue is no file at all; a file already missing counts as success.
    if (calls.isEmpty())
        return !QFile::exists(Path()) || QFile::remove(Path());
    QJsonArray entries;
    for (const PendingCall &call : calls)
        entries.append(toJson(call));
    // QSaveFile writes to a temporary file and puts it in place at commit. After a failed write
    // commit answers false and the former queue stays.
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
        QFile::rename(Path(), asideName(Path()));
    calls.append(call);
    return Save(calls);
}

} // namespace zelkor::client
