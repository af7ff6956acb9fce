#pragma once
// TFrmDBEdit: an account's name, file, automatic backup and disabling.
// "保存(&S)" hands them to the edit command and closes only when it succeeded.

#include "common/tzkrform.h"
#include "server/core/adminoutcome.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace zelkor::server {

class TFrmDBEdit : public TZKRForm
{
    Q_OBJECT
public:
    using Save = std::function<AdminOutcome(const QString &name, const QString &file, bool autoBackup, bool disabled)>;
    // fileEditable: the database server is another machine, whose paths are typed.
    TFrmDBEdit(const QString &name, const QString &file, bool autoBackup, bool disabled, bool fileEditable, Save save,
               QWidget *parent = nullptr);

    QLineEdit *edtAccount_Name;
    QLineEdit *edtDBFile;
    QToolButton *sbSelectPath;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;

private:
public:
    // The dialog's OK button.
    void accept() override;

private:
    Save m_save;
};

} // namespace zelkor::server
