#pragma once
// TFrmSysParm: the server's settings: ports, start with the system (stored
// only), hiding disabled accounts, the document folder; the database user and
// password with a connection test and the engine check (the engine and the
// server are shown, not changed here); the automatic backup's schedule,
// accounts and folder. Saving writes Corvane.ini at once; the backup timer,
// the schedule and the accounts' backup flags take effect at once, the ports
// at the next start.

#include "common/tzkrform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTreeWidget;

namespace zelkor::server {

class ServerCore;

class TFrmSysParm : public TZKRForm
{
    Q_OBJECT
public:
    // currentAccount: the account grid's current row (the connection test of a remote server uses it).
    TFrmSysParm(ServerCore &core, const QString &currentAccount, QWidget *parent = nullptr);

    QTabWidget *pages;
    QCheckBox *CB_AutoRun;
    QLineEdit *E_Port;
    QLineEdit *E_IP;
    QLineEdit *E_WebPort;
    QCheckBox *CB_AccountUse;
    QLineEdit *edtSaveRecPath;
    QComboBox *CB_DBServer;
    QComboBox *CB_DBType;
    QLineEdit *E_DBUser;
    QLineEdit *E_DBPwd;
    QPushButton *sbTestDB;
    QPushButton *L_StartService;
    QCheckBox *CheckBox4;
    QComboBox *cbDayType;
    QComboBox *cbDayName;
    QTimeEdit *DateTimePicker1;
    QLabel *lbLastBackupdate;
    QTreeWidget *ListView1;
    QLineEdit *edtBackupPath;
    QPushButton *sbOpenBackup;

    void cbDayTypeChange();
    void sbTestDBClick();
    void L_StartServiceClick();
    // The saving; false (the dialog stays open) when a check refuses.
    bool bntOKClick();

private:
    QWidget *basicPage();
    QWidget *databasePage();
    QWidget *backupPage();
    bool CheckInput();
    void LoadBackupAccounts();
    void CheckBox4Click();

    ServerCore &m_core;
    QString m_currentAccount;
};

} // namespace zelkor::server
