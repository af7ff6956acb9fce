#pragma once
// TRoleData: one role (a bundle of right codes) as the role list and the role
// dialog edit it: its id, name and note, the right codes and names as loaded,
// and the codes as edited. Writes reach the database at once; each save and
// each deletion runs as one transaction.

#include <QString>
#include <QStringList>

namespace zelkor::client {

class TRoleData
{
public:
    int RoleID = -1;  // -1: a new role
    QString RoleName;
    QString Note;
    QStringList RightCodes;   // as loaded, in the view's order
    QStringList RightNames;   // parallel to RightCodes
    QStringList EditedRights; // as edited, before SaveRole

    void ClearRole();
    // Loads the role and its rights. A failed read clears the role; a read
    // that finds no such role leaves the object as it was and answers false.
    bool LoadRole(int id);
    // Inserts a new role (the highest id + 1; the object takes the new id) with
    // its edited rights, or updates an existing one and brings its rights in
    // line with the edited codes. "0" or "-1"; a failed save changes nothing.
    QString SaveRole();
    QString AddRoleRight(int id, const QString &code);
    QString DeleteRoleRight(int id, const QString &code);
    // Deletes the role with its operators' holdings, its work items and its rights.
    QString DeleteRole(int id);

    // The statements of one right row.
    static QString InsertRightSql(int id, const QString &code);
    static QString DeleteRightSql(int id, const QString &code);
};

} // namespace zelkor::client
