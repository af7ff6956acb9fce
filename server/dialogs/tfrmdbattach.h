#pragma once
// TFrmDBAttach: an existing database file attached as an account under a name.
// "保存(&S)" hands both to the attach command and closes only when it succeeded.

#include "common/tzkrform.h"
#include "server/core/adminoutcome.h"

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zelkor::server {

class TFrmDBAttach : public TZKRForm
{
    Q_OBJECT
public:
    using Attach = std::function<AdminOutcome(const QString &name, const QString &file)>;
    // remote: the database server is another machine: the path is typed.
    TFrmDBAttach(const QString &dataFolder, bool remote, Attach attach, QWidget *parent = nullptr);

    QLineEdit *edtAccount_Name;
    QLineEdit *edtDBFile;
    QToolButton *sbSelectPath;
    QLabel *lbTips;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseFile();
public:
    // The dialog's OK button.
    void accept() override;

private:

    QString m_dataFolder;
    Attach m_attach;
};

} // namespace zelkor::server
