#pragma once
// Deleting the current row of a detail table (a customer's contacts, logs and
// grants) the way every list and card does it: after the question, applied at
// once, "删除成功！" or the row back and "删除失败，请检查后重试！".

#include <QString>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// Asks question (none when it is empty), deletes the current row of table and
// applies it; a failure is reported under purpose. True when deleted.
bool DeleteCurrentRowAsked(data::MemTable *table, const QString &question, const QString &purpose);

} // namespace zelkor::client
