#pragma once
// Small parts the plan and summary cards share: their time editors and the
// checks of a work row and its subject.

#include <QString>

class QLineEdit;
class QObject;
class QWidget;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DateTimeEditor;
}

namespace zelkor::client::workcards {

// A time of a plan or a summary: a date and time editor bound to field, shown as "yyyy-MM-dd H:mm".
widgets::DateTimeEditor *WorkTimeEditor(QWidget *parent, const char *name, const char *field);
// A row to work on: the current one, or a new one not yet posted.
bool HasWorkRow(const data::MemTable *table);
// A subject editor under its stored mask says "输入格式不对！" when it is left
// with a text that does not fit the mask.
void WatchSubjectMask(QLineEdit *editor);
// Whether a subject editor's text fits its mask (an editor without one always does).
bool SubjectFitsMask(const QLineEdit *editor);

} // namespace zelkor::client::workcards
