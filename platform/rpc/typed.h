#pragma once
// The typed declaration layer: one C++ declaration per operation.
//
// A service is declared once, as types:
//
//   struct TPoint {                       // a structure: fields in declaration order
//       qint32 X = 0; QString Label;
//       static constexpr const char *kTypeName = "TPoint";
//       static auto fields() { return std::tuple{field<Integer>("X", &TPoint::X),
//                                                field<Utf8String>("Label", &TPoint::Label)}; }
//   };
//   using PointArr = ArrayType<"PointArr", StructType<TPoint>>;   // an array, by name
//   using Move = Operation<"Move", OperationFlag::NeedsLogin, StructType<TPoint>,
//                          In<"APoint", StructType<TPoint>>, InOut<"ASteps", Integer>,
//                          Out<"AMsg", Utf8String>>;
//   using MapService = Service<"MapService", Move>;
//   using MapEvents = EventSink<"MapEvents", Event<"onMoved", In<"AName", Utf8String>>>;
//
// From these types come the run-time declarations of the library (names, types,
// directions, flags: for the dispatcher and the WSDL), the client proxy's
// marshalling (Proxy<MapService>::call<Move>(point, steps, msg) checks the
// arguments against the parameters at compile time), the server invoker
// (ServiceBinding binds a member function whose signature must match) and the
// event writer and invoker. Adding an operation means adding one Operation and
// listing it in its Service; the server then binds its implementation.
//
// Argument conventions: in parameters take `const T&` (or T), out and in-out
// parameters take `T&`, where T is the C++ type of the parameter's wire type.

#include "platform/rpc/binarystream.h"
#include "platform/rpc/declarations.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/servicelibrary.h"
#include "platform/rpc/value.h"

