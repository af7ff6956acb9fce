// The password change of the logged-in operator.
#include "client/admin/tfrmchangepass.h"
#include "client/framework/controls/buttonrow.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/toperdata.h"
#include "common/messagebox.h"
#include "common/scrambler.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelkor::client {

// Lets an operator replace the own password. showEvent fills in the operator's name and locks the
// old password box when no password is stored; OkClick relies on that lock to tell the notice in
// the box from typed text. It then checks the old password, compares the two new ones, and sends
// the scrambled result through the operator object, whose reply decides the outcome.
TFrmChangePass::TFrmChangePass(TOperData *oper, QWidget *parent)
    : AdminForm(QStringLiteral("TFrmChangePass"), QStringLiteral("操作员密码修改"), Kind::Dialog, 0, parent), m_oper(oper)
{
    buildUi();
}

void TFrmChangePass::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    lblOper = NewNamed<QLabel>("lblOper", this);
    layout->addWidget(lblOper);
    auto *form = new QFormLayout;
    const auto passwordBox = [this](const char *name) {
        auto *edit = NewNamed<QLineEdit>(name, this);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMinimumWidth(200);  // room for the notice of an empty old password
        return edit;
    };
    edtPwd1 = passwordBox("edtPwd1");
    edtPwd2 = passwordBox("edtPwd2");
    edtPwd3 = passwordBox("edtPwd3");
    form->addRow(QStringLiteral("原密码"), edtPwd1);
    form->addRow(QStringLiteral("新密码"), edtPwd2);
    form->addRow(QStringLiteral("确认新密码"), edtPwd3);
    layout->addLayout(form);
    // The buttons come back in the order of this list, and the indexes below depend on it.
    const QList<QPushButton *> buttons =
        AddButtonRow(layout, this, {{"btnOK", QStringLiteral("确定(&O)")}, {"btnCancel", QStringLiteral("取消(&C)")}});
    btnOK = buttons[0];
    btnCancel = buttons[1];
    layout->setSizeConstraint(QLayout::SetFixedSize);  // not resizable
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { OkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmChangePass::showEvent(QShowEvent *event)
{
    setWindowTitle(QStringLiteral("修改") + m_oper->OperName + QStringLiteral("（") + m_oper->OperNo +
                   QStringLiteral("）的登陆密码"));
    lblOper->setText(QStringLiteral("操作员：") + m_oper->OperName);
    // The box is normally masked, so the echo mode changes as well; otherwise the notice would
    // appear as dots.
    if (m_oper->OperPWD.isEmpty()) {
        edtPwd1->setEchoMode(QLineEdit::Normal);
        edtPwd1->setText(EmptyOldPasswordText());
        edtPwd1->setEnabled(false);
    }
    AdminForm::showEvent(event);
}

bool TFrmChangePass::OkClick()
{
    // The notice counts as an empty old password only while the box is disabled. In an enabled box
    // the same words are an ordinary typed password. Typed text is trimmed, so " abc " is checked
    // as "abc".
    const QString old = !edtPwd1->isEnabled() && edtPwd1->text() == EmptyOldPasswordText() ? QString()
                                                                                           : edtPwd1->text().trimmed();
    // A stored password that cannot be read back matches nothing typed.
    const std::optional<QString> stored = m_oper->OperPWD.isEmpty()
                                              ? std::optional<QString>(QString())
                                              : UnscrambleText(m_oper->OperPWD, QString::fromLatin1(kScrambleKey));
    // The test for a missing value comes first because reading an empty optional is undefined.
    // Without a stored password both sides are empty and match.
    if (!stored || old != *stored) {
        ShowWarning(QStringLiteral("您输入的旧密码不正确，系统不允许您修改密码！"));
        edtPwd1->setFocus();
        return false;
    }
    const QString fresh = edtPwd2->text().trimmed();
    // Both entries are trimmed before the comparison: "abc " and "abc" agree, "Abc" and "abc" do
    // not.
    if (fresh != edtPwd3->text().trimmed()) {
        ShowWarning(QStringLiteral("您两次输入的新密码不一致，请再次确认！（注意：密码区分大小写）"));
        edtPwd2->setFocus();
        return false;
    }
    // Uses the same key as the reading of the old password above, so the next change can read this
    // one back.
    const QString scrambled = ScrambleText(fresh, QString::fromLatin1(kScrambleKey));
    QString result;
    m_oper->SetOperatorPassword(m_oper->OperID, scrambled, result);
    // The call answers through result: "0" means stored, and other text is shown to the user as
    // the reason for the failure.
    if (result != QLatin1String("0")) {
        // When this returns true, the failure warning is skipped and the password still counts as
        // unchanged.
        if (OfferLogInAgain())
            return false;
        ShowWarning(QStringLiteral("密码修改失败！\n\r") + result);
        return false;
    }
    ShowInfo(QStringLiteral("密码修改成功！"));
    return true;
}

} // namespace zelkor::client
