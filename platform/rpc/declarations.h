#pragma once
// Run-time descriptions of a service library: structures, arrays, services with
// their operations and parameters, event sinks. The typed layer (typed.h) builds
// them from the C++ declarations, so one declaration per operation serves the
// proxy, the invoker and the WSDL generator; the dispatcher and the SOAP codec
// read them to find operations and to name and order values.

#include "platform/rpc/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace zelkor::rpc {

// A parameter's or field's type: a scalar, a structure or array named in the library.
struct TypeRef {
    ValueType type = ValueType::Null;  // Null: no type (an operation without result)
    QString name;                      // structure or array name
    std::shared_ptr<const TypeRef> element;  // arrays: their items' type

    bool isNone() const { return type == ValueType::Null; }
};

struct FieldDecl {
    QString name;
    TypeRef type;
};

struct StructDecl {
    QString name;
    std::vector<FieldDecl> fields;  // declaration order
    // Field indexes in alphabetical order of their names (the other wire order).
    std::vector<int> alphabeticalOrder() const;
};

struct ArrayDecl {
    QString name;
    TypeRef element;
};

enum class Direction : quint8 { In, Out, InOut };

struct ParamDecl {
    QString name;
    TypeRef type;
    Direction direction = Direction::In;
    bool isInput() const { return direction != Direction::Out; }
    bool isOutput() const { return direction != Direction::In; }
};

namespace OperationFlag {
enum : unsigned {
    None = 0,
    NeedsLogin = 1,     // refused unless the caller's session has logged in
    OfferedOnSoap = 2,  // also served on the SOAP endpoint
    // A write that honours a write id: the client's channel asks for one, and
    // a repeat of the id is answered, not applied (docs/protocol.md § Write ids).
    AppliedOnce = 4,
};
}

struct OperationDecl {
    QString name;
    unsigned flags = OperationFlag::None;
    TypeRef result;  // isNone(): no result
    std::vector<ParamDecl> params;  // declaration order

    bool hasResult() const { return !result.isNone(); }
    bool has(unsigned flag) const { return (flags & flag) != 0; }
    int inputCount() const;
    int outputCount() const;  // result included
};

struct ServiceDecl {
    QString name;
    std::vector<OperationDecl> operations;
    const OperationDecl *find(const QString &operation) const;
};

// An event sink: its events are operations with in parameters only.
struct EventSinkDecl {
    QString name;
    std::vector<OperationDecl> events;
    const OperationDecl *find(const QString &event) const;
};

} // namespace zelkor::rpc
