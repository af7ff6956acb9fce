// One window's view of the data dictionary.
#include "client/admin/datadictview.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "common/messagebox.h"
#include "common/pinyin.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

namespace zelkor::client {

namespace {

// Reads the dictionary into a table of its own, shows the rows of one type, checks a row before it
// is posted and sends the changes on request. The chosen type drives both the filter and the type
// stored in new rows. Save posts the row in progress, sends, then refreshes the shared cached
// table; Reload drops unsent changes and opens again.
const QString kDictTable = QStringLiteral("DATADICTINFO");

} // namespace

DataDictView::DataDictView(QWidget *window) : QObject(window), m_window(window), m_table(new data::MemTable(this))
{
    m_table->setLogicalName(kDictTable);
}

SaveContext DataDictView::savingContext() const
{
    SaveContext context(m_window);
    // A conflict names a field by its row's value ("主管的备注").
    context.captions.rowsNamedBy.insert(m_table, QStringLiteral("DTVALUE"));
    return context;
}

DataDictView::~DataDictView() = default;

void DataDictView::Open()
{
    // A failed refresh of the cache is logged and opening goes on, whereas an error from the open
    // below reaches the caller.
    if (DM && DM->TableChanged(kDictTable)) {
        try {
            RefreshCachedTable(kDictTable);
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("刷新数据资料"), e, FailureAudience::Log);
        }
    }
    UseRemoteSource(*m_table, kDictTable);
    // The guard lives until the method returns, so it spans the close, the open, the sort and the
    // filter.
    const data::ControlsDisabled off(m_table);
    m_table->close();
    m_table->open();
    // Pick lists follow the sort number.
    m_table->setSort({{QStringLiteral("TAG"), true}});
    showType();
}

void DataDictView::SetType(const QString &type)
{
    m_type = type;
    showType();
}

void DataDictView::showType()
{
    // Before the first read the table has no fields to filter on: the read shows the chosen type.
    if (!m_table->isOpen() || m_type.isEmpty())
        return;
    m_table->setFilter(QStringLiteral(" DTTYPE = ") + data::QuotedStr(m_type));
    m_table->setFiltered(true);
}

bool DataDictView::NewRecord()
{
    // The row in progress is posted first, so a row that is refused also keeps a new one from
    // being started.
    if (!m_table->isOpen() || !PostRow())
        return false;
    // A value belongs to a type: none is added before one is chosen.
    if (m_type.isEmpty()) {
        ShowWarning(QStringLiteral("请先选择数据资料类别！"));
        return false;
    }
    m_table->insert();
    m_table->setValue(QStringLiteral("DTTYPE"), m_type);
    return true;
}

QString DataDictView::overlongField() const
{
    const std::pair<const char *, QString> captions[] = {
        {"DTVALUE", m_valueCaption}, {"DTNOTE", QStringLiteral("备注")}, {"DTTYPE", QStringLiteral("类别")}};
    for (const auto &[field, caption] : captions) {
        const int index = m_table->fieldIndex(QLatin1String(field));
        if (index < 0)
            continue;
        const quint32 size = m_table->fields()[index].size;
        // A size of 0 means no limit. With a size of 20, a text of 20 characters passes and one of
        // 21 is refused, counted in QString's UTF-16 units.
        if (size > 0 && quint32(m_table->value(QLatin1String(field)).toString().size()) > size)
            return QStringLiteral("%1 的长度不能超过%2个字符！").arg(caption).arg(size);
    }
    return {};
}

bool DataDictView::PostRow()
{
    const auto state = m_table->state();
    // With no row in edit there is nothing to check, and true lets Save go on to send rows posted
    // earlier.
    if (state != data::MemTable::State::Edit && state != data::MemTable::State::Insert)
        return true;
    // A new value is stored under the window's type, never under none.
    if (state == data::MemTable::State::Insert && m_table->value(QStringLiteral("DTTYPE")).toString().trimmed().isEmpty()) {
        if (m_type.isEmpty()) {
            ShowWarning(QStringLiteral("请先选择数据资料类别！"));
            return false;
        }
        m_table->setValue(QStringLiteral("DTTYPE"), m_type);
    }
    const QVariant value = m_table->value(QStringLiteral("DTVALUE"));
    // The grid stores a cleared cell as null, so emptying the name ends up here.
    if (data::isNullValue(value)) {
        ShowWarning(QStringLiteral("%1 不能为空！").arg(QStringLiteral("名称")));
        return false;
    }
    const QString overlong = overlongField();
    if (!overlong.isEmpty()) {
        ShowWarning(overlong);
        return false;
    }
    const QString trimmed = value.toString().trimmed();
    if (!trimmed.isEmpty()) {
        // A column size of 20 limits the code to 20, and a size of 0 falls back to 255.
        const int size = int(m_table->fields()[m_table->fieldIndex(QStringLiteral("DTPYM"))].size);
        // The code is cut to its column; GetPYCode gives one letter per character.
        m_table->setValue(QStringLiteral("DTPYM"), GetPYCode(trimmed, 0, size > 0 ? size : 255).toUpper());
    }
    try {
        m_table->post();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("保存数据资料"), e, FailureAudience::User);
        return false;
    }
    return true;
}

bool DataDictView::Unsaved() const
{
    // A row in edit counts as unsaved even before a value in it has changed.
    const auto state = m_table->state();
    return state == data::MemTable::State::Edit || state == data::MemTable::State::Insert ||
           m_table->hasPendingChanges();
}

bool DataDictView::Save()
{
    if (!PostRow())
        return false;
    try {
        const data::ControlsDisabled off(m_table);
        SaveTablesIn(savingContext(), {m_table});
    } catch (const std::exception &e) {
        // The edits stay pending, so the user can put them right and save again.
        ReportSaveFailure(savingContext(), QStringLiteral("保存数据资料"), e, QStringLiteral("保存失败！请检查数据填写是否完整！"));
        return false;
    }
    try {
        // The rows have been sent by now, so a failure here is only logged and Save still reports
        // success.
        RefreshCachedTable(kDictTable);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("刷新数据资料"), e, FailureAudience::Log);
    }
    return true;
}

void DataDictView::CancelChanges()
{
    // The row still in the edit buffer is dropped first, then the changes that were posted but not
    // sent.
    if (m_table->state() != data::MemTable::State::Browse && m_table->isOpen())
        m_table->cancel();
    m_table->cancelPendingChanges();
}

void DataDictView::Reload()
{
    // Dropping the changes first means Open closes a table with no row left in edit.
    CancelChanges();
    Open();
}

} // namespace zelkor::client
