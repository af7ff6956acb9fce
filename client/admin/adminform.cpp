// The frame the administration windows share.
#include "client/admin/adminform.h"

#include "client/admin/editgrid.h"

#include "client/framework/data/failurereport.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

namespace zelkor::client {

AdminForm::AdminForm(const QString &objectName, const QString &caption, Kind kind, int tag, QWidget *parent)
    : TZKRForm(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    if (tag != 0)
        setTag(tag);
    // A dialog returns before delete-on-close is set, so its opener may hold it on the stack or in
    // a unique_ptr without a second delete. It also writes no entry to the log here.
    if (kind == Kind::Dialog) {
        setBorderStyle(BorderStyle::Dialog);
        return;
    }
    setAttribute(Qt::WA_DeleteOnClose);
    m_entryLog.Enter(caption);
}

void AdminForm::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    // Qt sends a show event each time a hidden window is shown again; only the first may go on to
    // FirstShow.
    if (m_shown)
        return;
    // Set before the call, so that a show event arriving while FirstShow still runs cannot start
    // it a second time.
    m_shown = true;
    FirstShow();
}

void AdminForm::closeEvent(QCloseEvent *event)
{
    m_entryLog.Leave(windowTitle());
    TZKRForm::closeEvent(event);
}

void AdminForm::FormKeyPress(QKeyEvent *event)
{
    // The focus may sit in a cell's editor, a child of the grid, so the walk climbs the parents up
    // to this window. Inside an EditGrid the base class's key handling is skipped.
    for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget()) {
        if (qobject_cast<EditGrid *>(w))
            return;
    }
    TZKRForm::FormKeyPress(event);
}

bool ReopenTable(data::MemTable *table, const QString &what)
{
    try {
        // The guard's scope is the try block, so it is released before the catch reports a
        // failure.
        const data::ControlsDisabled off(table);
        table->close();
        table->open();
        return true;
    } catch (const std::exception &e) {
        ReportFailure(what, e, FailureAudience::User);
        return false;
    }
}

bool TextsFit(const QList<TextLimit> &limits)
{
    for (const TextLimit &limit : limits) {
        // The size counts UTF-16 units, not bytes: with a limit of 50, 50 units pass and 51 warn.
        if (limit.text.size() > limit.size) {
            ShowWarning(QStringLiteral("%1 的长度不能超过%2个字符！").arg(limit.caption).arg(limit.size));
            return false;
        }
    }
    return true;
}

} // namespace zelkor::client
