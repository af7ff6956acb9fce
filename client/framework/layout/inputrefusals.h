#pragma once
// How what a window's editors refuse reaches the user. The binder and the
// grid cells refuse on their own and say so in the platform's terms (a field
// name, a size, English for the log); this turns that into the client's words:
//   - a value the table cannot take: "输入的数据无效，请重新输入！", the data
//     layer's words in the error log (ReportRefusedInput);
//   - a text longer than its field: "<caption> 的长度不能超过N个字符！", named
//     by the caption the user reads beside the editor;
//   - what a number cell cannot take: as a value the table cannot take, the
//     column's caption in the log.

#include <QString>

#include <QList>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace zelkor::widgets {
class DataBinder;
class DateTimeEditor;
}

namespace zelkor::client {

// The caption the user knows an editor by, as its window shows it: the label
// the edit layout places before it ("Lbl_" + its name), the label whose buddy
// it is, its form layout row's label, the label left of it in its grid layout
// or row (or of the row it shares with its button), the label left of its
// first line where it is placed by position, the title of the tab page it
// fills alone, the caption of a grid column of
// its window that shows its field, else its field's name; without blanks, "*"
// and colons.
QString EditorCaption(QWidget *editor);
// A caption as the user reads it: without mark-up, blanks, "*", "&" and colons.
QString CaptionWords(QString caption);

// Tells the user what the binder refuses (see above).
void TellBinderRefusals(widgets::DataBinder *binder);

// A save stops at a date or time editor that shows a text that is no value:
// the first such editor of editors (those that can be typed into) is shown
// (its page brought up), focused with its text selected, and the user told
// "<caption> 的日期格式不正确，请重新输入！" ("时间格式" for a time); true then.
// caption names the editor (EditorCaption when not given).
bool RefuseInvalidDateTexts(const QList<widgets::DateTimeEditor *> &editors,
                            const std::function<QString(widgets::DateTimeEditor *)> &caption = {});
// The date and time editors of a window's own (not those of a grid's cells).
QList<widgets::DateTimeEditor *> DateTimeEditorsOf(QWidget *form);

// Tells the user what the grid's number cells refuse (see above); the grid's
// delegates that are there now are heard.
void TellCellRefusals(QAbstractItemView *grid);

} // namespace zelkor::client
