#pragma once
// TFrmChangePass: the logged-in operator changes the own password
// ("操作员密码修改"). Blanks around a typed password never count; letter case
// and inner blanks do. An operator without a password is not asked for the
// old one.

#include "client/admin/adminform.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelkor::client {

class TOperData;

class TFrmChangePass : public AdminForm
{
    Q_OBJECT
public:
    // oper: the logged-in operator (OperData unless a test passes another).
    explicit TFrmChangePass(TOperData *oper, QWidget *parent = nullptr);

    static QString EmptyOldPasswordText() { return QStringLiteral("原密码为空不需要输入"); }

    // Checks and stores; true when the password was changed.
    bool OkClick();

    QLabel *lblOper = nullptr;
    QLineEdit *edtPwd1 = nullptr;
    QLineEdit *edtPwd2 = nullptr;
    QLineEdit *edtPwd3 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();

    TOperData *m_oper;
};

} // namespace zelkor::client
