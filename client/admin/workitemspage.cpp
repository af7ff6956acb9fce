// The work-item page of the role and operator dialogs.
#include "client/admin/workitemspage.h"

#include "client/admin/adminform.h"

#include "client/admin/adminsql.h"
#include "client/admin/editgrid.h"
#include "client/framework/controls/buttonrow.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelkor::client {

// Edits one owner's work items in a grid over a local table and sends them to the server on
// request. Open reads the rows and must succeed before AddRow or Prepare will act. Rows added or
// changed are posted through PostRow, which turns the work name into its id and posts into the
// table only. The changes then wait there until Apply sends them, or until a caller that has run
// Prepare sends the table with its owner's.
WorkItemsPage::WorkItemsPage(const QString &logicalName, const QString &ownerField, const QString &paramName,
                             const QString &deleteQuestion, QWidget *parent)
    : QWidget(parent), m_table(std::make_unique<data::MemTable>()), m_ownerField(ownerField),
      m_paramName(paramName), m_deleteQuestion(deleteQuestion)
{
    m_table->setLogicalName(logicalName);
    auto *layout = new QVBoxLayout(this);
    Grid = NewNamed<EditGrid>("cxGridWork", this);
    Grid->setTable(m_table.get(), {{QString(), QStringLiteral("序号"), true},
                                   {QStringLiteral("WORKNAME"), QStringLiteral("工作内容")},
                                   {QStringLiteral("NUM"), QStringLiteral("数量")}});
    Grid->setColumnWidth(0, 50);
    Grid->setColumnWidth(1, 300);
    // A row posted from the grid takes the same path as one posted by AddRow or Prepare, so its
    // WORKID is looked up there too.
    Grid->gridModel()->postRow = [this] { return PostRow(); };
    layout->addWidget(Grid);
    const QList<QPushButton *> buttons =
        AddButtonRow(layout, this, {{"btnAdd", QStringLiteral("添加")}, {"btnDelete", QStringLiteral("删除")}});
    btnAdd = buttons[0];
    btnDelete = buttons[1];
    connect(btnAdd, &QPushButton::clicked, this, Guarded(this, &WorkItemsPage::AddRow));
    connect(btnDelete, &QPushButton::clicked, this, Guarded(this, &WorkItemsPage::DeleteRow));
    loadWorkNames();
}

WorkItemsPage::~WorkItemsPage() = default;

// A failure here is only logged and leaves the grid without its pick list; PostRow queries the
// name itself and does not depend on this list.
void WorkItemsPage::loadWorkNames()
{
    if (!DM)
        return;
    data::MemTable works;
    UseRemoteSource(works, QStringLiteral("WORKDATA"));
    try {
        works.open();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取工作内容"), e, FailureAudience::Log);
        return;
    }
    for (int row = 0; row < works.rowCount(); ++row)
        m_workNames << works.value(row, works.fieldIndex(QStringLiteral("WORKNAME"))).toString();
    Grid->setPickList(1, m_workNames);
}

bool WorkItemsPage::Open(int ownerId)
{
    m_ownerId = ownerId;
    UseRemoteSource(*m_table, m_table->logicalName());
    m_table->setParam(m_paramName, ownerId);
    return ReopenTable(m_table.get(), QStringLiteral("读取工作内容"));
}

void WorkItemsPage::AddRow()
{
    // The row still being edited is posted first; if it is refused, no new row is started and the
    // user can correct it.
    if (!m_table->isOpen() || !PostRow())
        return;
    m_table->insert();
    // For an owner not saved yet this id is provisional: a row added under -1 becomes 7 when
    // Prepare(7) runs.
    m_table->setValue(m_ownerField, m_ownerId);
    Grid->editCurrentRow();
}

void WorkItemsPage::DeleteRow()
{
    DeleteGridRow(m_table.get(), [this] { return ShowQuestion(m_deleteQuestion); });
}

bool WorkItemsPage::PostRow()
{
    // With no row in edit or insert there is nothing to post, which counts as success, so callers
    // need not check first.
    const auto state = m_table->state();
    if (state != data::MemTable::State::Edit && state != data::MemTable::State::Insert)
        return true;
    const QString name = m_table->value(QStringLiteral("WORKNAME")).toString();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("%1 不能为空！").arg(QStringLiteral("工作内容")));
        return false;
    }
    bool read = false;
    const QVariant id = ReadSingleValue(
        QStringLiteral("Select workid from workinfo where workname = %1").arg(data::QuotedStr(name)), &read);
    if (!read || !id.isValid() || id.isNull()) {
        ShowWarning(QStringLiteral("工作内容[%1]不存在，请从列表中选择！").arg(name));
        return false;
    }
    try {
        // Set before the post, so that the posted row carries the id belonging to its current
        // name.
        m_table->setValue(QStringLiteral("WORKID"), id);
        m_table->post();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("保存工作内容"), e, FailureAudience::User);
        return false;
    }
    return true;
}

bool WorkItemsPage::Prepare(int ownerId)
{
    // The order matters: the grid's open editor is committed first, so that PostRow checks what
    // was typed last.
    if (!m_table->isOpen() || !Grid->commitEdit() || !PostRow())
        return false;
    m_ownerId = ownerId;
    const data::ControlsDisabled off(m_table.get());
    const int field = m_table->fieldIndex(m_ownerField);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Rows that already have this owner are left alone, so preparing for the owner given to
        // Open normally posts nothing again.
        if (m_table->value(row, field).toInt() == ownerId)
            continue;
        m_table->setCurrentRow(row);
        m_table->setValue(m_ownerField, ownerId);
        m_table->post();
    }
    return true;
}

bool WorkItemsPage::Apply(int ownerId)
{
    // Prepare stands inside the try because posting the owner into the rows can throw as well as
    // the save.
    try {
        if (!Prepare(ownerId))
            return false;
        const data::ControlsDisabled off(m_table.get());
        SaveTablesIn(SaveContext(this), {m_table.get()});
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("保存工作内容"), e, FailureAudience::User);
        return false;
    }
    return true;
}

} // namespace zelkor::client
