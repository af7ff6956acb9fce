// The dictionary type tree of a list window.
#include "client/framework/forms/dictionarytypetree.h"

#include "client/framework/data/failurereport.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

namespace zelkor::client {

// Rebuilds a two-level tree table from the dictionary rows of one type. The root goes in first,
// then the source is opened if needed, filtered to the type and walked by row index, with one
// child appended per row. Source and tree are separate tables, and a failed read is logged rather
// than thrown on.
void FillDictionaryTypeTree(data::MemTable *tree, data::MemTable *source, const QString &dictType,
                            const QString &rootKey, const QString &rootName, DictionaryNodeKey key)
{
    using T = data::FieldType;
    tree->setFields({{QStringLiteral("TREEKEY"), T::Text, 60, 0},
                     {QStringLiteral("TREEPARENT"), T::Text, 60, 0},
                     {QStringLiteral("NAME"), T::Text, 200, 0}});
    const auto append = [tree](const QString &nodeKey, const QString &parent, const QString &name) {
        tree->insert();
        tree->setValue(QStringLiteral("TREEKEY"), nodeKey);
        tree->setValue(QStringLiteral("TREEPARENT"), parent);
        tree->setValue(QStringLiteral("NAME"), name);
        tree->post();
    };
    // Added outside the try, so the root is there even when opening the source fails.
    append(rootKey, QString(), rootName);
    try {
        const data::ControlsDisabled off(source);
        if (!source->isOpen())
            source->open();
        const QString oldFilter = source->filter();
        const bool wasFiltered = source->filtered();
        source->setFilter(QStringLiteral("DTTYPE = ") + data::QuotedStr(dictType));
        source->setFiltered(true);
        const int id = source->fieldIndex(QStringLiteral("DTID")), value = source->fieldIndex(QStringLiteral("DTVALUE"));
        for (int row = 0; row < source->rowCount(); ++row) {
            const QString name = source->value(row, value).toString();
            // A row with DTID 7 and DTVALUE A gets node key "7" under Id and "A" under Value; its
            // name is A either way.
            append(key == DictionaryNodeKey::Id ? source->value(row, id).toString() : name, rootKey, name);
        }
        source->setFilter(oldFilter);
        source->setFiltered(wasFiltered);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取") + dictType, error, FailureAudience::Log);
    }
    // The appends move the current row, so the tree is put back on its first one.
    tree->first();
}

} // namespace zelkor::client
