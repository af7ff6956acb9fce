#pragma once
// TOperData: one operator (the login account of an employee) with his rights.
// The global OperData holds the logged-in operator; the operator editor uses
// instances of its own. HasRight is the one rights test of the whole client:
// it reloads the rights before every answer, so a right granted or withdrawn
// by an administrator counts at the next check without a new login. A check
// that cannot be made (the server unreachable, the session lost) is no
// answer: the read's exception reaches the action's guard, which says what
// failed, never "对不起，您无此权限！".

#include "platform/data/memtable.h"
#include "platform/data/saveloop.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TOperData
{
public:
    int OperID = -1;
    QString OperNo;
    QString OperName;
    QString OperPYM;
    QString OperPWD;   // scrambled, as stored
    int IsUse = 0;
    int DeptID = -1;   // 0: the employee has no department
    QString DeptName;
    QStringList RightCodes;     // effective codes, ascending
    QStringList RightNames;     // parallel to RightCodes
    QStringList DirectRights;   // given directly, as loaded
    QStringList EditedRights;   // as edited, before SaveOperator
    QStringList RoleIDs;        // as loaded
    QStringList EditedRoles;    // as edited, before SaveOperator

    void ClearOperator();
    // Loads the operator row. A failed read answers false and leaves the object
    // as it was (a logged-in operator never turns into nobody); a read that
    // finds no such operator clears it.
    bool LoadOperator(int id);
    // The operator, effective rights, direct rights and roles.
    bool LoadOperatorRights(int id);
    // Reloads the operator and his rights (throws when they cannot be read),
    // then looks the code up (exact text).
    bool HasRight(const QString &code);
    // The reload of HasRight: the read's failure passes to the caller and
    // changes nothing; an operator no longer found is cleared.
    void ReloadOperatorRights();
    // Looks the code up in the rights loaded last, without asking the server.
    bool HoldsLoadedRight(const QString &code) const;

    // Results: "0" or "-1" (what failed goes to the log).
    // Stores the operator's password (scrambled, empty: none) by the compared
    // write of the saves below: his row is read as stored now and only the
    // password is sent. Afterwards the object holds that operator's row as
    // stored (another operator's id clears what it held before).
    void SetOperatorPassword(int id, const QString &pwd, QString &result);
    // The same throwing what failed.
    void StorePassword(int id, const QString &pwd);
    // The saves below go through the data service's compared writes: only
    // what changed since the read is sent (the row's changed columns compared
    // with the values read, roles and rights as members added or taken out,
    // which merge with what others saved), in one transaction.
    void SaveOperatorBase(QString &result);
    void SyncOperatorRights(QString &result);
    void SyncOperatorRoles(QString &result);
    void SaveOperator(QString &result);
    // SaveOperator throwing what failed (the conflict dialog has run for a
    // value another user changed; its 取消 throws ToldFailure); alsoSend gives
    // tables sent in the same change set (the operator's work items). A new
    // operator (cleared, then given the id of his employee) is inserted.
    // Afterwards the object holds what was stored.
    void StoreOperator(const std::function<QList<data::MemTable *>()> &alsoSend = {});
    // What the saves do with a refusal: the road of the window that edits the
    // operator (ConflictRoad of its SaveContext); none: it passes on.
    data::SavePolicy SaveRoad;
    // Deletes the operator's roles, direct rights and row in one transaction:
    // all of them or nothing.
    void DeleteOperator(int id, QString &result);
    // Whether the object holds an operator read whole (row, rights and
    // roles), or a new one: what a save compares with.
    bool Readable() const;
    // Whether no save stored the operator yet (one settled after a lost answer counts).
    bool IsNew() const { return m_new; }

private:
    void fillOperator(const data::MemTable *t, int id);
    void store(bool row, bool roles, bool rights, const std::function<QList<data::MemTable *>()> &alsoSend);
    // What a save stored becomes what this object read: the operator's row
    // (null: not saved), the sets as sent (nullopt: not saved).
    void takeStored(const data::MemTable *row, const std::optional<QStringList> &roles,
                    const std::optional<QStringList> &rights);

    // The tables of a save whose answer was lost, until it is settled.
    std::shared_ptr<std::vector<std::unique_ptr<data::MemTable>>> m_unsettled;

    bool m_new = true;          // cleared: a save inserts
    bool m_rowRead = false;     // m_readRow holds the stored row of OperID
    bool m_setsRead = false;    // DirectRights and RoleIDs are as read
    QList<QVariant> m_readRow;  // OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE as read
};

} // namespace zelkor::client
