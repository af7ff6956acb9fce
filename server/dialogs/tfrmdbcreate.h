#pragma once
// TFrmDBCreate: the new-account dialog: the name, the folder (Data beside the
// program by default) and the file name, which the pinyin initials of the
// name fill when left empty. "确定(&S)" hands the three to the create
// command and closes only when it succeeded; a refusal is shown and the
// dialog stays open.

#include "common/tzkrform.h"
#include "server/core/adminoutcome.h"

#include <functional>

class QLineEdit;
class QToolButton;

namespace zelkor::server {

class TFrmDBCreate : public TZKRForm
{
    Q_OBJECT
public:
    using Create = std::function<AdminOutcome(const QString &name, const QString &folder, const QString &fileName)>;
    TFrmDBCreate(const QString &dataFolder, Create create, QWidget *parent = nullptr);

    QLineEdit *edtAccount_Name;
    QLineEdit *edtDBFile;
    QLineEdit *edtFileName;
    QToolButton *sbSelectPath;

private:
    void fillFileName();
public:
    // The dialog's OK button.
    void accept() override;

private:

    Create m_create;
};

} // namespace zelkor::server
