#pragma once
// TFrmDBRestore: the backup file to restore an account from, and the
// operator's confirmation. The dialog only chooses; the window runs the restore.

#include "common/tzkrform.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace zelkor::server {

class TFrmDBRestore : public TZKRForm
{
    Q_OBJECT
public:
    TFrmDBRestore(const QString &accountName, const QString &startFolder, QWidget *parent = nullptr);
    QString file() const;

    QLabel *lbAccount_Name;
    QLineEdit *EdtFile;
    QToolButton *SbSelectFile;

private:
public:
    // The dialog's OK button.
    void accept() override;

private:
    QString m_startFolder;
};

} // namespace zelkor::server
