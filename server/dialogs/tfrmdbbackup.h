#pragma once
// TFrmDBBackup: the manual backup's file: chosen with a save dialog, refused
// when empty or taken. The dialog only chooses; the window runs the backup.

#include "common/tzkrform.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace zelkor::server {

class TFrmDBBackup : public TZKRForm
{
    Q_OBJECT
public:
    // startFolder: where the save dialog opens while the box is empty.
    TFrmDBBackup(const QString &accountName, const QString &lastBackup, const QString &startFolder,
                 QWidget *parent = nullptr);
    QString file() const;

    QLabel *lbAccount_Name;
    QLineEdit *EdtFile;
    QToolButton *SbSelectFile;
    QLabel *lbBackupTime;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseFile();
public:
    // The dialog's OK button.
    void accept() override;

private:
    QString m_startFolder;
};

} // namespace zelkor::server
