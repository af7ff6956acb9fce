#pragma once
// The drill-down of the employee list and the boss view: from one employee
// to his plans, summaries, customers, to-dos, unread messages, the
// operator's due reminders and his tasks, by the work content picked in
// TFrm_WorkInfo; and the short message card written to one or more
// employees. The windows of the work, customer and message modules are
// reached through the form registry by class name. A list tab that is open
// already is activated; the boss view also asks an open plan or summary
// list to search by the employee's name through its invokable
// SearchByUserName(QString).

#include <QString>

class QWidget;

namespace zelkor::client {

// Names of the request's extra entries the target windows read.
namespace employeework {
inline constexpr const char *kFindText = "FindText";            // plan and summary lists: quick search text
inline constexpr const char *kHideEditButtons = "HideEditButtons";  // boss view: no add, modify, delete (nor approve)
inline constexpr const char *kOwnWindow = "OwnWindow";          // a window of the opener's own, not the menus' one instance
inline constexpr const char *kUserName = "FilterByUserName";    // customer list: the owner's name
inline constexpr const char *kExtraCondition = "extraWhere";      // task list: " And  ownerid = N"
inline constexpr const char *kUserID = "userId";                // to-do and unread-message popups
inline constexpr const char *kReceiver = "receiverName";        // short message card: receivers' names
}

// Acts on one chosen work content for the employee; any other value does nothing.
void OpenEmployeeWork(const QString &workKind, int userId, const QString &userName, bool bossView, QWidget *owner);
// The short message card (mode 1) to the receivers; afterwards the cached
// message list is read again and stands on its last row.
void WriteShortMessage(const QString &receivers, QWidget *owner);

} // namespace zelkor::client
