#pragma once
// A small demonstration library for the platform's tests: two structures, two
// arrays, a service with in, out, in-out and result parameters, and an event
// sink. The product's contract lives in contract/; this one exists only here.

#include "platform/rpc/typed.h"

namespace zelkor::rpc::demo {

struct TDemoInfo {
    QString SessionID;
    qint32 OperID = 0;
    QString OperName;
    qint64 Counter = 0;
    bool IsUse = false;
    double Rate = 0;
    QDateTime Stamp;
    QByteArray Photo;
    QVariant Extra;
    QString AnsiText;
    QString WideText;

    static constexpr const char *kTypeName = "TDemoInfo";
    static auto fields()
    {
        return std::tuple{
            field<Utf8String>("SessionID", &TDemoInfo::SessionID),
            field<Integer>("OperID", &TDemoInfo::OperID),
            field<Utf8String>("OperName", &TDemoInfo::OperName),
            field<Int64>("Counter", &TDemoInfo::Counter),
            field<Boolean>("IsUse", &TDemoInfo::IsUse),
            field<Double>("Rate", &TDemoInfo::Rate),
            field<DateTime>("Stamp", &TDemoInfo::Stamp),
            field<Binary>("Photo", &TDemoInfo::Photo),
            field<Variant>("Extra", &TDemoInfo::Extra),
            field<AnsiString>("AnsiText", &TDemoInfo::AnsiText),
            field<WideString>("WideText", &TDemoInfo::WideText),
        };
    }
    bool operator==(const TDemoInfo &) const = default;
};

using DemoInfoArr = ArrayType<"DemoInfoArr", StructType<TDemoInfo>>;

struct TDemoGroup {
    QString Name;
    QList<TDemoInfo> Members;
    QList<QString> Tags;

    static constexpr const char *kTypeName = "TDemoGroup";
    static auto fields()
    {
        return std::tuple{
            field<Utf8String>("Name", &TDemoGroup::Name),
            field<DemoInfoArr>("Members", &TDemoGroup::Members),
            field<ArrayType<"DemoTagArr", Utf8String>>("Tags", &TDemoGroup::Tags),
        };
    }
    bool operator==(const TDemoGroup &) const = default;
};

using Echo = Operation<"Echo", OperationFlag::OfferedOnSoap, Utf8String, In<"AText", Utf8String>>;
using Divide = Operation<"Divide", OperationFlag::None, Integer,
                         In<"ANumerator", Integer>, In<"ADenominator", Integer>,
                         Out<"ARemainder", Integer>, InOut<"ACalls", Int64>>;
using MakeGroup = Operation<"MakeGroup", OperationFlag::None, StructType<TDemoGroup>,
                            In<"AName", WideString>, In<"AMembers", DemoInfoArr>, Out<"ACount", Integer>>;
using Ping = Operation<"Ping", OperationFlag::None, NoResult>;
using Fail = Operation<"Fail", OperationFlag::None, NoResult, In<"AMsg", Utf8String>>;
// Refuses with the code ACode, a fact "field" of AField and ARow as the stored row.
using Refuse = Operation<"Refuse", OperationFlag::None, NoResult, In<"ACode", Utf8String>, In<"AField", Utf8String>,
                         In<"ARow", Binary>>;
using WhoAmI = Operation<"WhoAmI", OperationFlag::None, Utf8String, In<"ASessionID", Utf8String>>;
using SetValue = Operation<"SetValue", OperationFlag::None, NoResult, In<"AName", Utf8String>, In<"AValue", Utf8String>>;
using GetValue = Operation<"GetValue", OperationFlag::NeedsLogin, Utf8String, In<"AName", Utf8String>>;
using Raise = Operation<"Raise", OperationFlag::None, Integer,
                        In<"ATargets", ArrayType<"DemoTagArr", Utf8String>>, In<"ASkipTargets", Boolean>,
                        In<"ASkipSender", Boolean>, In<"AText", Utf8String>>;
using Logout = Operation<"Logout", OperationFlag::None, NoResult>;
using Blob = Operation<"Blob", OperationFlag::None, Binary, In<"AData", Binary>, Out<"ASize", Int64>>;
using Slow = Operation<"Slow", OperationFlag::None, NoResult, In<"AMs", Integer>>;
// Waits until AExpected calls are inside at once (the pooled service's test).
using Gather = Operation<"Gather", OperationFlag::None, Integer, In<"AExpected", Integer>>;

// Produces ASize bytes piece by piece; fails at AFailAt, waits for the test's
// gate at AHoldAt (negative: never).
using Stream = Operation<"Stream", OperationFlag::None, StreamedBinary,
                         In<"ASize", Int64>, In<"AFailAt", Int64>, In<"AHoldAt", Int64>>;
// Sleeps AMs and answers how many Hold calls were inside at its end (itself included).
using Hold = Operation<"Hold", OperationFlag::None, Integer, In<"AMs", Integer>>;
using DemoService = Service<"DemoService", Echo, Divide, MakeGroup, Ping, Fail, WhoAmI, SetValue, GetValue,
                            Raise, Logout, Blob, Slow, Stream, Hold, Refuse>;

using PooledDemo = Service<"PooledDemo", Gather>;

using onNotice = Event<"onNotice", In<"ASessionID", Utf8String>, In<"AText", Utf8String>>;
using onGone = Event<"onGone", In<"AMsg", Utf8String>>;
using DemoEvents = EventSink<"DemoEvents", onNotice, onGone>;

} // namespace zelkor::rpc::demo
