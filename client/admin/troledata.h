#pragma once
// TRoleData: one role (a bundle of right codes) as the role list and the role
// dialog edit it: its id, name and note, the right codes and names as read,
// and the codes as edited. It reads through the data service and saves
// through its compared writes: a save sends only what was changed since the
// read (the name and note compared with what was read, the rights as members
// added and taken out), all in one transaction with the role's work items.

#include "platform/data/saveloop.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TRoleData
{
public:
    int RoleID = -1;  // -1: a new role
    QString RoleName;
    QString Note;
    QStringList RightCodes;   // as read, in the view's order
    QStringList RightNames;   // parallel to RightCodes
    QStringList EditedRights; // as edited, before SaveRole

    void ClearRole();
    // Loads the role and its rights. A failed read clears the role (logged;
    // the lost connection is noted for the running action); a read that finds
    // no such role leaves the object as it was. True when read.
    bool LoadRole(int id);
    // The same; a failed read throws (the object cleared).
    bool ReadRole(int id);
    // Whether the object holds a role as read, or a new one.
    bool Readable() const { return RoleID == -1 || m_read; }

    // Saves what changed since the read: a new role takes the highest id + 1
    // (the object takes it). alsoSend gives, for the role's id, tables sent in
    // the same change set (its work items). Throws what the server refused
    // (the conflict dialog has run for a value another user changed; its
    // 取消 throws ToldFailure). Afterwards the object holds the role as
    // stored, read again so that what others saved meanwhile shows too (what
    // was sent when that read fails).
    void StoreRole(const std::function<QList<data::MemTable *>(int id)> &alsoSend = {});
    // What the saves do with a refusal: the road of the window that edits the
    // role (ConflictRoad of its SaveContext); none: it passes on.
    data::SavePolicy SaveRoad;
    // StoreRole without extra tables: "0" or "-1" (logged); nothing is written on failure.
    QString SaveRole();
    // Deletes the role with its operators' holdings, its work items and its rights.
    QString DeleteRole(int id);

private:
    // Holds the role as read (its row and its rights), nothing else.
    void takeStored(int id, const data::MemTable &role, const data::MemTable &rights);
    // What was sent becomes what this object holds: the role's row and its
    // rights as sent (until a read brings them as stored).
    void takeSaved(const data::MemTable &row, const QStringList &rights);

    // The tables of a save whose answer was lost, until it is settled.
    std::shared_ptr<std::vector<std::unique_ptr<data::MemTable>>> m_unsettled;

    bool m_read = false;  // RoleName and Note as read (NULL or text) are kept below
    QVariant m_readName;
    QVariant m_readNote;
};

} // namespace zelkor::client
