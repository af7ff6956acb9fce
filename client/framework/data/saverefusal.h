#pragma once
// The server's refusals of a save, recognised in one place and put in the
// words a card shows. The server decides: it compares the old values of every
// row a save changes (a record another user deleted or changed since it was
// read is refused whole), and it refuses a customer number another customer
// holds. A card asks which refusal its save met and shows the words for it;
// it does not look at the database itself before saving.

#include <QString>

#include <exception>

namespace zelkor::client {

enum class SaveRefusal {
    None,           // none of these: the card's general text applies
    RecordDeleted,  // another user deleted the record since it was read
    RecordChanged,  // another user changed it since it was read
    NumberTaken,    // another customer holds the customer number
};

SaveRefusal SaveRefusalOf(const std::exception &error);
// The words for a record called noun ("任务"): "该任务已被他人删除，无法保存！",
// "该任务已被他人修改，请关闭后重新打开再保存！", "客户编码 已存在！"; empty for None.
QString SaveRefusalText(SaveRefusal refusal, const QString &noun);

} // namespace zelkor::client
