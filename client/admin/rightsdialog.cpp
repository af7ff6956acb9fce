// The frame of the role and operator dialogs.
#include "client/admin/rightsdialog.h"

#include "client/admin/rightchecklist.h"
#include "client/admin/workitemspage.h"
#include "client/framework/controls/buttonrow.h"
#include "client/framework/data/actionguard.h"
#include "common/messagebox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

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
    ticks->addStretch();
    ticks->addWidget(btnSelectAll);
    ticks->addWidget(btnSelectNone);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { m_rights->TickAll(true); });
    connect(btnSelectNone, &QPushButton::clicked, this, [this] { m_rights->TickAll(false); });
    return m_rights;
}

void RightsDialog::LoadRightList()
{
    m_rights->LoadRights();
}

void RightsDialog::FinishPages(QVBoxLayout *layout, const QString &logicalName, const QString &ownerField,
                               const QString &paramName, const QString &deleteQuestion)
{
    WorkPage = new WorkItemsPage(logicalName, ownerField, paramName, deleteQuestion, PageControl);
    PageControl->addTab(WorkPage, QStringLiteral("工作内容"));
    layout->addWidget(PageControl);
    const QList<QPushButton *> buttons =
        AddButtonRow(layout, this, {{"btnSave", QStringLiteral("保存(&S)")}, {"btnCancel", QStringLiteral("取消(&E)")}});
    btnSave = buttons[0];
    btnCancel = buttons[1];
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] { SaveClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool RightsDialog::SaveObject(const QString &noun, const std::function<QString()> &save, bool showReason)
{
    if (!WorkPage->PostRow())
        return false;
    const QString result = save();
    if (result != QLatin1String("0")) {
        ShowWarning(QStringLiteral("%1 数据保存失败！").arg(noun) + (showReason ? QStringLiteral("\n\r") + result : QString()));
        return false;
    }
    ShowInfo(QStringLiteral("%1 数据保存完成！").arg(noun));
    return true;
}

} // namespace zelkor::client
