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

// Qt's own texts (standard buttons, file dialogs, editor menus) in Chinese,
// from the system's Qt translations; without them they stay in English. It
// also makes every file dialog speak Chinese where those translations leave
// English (UseChineseFileDialogs).
void UseChineseTranslations();

// Qt's file dialogs name kinds, sizes and dates through the system's locale
// and an icon provider that its translations do not reach ("Folder",
// "12 bytes", "14 Dec 2026"): from now on every file dialog shown names them
// in Chinese ("文件夹", "txt 文件", "12 字节", "2026-12-14 9:30:00").
void UseChineseFileDialogs();

} // namespace zelkor
