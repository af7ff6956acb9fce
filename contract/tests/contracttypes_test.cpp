// The contract's structures and arrays: round trips through the binary value
// codec in strict and in alphabetical field order, the alphabetical orders,
// and the arrays' index errors.
#include "contract/operations.h"
#include "contract/servicelibrary.h"
#include "platform/rpc/valuecodec.h"
#include "testing/testpaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace contracttypes_test {

using namespace zelkor::contract;
using namespace zelkor::rpc;

// The values are positional, so they depend on the declaration order of TOperInfo. The three
// integers differ (12, 1 and 3), which makes two swapped numbers show up as a mismatch, and the
// Chinese texts take multi-byte UTF-8 through the codec.
TOperInfo operInfo()
{
    return TOperInfo{QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), 12, QStringLiteral("0012"), QStringLiteral("张三"),
                     QStringLiteral("ZS"), QStringLiteral("scrambled"), 1, 3, QStringLiteral("销售部"), QStringLiteral("登录成功！")};
}

TAccountInfo accountInfo()
{
    return TAccountInfo{QStringLiteral("Conn1"), QStringLiteral("演示账套"), QStringLiteral("Firebird"), QStringLiteral("1.117")};
}

// The three parameters cover an integer, a text and a QVariant without a value. The round-trip
// test takes the text one, index 1, as its single DataParameter.
TableRequestInfo tableRequest()
{
    return TableRequestInfo{QStringLiteral("CLIENTID > 0"), true, 50,
                            DataParameterArray{DataParameter{QStringLiteral("OPERID"), QVariant(7)},
                                               DataParameter{QStringLiteral("NAME"), QVariant(QStringLiteral("王"))},
                                               DataParameter{QStringLiteral("NONE"), QVariant()}}};
}

// Writes and reads with the same codec, once per field order, so both sides agree on the order.
// The value passes through Tag::toValue and Tag::fromValue as well, so a mismatch may come from
// the typed conversion and not only from the bytes.
template <typename Tag>
void expectRoundTrip(const ServiceLibrary &lib, const typename Tag::cpp &value, const char *what)
{
    for (const bool alphabetical : {false, true}) {
        const ValueCodec codec(Limits{}, alphabetical, &lib);
        QByteArray bytes;
        ByteWriter out(bytes);
        codec.encode(out, Tag::toValue(value));
        ByteReader in(bytes);
        EXPECT_EQ(Tag::fromValue(codec.decode(in)), value) << what << (alphabetical ? " alphabetical" : " strict");
        // An equal value does not prove that everything was read: bytes left over here would be
        // taken for the start of the next value in a longer message.
        EXPECT_TRUE(in.atEnd()) << what;
    }
}

// The structure arrays pair a filled element with a default one, so zero numbers and null strings
// make the trip too.
TEST(ContractTypes, EveryStructureAndArrayRoundTripsInBothFieldOrders)
{
    const auto lib = makeServiceLibrary();
    expectRoundTrip<TAccountInfoType>(*lib, accountInfo(), "TAccountInfo");
    expectRoundTrip<TOperInfoType>(*lib, operInfo(), "TOperInfo");
    expectRoundTrip<AccountInfoArrType>(*lib, AccountInfoArr{accountInfo(), TAccountInfo{}}, "AccountInfoArr");
    expectRoundTrip<OperinfoArrType>(*lib, OperinfoArr{operInfo(), TOperInfo{}}, "OperinfoArr");
    // QString's == treats null and empty as equal, so this holds whichever of the two the decoder
    // returns for the second item.
    expectRoundTrip<StringArrayType>(*lib, StringArray{QStringLiteral("CLIENTINFO"), QString()}, "StringArray");
    expectRoundTrip<DataParameterType>(*lib, tableRequest().Parameters.Items(1), "DataParameter");
    expectRoundTrip<DataParameterArrayType>(*lib, tableRequest().Parameters, "DataParameterArray");
    expectRoundTrip<TableRequestInfoType>(*lib, tableRequest(), "TableRequestInfo");
    expectRoundTrip<TableRequestInfoArrayType>(*lib, TableRequestInfoArray{tableRequest(), TableRequestInfo{}}, "TableRequestInfoArray");
    // The default is -1 and not zero; the empty request in the array above carries it through the
    // codec.
    EXPECT_EQ(TableRequestInfo{}.MaxRecords, -1);
}

