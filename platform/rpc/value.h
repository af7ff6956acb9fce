#pragma once
// The typed values that travel in messages.
//
// A Value is one of the contract's types: Utf8String, AnsiString and Widestring
// (held as QString; all three travel as UTF-8), Integer (32 bit), Int64, Double,
// Boolean, DateTime (QDateTime), Binary (QByteArray), Variant (a QVariant holding
// null or one of the scalar types), a structure (its type name and its fields in
// declaration order) or an array (its items). Values carry their own type, so a
// decoder needs no declaration; the typed layer (typed.h) checks them against the
// declaration when it turns them into C++ arguments.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace zelkor::rpc {

enum class ValueType : quint8 {
    Null = 0,
    Utf8String = 1,
    AnsiString = 2,
    WideString = 3,
    Integer = 4,
    Int64 = 5,
    Double = 6,
    Boolean = 7,
    DateTime = 8,
    Binary = 9,
    Variant = 10,
    Struct = 11,
    Array = 12,
};

// The contract's name of a value type ("Utf8String", "Widestring", ...).
QString valueTypeName(ValueType type);
bool isKnownValueType(quint8 tag);

class Value;

// A Binary that a server answer produces piece by piece while the message is
// being sent: the producer hands each chunk to the sink (docs/protocol.md, tag 13).
using BinaryChunkSink = std::function<void(const QByteArray &chunk)>;
using BinaryProducerFunction = std::function<void(const BinaryChunkSink &sink)>;

struct BinaryProducer {
    std::shared_ptr<const BinaryProducerFunction> produce;
    bool operator==(const BinaryProducer &other) const { return produce == other.produce; }
};

struct StructValue {
    QString typeName;
    std::vector<Value> fields;  // declaration order
    bool operator==(const StructValue &other) const;
};

struct ArrayValue {
    std::vector<Value> items;
    bool operator==(const ArrayValue &other) const;
};

class Value
{
public:
    Value() = default;

    static Value utf8(const QString &text) { return Value(ValueType::Utf8String, text); }
    static Value ansi(const QString &text) { return Value(ValueType::AnsiString, text); }
    static Value wide(const QString &text) { return Value(ValueType::WideString, text); }
    static Value integer(qint32 v) { return Value(ValueType::Integer, v); }
    static Value int64(qint64 v) { return Value(ValueType::Int64, v); }
    static Value real(double v) { return Value(ValueType::Double, v); }
    static Value boolean(bool v) { return Value(ValueType::Boolean, v); }
    static Value dateTime(const QDateTime &v) { return Value(ValueType::DateTime, v); }
    static Value binary(const QByteArray &v) { return Value(ValueType::Binary, v); }
    static Value binaryProducer(BinaryProducerFunction produce)
    {
        return Value(ValueType::Binary, BinaryProducer{std::make_shared<const BinaryProducerFunction>(std::move(produce))});
    }
    static Value variant(const QVariant &v) { return Value(ValueType::Variant, v); }
    static Value structure(StructValue v) { return Value(ValueType::Struct, std::move(v)); }
    static Value array(ArrayValue v) { return Value(ValueType::Array, std::move(v)); }

    ValueType type() const { return m_type; }
    bool isString() const;
    bool isProducer() const { return std::holds_alternative<BinaryProducer>(m_payload); }

    // Accessors assume the matching type (check type() first).
    const QString &text() const { return std::get<QString>(m_payload); }
    qint32 toInteger() const { return std::get<qint32>(m_payload); }
    qint64 toInt64() const { return std::get<qint64>(m_payload); }
    double toDouble() const { return std::get<double>(m_payload); }
    bool toBoolean() const { return std::get<bool>(m_payload); }
    const QDateTime &toDateTime() const { return std::get<QDateTime>(m_payload); }
    const QByteArray &bytes() const { return std::get<QByteArray>(m_payload); }
    const BinaryProducer &producer() const { return std::get<BinaryProducer>(m_payload); }
    const QVariant &toVariant() const { return std::get<QVariant>(m_payload); }
    const StructValue &toStruct() const { return std::get<StructValue>(m_payload); }
    const ArrayValue &toArray() const { return std::get<ArrayValue>(m_payload); }
    StructValue &toStruct() { return std::get<StructValue>(m_payload); }
    ArrayValue &toArray() { return std::get<ArrayValue>(m_payload); }

    bool operator==(const Value &other) const;

private:
    using Payload = std::variant<std::monostate, QString, qint32, qint64, double, bool, QDateTime,
                                 QByteArray, BinaryProducer, QVariant, StructValue, ArrayValue>;
    template <typename T>
    Value(ValueType type, T payload) : m_type(type), m_payload(std::move(payload)) {}

    ValueType m_type = ValueType::Null;
    Payload m_payload;
};

// Whether a QVariant holds something a Variant value can carry (null or a scalar).
bool isWireVariant(const QVariant &v);

} // namespace zelkor::rpc
