#pragma once
// ServiceLibrary: the registry of one service library's declarations.
//
// A library holds its name, attributes (for SOAP: Wsdl, TargetNamespace),
// structures and arrays (each declared once by name), services and event
// sinks. Typed declarations (typed.h) add themselves with addService<S>() and
// addEventSink<E>(), which also declare every structure and array their
// parameters use. The codecs look structures up here to order their fields;
// the dispatcher and the WSDL generator walk the services.

#include "platform/rpc/declarations.h"

#include <QHash>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace zelkor::rpc {

class ServiceLibrary
{
public:
    explicit ServiceLibrary(const QString &name);

    const QString &name() const { return m_name; }

    void setAttribute(const QString &name, const QString &value) { m_attributes[name] = value; }
    QString attribute(const QString &name) const { return m_attributes.value(name); }

    // Adding a structure or array again under the same name keeps the first one.
    void addStruct(StructDecl decl);
    void addArray(ArrayDecl decl);
    void addServiceDecl(ServiceDecl decl);
    void addEventSinkDecl(EventSinkDecl decl);

    template <typename Service> void addService()
    {
        Service::declareTypes(*this);
        addServiceDecl(Service::decl());
    }
    template <typename Sink> void addEventSink()
    {
        Sink::declareTypes(*this);
        addEventSinkDecl(Sink::decl());
    }

    const StructDecl *findStruct(const QString &name) const;
    const ArrayDecl *findArray(const QString &name) const;
    const ServiceDecl *findService(const QString &name) const;
    const EventSinkDecl *findEventSink(const QString &name) const;
    // Field indexes of a structure in alphabetical order (cached); null when unknown.
    const std::vector<int> *alphabeticalOrder(const QString &structName) const;

    std::vector<const ServiceDecl *> services() const;
    std::vector<const StructDecl *> structs() const;
    std::vector<const ArrayDecl *> arrays() const;

private:
    QString m_name;
    QHash<QString, QString> m_attributes;
    std::map<QString, StructDecl> m_structs;
    std::map<QString, std::vector<int>> m_alphabetical;
    std::map<QString, ArrayDecl> m_arrays;
    std::deque<ServiceDecl> m_services;  // stable addresses: the dispatcher keeps pointers
    std::deque<EventSinkDecl> m_sinks;
};

} // namespace zelkor::rpc
