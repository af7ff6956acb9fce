#pragma once
// The type tree of a list window over one type of the data dictionary: a
// root node and, below it, every dictionary value of that type (the task
// lists' "任务类别"; the bug list builds the same tree).

#include <QString>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// What a value's node is keyed by: its dictionary id or its text.
enum class DictionaryNodeKey { Id, Value };

// Fills tree (fields TREEKEY, TREEPARENT, NAME) with the root node rootKey
// named rootName and a node per row of source (the data dictionary) whose
// DTTYPE is dictType, named by DTVALUE; leaves the tree on the root. The
// source's filter is put back afterwards. A failed read keeps the root alone
// and is logged. Call it with the tree's controls disabled.
void FillDictionaryTypeTree(data::MemTable *tree, data::MemTable *source, const QString &dictType,
                            const QString &rootKey, const QString &rootName, DictionaryNodeKey key);

} // namespace zelkor::client
