#pragma once
// TFrmFindUserInfo: the picker of one employee (a USERINFO row of type 1),
// handed back as a TUserData record. The department tree on the left narrows
// the result to the focused department and the departments below it; its
// root, on which the picker opens, lists every employee. The
// search matches the typed text anywhere in the employee's number, name and
// mnemonic code, without regard to case.

#include "client/framework/data/tuserdata.h"
#include "client/framework/forms/tzkrfindform.h"

namespace zelkor::client {

class TFrmFindUserInfo : public TZKRFindForm
{
    Q_OBJECT
public:
    explicit TFrmFindUserInfo(QWidget *parent = nullptr);
    ~TFrmFindUserInfo() override;

    // The one entry point: places the picker at (left, top), searches the
    // upper-cased text and, with no hit or one, answers without showing it;
    // with several it runs the dialog. User holds the chosen employee, or is
    // cleared (USERID -1). The mode is kept for the callers that pass it.
    // Answers what the search found: 0 no employee, 1 one, 2 several, -1
    // when it could not read (the failure was told or asked about).
    static int PickUser(int left, int top, int mode, const QString &text, TUserData &user);

    // The focused result row's employee, loaded in full; cleared when there is no row.
    void ReadSelected();
    const TUserData &Selected() const { return m_user; }
    int PickMode() const { return m_mode; }

    void DoSearch(const QString &text) override;
    // The statement of a search (the text quoted, department ids as integers).
    static QString SearchStatement(const QString &text, const QList<int> &departments);

private:
    void loadDepartments();
    QList<int> focusedDepartments() const;

    TUserData m_user;
    int m_mode = 1;
};

} // namespace zelkor::client
