// ServiceLibrary: declarations by name.
#include "platform/rpc/servicelibrary.h"

#include <algorithm>

namespace zelkor::rpc {

// Keeps declarations under their names, where the first one added wins, and answers lookups with
// pointers into its own containers. Structures and arrays sit in maps, services and event sinks in
// deques searched from the front. Later additions leave earlier pointers valid, and they last as
// long as the library. Nothing here locks, so additions must not overlap with lookups from other
// threads.
ServiceLibrary::ServiceLibrary(const QString &name) : m_name(name) {}

void ServiceLibrary::addStruct(StructDecl decl)
{
    // Returning before the cache is touched keeps the cached order matched to the structure that
    // was kept.
    if (m_structs.count(decl.name))
        return;
    m_alphabetical[decl.name] = decl.alphabeticalOrder();
    // The key is a copy, so it does not depend on the declaration being moved from in the same
    // call.
    const QString key = decl.name;
    m_structs.emplace(key, std::move(decl));
}

void ServiceLibrary::addArray(ArrayDecl decl)
{
    const QString key = decl.name;
    // emplace leaves an existing entry alone, so a repeated name needs no check.
    m_arrays.emplace(key, std::move(decl));
}

void ServiceLibrary::addServiceDecl(ServiceDecl decl)
{
    if (findService(decl.name))
        return;
    m_services.push_back(std::move(decl));
}

void ServiceLibrary::addEventSinkDecl(EventSinkDecl decl)
{
    if (findEventSink(decl.name))
        return;
    m_sinks.push_back(std::move(decl));
}

// The pointer refers to the value inside the map itself; an unknown name gives null.
template <typename Map>
static const typename Map::mapped_type *findIn(const Map &map, const QString &name)
{
    const auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

const StructDecl *ServiceLibrary::findStruct(const QString &name) const { return findIn(m_structs, name); }
const ArrayDecl *ServiceLibrary::findArray(const QString &name) const { return findIn(m_arrays, name); }

const std::vector<int> *ServiceLibrary::alphabeticalOrder(const QString &structName) const
{
    return findIn(m_alphabetical, structName);
}

const ServiceDecl *ServiceLibrary::findService(const QString &name) const
{
    const auto it = std::find_if(m_services.begin(), m_services.end(),
                                 [&name](const ServiceDecl &s) { return s.name == name; });
    return it == m_services.end() ? nullptr : &*it;
}

const EventSinkDecl *ServiceLibrary::findEventSink(const QString &name) const
{
    const auto it = std::find_if(m_sinks.begin(), m_sinks.end(),
                                 [&name](const EventSinkDecl &s) { return s.name == name; });
    return it == m_sinks.end() ? nullptr : &*it;
}

// Lists services in the order they were added, whereas structs() and arrays() follow the name
// order of their maps.
std::vector<const ServiceDecl *> ServiceLibrary::services() const
{
    std::vector<const ServiceDecl *> out;
    for (const auto &s : m_services)
        out.push_back(&s);
    return out;
}

std::vector<const StructDecl *> ServiceLibrary::structs() const
{
    std::vector<const StructDecl *> out;
    for (const auto &[name, decl] : m_structs)
        out.push_back(&decl);
    return out;
}

std::vector<const ArrayDecl *> ServiceLibrary::arrays() const
{
    std::vector<const ArrayDecl *> out;
    for (const auto &[name, decl] : m_arrays)
        out.push_back(&decl);
    return out;
}

} // namespace zelkor::rpc
