// The frame of the role and operator dialogs.
#include "client/admin/rightsdialog.h"

#include "client/admin/rightchecklist.h"
#include "client/admin/workitemspage.h"
#include "client/framework/controls/buttonrow.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "common/messagebox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

// Holds the rights list, the work page, the buttons and the save sequence that the dialogs share.
// Pages added before FinishPages stand to the left of the work page, and NewRightList must run
// before LoadRightList, which uses its list. The save button calls SaveClick and emits Saved when
// that returns true, while SaveObject provides the checks, the storing and the messages. After
// CouldNotRead, SaveObject refuses for the rest of the dialog's life.
RightsDialog::RightsDialog(const QString &objectName, const QString &caption, QWidget *parent)
    : AdminForm(objectName, caption, Kind::Dialog, 0, parent)
{
    PageControl = new QTabWidget(this);
}

RightCheckList *RightsDialog::NewRightList(QWidget *page, QHBoxLayout *ticks)
{
    m_rights = new RightCheckList(page);
    m_rights->setHeaderLabels({QStringLiteral("权限编码"), QStringLiteral("权限名称"), QStringLiteral("描述"),
                               QStringLiteral("系统名称")});
    btnSelectAll = new QPushButton(QStringLiteral("全选"), page);
    btnSelectNone = new QPushButton(QStringLiteral("全不选"), page);
    // Added first, so that it pushes both buttons to the right end of the caller's row.
    ticks->addStretch();
    ticks->addWidget(btnSelectAll);
    ticks->addWidget(btnSelectNone);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { m_rights->TickAll(true); });
    connect(btnSelectNone, &QPushButton::clicked, this, [this] { m_rights->TickAll(false); });
    return m_rights;
}

bool RightsDialog::LoadRightList()
{
    return m_rights->LoadRights();
}

void RightsDialog::FinishPages(QVBoxLayout *layout, const QString &logicalName, const QString &ownerField,
                               const QString &paramName, const QString &deleteQuestion)
{
    WorkPage = new WorkItemsPage(logicalName, ownerField, paramName, deleteQuestion, PageControl);
    PageControl->addTab(WorkPage, QStringLiteral("工作内容"));
    layout->addWidget(PageControl);
    const QList<QPushButton *> buttons =
        AddButtonRow(layout, this, {{"btnSave", QStringLiteral("保存(&S)")}, {"btnCancel", QStringLiteral("取消(&E)")}});
    // The buttons come back in the order in which they were listed above, so the indexes must
    // change along with that list.
    btnSave = buttons[0];
    btnCancel = buttons[1];
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] {
                if (SaveClick())
                    emit Saved();
            }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool RightsDialog::SaveObject(const QString &noun, const std::function<void()> &store, const QString &toldAfter)
{
    if (m_readFailed) {
        ShowWarning(QStringLiteral("%1 数据未能读取，不能保存！").arg(noun));
        return false;
    }
    // Must succeed before store runs; a refusal ends the save with nothing stored.
    if (!WorkPage->PostRow())
        return false;
    try {
        // Only an exception counts as a failure; a store that returns normally is reported as
        // saved.
        store();
    } catch (const std::exception &e) {
        ReportSaveFailure(SaveContext(this), QStringLiteral("保存") + noun, e, QStringLiteral("%1 数据保存失败！").arg(noun));
        return false;
    }
    ShowInfo(QStringLiteral("%1 数据保存完成！").arg(noun) + toldAfter);
    return true;
}

// Only labels the editors with their column, and check boxes also with the value 1 for checked; no
// data is read or written here.
void RightsDialog::NameFields(const QList<std::pair<QString, QWidget *>> &editors)
{
    for (const auto &[column, editor] : editors) {
        editor->setProperty("DataField", column);
        if (qobject_cast<QCheckBox *>(editor))
            editor->setProperty("CheckedValue", 1);
    }
}

// Touches btnSave, so FinishPages must have run. With an empty noun the user is neither asked nor
// told anything and the window just closes.
void RightsDialog::CouldNotRead(const QString &noun)
{
    m_readFailed = true;
    PageControl->setEnabled(false);
    btnSave->setEnabled(false);
    // Asked (or told) once; the window then goes, so that nothing shows as read that was not.
    if (!noun.isEmpty() && !OfferLogInAgain())
        ShowWarning(QStringLiteral("%1 数据读取失败，不能修改！").arg(noun));
    // Queued, because a reject made before the dialog's event loop has started would not end that
    // loop; this way the dialog closes as soon as the loop runs.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

} // namespace zelkor::client
