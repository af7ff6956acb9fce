// The category tree of a list window.
#include "client/framework/forms/categorytree.h"

#include "client/framework/data/failurereport.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QVariantList>

namespace zelkor::client {

bool FillCategoryTree(data::MemTable *tree, data::MemTable *source, const QString &kind, const QString &rootKey,
                      const QString &rootPym)
{
    using T = data::FieldType;
    tree->setFields({{QStringLiteral("TREEKEY"), T::Text, 60, 0},
                     {QStringLiteral("TREEPARENT"), T::Text, 60, 0},
                     {QStringLiteral("CODE"), T::Text, 50, 0},
                     {QStringLiteral("PARENTCODE"), T::Text, 50, 0},
                     {QStringLiteral("NAME"), T::Text, 100, 0},
                     {QStringLiteral("PYM"), T::Text, 20, 0},
                     {QStringLiteral("CLASSIFY"), T::Text, 100, 0}});
    const auto append = [tree](const QString &key, const QString &parent, const QVariantList &values) {
        tree->insert();
        tree->setValue(QStringLiteral("TREEKEY"), key);
        tree->setValue(QStringLiteral("TREEPARENT"), parent);
        const char *fields[] = {"CODE", "PARENTCODE", "NAME", "PYM", "CLASSIFY"};
        for (int i = 0; i < 5; ++i)
            tree->setValue(QLatin1String(fields[i]), values[i]);
        tree->post();
    };
    const data::ControlsDisabled treeOff(tree);
    append(rootKey, QString(), {QString(""), QString(""), kind, rootPym, kind});
    // The source is a cache other windows show too (a category window may be
    // editing it): it is read afresh only when it holds no change, and keeps its filter.
    const data::ControlsDisabled off(source);
    bool fresh = true;
    try {
        if (!source->isOpen())
            source->open();
        else if (source->state() == data::MemTable::State::Browse && !source->hasPendingChanges())
            source->refresh();
    } catch (const std::exception &error) {
        // A read that failed leaves the source as it was: its categories still show.
        ReportFailure(QStringLiteral("读取") + kind, error, FailureAudience::Log);
        fresh = false;
    }
    if (!source->isOpen())
        return false;
    const QString filterBefore = source->filter();
    const bool filteredBefore = source->filtered();
    try {
        source->setFilter(QStringLiteral(" CLASSIFY =") + data::QuotedStr(kind));
        source->setFiltered(true);
        for (int row = 0; row < source->rowCount(); ++row) {
            const auto value = [&](const char *field) { return source->value(row, source->fieldIndex(QLatin1String(field))); };
            const QString code = value("CODE").toString();
            const QString parent = value("PARENTCODE").toString().trimmed();
            // The categories at the top hang below the root node.
            const QString treeParent = parent.isEmpty() || parent == QLatin1String("0") ? rootKey : parent;
            append(code, treeParent, {code, value("PARENTCODE"), value("NAME"), value("PYM"), value("CLASSIFY")});
        }
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取") + kind, error, FailureAudience::Log);
        fresh = false;
    }
    try {
        source->setFilter(filterBefore);
        source->setFiltered(filteredBefore);
    } catch (const std::exception &error) {
        source->setFiltered(false);
        ReportFailure(QStringLiteral("读取") + kind, error, FailureAudience::Log);
    }
    return fresh;
}

} // namespace zelkor::client