#include <QList>

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelkor::rpc {

// A name given as a template argument ("Login").
template <std::size_t N>
struct FixedName {
    char text[N] {};
    constexpr FixedName(const char (&s)[N]) { std::copy_n(s, N, text); }
    QString toString() const { return QString::fromLatin1(text, static_cast<int>(N) - 1); }
};

namespace typed_detail {
[[noreturn]] void wrongType(const QString &expected, const Value &got);
[[noreturn]] void wrongCount(const QString &what, std::size_t expected, std::size_t got);
[[noreturn]] void badParameter(const QString &name, const RpcError &error);
[[noreturn]] void badVariant(const QVariant &v);
} // namespace typed_detail

// ---- wire types -------------------------------------------------------------

template <ValueType T, typename Cpp>
struct ScalarType {
    using cpp = Cpp;
    static TypeRef ref() { return TypeRef{T, {}, nullptr}; }
    static void declare(ServiceLibrary &) {}

    static Value toValue(const Cpp &v)
    {
        if constexpr (T == ValueType::Utf8String) return Value::utf8(v);
        else if constexpr (T == ValueType::AnsiString) return Value::ansi(v);
        else if constexpr (T == ValueType::WideString) return Value::wide(v);
        else if constexpr (T == ValueType::Integer) return Value::integer(v);
        else if constexpr (T == ValueType::Int64) return Value::int64(v);
        else if constexpr (T == ValueType::Double) return Value::real(v);
        else if constexpr (T == ValueType::Boolean) return Value::boolean(v);
        else if constexpr (T == ValueType::DateTime) return Value::dateTime(v);
        else if constexpr (T == ValueType::Binary) return Value::binary(v);
        else {
            static_assert(T == ValueType::Variant);
            if (!isWireVariant(v))
                typed_detail::badVariant(v);
            return Value::variant(v);
        }
    }

    static Cpp fromValue(const Value &v)
    {
        if (v.type() != T || v.isProducer())
            typed_detail::wrongType(valueTypeName(T), v);
        if constexpr (std::is_same_v<Cpp, QString>) return v.text();
        else if constexpr (T == ValueType::Integer) return v.toInteger();
        else if constexpr (T == ValueType::Int64) return v.toInt64();
        else if constexpr (T == ValueType::Double) return v.toDouble();
        else if constexpr (T == ValueType::Boolean) return v.toBoolean();
        else if constexpr (T == ValueType::DateTime) return v.toDateTime();
        else if constexpr (T == ValueType::Binary) return v.bytes();
        else return v.toVariant();
    }
};

using Utf8String = ScalarType<ValueType::Utf8String, QString>;
using AnsiString = ScalarType<ValueType::AnsiString, QString>;
using WideString = ScalarType<ValueType::WideString, QString>;
using Integer = ScalarType<ValueType::Integer, qint32>;
using Int64 = ScalarType<ValueType::Int64, qint64>;
using Double = ScalarType<ValueType::Double, double>;
using Boolean = ScalarType<ValueType::Boolean, bool>;
using DateTime = ScalarType<ValueType::DateTime, QDateTime>;
using Binary = ScalarType<ValueType::Binary, QByteArray>;
using Variant = ScalarType<ValueType::Variant, QVariant>;

// A Binary on the wire whose C++ value may be produced piece by piece (table
// streams): declared like Binary, held as BinaryStream.
struct StreamedBinary {
    using cpp = BinaryStream;
    static TypeRef ref() { return TypeRef{ValueType::Binary, {}, nullptr}; }
    static void declare(ServiceLibrary &) {}
    static Value toValue(const BinaryStream &v) { return v.toValue(); }
    static BinaryStream fromValue(const Value &v)
    {
        if (v.type() != ValueType::Binary)
            typed_detail::wrongType(valueTypeName(ValueType::Binary), v);
        return BinaryStream::fromValue(v);
    }
};

// One field of a structure: its name, wire type and member.
template <typename Tag, typename Owner, typename Member>
struct FieldRef {
    using tag = Tag;
    const char *name;
    Member Owner::*member;
};

template <typename Tag, typename Owner, typename Member>
constexpr FieldRef<Tag, Owner, Member> field(const char *name, Member Owner::*member)
{
    static_assert(std::is_same_v<Member, typename Tag::cpp>, "a field's member must have its wire type's C++ type");
    return {name, member};
}

// A structure: T declares kTypeName and fields() (see above).
template <typename T>
struct StructType {
    using cpp = T;
    static constexpr std::size_t fieldCount = std::tuple_size_v<decltype(T::fields())>;

    static QString name() { return QString::fromLatin1(T::kTypeName); }
    static TypeRef ref() { return TypeRef{ValueType::Struct, name(), nullptr}; }

    static void declare(ServiceLibrary &lib)
    {
        if (lib.findStruct(name()))
            return;
        StructDecl decl{name(), {}};
        std::apply([&decl](const auto &...f) {
            (decl.fields.push_back(FieldDecl{QString::fromLatin1(f.name), std::decay_t<decltype(f)>::tag::ref()}), ...);
        }, T::fields());
        lib.addStruct(std::move(decl));
        std::apply([&lib](const auto &...f) { (std::decay_t<decltype(f)>::tag::declare(lib), ...); }, T::fields());
    }

    static Value toValue(const T &v)
    {
        StructValue s{name(), {}};
        s.fields.reserve(fieldCount);
        std::apply([&](const auto &...f) {
            (s.fields.push_back(std::decay_t<decltype(f)>::tag::toValue(v.*(f.member))), ...);
        }, T::fields());
        return Value::structure(std::move(s));
    }

    static T fromValue(const Value &v)
    {
        if (v.type() != ValueType::Struct || v.toStruct().typeName != name())
            typed_detail::wrongType(name(), v);
        const auto &fields = v.toStruct().fields;
        if (fields.size() != fieldCount)
            typed_detail::wrongCount(name(), fieldCount, fields.size());
        T out {};
        std::size_t i = 0;
        std::apply([&](const auto &...f) {
            ((out.*(f.member) = std::decay_t<decltype(f)>::tag::fromValue(fields[i++])), ...);
        }, T::fields());
        return out;
    }
};

// An array declared by name; Cpp may be a class of the contract with QList's
// size(), begin()/end() and push_back().
template <FixedName N, typename Elem, typename Cpp = QList<typename Elem::cpp>>
struct ArrayType {
    using cpp = Cpp;
    static QString name() { return N.toString(); }
    static TypeRef ref() { return TypeRef{ValueType::Array, name(), std::make_shared<const TypeRef>(Elem::ref())}; }

    static void declare(ServiceLibrary &lib)
    {
        if (lib.findArray(name()))
            return;
        lib.addArray(ArrayDecl{name(), Elem::ref()});
        Elem::declare(lib);
    }

    static Value toValue(const Cpp &v)
    {
        ArrayValue a;
        a.items.reserve(static_cast<std::size_t>(v.size()));
        for (const auto &item : v)
            a.items.push_back(Elem::toValue(item));
        return Value::array(std::move(a));
    }

    static Cpp fromValue(const Value &v)
    {
        if (v.type() != ValueType::Array)
            typed_detail::wrongType(name(), v);
        Cpp out;
        for (const auto &item : v.toArray().items)
            out.push_back(Elem::fromValue(item));
        return out;
    }
};

// ---- parameters and operations ----------------------------------------------

struct NoResult {
    using cpp = void;
    static TypeRef ref() { return {}; }
    static void declare(ServiceLibrary &) {}
};

template <FixedName N, typename Tag, Direction D>
struct Param {
    using tag = Tag;
    using cpp = typename Tag::cpp;
    static constexpr Direction direction = D;
    static constexpr bool isInput = D != Direction::Out;
    static constexpr bool isOutput = D != Direction::In;
    static QString name() { return N.toString(); }
    static ParamDecl decl() { return ParamDecl{name(), Tag::ref(), D}; }
};

// How an implementation (and a proxy method) takes a parameter: ins by const
// reference, outs and in-outs by reference.
template <typename Prm>
using ParamArg = std::conditional_t<Prm::isOutput, typename Prm::cpp &, const typename Prm::cpp &>;

template <FixedName N, typename Tag> using In = Param<N, Tag, Direction::In>;
template <FixedName N, typename Tag> using Out = Param<N, Tag, Direction::Out>;
template <FixedName N, typename Tag> using InOut = Param<N, Tag, Direction::InOut>;

template <FixedName N, unsigned Flags, typename R, typename... P>
struct Operation {
    using result = R;
    using Storage = std::tuple<typename P::cpp...>;
    static constexpr unsigned flags = Flags;
    static constexpr bool hasResult = !std::is_same_v<R, NoResult>;
    static constexpr std::size_t paramCount = sizeof...(P);
    static constexpr std::size_t inputCount = (std::size_t(0) + ... + std::size_t(P::isInput));
    static constexpr std::size_t outputCount = (std::size_t(hasResult) + ... + std::size_t(P::isOutput));

    // The C++ function type of the operation: the server's pure virtual is
    // declared with it, and the client's proxy method has it.
    using Signature = typename R::cpp(ParamArg<P>...);

    // Made once and shared: a proxy names its operation in every call.
    static QString name()
    {
        static const QString text = N.toString();
        return text;
    }
    static OperationDecl decl() { return OperationDecl{name(), Flags, R::ref(), {P::decl()...}}; }
    static void declareTypes(ServiceLibrary &lib)
    {
        R::declare(lib);
        (P::tag::declare(lib), ...);
    }

    // ---- caller side: arguments in parameter order --------------------------
    template <typename... A>
    static std::vector<Value> inputsFrom(A &&...args)
    {
        checkArguments<A...>();
        std::vector<Value> out;
        out.reserve(inputCount);
        (appendInput<P>(out, args), ...);
        return out;
    }

    template <typename... A>
    static void clearOutputs(A &&...args)
    {
        (clearOutput<P>(args), ...);
    }

    // Reads the result (returned) and the outs (into the arguments).
    template <typename... A>
    static typename R::cpp applyOutputs(const std::vector<Value> &values, A &&...args)
    {
        checkArguments<A...>();
        if (values.size() != outputCount)
            typed_detail::wrongCount(name() + QStringLiteral("Response"), outputCount, values.size());
        [[maybe_unused]] std::size_t k = hasResult ? 1 : 0;
        (readOutput<P>(args, values, k), ...);
        if constexpr (hasResult)
            return readValue<R>(values[0], QStringLiteral("Result"));
    }

    // ---- implementation side ------------------------------------------------
    static Storage decodeInputs(const std::vector<Value> &inputs)
    {
        if (inputs.size() != inputCount)
            typed_detail::wrongCount(name(), inputCount, inputs.size());
        Storage s {};
        std::size_t k = 0;
        std::apply([&](auto &...slot) { (readInput<P>(slot, inputs, k), ...); }, s);
        return s;
    }

    template <typename Obj, typename Ret, typename... A>
    static std::vector<Value> invoke(Obj &obj, Ret (Obj::*fn)(A...), const std::vector<Value> &inputs)
    {
        static_assert(sizeof...(A) == sizeof...(P), "the implementation's parameters must match the declaration");
        static_assert((implParamMatches<P, A>() && ...), "in parameters take const T& or T, out and in-out take T&");
        static_assert(std::is_same_v<Ret, typename R::cpp>, "the implementation's result must match the declaration");
        Storage s = decodeInputs(inputs);
        std::vector<Value> out;
        out.reserve(outputCount);
        if constexpr (hasResult) {
            auto r = std::apply([&](auto &...slot) { return (obj.*fn)(slot...); }, s);
            out.push_back(R::toValue(r));
        } else {
            std::apply([&](auto &...slot) { (obj.*fn)(slot...); }, s);
        }
        std::apply([&](const auto &...slot) { (appendOutput<P>(out, slot), ...); }, s);
        return out;
    }

    // Calls fn(const T&...) with the decoded inputs (events).
    template <typename Fn>
    static void deliver(const std::vector<Value> &inputs, Fn &&fn)
    {
        std::apply(fn, decodeInputs(inputs));
    }

private:
    template <typename... A>
    static constexpr void checkArguments()
    {
        static_assert(sizeof...(A) == sizeof...(P), "wrong number of arguments for this operation");
        static_assert((callerArgMatches<P, A>() && ...),
                      "out and in-out arguments must be non-const lvalues of the parameter's C++ type");
    }

    template <typename Prm, typename A>
    static constexpr bool callerArgMatches()
    {
        if constexpr (Prm::isOutput)
            return std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>
                && std::is_same_v<std::remove_cvref_t<A>, typename Prm::cpp>;
        else
            return std::is_convertible_v<A, typename Prm::cpp>;
    }

    template <typename Prm, typename A>
    static constexpr bool implParamMatches()
    {
        if constexpr (Prm::isOutput)
            return std::is_same_v<A, typename Prm::cpp &>;
        else
            return std::is_same_v<A, const typename Prm::cpp &> || std::is_same_v<A, typename Prm::cpp>;
    }

    template <typename Tag>
    static typename Tag::cpp readValue(const Value &v, const QString &what)
    {
        try {
            return Tag::fromValue(v);
        } catch (const RpcError &e) {
            typed_detail::badParameter(what, e);
        }
    }

    template <typename Prm, typename A>
    static void appendInput(std::vector<Value> &out, const A &arg)
    {
        if constexpr (Prm::isInput)
            out.push_back(Prm::tag::toValue(static_cast<const typename Prm::cpp &>(typename Prm::cpp(arg))));
    }

    template <typename Prm, typename A>
    static void clearOutput(A &arg)
    {
        if constexpr (Prm::direction == Direction::Out)
            arg = typename Prm::cpp {};
    }

    template <typename Prm, typename A>
    static void readOutput(A &arg, const std::vector<Value> &values, std::size_t &k)
    {
        if constexpr (Prm::isOutput)
            arg = readValue<typename Prm::tag>(values[k++], Prm::name());
    }

    template <typename Prm, typename Slot>
    static void readInput(Slot &slot, const std::vector<Value> &inputs, std::size_t &k)
    {
        if constexpr (Prm::isInput)
            slot = readValue<typename Prm::tag>(inputs[k++], Prm::name());
    }

    template <typename Prm, typename Slot>
    static void appendOutput(std::vector<Value> &out, const Slot &slot)
    {
        if constexpr (Prm::isOutput)
            out.push_back(Prm::tag::toValue(slot));
    }
};

// An event: an operation with in parameters only and no result.
template <FixedName N, typename... P>
using Event = Operation<N, OperationFlag::None, NoResult, P...>;

template <FixedName N, typename... Ops>
struct Service {
    static QString name() { return N.toString(); }
    static ServiceDecl decl() { return ServiceDecl{name(), {Ops::decl()...}}; }
    static void declareTypes(ServiceLibrary &lib) { (Ops::declareTypes(lib), ...); }
    template <typename Op> static constexpr bool contains = (std::is_same_v<Op, Ops> || ...);
};

template <FixedName N, typename... Events>
struct EventSink {
    static QString name() { return N.toString(); }
    static EventSinkDecl decl() { return EventSinkDecl{name(), {Events::decl()...}}; }
    static void declareTypes(ServiceLibrary &lib) { (Events::declareTypes(lib), ...); }
    template <typename E> static constexpr bool contains = (std::is_same_v<E, Events> || ...);
};

} // namespace zelkor::rpc
