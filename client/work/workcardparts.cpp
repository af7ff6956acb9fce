// Parts of the plan and summary cards.
#include "client/work/workcardparts.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/boundeditor.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datetimeeditor.h"

#include <QLineEdit>

namespace zelkor::client::workcards {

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
    return editor->inputMask().isEmpty() || editor->hasAcceptableInput();
}

bool HasWorkRow(const data::MemTable *table)
{
    return table->isOpen()
        && (table->state() == data::MemTable::State::Insert || (!table->isEmpty() && table->currentRow() >= 0));
}

} // namespace zelkor::client::workcards
