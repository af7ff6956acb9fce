// Look-ups over the run-time declarations.
#include "platform/rpc/declarations.h"

#include <algorithm>
#include <numeric>

namespace zelkor::rpc {

// Answers questions about declared structures and operations: the other field order, how many
// values go in and come out, and which operation bears a name. Each answer is worked out afresh
// from the declaration's vectors, with nothing cached.
std::vector<int> StructDecl::alphabeticalOrder() const
{
    std::vector<int> order(fields.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indexes, not fields, so the declaration keeps its own order: fields b, A, a give 1, 2,
    // 0. The sort is stable, so names that differ only in case stay in declaration order.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) {
                         // Case-insensitive, as the contract's sorted field lists are.
                         return QString::compare(fields[a].name, fields[b].name, Qt::CaseInsensitive) < 0;
                     });
    return order;
}

int OperationDecl::inputCount() const
{
    return static_cast<int>(std::count_if(params.begin(), params.end(),
                                          [](const ParamDecl &p) { return p.isInput(); }));
}

int OperationDecl::outputCount() const
{
    // An InOut parameter counts here and in inputCount(): a result, one In and one InOut make two
    // inputs and two outputs.
    const auto outs = std::count_if(params.begin(), params.end(),
                                    [](const ParamDecl &p) { return p.isOutput(); });
    return static_cast<int>(outs) + (hasResult() ? 1 : 0);
}

template <typename List>
static const OperationDecl *findByName(const List &list, const QString &name)
{
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&name](const OperationDecl &op) { return op.name == name; });
    // Points into the caller's list, so it lasts only until that vector changes or goes; the match
    // is case-sensitive and the first one wins.
    return it == list.end() ? nullptr : &*it;
}

const OperationDecl *ServiceDecl::find(const QString &operation) const
{
    return findByName(operations, operation);
}

const OperationDecl *EventSinkDecl::find(const QString &event) const
{
    return findByName(events, event);
}

} // namespace zelkor::rpc
