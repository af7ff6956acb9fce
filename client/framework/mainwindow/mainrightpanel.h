#pragma once
// MainRightPanel: the right-hand panel of the main window. Four boxes, each
// over a memory table of its own: the scrolling system announcements, the
// operator's to-dos, his due reminders (with the birthday button) and his
// unread short messages. A timer reloads them; a double-click opens the card
// of the row through the FormRegistry.
//
// The panel reads the server only while an operator is logged in and the
// connection stands: the main window stops its timers for a change of
// operator and in the disconnected state, and a tick that still arrives then
// does nothing, so no call is made without a session.

#include <QStringList>
#include <QWidget>

class QTableView;
class QTextEdit;
class QTimer;
class QToolButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class MainRightPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MainRightPanel(QWidget *parent = nullptr);

    QTextEdit *RichEdit1 = nullptr;   // announcements
    QTableView *DBGridEh1 = nullptr;  // to-dos
    QTableView *DBGridEh2 = nullptr;  // due reminders
    QTableView *DBGridEh3 = nullptr;  // unread short messages
    QToolButton *spRemBirth = nullptr;
    data::MemTable *dtGetAnnInfo = nullptr;
    data::MemTable *dtForDoSth = nullptr;
    data::MemTable *dtReminderSth = nullptr;
    data::MemTable *dtSMS = nullptr;

    QTimer *T_ResfreshUI = nullptr;
    QTimer *T_ScrollAnnounce = nullptr;

    // The timer reloads the announcements only while this is set.
    bool AnnounceRefreshDue = true;
    int AnnounceCount() const { return m_announceCount; }
    // The ANNID of each announcement line of RichEdit1, line for line.
    const QStringList &AnnouncementIds() const { return m_announceIds; }

    // The refresh interval from the parameter text: whole seconds above 0 (at
    // most a day); missing, not a number, 0 or less give 60 seconds.
    static int PanelRefreshIntervalMs(const QString &paramValue);
    // Starts the timer at the interval the account's parameter gives.
    void StartRefresh();
    // Stops every timer that reads the server.
    void StopRefresh();
    // Whether the server may be read now: an operator is logged in and the connection stands.
    static bool ServerReadable();

    void T_ResfreshUITimer();
    void RefreshAnnouncements();
    void LoadAnnouncements();
    void ShowAnnouncement(int annId);
    void T_ScrollAnnounceTimer();
    void RichEdit3MouseMove();
    void RichEdit3MouseUp();
    void LoadToDos();
    void DBGridEh1DblClick();
    void OpenToDo(int id);
    void LoadReminders();
    void DBGridEh2DblClick();
    void LoadUnreadMessages();
    void DBGridEh3DblClick();
    void OpenShortMessage(int smsId, int id, int wasRead);

signals:
    // The birthday button was clicked.
    void birthdayReminderRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    data::MemTable *windowTable(const char *name);
    QTableView *panelGrid(data::MemTable *table, const QList<QPair<QString, int>> &columns);
    void showPanelColumns(QTableView *grid, const QList<QPair<QString, int>> &columns);
    bool readPanelRows(const QString &purpose, const QString &sql, data::MemTable *target);
    void openDispatchedCard(const QString &className, const QString &caption, data::MemTable *list,
                            const QString &keyField, int id);

    int m_announceCount = 0;
    QStringList m_announceIds;
};

} // namespace zelkor::client
