#pragma once
// The names of the values a login stores in its session, and the client kinds.

#include <QString>

namespace zelkor::server::SessionValue {
inline const QString kUserId = QStringLiteral("UserID");
inline const QString kUserNo = QStringLiteral("User_No");
inline const QString kUserName = QStringLiteral("User_Name");
inline const QString kConnName = QStringLiteral("Conn_Name");
inline const QString kAccountName = QStringLiteral("Account_Name");
inline const QString kClientType = QStringLiteral("ClientType");
inline const QString kLoginIp = QStringLiteral("Login_IP");

inline const QString kDesktop = QStringLiteral("电脑");
inline const QString kMobile = QStringLiteral("移动设备");
} // namespace zelkor::server::SessionValue
