#pragma once
// AccountList: the accounts in AccountSet.xml, a data packet (DATAPACKET 2.0
// with METADATA and ROWDATA) in UTF-8. Only this server reads it back.
//
// A missing file gives an empty list that is saved at once. A file that cannot
// be parsed is set aside as AccountSet.xml.bad and never overwritten: the
// server logs which file and why and goes on with the rows it could read (none
// when the XML itself is broken). Saves go through SafeFile.

#include "server/core/accountrow.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zelkor::server {

class AccountList
{
public:
    std::vector<AccountRow> rows;

    static QByteArray toXml(const std::vector<AccountRow> &rows);
    // Throws nothing: on a parse error *error is set and the rows read so far are returned.
    static std::vector<AccountRow> fromXml(const QByteArray &xml, QString *error);

    // Loads path; see above for a missing or damaged file.
    static AccountList load(const QString &path, QString *problem = nullptr);
    bool save(const QString &path, QString *error = nullptr) const;

    // Index of the first row whose name equals name ignoring case; -1 when none.
    int indexOfName(const QString &name) const;
    // The rows that the window shows: all, or only enabled ones with HideDB.
    std::vector<const AccountRow *> visibleRows(bool hideDisabled) const;
};

} // namespace zelkor::server
