#pragma once
// The contract's fixed values: library identity, the SOAP attributes, the
// access key both programs share, and the GUIDs the contract keeps (kept as
// constants; the wire names services by name, not by GUID).

#include <QString>

namespace zelkor::contract {

inline const QString kLibraryName = QStringLiteral("ServiceLibrary");
inline const QString kLibraryUID = QStringLiteral("{D73F8432-3391-431F-AA11-882956012300}");
inline const QString kDefinitionVersion = QStringLiteral("3.0");

// SOAP attributes of the library: the namespace of every SOAP message, and the
// address of the WSDL on the server's SOAP port (default port 9099).
inline const QString kTargetNamespace = QStringLiteral("urn:zelkor-crm:ServiceLibrary");
inline const QString kWsdl = QStringLiteral("http://localhost:9099/SOAP?wsdl");

// The access key of GetUserList and GetUserOnLine: ten decimal digits, the same in both programs.
inline const QString AKey = QStringLiteral("7302958164");

// The sender of every event the server raises: the all-zero GUID, which belongs to no session.
inline const QString kNoSender = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

namespace guids {
inline const QString TAccountInfo = QStringLiteral("{287E54A9-F79D-487A-AC9A-A700601D9882}");
inline const QString TOperInfo = QStringLiteral("{245E869C-6485-4F3D-8592-E9763ADF0A0D}");
inline const QString AccountInfoArr = QStringLiteral("{2E61E4EC-CEDE-49F9-AE65-481B4E74F115}");
inline const QString OperinfoArr = QStringLiteral("{3EA3A039-54A2-4D53-B35E-2A64FC2D11FB}");

inline const QString ILoginService = QStringLiteral("{D981539B-BD84-46AB-8A31-14BAFD4A6EFD}");
inline const QString LoginServiceUID = QStringLiteral("{A7723DF8-D279-4FAA-A1E3-093FDCC9ECF3}");
inline const QString IDataService = QStringLiteral("{4BBA7BEC-C787-4CFA-8D96-DEAC0F0ACD32}");
inline const QString DataServiceUID = QStringLiteral("{D8600A6F-71E3-4633-9FB4-DFFE8D6265A4}");
inline const QString IRFCService = QStringLiteral("{6CE10C8C-CB97-4444-8587-7C74FF4B77D0}");
inline const QString RFCServiceUID = QStringLiteral("{35017887-7A57-4460-A4C6-65DBA4AB9574}");
inline const QString ICommService = QStringLiteral("{F49DB680-1E48-4234-B959-B60DB074E17E}");
inline const QString CommServiceUID = QStringLiteral("{49E55F21-C5A3-418D-945A-08BDEFD0EE4E}");

inline const QString ServerEventsUID = QStringLiteral("{444051C6-6942-4ECC-84F4-BD5DC05B2ECB}");
inline const QString IServerEvents = QStringLiteral("{9516ECF8-F7B4-4F1A-85F5-6E4FB02B41D2}");
} // namespace guids

} // namespace zelkor::contract
