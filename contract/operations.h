#pragma once
// Every operation of ServiceLibrary, declared once: its name, parameters in
// order with their directions and types, its result, and two flags: NeedsLogin
// (answered only for a logged-in session; the server's login check decides)
// and OfferedOnSoap (offered on the SOAP port unless the server decides
// otherwise). Proxies, invokers and the WSDL are all generated from these.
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
using rpc::Operation;
using rpc::Out;
using rpc::Utf8String;
using rpc::WideString;

inline constexpr unsigned kPlain = rpc::OperationFlag::None;
inline constexpr unsigned kSoap = rpc::OperationFlag::OfferedOnSoap;
inline constexpr unsigned kLoggedIn = rpc::OperationFlag::NeedsLogin;

namespace login {
using LoginEx = Operation<"LoginEx", kPlain, Boolean, In<"aLoginString", Utf8String>>;
using Logout = Operation<"Logout", kSoap, NoResult>;
using Login = Operation<"Login", kSoap, NoResult, In<"AAccountName", Utf8String>, In<"AOperID", Integer>,
                        In<"AOperPWD", Utf8String>, In<"AVersion", Utf8String>, Out<"AOperInfo", TOperInfoType>,
                        Out<"ALoginSuccess", Boolean>>;
using GetAccountList = Operation<"GetAccountList", kSoap, Boolean, Out<"AAccountInfos", AccountInfoArrType>>;
using GetAccountDBInfo = Operation<"GetAccountDBInfo", kPlain, Boolean, In<"AAccountName", Utf8String>,
                                   Out<"DBType", Utf8String>, Out<"DBServer", Utf8String>, Out<"UserName", Utf8String>,
                                   Out<"Password", Utf8String>, Out<"DataBase", Utf8String>>;
using CheckConnect = Operation<"CheckConnect", kSoap, Boolean, In<"AAccountName", Utf8String>, Out<"AMsg", Utf8String>>;
using GetClientCount = Operation<"GetClientCount", kPlain, Boolean, In<"AAccountName", Utf8String>,
                                 In<"ASessionID", Utf8String>, Out<"ACount", Integer>>;
using ClientChange = Operation<"ClientChange", kPlain, NoResult, In<"ASessionID", Utf8String>, In<"AClientID", Utf8String>>;
using GetUserList = Operation<"GetUserList", kPlain, Binary, In<"AKey", Utf8String>, In<"AAccountName", Utf8String>,
                              Out<"AMsg", Utf8String>>;
using mbGetAccountList = Operation<"mbGetAccountList", kSoap, NoResult, Out<"aAccountInfos", AnsiString>>;
using mbLogin = Operation<"mbLogin", kSoap, NoResult, In<"aAccountName", AnsiString>, In<"aUserName", AnsiString>,
                          In<"aPassword", AnsiString>, Out<"aOperInfo", AnsiString>>;
using mbLogout = Operation<"mbLogout", kSoap, NoResult, In<"aSessionId", AnsiString>>;
using GetUserOnLine = Operation<"GetUserOnLine", kPlain, Boolean, In<"AKey", Utf8String>, In<"AAccountName", Utf8String>,
                                In<"AID", Utf8String>, Out<"AMsg", Utf8String>, Out<"Aseeion", Utf8String>>;
using OnSendMessageNow = Operation<"OnSendMessageNow", kPlain, NoResult, In<"AMsgType", Utf8String>,
                                   In<"ASessionID", Utf8String>, In<"AMsg", Utf8String>>;
using SendWeiXinMessage = Operation<"SendWeiXinMessage", kPlain, NoResult, In<"fsUserID", Utf8String>,
                                    In<"SendInfo", Utf8String>, In<"MsgType", Utf8String>>;
} // namespace login

using LoginService = rpc::Service<"LoginService", login::LoginEx, login::Logout, login::Login, login::GetAccountList,
                                  login::GetAccountDBInfo, login::CheckConnect, login::GetClientCount,
                                  login::ClientChange, login::GetUserList, login::mbGetAccountList, login::mbLogin,
                                  login::mbLogout, login::GetUserOnLine, login::OnSendMessageNow,
                                  login::SendWeiXinMessage>;

