#pragma once
// AccountRow: one account (帐套) of the account list, its columns in file order,
// and the status words stored with it.

#include <QDateTime>
#include <QString>

namespace zelkor::server {

namespace AccountStatus {
inline const QString kNormal = QStringLiteral("正常");
inline const QString kNeedsUpgrade = QStringLiteral("需升级账套");
inline const QString kFileMissing = QStringLiteral("文件不存在");
inline const QString kCannotConnect = QStringLiteral("无法连接");
} // namespace AccountStatus

struct AccountRow {
    QString accountType = QStringLiteral("QEN");
    QString accountName;
    QString accountDesc;
    QString accountFileName;
    QString accountVer;
    QDateTime createDate;
    int autoBackup = 0;
    QDateTime backupDate;
    int isUse = 1;
    QString status;
    QString connName;

    bool isEnabled() const { return isUse == 1; }
    // Enabled and usable or upgradable: the rows that get a connection definition.
    bool isUsable() const
    {
        return isEnabled() && (status == AccountStatus::kNormal || status == AccountStatus::kNeedsUpgrade);
    }
};

} // namespace zelkor::server
