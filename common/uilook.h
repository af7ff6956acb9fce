#pragma once
// The look every window of both programs shares: colours written as $BBGGRR
// values (blue in the high byte), and the CJK fonts that stand in for 宋体 and 黑体.

#include <QColor>
#include <QFont>

namespace zelkor {

// The background colour of every form ($EFDED6).
inline constexpr quint32 kFormColorBgr = 0xEFDED6;

// Converts a colour written as $BBGGRR (blue in the high byte) to a QColor.
QColor ColorFromBgr(quint32 bgr);

// 宋体 at the given pixel height: SimSun where installed, else Noto Sans CJK SC.
QFont SongFont(int pixelSize, bool bold = false);

// 黑体 at the given pixel height: SimHei where installed, else Noto Sans CJK SC.
QFont HeiFont(int pixelSize, bool bold = false);

// The one icon theme of the programs' tool bars and menus ("breeze", a Debian
// package), named by the program and found in the system's icon folders on
// any desktop or none.
void UseIconTheme();

// Qt's own dialogs (page setup, printer, file, colour and font choice) speak
// Chinese through Qt's translation of them (package qt6-translations-l10n);
// without that file they stay as Qt ships them. Needs the application object.
bool UseChineseQtTexts();

} // namespace zelkor
