#pragma once
// TFrmOperInfo: the operator dialog ("操作员信息管理"): the employee who is the
// operator (picked with the employee picker), the roles and direct rights
// ticked in check lists, and the operator's work items. It edits the
// operator object of the operator list in place.

#include "client/admin/rightsdialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelkor::client {

class TOperData;

class TFrmOperInfo : public RightsDialog
{
    Q_OBJECT
public:
    // adding: the operator is new, so its employee must be picked first.
    TFrmOperInfo(TOperData *oper, bool adding, QWidget *parent = nullptr);

    // False when the read failed (logged).
    bool LoadRoleList();
    void ShowOperator();
    void ReadOperator();
    // The employee picker below "选择用户"; the chosen employee becomes the operator.
    void SelectUserClick();
    // Takes an employee (as the picker gives it); false when refused (told).
    bool TakeEmployee(int userId, const QString &userNo, const QString &userName, const QString &userPym);
    // Saves the operator, then its work items. False when refused or failed (the user was told).
    bool SaveClick() override;

    QLabel *Lb_OperID = nullptr;
    QLineEdit *cxOperNo = nullptr;
    QPushButton *btnSelectUser = nullptr;
    QLineEdit *cxOperName = nullptr;
    QLineEdit *cxOperPYM = nullptr;
    QCheckBox *cxIsUse = nullptr;
    RightCheckList *LVRoleInfo = nullptr;
    RightCheckList *LVRightInfo = nullptr;

protected:
    void FirstShow() override;

private:
    void buildUi();
    bool isOperator(int id) const;

    TOperData *m_oper;
    bool m_adding;
};

} // namespace zelkor::client