TEST(ContractTypes, AlphabeticalOrderIsTheContractsAndReadersMustUseTheWritersOrder)
{
    const auto lib = makeServiceLibrary();
    const auto names = [&](const QString &type) {
        QStringList out;
        // The order is a list of indexes into the declared fields, not of names. With the fields
        // as TOperInfo::fields() lists them, the order for TOperInfo begins 7, 8, 6: DeptID,
        // DeptName, IsUse.
        for (int i : *lib->alphabeticalOrder(type))
            out << lib->findStruct(type)->fields[static_cast<std::size_t>(i)].name;
        return out;
    };
    EXPECT_EQ(names(QStringLiteral("TAccountInfo")), (QStringList{"AccountName", "ConnName", "DBConnType", "DBVer"}));
    EXPECT_EQ(names(QStringLiteral("TOperInfo")), (QStringList{"DeptID", "DeptName", "IsUse", "LogMsg", "OperID", "OperName",
                                                               "OperNo", "OperPWD", "OperPYM", "SessionID"}));

    // Written alphabetically and read strictly, the fields land in the wrong places.
    QByteArray bytes;
    ByteWriter out(bytes);
    // DeptID, an integer, now goes out first, where the strict order has the text SessionID.
    ValueCodec(Limits{}, true, lib.get()).encode(out, TOperInfoType::toValue(operInfo()));
    ByteReader in(bytes);
    // Decoding stays outside EXPECT_THROW because it has to succeed: the wrong order is noticed
    // only when fromValue turns the result into a TOperInfo.
    const Value misread = ValueCodec(Limits{}, false, lib.get()).decode(in);
    EXPECT_THROW(TOperInfoType::fromValue(misread), RpcError);
}

// QStringList compares item by item, so adding, removing or merely moving an operation fails this
// test until the lists below are changed to match.
TEST(ContractTypes, TheLibraryHoldsTheContractsServicesAndEventsInTheirOrder)
{
    const auto lib = makeServiceLibrary();
    // Generic because it is used for the operations of a service and for the events of a sink
    // alike; it needs only elements with a name.
    const auto names = [](const auto &operations) {
        QStringList out;
        for (const auto &op : operations)
            out << op.name;
        return out;
    };
    // Both DataService and CommService begin with these fourteen names and append their own. The
    // proxy header test relies on that prefix when it skips the inherited operations by index.
    const QStringList dataAccess{"GetSchema", "GetData", "UpdateData", "ExecuteCommand", "ExecuteCommandEx",
                                 "GetTableSchema", "GetCommandSchema", "SQLGetData", "SQLGetDataEx",
                                 "SQLExecuteCommand", "SQLExecuteCommandEx", "GetDatasetScripts",
                                 "RegisterForDataChangeNotification", "UnregisterForDataChangeNotification"};
    const struct { const char *service; QStringList operations; } services[] = {
        {"LoginService", {"LoginEx", "Logout", "Login", "GetAccountList", "GetAccountDBInfo", "CheckConnect",
                          "GetClientCount", "ClientChange", "GetUserList", "mbGetAccountList", "mbLogin", "mbLogout",
                          "GetUserOnLine", "OnSendMessageNow", "SendWeiXinMessage"}},
        {"DataService", dataAccess + QStringList{"WebInsertClient", "mbInsertClient", "WebQueryClient", "mbQueryClient"}},
        {"RFCService", {"MakeDir", "UploadBlock", "DownloadBlock", "GetFileSizeCount", "DeleteOne"}},
        {"CommService", dataAccess + QStringList{"NewMethod"}},
    };
    for (const auto &s : services) {
        const ServiceDecl *decl = lib->findService(QString::fromLatin1(s.service));
        ASSERT_NE(decl, nullptr) << s.service;
        EXPECT_EQ(names(decl->operations), s.operations) << s.service;
    }
    const EventSinkDecl *sink = lib->findEventSink(QStringLiteral("ServerEvents"));
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(names(sink->events), (QStringList{"onShowdown", "onDataTableChange", "onSendMsg", "onClientChange"}));

    // The parameters of one operation as the contract gives them: names, directions, types.
    const OperationDecl *login = lib->findService(QStringLiteral("LoginService"))->find(QStringLiteral("Login"));
    QStringList params;
    // Each parameter becomes "direction name type". A type with a name of its own shows that name,
    // as in "out AOperInfo TOperInfo"; otherwise the basic value type is named, as in "in AOperID
    // Integer".
    for (const auto &p : login->params)
        params << QStringLiteral("%1 %2 %3").arg(p.isOutput() ? "out" : "in", p.name,
                                                  p.type.name.isEmpty() ? valueTypeName(p.type.type) : p.type.name);
    EXPECT_EQ(params, (QStringList{"in AAccountName Utf8String", "in AOperID Integer", "in AOperPWD Utf8String",
                                   "in AVersion Utf8String", "out AOperInfo TOperInfo", "out ALoginSuccess Boolean"}));
    // Login reports success through its out parameter ALoginSuccess, not through a result.
    EXPECT_FALSE(login->hasResult());
    // OperinfoArr belongs to the library although no operation carries it.
    EXPECT_NE(lib->findArray(QStringLiteral("OperinfoArr")), nullptr);
}

