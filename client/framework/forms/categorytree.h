#pragma once
// The category tree of a list window: a root node and the classification rows
// of one kind, each below its parent code.

#include <QString>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// Fills tree (keys TREEKEY, parent TREEPARENT, then CODE, PARENTCODE, NAME,
// PYM, CLASSIFY) with the root node rootKey captioned kind, and the rows of
// source whose CLASSIFY is kind; a row whose parent code is empty or "0" hangs
// below the root. A read of the source that fails is logged and the rows the
// source holds still fill the tree (the root alone when it holds none):
// false then, the tree may be old.
bool FillCategoryTree(data::MemTable *tree, data::MemTable *source, const QString &kind, const QString &rootKey,
                      const QString &rootPym);

} // namespace zelkor::client
