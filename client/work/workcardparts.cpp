// Parts of the plan and summary cards.
#include "client/work/workcardparts.h"

#include "client/framework/calendar/weeksubject.h"
#include "client/framework/controls/inputmask.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/boundeditor.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datetimeeditor.h"

#include <QDateTime>
#include <QLineEdit>

namespace zelkor::client::workcards {

// Supplies the plan and summary cards with bound time editors, the first values of a new row, the
// subject and dates of a period, and the subject checks. MaskSubjectOfKind puts a mask on the
// subject editor; WatchSubjectMask and CheckWorkSubject both judge the text through
// SubjectFitsMask. PeriodOfKind works out a period without touching a table, and FillPeriodOfKind
// writes it into the row. No state is kept here: what changes is the table or editor passed in.
widgets::DateTimeEditor *WorkTimeEditor(QWidget *parent, const char *name, const char *field)
{
    return BoundDateEditor(parent, QLatin1String(name), QLatin1String(field), widgets::DateTimeEditor::Kind::DateTime,
                           QStringLiteral("yyyy-MM-dd H:mm"));
}

void WatchSubjectMask(QLineEdit *editor)
{
    QObject::connect(editor, &QLineEdit::editingFinished, editor, Guarded([editor] {
        if (!editor->isReadOnly() && !SubjectFitsMask(editor))
            ShowWarning(QStringLiteral("输入格式不对！"));
    }));
}

bool SubjectFitsMask(const QLineEdit *editor)
{
    // The mask is tested first, so an editor without one passes even if a validator would reject
    // its text.
    return editor->inputMask().isEmpty() || editor->hasAcceptableInput();
}

void SetWorkDefaults(data::MemTable *table, const QString &typeField)
{
    // One reading of the client's clock serves both STARTTIME and ENDTIME, so they begin equal;
    // CREATEDATE takes the server's time instead.
    const QDateTime now = QDateTime::currentDateTime();
    table->setValue(QStringLiteral("USERID"), OperData->OperID);
    table->setValue(QStringLiteral("CREATEUSER"), OperData->OperName);
    table->setValue(QStringLiteral("DEPTID"), OperData->DeptID);
    table->setValue(QStringLiteral("DEPTNAME"), OperData->DeptName);
    table->setValue(QStringLiteral("CREATEDATE"), GetServerTimeText());
    table->setValue(QStringLiteral("STARTTIME"), now);
    table->setValue(QStringLiteral("ENDTIME"), now);
    table->setValue(typeField, 2);
}

WorkPeriod PeriodOfKind(int kind, const QDate &today, const QString &noun)
{
    const QString year = QStringLiteral("%1年").arg(today.year(), 4, 10, QLatin1Char('0'));
    if (kind == 0)
        return {year + noun, QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    if (kind == 1) {
        // Stepping to the next month's first and one day back copes with month lengths and
        // December: 2024-02-01 goes to 2024-03-01, then to 2024-02-29.
        const QDate first(today.year(), today.month(), 1);
        return {year + QStringLiteral("%1月").arg(today.month(), 2, 10, QLatin1Char('0')) + noun, first,
                first.addMonths(1).addDays(-1)};
    }
    // Any kind other than 0 and 1 ends here as a week. dayOfWeek() runs from 1 (Monday) to 7
    // (Sunday): Wednesday 2024-03-13 gives 1 - 3 = -2 days, Monday the 11th, and six days on is
    // Sunday the 17th.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return {WeekSubject(today, noun), monday, monday.addDays(6)};
}

void FillPeriodOfKind(data::MemTable *table, int kind, const QDate &today, const QString &noun,
                      const QString &subjectField)
{
    const WorkPeriod period = PeriodOfKind(kind, today, noun);
    table->setValue(subjectField, period.subject);
    table->setValue(QStringLiteral("STARTTIME"), QDateTime(period.start, QTime(0, 0)));
    table->setValue(QStringLiteral("ENDTIME"), QDateTime(period.end, QTime(0, 0)));
}

void MaskSubjectOfKind(QLineEdit *editor, int kind, const char *const (&masks)[4])
{
    // Keeps the index inside the four masks.
    if (kind < 0 || kind > 3)
        return;
    editor->setReadOnly(false);
    ApplyStoredMask(editor, QLatin1String(masks[kind]));
}

bool CheckWorkSubject(QLineEdit *editor, const data::MemTable *table, const QString &field, const QString &caption)
{
    // The mask is checked on the editor's text, emptiness on the table's field, so the text must
    // have reached the table before this call.
    if (!SubjectFitsMask(editor)) {
        ShowWarning(QStringLiteral("保存失败，请检查%1是否格式不对再重试！").arg(caption));
        editor->setFocus();
        return false;
    }
    if (table->value(field).toString().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("数据项[%1]不能为空，请输入！").arg(caption));
        return false;
    }
    return true;
}

bool HasWorkRow(const data::MemTable *table)
{
    // A new row counts even while the table is still empty; otherwise a row must be focused.
    return table->isOpen()
        && (table->state() == data::MemTable::State::Insert || (!table->isEmpty() && table->currentRow() >= 0));
}

} // namespace zelkor::client::workcards
