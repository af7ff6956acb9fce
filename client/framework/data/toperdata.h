#pragma once
// TOperData: one operator (the login account of an employee) with his rights.
// The global OperData holds the logged-in operator; the operator editor uses
// instances of its own. HasRight is the one rights test of the whole client:
// it reloads the rights before every answer, so a right granted or withdrawn
// by an administrator counts at the next check without a new login. A check
// that cannot be made (the server unreachable, the session lost) is no
// answer: the read's exception reaches the action's guard, which says what
// failed, never "对不起，您无此权限！".

#include <QString>
#include <QStringList>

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

    // Results: "0", "-1" or "-1~" + message.
    void SetOperatorPassword(int id, const QString &pwd, QString &result);
    void AddOperatorRight(int id, const QString &code, QString &result);
    void DeleteOperatorRight(int id, const QString &code, QString &result);
    void AddOperatorRole(int id, const QString &roleId, QString &result);
    void DeleteOperatorRole(int id, const QString &roleId, QString &result);
    void SaveOperatorBase(QString &result);
    void SyncOperatorRights(QString &result);
    void SyncOperatorRoles(QString &result);
    void SaveOperator(QString &result);
    void DeleteOperator(int id, QString &result);

private:
    void fillOperator(const data::MemTable *t, int id);
};

} // namespace zelkor::client
