#pragma once
// Every operation of ServiceLibrary, declared once: one line per operation in
// its service's list below, with its name, flags, result and parameters in
// order (direction, contract name, type). The lists are expanded into
//   - the operation types (login::Login, dataaccess::GetData, ...) and the services,
//   - the service interfaces the server implements (one pure virtual each),
//   - the client proxies (one method each),
//   - the invokers that bind the interfaces to the dispatcher,
// and the library, and with it the WSDL, is built from the services. Adding an
// operation is adding its line; the server then implements the new virtual.
//
// Flags: NeedsLogin (answered only for a logged-in session; the server's login
// check decides), OfferedOnSoap (offered on the SOAP port unless the server
// decides otherwise) and AppliedOnce (a write sent with a write id is applied
// once: the five writes of the data access, kWriteOnce).
//
// The fourteen data-access operations are declared once and listed in both
// DataService and CommService; like the rest they travel under the library
// name "ServiceLibrary" (the platform serves one library per dispatcher).

#include "contract/contracttypes.h"
#include "contract/tablerequestinfoarray.h"

namespace zelkor::contract {

using rpc::AnsiString;
using rpc::Binary;
using rpc::Boolean;
using rpc::In;
using rpc::Int64;
using rpc::Integer;
using rpc::NoResult;
using rpc::StreamedBinary;
using rpc::Out;
using rpc::Utf8String;
using rpc::WideString;

inline constexpr unsigned kPlain = rpc::OperationFlag::None;
inline constexpr unsigned kSoap = rpc::OperationFlag::OfferedOnSoap;
inline constexpr unsigned kLoggedIn = rpc::OperationFlag::NeedsLogin;
// A write that honours a write id (docs/protocol.md § Write ids).
inline constexpr unsigned kWriteOnce = kLoggedIn | rpc::OperationFlag::AppliedOnce;

// ---- the lists: X(namespace, name, flags, result, parameters...) -------------

#define ZELKOR_LOGIN_OPERATIONS(X) \
    X(login, LoginEx, kPlain, Boolean, In<"aLoginString", Utf8String>) \
    X(login, Logout, kSoap, NoResult) \
    X(login, Login, kSoap, NoResult, In<"AAccountName", Utf8String>, In<"AOperID", Integer>, \
      In<"AOperPWD", Utf8String>, In<"AVersion", Utf8String>, Out<"AOperInfo", TOperInfoType>, \
      Out<"ALoginSuccess", Boolean>) \
    X(login, GetAccountList, kSoap, Boolean, Out<"AAccountInfos", AccountInfoArrType>) \
    X(login, GetAccountDBInfo, kPlain, Boolean, In<"AAccountName", Utf8String>, Out<"DBType", Utf8String>, \
      Out<"DBServer", Utf8String>, Out<"UserName", Utf8String>, Out<"Password", Utf8String>, \
      Out<"DataBase", Utf8String>) \
    X(login, CheckConnect, kSoap, Boolean, In<"AAccountName", Utf8String>, Out<"AMsg", Utf8String>) \
    X(login, GetClientCount, kPlain, Boolean, In<"AAccountName", Utf8String>, In<"ASessionID", Utf8String>, \
      Out<"ACount", Integer>) \
    X(login, ClientChange, kPlain, NoResult, In<"ASessionID", Utf8String>, In<"AClientID", Utf8String>) \
    X(login, GetUserList, kPlain, Binary, In<"AKey", Utf8String>, In<"AAccountName", Utf8String>, \
      Out<"AMsg", Utf8String>) \
    X(login, mbGetAccountList, kSoap, NoResult, Out<"aAccountInfos", AnsiString>) \
    X(login, mbLogin, kSoap, NoResult, In<"aAccountName", AnsiString>, In<"aUserName", AnsiString>, \
      In<"aPassword", AnsiString>, Out<"aOperInfo", AnsiString>) \
    X(login, mbLogout, kSoap, NoResult, In<"aSessionId", AnsiString>) \
    X(login, GetUserOnLine, kPlain, Boolean, In<"AKey", Utf8String>, In<"AAccountName", Utf8String>, \
      In<"AID", Utf8String>, Out<"AMsg", Utf8String>, Out<"Aseeion", Utf8String>) \
    X(login, OnSendMessageNow, kPlain, NoResult, In<"AMsgType", Utf8String>, In<"ASessionID", Utf8String>, \
      In<"AMsg", Utf8String>) \
    X(login, SendWeiXinMessage, kPlain, NoResult, In<"fsUserID", Utf8String>, In<"SendInfo", Utf8String>, \
      In<"MsgType", Utf8String>)

// The data-access operations shared by DataService and CommService, in their order.
// GetData and SQLGetData answer a StreamedBinary (a Binary on the wire): the
// server produces the table stream chunk by chunk while it sends, and a client
// may take it piece by piece (ProxyMethod::streamed).
#define ZELKOR_DATA_ACCESS_OPERATIONS(X) \
    X(dataaccess, GetSchema, kLoggedIn, Utf8String, In<"aFilter", Utf8String>) \
    X(dataaccess, GetData, kLoggedIn, StreamedBinary, In<"aTableNameArray", StringArrayType>, \
      In<"aTableRequestInfoArray", TableRequestInfoArrayType>) \
    X(dataaccess, UpdateData, kWriteOnce, Binary, In<"aDelta", Binary>) \
    X(dataaccess, ExecuteCommand, kWriteOnce, Integer, In<"aCommandName", Utf8String>, \
      In<"aParameterArray", DataParameterArrayType>) \
    X(dataaccess, ExecuteCommandEx, kWriteOnce, Integer, In<"aCommandName", Utf8String>, \
      In<"aInputParameters", DataParameterArrayType>, Out<"aOutputParameters", DataParameterArrayType>) \
    X(dataaccess, GetTableSchema, kLoggedIn, Utf8String, In<"aTableNameArray", StringArrayType>) \
    X(dataaccess, GetCommandSchema, kLoggedIn, Utf8String, In<"aCommandNameArray", StringArrayType>) \
    X(dataaccess, SQLGetData, kLoggedIn, StreamedBinary, In<"aSQLText", Utf8String>, In<"aIncludeSchema", Boolean>, \
      In<"aMaxRecords", Integer>) \
    X(dataaccess, SQLGetDataEx, kLoggedIn, Binary, In<"aSQLText", Utf8String>, In<"aIncludeSchema", Boolean>, \
      In<"aMaxRecords", Integer>, In<"aDynamicWhereXML", WideString>) \
    X(dataaccess, SQLExecuteCommand, kWriteOnce, Integer, In<"aSQLText", Utf8String>) \
    X(dataaccess, SQLExecuteCommandEx, kWriteOnce, Integer, In<"aSQLText", Utf8String>, \
      In<"aDynamicWhereXML", WideString>) \
    X(dataaccess, GetDatasetScripts, kLoggedIn, Utf8String, In<"DatasetNames", Utf8String>) \
    X(dataaccess, RegisterForDataChangeNotification, kLoggedIn, NoResult, In<"aTableName", Utf8String>) \
    X(dataaccess, UnregisterForDataChangeNotification, kLoggedIn, NoResult, In<"aTableName", Utf8String>)

// DataService's own operations, after the data-access ones.
#define ZELKOR_DATA_OPERATIONS(X) \
    X(data, WebInsertClient, kSoap, NoResult, In<"aAccountName", AnsiString>, In<"aClientInfos", AnsiString>, \
      Out<"aResult", AnsiString>) \
    X(data, mbInsertClient, kSoap, NoResult, In<"aSessionId", AnsiString>, In<"aClientInfos", AnsiString>, \
      Out<"aResult", AnsiString>) \
    X(data, WebQueryClient, kSoap, NoResult, In<"aAccountName", AnsiString>, In<"aClientWhere", AnsiString>, \
      Out<"aClientData", AnsiString>) \
    X(data, mbQueryClient, kSoap, NoResult, In<"aSessionId", AnsiString>, In<"aClientWhere", AnsiString>, \
      Out<"aClientData", AnsiString>)

#define ZELKOR_RFC_OPERATIONS(X) \
    X(rfc, MakeDir, kLoggedIn, Integer, In<"Path", WideString>) \
    X(rfc, UploadBlock, kLoggedIn, Integer, In<"FileName", WideString>, In<"Sequence", Int64>, \
      In<"FileData", Binary>, In<"FileSize", Int64>) \
    X(rfc, DownloadBlock, kLoggedIn, Integer, In<"FileName", WideString>, In<"Sequence", Int64>, \
      Out<"FileData", Binary>, Out<"FileSize", Int64>) \
    X(rfc, GetFileSizeCount, kLoggedIn, Integer, In<"FileName", WideString>, Out<"AFileSize", Int64>) \
    X(rfc, DeleteOne, kLoggedIn, Integer, In<"FileName", WideString>)

// CommService's own operation, after the data-access ones.
#define ZELKOR_COMM_OPERATIONS(X) \
    X(comm, NewMethod, kLoggedIn, NoResult, In<"NewParam", AnsiString>)

// The events of the ServerEvents sink: X(namespace, name, parameters...), all in.
#define ZELKOR_SERVER_EVENTS(X) \
    X(events, onShowdown, In<"AMsg", Utf8String>) \
    X(events, onDataTableChange, In<"ATableName", Utf8String>) \
    X(events, onSendMsg, In<"AMsgType", Utf8String>, In<"ASessionID", Utf8String>, In<"AMsg", Utf8String>) \
    X(events, onClientChange, In<"ASessionID", Utf8String>, In<"AClientID", Utf8String>)

// ---- expansions --------------------------------------------------------------

#define ZELKOR_DECLARE_OPERATION(NS, Name, Flags, Result, ...) \
    using Name = rpc::Operation<#Name, Flags, Result __VA_OPT__(,) __VA_ARGS__>;
#define ZELKOR_DECLARE_EVENT(NS, Name, ...) using Name = rpc::Event<#Name, __VA_ARGS__>;
#define ZELKOR_LIST_OPERATION(NS, Name, ...) , NS::Name
// A member of a service interface (also of the event handler's interface).
#define ZELKOR_PURE_VIRTUAL(NS, Name, ...) virtual NS::Name::Signature Name = 0;
// A method of a proxy class that holds `rpc::Proxy<Svc> m_proxy` (proxy.h).
#define ZELKOR_PROXY_METHOD(NS, Name, ...) rpc::ProxyMethod<Svc, NS::Name> Name {m_proxy};
// A binding of interface I's member to the dispatcher (serviceinvokers.cpp).
#define ZELKOR_BIND_OPERATION(NS, Name, ...) binding.template implement<NS::Name>(memberOf<I>(&I::Name));
// An event of the writer (tserverevents_writer.h) and of the invoker (tserverevents_invoker.cpp).
#define ZELKOR_WRITE_EVENT(NS, Name, ...) \
    template <typename... A> \
    int Name(const QString &sender, A &&...values) \
    { \
        return m_writer.raise<NS::Name>(sender, std::forward<A>(values)...); \
    }
#define ZELKOR_INVOKE_EVENT(NS, Name, ...) \
    receiver.on<ServerEvents, NS::Name>([&handler](const auto &...values) { handler.Name(values...); });

namespace login {
ZELKOR_LOGIN_OPERATIONS(ZELKOR_DECLARE_OPERATION)
} // namespace login

namespace dataaccess {
ZELKOR_DATA_ACCESS_OPERATIONS(ZELKOR_DECLARE_OPERATION)
} // namespace dataaccess

namespace data {
ZELKOR_DATA_OPERATIONS(ZELKOR_DECLARE_OPERATION)
} // namespace data

namespace rfc {
ZELKOR_RFC_OPERATIONS(ZELKOR_DECLARE_OPERATION)
} // namespace rfc

namespace comm {
ZELKOR_COMM_OPERATIONS(ZELKOR_DECLARE_OPERATION)
} // namespace comm

namespace events {
ZELKOR_SERVER_EVENTS(ZELKOR_DECLARE_EVENT)
} // namespace events

using LoginService = rpc::Service<"LoginService" ZELKOR_LOGIN_OPERATIONS(ZELKOR_LIST_OPERATION)>;

// The data-access operations followed by a service's own.
template <rpc::FixedName N, typename... Own>
using DataAccessService = rpc::Service<N ZELKOR_DATA_ACCESS_OPERATIONS(ZELKOR_LIST_OPERATION), Own...>;

using DataService = DataAccessService<"DataService" ZELKOR_DATA_OPERATIONS(ZELKOR_LIST_OPERATION)>;
using RFCService = rpc::Service<"RFCService" ZELKOR_RFC_OPERATIONS(ZELKOR_LIST_OPERATION)>;
using CommService = DataAccessService<"CommService" ZELKOR_COMM_OPERATIONS(ZELKOR_LIST_OPERATION)>;
using ServerEvents = rpc::EventSink<"ServerEvents" ZELKOR_SERVER_EVENTS(ZELKOR_LIST_OPERATION)>;

} // namespace zelkor::contract
