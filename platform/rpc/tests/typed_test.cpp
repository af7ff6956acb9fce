// The typed declarations: run-time descriptions and value conversion from one declaration.
#include "platform/rpc/tests/demoservice.h"

#include <gtest/gtest.h>

namespace typed_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::demo;

// Checks what the declarations leave in the library at run time: operations with their directions
// and flags, then structures, arrays and events found by name. The ASSERT lines guard each pointer
// before it is dereferenced, since a lookup that finds nothing gives nullptr.
TEST(Typed, DeclarationsDescribeTheService)
{
    ServiceLibrary lib(QStringLiteral("DemoLibrary"));
    lib.addService<DemoService>();
    lib.addEventSink<DemoEvents>();

    const ServiceDecl *svc = lib.findService(QStringLiteral("DemoService"));
    ASSERT_NE(svc, nullptr);
    const OperationDecl *divide = svc->find(QStringLiteral("Divide"));
    ASSERT_NE(divide, nullptr);
    EXPECT_EQ(divide->result.type, ValueType::Integer);
    ASSERT_EQ(divide->params.size(), 4u);
    EXPECT_EQ(divide->params[2].name, QStringLiteral("ARemainder"));
    EXPECT_EQ(divide->params[2].direction, Direction::Out);
    EXPECT_EQ(divide->params[3].direction, Direction::InOut);
    // Of the four parameters, two are in, one is out and one is in-out. The in-out one counts on
    // both sides: inputs are 2 + 1 = 3, and outputs are the result plus the out and the in-out,
    // also 3.
    EXPECT_EQ(divide->inputCount(), 3);
    EXPECT_EQ(divide->outputCount(), 3);
    EXPECT_TRUE(svc->find(QStringLiteral("Echo"))->has(OperationFlag::OfferedOnSoap));
    EXPECT_TRUE(svc->find(QStringLiteral("GetValue"))->has(OperationFlag::NeedsLogin));
    EXPECT_FALSE(svc->find(QStringLiteral("Ping"))->hasResult());
    EXPECT_EQ(svc->find(QStringLiteral("Missing")), nullptr);

    const StructDecl *group = lib.findStruct(QStringLiteral("TDemoGroup"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->fields.size(), 3u);
    EXPECT_EQ(group->fields[1].type.type, ValueType::Array);
    EXPECT_EQ(group->fields[1].type.name, QStringLiteral("DemoInfoArr"));
    EXPECT_NE(lib.findStruct(QStringLiteral("TDemoInfo")), nullptr);  // declared through the array
    const ArrayDecl *arr = lib.findArray(QStringLiteral("DemoInfoArr"));
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(arr->element.name, QStringLiteral("TDemoInfo"));
    ASSERT_NE(lib.findEventSink(QStringLiteral("DemoEvents")), nullptr);
    EXPECT_EQ(lib.findEventSink(QStringLiteral("DemoEvents"))->events.size(), 2u);

    // Alphabetical order ignores case, as the contract's sorted field lists do.
    const std::vector<int> *order = lib.alphabeticalOrder(QStringLiteral("TDemoInfo"));
    // The order holds indexes into the structure's fields, not names, so each one is looked up in
    // the declaration below.
    ASSERT_NE(order, nullptr);
    QStringList names;
    for (int i : *order)
        names << lib.findStruct(QStringLiteral("TDemoInfo"))->fields[i].name;
    EXPECT_EQ(names.join(u','), QStringLiteral("AnsiText,Counter,Extra,IsUse,OperID,OperName,Photo,Rate,SessionID,Stamp,WideText"));
}

// A local implementation: the same declaration drives the caller's marshalling
// (inputsFrom/applyOutputs) and the implementation's invoker.
struct LocalDemo {
    // The signature must match the declaration exactly: invoke() accepts `const T&` or `T` for an
    // in parameter, as `n` and `d` show, and only `T&` for out and in-out ones.
    qint32 Divide(const qint32 &n, qint32 d, qint32 &remainder, qint64 &calls)
    {
        remainder = n % d;
        ++calls;
        return n / d;
    }
};

// Follows one call through both sides by hand, with plain vectors of values in place of a
// connection. The start values 99 and 41 differ from the expected results, so an output that is
// never written shows up.
TEST(Typed, CallerAndInvokerMeetThroughValues)
{
    LocalDemo impl;
    qint32 remainder = 99;
    qint64 calls = 41;
    const std::vector<Value> inputs = Divide::inputsFrom(17, 5, remainder, calls);
    ASSERT_EQ(inputs.size(), 3u);  // the out parameter is not sent
    // The inputs are 17, 5 and 41. The remainder's slot starts value-initialized at 0, not at the
    // caller's 99; the call then sets it to 2 and raises 41 to 42, so the outputs are 3, 2 and 42,
    // result first.
    const std::vector<Value> outputs = Divide::invoke(impl, &LocalDemo::Divide, inputs);
    ASSERT_EQ(outputs.size(), 3u);
    Divide::clearOutputs(17, 5, remainder, calls);
    EXPECT_EQ(remainder, 0);
    EXPECT_EQ(calls, 41);  // in-out keeps its value
    const qint32 quotient = Divide::applyOutputs(outputs, 17, 5, remainder, calls);
    EXPECT_EQ(quotient, 3);
    EXPECT_EQ(remainder, 2);
    EXPECT_EQ(calls, 42);
}

TEST(Typed, StructuresConvertBothWays)
{
    // The values are chosen to expose losses: 1 << 40 does not fit in 32 bits, the time has odd
    // milliseconds, the bytes start with a zero and so need their explicit length, and some text
    // is outside Latin-1.
    TDemoInfo info{QStringLiteral("{S}"), 7, QStringLiteral("张三"), 1ll << 40, true, 2.5,
                   QDateTime::fromMSecsSinceEpoch(1700000000123), QByteArray("\0\1\2", 3), QVariant(12),
                   QStringLiteral("甲"), QStringLiteral("乙")};
    // The second element is default-constructed, so unset fields must survive the round trip too.
    TDemoGroup group{QStringLiteral("组"), {info, TDemoInfo{}}, {QStringLiteral("a"), QStringLiteral("b")}};
    const Value v = StructType<TDemoGroup>::toValue(group);
    EXPECT_EQ(StructType<TDemoGroup>::fromValue(v), group);
}

TEST(Typed, ValuesOfTheWrongTypeAreRefused)
{
    const struct {
        const char *name;
        std::vector<Value> inputs;
    } cases[] = {
        {"too few", {Value::integer(1)}},
        {"too many", {Value::integer(1), Value::integer(2), Value::int64(3), Value::int64(4)}},
        {"string for integer", {Value::utf8(QStringLiteral("1")), Value::integer(2), Value::int64(3)}},
        {"int64 for integer", {Value::int64(1), Value::integer(2), Value::int64(3)}},
        {"struct for int64", {Value::integer(1), Value::integer(2), StructType<TDemoInfo>::toValue({})}},
    };
    // The count is checked before any value is converted, so the first two cases fail there. The
    // others have three inputs and fail on a type; an int64 is refused for an integer even when
    // its value would fit.
    LocalDemo impl;
    EXPECT_NO_THROW(Divide::invoke(impl, &LocalDemo::Divide, {Value::integer(1), Value::integer(2), Value::int64(3)}));
    for (const auto &c : cases) {
        try {
            Divide::invoke(impl, &LocalDemo::Divide, c.inputs);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const RpcError &e) {
            // Catching by hand, not with EXPECT_THROW, lets the kind be checked as well.
            EXPECT_EQ(e.kind(), RpcError::Kind::BadRequest) << c.name;
        }
    }
    // A structure value of another type, and a structure with a field missing.
    StructValue wrongName{QStringLiteral("TOther"), {}};
    EXPECT_THROW(StructType<TDemoInfo>::fromValue(Value::structure(wrongName)), RpcError);
    Value shortInfo = StructType<TDemoInfo>::toValue({});
    // The type name still matches, so the refusal comes from the field count, 10 instead of 11.
    shortInfo.toStruct().fields.pop_back();
    EXPECT_THROW(StructType<TDemoInfo>::fromValue(shortInfo), RpcError);
    // A Variant carries only null and scalars.
    EXPECT_THROW(Variant::toValue(QVariant(QStringList{QStringLiteral("x")})), RpcError);
}

} // namespace typed_test
