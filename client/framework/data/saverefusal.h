#pragma once
// The server's refusals of a save, read in one place and put in the words a
// window shows. The server decides and says why as data: a refusal code with
// its facts (rpc::Refusal: the table, the field, the value stored now, the
// value the caller read, the limit). Here one table turns each code into the
// user's words; no window reads the server's sentences.
//
// What a window offers on top of the words lives with the dialogs
// (dialogs/saveconflict.h): a row another user changed opens the conflict
// dialog, a row another user deleted may be saved as new.

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace zelkor::client {

enum class SaveRefusal {
    None,           // no refusal of the server: the window's general text applies
    RecordDeleted,  // another user deleted the record since it was read
    RecordChanged,  // another user changed a field this save changes too
    RecordLocked,   // another user's save holds the row at this moment
    NumberTaken,    // another record holds the number (a customer number)
    TextTooLong,    // a text longer than its column
    ValueRequired,  // an empty value where the record needs one
    WrongType,      // a value that is no value of its column's kind
    RecordFixed,    // a rule of the account refused it (an approved plan, a step of an application)
};

// A refusal and its facts as the server sent them.
struct RefusalFacts {
    SaveRefusal kind = SaveRefusal::None;
    QString code;  // the server's code ("RowChanged")
    QList<std::pair<QString, QString>> facts;
    QByteArray row;  // RowChanged: the stored row in the delta's field order

    QString fact(const QString &name) const;
    QString field() const { return fact(QStringLiteral("field")); }
    QString dataset() const { return fact(QStringLiteral("dataset")); }
    // The delta row the refusal is about (its change id); 0 when not said.
    quint32 change() const { return fact(QStringLiteral("change")).toUInt(); }
};

RefusalFacts RefusalOf(const std::exception &error);
SaveRefusal SaveRefusalOf(const std::exception &error);

// The caption the user knows a field by ("客户电话"); empty when the window
// has none, and the words then do without it.
using FieldCaption = std::function<QString(const QString &field)>;

// The words of a refusal for a record called noun ("任务"; empty: "记录"):
// "该任务已被他人删除，无法保存！", "客户编码 已存在！",
// "工作总结 的长度不能超过4000个字符！", the rule's own words, …; empty for None.
QString SaveRefusalText(const RefusalFacts &refusal, const QString &noun, const FieldCaption &caption = {});

} // namespace zelkor::client