// The data-access operations shared by DataService and CommService.
namespace dataaccess {
using GetSchema = Operation<"GetSchema", kLoggedIn, Utf8String, In<"aFilter", Utf8String>>;
using GetData = Operation<"GetData", kLoggedIn, Binary, In<"aTableNameArray", StringArrayType>,
                          In<"aTableRequestInfoArray", TableRequestInfoArrayType>>;
using UpdateData = Operation<"UpdateData", kLoggedIn, Binary, In<"aDelta", Binary>>;
using ExecuteCommand = Operation<"ExecuteCommand", kLoggedIn, Integer, In<"aCommandName", Utf8String>,
                                 In<"aParameterArray", DataParameterArrayType>>;
using ExecuteCommandEx = Operation<"ExecuteCommandEx", kLoggedIn, Integer, In<"aCommandName", Utf8String>,
                                   In<"aInputParameters", DataParameterArrayType>,
                                   Out<"aOutputParameters", DataParameterArrayType>>;
using GetTableSchema = Operation<"GetTableSchema", kLoggedIn, Utf8String, In<"aTableNameArray", StringArrayType>>;
using GetCommandSchema = Operation<"GetCommandSchema", kLoggedIn, Utf8String, In<"aCommandNameArray", StringArrayType>>;
using SQLGetData = Operation<"SQLGetData", kLoggedIn, Binary, In<"aSQLText", Utf8String>, In<"aIncludeSchema", Boolean>,
                             In<"aMaxRecords", Integer>>;
using SQLGetDataEx = Operation<"SQLGetDataEx", kLoggedIn, Binary, In<"aSQLText", Utf8String>,
                               In<"aIncludeSchema", Boolean>, In<"aMaxRecords", Integer>,
                               In<"aDynamicWhereXML", WideString>>;
using SQLExecuteCommand = Operation<"SQLExecuteCommand", kLoggedIn, Integer, In<"aSQLText", Utf8String>>;
using SQLExecuteCommandEx = Operation<"SQLExecuteCommandEx", kLoggedIn, Integer, In<"aSQLText", Utf8String>,
                                      In<"aDynamicWhereXML", WideString>>;
using GetDatasetScripts = Operation<"GetDatasetScripts", kLoggedIn, Utf8String, In<"DatasetNames", Utf8String>>;
using RegisterForDataChangeNotification = Operation<"RegisterForDataChangeNotification", kLoggedIn, NoResult,
                                                    In<"aTableName", Utf8String>>;
using UnregisterForDataChangeNotification = Operation<"UnregisterForDataChangeNotification", kLoggedIn, NoResult,
                                                      In<"aTableName", Utf8String>>;
} // namespace dataaccess

// The fourteen data-access operations, in their order, followed by a service's own.
template <rpc::FixedName N, typename... Own>
using DataAccessService = rpc::Service<N, dataaccess::GetSchema, dataaccess::GetData, dataaccess::UpdateData,
                                       dataaccess::ExecuteCommand, dataaccess::ExecuteCommandEx,
                                       dataaccess::GetTableSchema, dataaccess::GetCommandSchema,
                                       dataaccess::SQLGetData, dataaccess::SQLGetDataEx,
                                       dataaccess::SQLExecuteCommand, dataaccess::SQLExecuteCommandEx,
                                       dataaccess::GetDatasetScripts,
                                       dataaccess::RegisterForDataChangeNotification,
                                       dataaccess::UnregisterForDataChangeNotification, Own...>;

namespace data {
using WebInsertClient = Operation<"WebInsertClient", kSoap, NoResult, In<"aAccountName", AnsiString>,
                                  In<"aClientInfos", AnsiString>, Out<"aResult", AnsiString>>;
using mbInsertClient = Operation<"mbInsertClient", kSoap, NoResult, In<"aSessionId", AnsiString>,
                                 In<"aClientInfos", AnsiString>, Out<"aResult", AnsiString>>;
using WebQueryClient = Operation<"WebQueryClient", kSoap, NoResult, In<"aAccountName", AnsiString>,
                                 In<"aClientWhere", AnsiString>, Out<"aClientData", AnsiString>>;
using mbQueryClient = Operation<"mbQueryClient", kSoap, NoResult, In<"aSessionId", AnsiString>,
                                In<"aClientWhere", AnsiString>, Out<"aClientData", AnsiString>>;
} // namespace data

using DataService = DataAccessService<"DataService", data::WebInsertClient, data::mbInsertClient, data::WebQueryClient,
                                      data::mbQueryClient>;

namespace rfc {
using MakeDir = Operation<"MakeDir", kLoggedIn, Integer, In<"Path", WideString>>;
using UploadBlock = Operation<"UploadBlock", kLoggedIn, Integer, In<"FileName", WideString>, In<"Sequence", Int64>,
                              In<"FileData", Binary>, In<"FileSize", Int64>>;
using DownloadBlock = Operation<"DownloadBlock", kLoggedIn, Integer, In<"FileName", WideString>, In<"Sequence", Int64>,
                                Out<"FileData", Binary>, Out<"FileSize", Int64>>;
using GetFileSizeCount = Operation<"GetFileSizeCount", kLoggedIn, Integer, In<"FileName", WideString>,
                                   Out<"AFileSize", Int64>>;
using DeleteOne = Operation<"DeleteOne", kLoggedIn, Integer, In<"FileName", WideString>>;
} // namespace rfc

using RFCService = rpc::Service<"RFCService", rfc::MakeDir, rfc::UploadBlock, rfc::DownloadBlock, rfc::GetFileSizeCount,
                                rfc::DeleteOne>;

namespace comm {
using NewMethod = Operation<"NewMethod", kLoggedIn, NoResult, In<"NewParam", AnsiString>>;
} // namespace comm

using CommService = DataAccessService<"CommService", comm::NewMethod>;

namespace events {
using onShowdown = rpc::Event<"onShowdown", In<"AMsg", Utf8String>>;
using onDataTableChange = rpc::Event<"onDataTableChange", In<"ATableName", Utf8String>>;
using onSendMsg = rpc::Event<"onSendMsg", In<"AMsgType", Utf8String>, In<"ASessionID", Utf8String>, In<"AMsg", Utf8String>>;
using onClientChange = rpc::Event<"onClientChange", In<"ASessionID", Utf8String>, In<"AClientID", Utf8String>>;
} // namespace events

using ServerEvents = rpc::EventSink<"ServerEvents", events::onShowdown, events::onDataTableChange, events::onSendMsg,
                                    events::onClientChange>;

} // namespace zelkor::contract