// The comment at the top of a proxy header, the part a reader sees first.
QString headComment(const char *header)
{
    QFile file(zelkor::testing::sourcePath(QStringLiteral("contract/") + QLatin1String(header)));
    // An unreadable header yields an empty comment, which the caller's ASSERT_FALSE reports with
    // the file name.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString comment;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("//"))
            comment += QString::fromUtf8(line.mid(2)) + QLatin1Char(' ');
        else if (!comment.isEmpty())
            break;
    }
    return comment;
}

// Reads the headers from the source tree, so an operation added to a service must also be named in
// its proxy's head comment.
TEST(ContractTypes, EachProxyHeaderNamesItsOperationsAndTheirOnePlace)
{
    const auto lib = makeServiceLibrary();
    const int dataAccessCount = 14;  // "the fourteen data-access ones"
    const struct { const char *header; const char *service; int inherited; } proxies[] = {
        {"tloginservice_proxy.h", "LoginService", 0},
        {"tdataabstractservice_proxy.h", "DataService", 0},
        {"tdataservice_proxy.h", "DataService", dataAccessCount},
        {"tcommservice_proxy.h", "CommService", dataAccessCount},
        {"trfcservice_proxy.h", "RFCService", 0},
    };
    for (const auto &p : proxies) {
        const QString comment = headComment(p.header);
        ASSERT_FALSE(comment.isEmpty()) << p.header;
        EXPECT_TRUE(comment.contains(QLatin1String("contract/operations.h"))) << p.header;
        const ServiceDecl *decl = lib->findService(QString::fromLatin1(p.service));
        ASSERT_NE(decl, nullptr) << p.service;
        const bool abstractOnly = QLatin1String(p.header) == QLatin1String("tdataabstractservice_proxy.h");
        // The abstract proxy is checked for indexes 0 to 13 of DataService and the full one from
        // 14 on, which leaves its four own operations. For CommService only index 14, NewMethod,
        // remains.
        const std::size_t end = abstractOnly ? dataAccessCount : decl->operations.size();
        for (std::size_t i = p.inherited; i < end; ++i) {
            const QString &name = decl->operations[i].name;
            // The word boundaries matter because names contain each other: without them, LoginEx
            // or mbLogin would pass for Login.
            EXPECT_TRUE(comment.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name))))
                << p.header << " does not name " << name.toStdString();
        }
    }
    // Ties the count of fourteen to the library: CommService has the shared operations plus one.
    EXPECT_EQ(lib->findService(QStringLiteral("CommService"))->operations.size(), std::size_t(dataAccessCount + 1));
}

TEST(ContractTypes, ArrayIndexErrors)
{
    AccountInfoArr arr;
    // Add() returns a reference to the new last element, to be used at once, since a later append
    // may move the elements.
    arr.Add() = accountInfo();
    EXPECT_EQ(arr.Add(TAccountInfo{}), 1);
    EXPECT_EQ(arr.Items(0), accountInfo());

    // Turns the outcome into text, so a call that fails to throw shows up as "no error" in the
    // comparison.
    const auto message = [](auto &&fn) {
        try {
            fn();
        } catch (const ArrayIndexError &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    // The array holds two items here, so -1 and 2 are the nearest indexes outside it on either
    // side.
    EXPECT_EQ(message([&] { arr.Items(-1); }), QStringLiteral("Array index out of bounds (-1)."));
    EXPECT_EQ(message([&] { arr.Items(2); }), QStringLiteral("Array index out of bounds (2)."));
    EXPECT_EQ(message([&] { arr.SetItems(2, {}); }), QStringLiteral("Array index out of bounds (2)."));
    // Delete makes its own check with its own wording and does not share the one behind Items and
    // SetItems.
    EXPECT_EQ(message([&] { arr.Delete(2); }), QStringLiteral("Invalid index 2"));
    EXPECT_EQ(message([&] { arr.Delete(-1); }), QStringLiteral("Invalid index -1"));

    arr.Delete(0);
    EXPECT_EQ(arr.Count(), 1);
    // Deleting index 0 moved the empty second element down into its place.
    EXPECT_EQ(arr.Items(0), TAccountInfo{});
    arr.Resize(3);
    EXPECT_EQ(arr.Count(), 3);
    OperinfoArr opers{operInfo()};
    OperinfoArr copy;
    copy.Assign(opers);
    EXPECT_EQ(copy, opers);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
}

} // namespace contracttypes_test
