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
#include "platform/data/memtable.h"
#include "common/messagebox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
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
        // The lost session: the question to log in again; 是 saves again.
        if (OfferLogInAgain())
            return false;
        ShowWarning(QStringLiteral("%1 数据保存失败！").arg(noun) + (showReason ? QStringLiteral("\n\r") + result : QString()));
        return false;
    }
    ShowInfo(QStringLiteral("%1 数据保存完成！").arg(noun));
    return true;
}

namespace {

QVariant shownBy(const QWidget *editor)
{
    if (const auto *box = qobject_cast<const QCheckBox *>(editor))
        return box->isChecked() ? 1 : 0;
    return qobject_cast<const QLineEdit *>(editor)->text();
}

void showInEditor(QWidget *editor, const QVariant &value)
{
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        box->setChecked(value.toInt() == 1);
    else
        qobject_cast<QLineEdit *>(editor)->setText(value.toString());
}

// A stored value in the form an editor holds it (no NULL text: an empty one).
QVariant asShown(const QWidget *editor, const QVariant &stored)
{
    if (qobject_cast<const QCheckBox *>(editor))
        return stored.toInt();
    return stored.isNull() ? QString() : stored.toString();
}

} // namespace

void RightsDialog::KeepRead(const QList<RowEditor> &editors)
{
    m_rowEditors = editors;
    m_read.clear();
    for (const RowEditor &each : editors) {
        // The conflict dialog names a field by the caption of the editor that shows it.
        each.editor->setProperty("DataField", each.column);
        if (qobject_cast<QCheckBox *>(each.editor))
            each.editor->setProperty("CheckedValue", 1);
        m_read.append(shownBy(each.editor));
    }
}

bool RightsDialog::TakeOthersChanges(const QString &table, const QString &keyColumn, int id, const QString &noun)
{
    if (m_rowEditors.isEmpty())
        return true;
    QStringList columns;
    for (const RowEditor &each : std::as_const(m_rowEditors))
        columns << each.column;
    data::MemTable stored;
    stored.setDataSource(&DM->DADataAdapter());
    if (!OpenTableBySQL(QStringLiteral("Select %1 From %2 Where %3 = %4")
                            .arg(columns.join(QStringLiteral(", ")), table, keyColumn)
                            .arg(id),
                        &stored)) {
        if (OfferLogInAgain())
            return false;
        ShowWarning(QStringLiteral("%1 数据保存失败！").arg(noun) + QStringLiteral("\n\r无法读取当前存储的数据，请稍后重试。"));
        return false;
    }
    if (stored.isEmpty()) {
        ShowWarning(QStringLiteral("该%1已被他人删除，无法保存！").arg(noun));
        return false;
    }
    QList<FieldVersions> versions;
    for (int i = 0; i < m_rowEditors.size(); ++i) {
        const RowEditor &each = m_rowEditors[i];
        const bool tick = qobject_cast<QCheckBox *>(each.editor) != nullptr;
        versions.append({each.column, shownBy(each.editor), asShown(each.editor, stored.value(each.column)),
                         m_read.value(i), tick ? data::FieldType::Integer : data::FieldType::Text});
    }
    QVariantList merged;
    try {
        merged = MergeFieldVersions(this, versions, noun);
    } catch (const ToldFailure &) {
        return false;  // cancelled: the typing stays
    }
    for (int i = 0; i < m_rowEditors.size(); ++i)
        showInEditor(m_rowEditors[i].editor, merged.value(i));
    return true;
}

} // namespace zelkor::client
