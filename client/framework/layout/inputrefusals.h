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

class QAbstractItemView;
class QWidget;

namespace zelkor::widgets {
class DataBinder;
}

namespace zelkor::client {

// The caption the user knows an editor by, as its window shows it: the label
// the edit layout places before it ("Lbl_" + its name), the label whose buddy
// it is, its form layout row's label, the label left of it in its grid layout
// or row, the caption of a grid column of its window that shows its field,
// else its field's name; without blanks, "*" and colons.
QString EditorCaption(QWidget *editor);
// A caption as the user reads it: without mark-up, blanks, "*", "&" and colons.
QString CaptionWords(QString caption);

// Tells the user what the binder refuses (see above).
void TellBinderRefusals(widgets::DataBinder *binder);

// Tells the user what the grid's number cells refuse (see above); the grid's
// delegates that are there now are heard.
void TellCellRefusals(QAbstractItemView *grid);

} // namespace zelkor::client
