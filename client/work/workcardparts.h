#pragma once
// Small parts the plan and summary cards share: their time editors and the
// checks of a work row and its subject.

#include <QDate>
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
// The defaults of a new plan or summary: the operator and the department, the
// server's time of creation, now as start and end, and a week's kind (typeField).
void SetWorkDefaults(data::MemTable *table, const QString &typeField);
// The period of a kind (0 year, 1 month, 2 week) around today and its subject:
// "2024年" + noun, "2024年03月" + noun, or the week's subject; noun is "工作计划" or "工作总结".
struct WorkPeriod {
    QString subject;
    QDate start, end;
};
WorkPeriod PeriodOfKind(int kind, const QDate &today, const QString &noun);
// Writes the period of a kind (0, 1 or 2) around today into a work row: the
// subject, and the start and end as dates (midnight).
void FillPeriodOfKind(data::MemTable *table, int kind, const QDate &today, const QString &noun,
                      const QString &subjectField);
// Gives a subject editor the mask of its kind (a name from masks, by kind 0 to
// 3) and makes it editable; a kind out of range leaves it as it is.
void MaskSubjectOfKind(QLineEdit *editor, int kind, const char *const (&masks)[4]);
// The subject's checks before a save: it fits its mask, then it is not empty
// ("计划主题", "总结主题"); false after the warning.
bool CheckWorkSubject(QLineEdit *editor, const data::MemTable *table, const QString &field, const QString &caption);
// A row to work on: the current one, or a new one not yet posted.
bool HasWorkRow(const data::MemTable *table);
// A subject editor under its stored mask says "输入格式不对！" when it is left
// with a text that does not fit the mask.
void WatchSubjectMask(QLineEdit *editor);
// Whether a subject editor's text fits its mask (an editor without one always does).
bool SubjectFitsMask(const QLineEdit *editor);

} // namespace zelkor::client::workcards
