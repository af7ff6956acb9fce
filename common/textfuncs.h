#pragma once
// Small stateless text helpers that both programs use: serial codes, delimited
// texts, the computer name and mobile-phone numbers.

#include <QChar>
#include <QString>
#include <QStringList>

namespace zelkor {

// The next code of an alphanumeric serial: the last character in '0'..'8',
// 'A'..'Y' or 'a'..'y' is increased by one and every character after it is
// reset ('9' to '0', capitals to 'A', small letters to 'a', others kept).
// 001 -> 002, 009 -> 010, AZ -> BA, R-12 -> R-13. Empty when the code is
// empty or nothing can be increased (999, zz). Codes of any length are handled.
QString GetNextSerialNo(const QString &code);

// Items of a delimited text: split at delimiter, and also at blanks and control
// characters unless the item is in double quotes ("" inside quotes is one ").
// Blanks around items are dropped; a delimiter at the very end adds an empty item.
QStringList SplitDelimitedText(QChar delimiter, const QString &text);

// The last item of SplitDelimitedText; empty when the text has no item.
QString GetLastDelimitedItem(QChar delimiter, const QString &text);

// The computer's host name; empty when the system cannot tell it.
QString GetLocalComputerName();

// True when the trimmed number begins with one of the mobile networks'
// three-digit prefixes; length and the other characters are not checked.
bool IsMobilePhoneNumber(const QString &number);

} // namespace zelkor
