// The server's refusals of a save and their words.
#include "client/framework/data/saverefusal.h"

#include "platform/rpc/rpcerror.h"

namespace zelkor::client {

namespace {

// Pairs a code as the server spells it with its kind; a new refusal needs an entry here, its
// enumerator and a case in SaveRefusalText.
struct Known {
    const char *code;
    SaveRefusal kind;
};

// The server's codes; a code the client does not know yet reads as no refusal.
constexpr Known kKnown[] = {
    {"RowDeleted", SaveRefusal::RecordDeleted},  {"RowChanged", SaveRefusal::RecordChanged},
    {"RowLocked", SaveRefusal::RecordLocked},    {"NumberTaken", SaveRefusal::NumberTaken},
    {"TextTooLong", SaveRefusal::TextTooLong},   {"ValueRequired", SaveRefusal::ValueRequired},
    {"WrongType", SaveRefusal::WrongType},       {"RecordFixed", SaveRefusal::RecordFixed},
};

// The match is exact, including case.
SaveRefusal kindOf(const QString &code)
{
    for (const Known &known : kKnown) {
        if (code == QLatin1String(known.code))
            return known.kind;
    }
    return SaveRefusal::None;
}

QString recordWord(const QString &noun)
{
    return noun.isEmpty() ? QStringLiteral("记录") : noun;
}

} // namespace

// The first fact of that name wins. A missing one gives an empty string, which change() turns into
// 0.
QString RefusalFacts::fact(const QString &name) const
{
    for (const auto &[key, value] : facts) {
        if (key == name)
            return value;
    }
    return QString();
}

// An exception of another type, or an RpcError of another kind, gives empty facts with kind None.
// A refusal with an unlisted code also has kind None, but keeps its code, facts and row for the
// caller.
RefusalFacts RefusalOf(const std::exception &error)
{
    RefusalFacts facts;
    const auto *rpc = dynamic_cast<const rpc::RpcError *>(&error);
    if (!rpc || rpc->kind() != rpc::RpcError::Kind::Refused)
        return facts;
    const rpc::Refusal &refusal = rpc->refusal();
    facts.kind = kindOf(refusal.code);
    facts.code = refusal.code;
    facts.facts = refusal.facts;
    facts.row = refusal.row;
    return facts;
}

SaveRefusal SaveRefusalOf(const std::exception &error)
{
    return RefusalOf(error).kind;
}

QString SaveRefusalText(const RefusalFacts &refusal, const QString &noun, const FieldCaption &captionOf)
{
    // captionOf may be left out, and calling an empty std::function would throw, so it is tested
    // first. A refusal that names no field skips the lookup too.
    const QString caption = captionOf && !refusal.field().isEmpty() ? captionOf(refusal.field()) : QString();
    switch (refusal.kind) {
    case SaveRefusal::RecordDeleted:
        return QStringLiteral("该%1已被他人删除，无法保存！").arg(recordWord(noun));
    case SaveRefusal::RecordChanged:
        // The two-argument arg() fills both places in one pass, so a "%2" inside the noun is not
        // replaced by the caption.
        return caption.isEmpty()
            ? QStringLiteral("该%1已被他人修改，请关闭后重新打开再保存！").arg(recordWord(noun))
            : QStringLiteral("该%1的「%2」已被他人修改，请关闭后重新打开再保存！").arg(recordWord(noun), caption);
    case SaveRefusal::RecordLocked:
        return QStringLiteral("该记录正被他人修改，请稍后重试！");
    case SaveRefusal::NumberTaken:
        // Without a caption the message identifies the number by the server's "value" fact; with
        // one, the caption alone is enough.
        return caption.isEmpty() ? QStringLiteral("编号 %1 已被其他记录使用，请更换后重新保存！")
                                       .arg(refusal.fact(QStringLiteral("value")))
                                 : QStringLiteral("%1 已存在！").arg(caption);
    case SaveRefusal::TextTooLong:
        return caption.isEmpty()
            ? QStringLiteral("输入的内容过长（最多%1个字符），请修改后重新保存！").arg(refusal.fact(QStringLiteral("limit")))
            : QStringLiteral("%1 的长度不能超过%2个字符！").arg(caption, refusal.fact(QStringLiteral("limit")));
    case SaveRefusal::ValueRequired:
        return caption.isEmpty() ? QStringLiteral("有必须填写的数据项为空，请输入后重新保存！")
                                 : QStringLiteral("数据项[%1]不能为空，请输入！").arg(caption);
    case SaveRefusal::WrongType:
        return caption.isEmpty() ? QStringLiteral("输入的数据无效，请重新输入！")
                                 : QStringLiteral("%1 的值无效，请重新输入！").arg(caption);
    // The server's own words are passed on whole, without noun or caption; blank ones fall back to
    // the general sentence.
    case SaveRefusal::RecordFixed: {
        const QString words = refusal.fact(QStringLiteral("words")).trimmed();
        return words.isEmpty() ? QStringLiteral("该%1已不能修改，请刷新后查看！").arg(recordWord(noun)) : words;
    }
    // Listed instead of a default label, so that a compiler's switch warning can point out a kind
    // without a case. The empty result tells the window to use its general text.
    case SaveRefusal::None:
        break;
    }
    return QString();
}
} // namespace zelkor::client
