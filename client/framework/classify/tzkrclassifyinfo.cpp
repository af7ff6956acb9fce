// The editor of one classification row, bound to the opening list's table.
#include "client/framework/data/actionguard.h"
#include "client/framework/classify/tzkrclassifyinfo.h"

#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/dialogs/saveconflict.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/pinyin.h"
#include "common/textfuncs.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QAction>
#include <QFocusEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

// Edits one row of a shared table in a tabbed dialog whose text boxes write each change straight
// into the current row. Showing the dialog runs LoadData, which inserts or locates the row
// according to m_mode, and showRow then copies the row's fields into the boxes. Saving runs the
// name and code checks, posts the row and sends the table to the server; a failed save leaves the
// dialog open unless the row proves to be gone there. m_showing separates text set by code from
// text typed by the user, so code that fills a bound box has to raise it first. The table, mode,
// kind and codes must be set before the dialog is shown, because showEvent reads them at once.
TZKRClassifyInfo *FrmClassifyInfo = nullptr;

namespace {

QAction *editorToolButton(QToolBar *bar, const char *name, const QString &text, const QKeySequence &key = {})
{
    auto *action = bar->addAction(text);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

// True while the current row is being changed or inserted and is not yet posted. A null table
// counts as not editing, so callers may ask before a table is set.
bool classifyRowEditing(const data::MemTable *table)
{
    return table
           && (table->state() == data::MemTable::State::Edit || table->state() == data::MemTable::State::Insert);
}

} // namespace

TZKRClassifyInfo::TZKRClassifyInfo(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("TZKRClassifyInfo"));
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("分类信息"));
    buildUi();
}

// The global is cleared only if it still points at this instance, so destroying an older editor
// does not wipe the pointer to a newer one.
TZKRClassifyInfo::~TZKRClassifyInfo()
{
    if (FrmClassifyInfo == this)
        FrmClassifyInfo = nullptr;
}

void TZKRClassifyInfo::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    tbAdd = editorToolButton(bar, "tbAdd", QStringLiteral("继续新增(N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
    bar->addSeparator();
    tbSave = editorToolButton(bar, "tbSave", QStringLiteral(" 保存(S) "));
    bar->addSeparator();
    tbPrior = editorToolButton(bar, "tbPrior", QStringLiteral(" 上一条 "), QKeySequence(Qt::Key_F2));
    tbNext = editorToolButton(bar, "tbNext", QStringLiteral(" 下一条 "), QKeySequence(Qt::Key_F3));
    bar->addSeparator();
    tbClose = editorToolButton(bar, "tbClose", QStringLiteral(" 关闭(Q) "));
    // A theme without one of these names yields an empty icon; the button stays usable because its
    // text is shown beside the icon.
    const std::pair<QAction *, const char *> icons[] = {{tbAdd, "document-new"}, {tbSave, "document-save"},
                                                        {tbPrior, "go-previous"}, {tbNext, "go-next"},
                                                        {tbClose, "window-close"}};
    for (const auto &[action, icon] : icons)
        action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    layout->addWidget(bar);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("cxPageControl1"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("cxTabSheet1"));
    pages->addTab(page, QStringLiteral("常规"));
    layout->addWidget(pages);
    auto *grid = new QGridLayout(page);

    int row = 0;
    // Adds one caption and box per call and moves row down by one, so the order of the calls below
    // is the order on the page. The lambda captures row and grid by reference and must not outlive
    // buildUi.
    const auto addEdit = [&](const char *name, const QString &label, bool required = false) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(name));
        auto *caption = new QLabel(required ? label + QStringLiteral("<font color=\"red\">*</font>") : label, page);
        caption->setObjectName(QStringLiteral("Lbl_") + QLatin1String(name));
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    cxName = addEdit("cxName", QStringLiteral("名    称"), true);
    cxPYM = addEdit("cxPYM", QStringLiteral("助 记 码"));
    cxCode = addEdit("cxCode", QStringLiteral("代    码"));
    cxPrtCode = addEdit("cxPrtCode", QStringLiteral("上级代码"));
    cxEXFIELD1 = addEdit("cxEXFIELD1", QStringLiteral("扩展字段1"));
    cxEXFIELD2 = addEdit("cxEXFIELD2", QStringLiteral("扩展字段2"));
    cxEXFIELD3 = addEdit("cxEXFIELD3", QStringLiteral("扩展字段3"));
    cxEXFIELD4 = addEdit("cxEXFIELD4", QStringLiteral("扩展字段4"));
    cxEXFIELD5 = addEdit("cxEXFIELD5", QStringLiteral("扩展字段5"));
    cxNOTE = addEdit("cxNOTE", QStringLiteral("备    注"));
    // CODE is assigned by CheckAndAssignCode and the parent box is filled by showParentName, so
    // neither accepts typing in any mode.
    cxCode->setReadOnly(true);
    cxPrtCode->setReadOnly(true);

    // cxPrtCode is left unbound: it shows the parent's name, and binding it to a field would write
    // that name into the row.
    bindEdit(cxName, QStringLiteral("NAME"));
    bindEdit(cxPYM, QStringLiteral("PYM"));
    bindEdit(cxCode, QStringLiteral("CODE"));
    bindEdit(cxEXFIELD1, QStringLiteral("EXFIELD1"));
    bindEdit(cxEXFIELD2, QStringLiteral("EXFIELD2"));
    bindEdit(cxEXFIELD3, QStringLiteral("EXFIELD3"));
    bindEdit(cxEXFIELD4, QStringLiteral("EXFIELD4"));
    bindEdit(cxEXFIELD5, QStringLiteral("EXFIELD5"));
    bindEdit(cxNOTE, QStringLiteral("NOTE"));
    cxNOTE->installEventFilter(this);

    connect(tbAdd, &QAction::triggered, this, Guarded(this, &TZKRClassifyInfo::tbAddClick));
    connect(tbSave, &QAction::triggered, this, Guarded(this, &TZKRClassifyInfo::tbSaveClick));
    connect(tbPrior, &QAction::triggered, this, Guarded(this, &TZKRClassifyInfo::tbPriorClick));
    connect(tbNext, &QAction::triggered, this, Guarded(this, &TZKRClassifyInfo::tbNextClick));
    connect(tbClose, &QAction::triggered, this, Guarded(this, &TZKRClassifyInfo::tbCloseClick));
}

// Ties a box to a column in both directions: m_bound lets showRow fill the box, and the
// textChanged handler writes typed text back. The handler ignores text set while m_showing is up,
// and columns the table does not have.
void TZKRClassifyInfo::bindEdit(QLineEdit *edit, const QString &field)
{
    // Boxes that name a field (a save another user got in the way of) find its editor by it.
    edit->setProperty("DataField", field);
    m_bound.append({edit, field});
    connect(edit, &QLineEdit::textChanged, this, Guarded([this, field](const QString &text) {
        if (m_showing || !m_table || !m_table->isOpen() || m_table->fieldIndex(field) < 0)
            return;
        // An empty table has no row to write to, except while a new row is being inserted and not
        // yet posted.
        if (m_table->isEmpty() && !classifyRowEditing(m_table))
            return;
        // A cleared box is stored as null rather than as an empty string.
        m_table->setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
        dsClassifyInfoDataChange(field);
    }));
}

void TZKRClassifyInfo::showRow()
{
    if (!m_table || !m_table->isOpen())
        return;
    // Raised before setMaxLength as well as setText, since shortening the limit can cut the old
    // text and also emit textChanged. Without the flag, merely displaying a row would write to it
    // and rebuild PYM from NAME.
    m_showing = true;
    const bool hasRow = classifyRowEditing(m_table) || !m_table->isEmpty();
    for (const auto &[edit, field] : m_bound) {
        const int index = m_table->fieldIndex(field);
        if (index < 0)
            continue;
        // A text longer than the column would fail the save; the editor stops it at the column's size.
        const quint32 size = m_table->fields()[index].size;
        // A column size of 0 means no known limit, so the box gets 32767, the default maximum of
        // QLineEdit.
        edit->setMaxLength(size > 0 ? int(size) : 32767);
        edit->setText(hasRow ? m_table->value(field).toString() : QString());
    }
    m_showing = false;
}

// Looks up the NAME of the row whose CODE equals PARENTCODE within the same kind. The box is
// cleared first, so a top-level row or a failed lookup shows nothing instead of the previous row's
// parent. The result lands in the shared DM->dtTemp and must be read before the next query
// replaces it.
void TZKRClassifyInfo::showParentName()
{
    cxPrtCode->clear();
    if (!m_table || !m_table->isOpen() || !DM)
        return;
    const QString parent = m_table->value(QStringLiteral("PARENTCODE")).toString();
    if (parent.isEmpty())
        return;
    const QString sql = QStringLiteral(" Select NAME From CLASSIFYINFO Where CODE = ") + data::QuotedStr(parent)
                        + QStringLiteral(" And CLASSIFY = ") + data::QuotedStr(m_kind);
    if (!OpenTableBySQL(sql, DM->dtTemp) || DM->dtTemp->isEmpty())
        return;
    cxPrtCode->setText(DM->dtTemp->value(QStringLiteral("NAME")).toString());
}

// Skips cxCode, which would otherwise become typeable as soon as a view ends and readOnly is
// false.
void TZKRClassifyInfo::setEditsReadOnly(bool readOnly)
{
    for (const auto &[edit, field] : m_bound) {
        if (edit != cxCode)
            edit->setReadOnly(readOnly);
    }
}

bool TZKRClassifyInfo::editing() const
{
    return classifyRowEditing(m_table);
}

void TZKRClassifyInfo::LoadData()
{
    if (!m_table)
        return;
    {
        data::ControlsDisabled off(m_table);
        if (!m_table->isOpen())
            m_table->open();
        switch (m_mode) {
        case ModeAdd:
            m_table->insert();
            // A top-level row gets a null parent, which the "PARENTCODE Is Null" branch in
            // CheckAndAssignCode then counts among its siblings.
            m_table->setValue(QStringLiteral("PARENTCODE"), m_parentCode.isEmpty() ? QVariant() : m_parentCode);
            m_table->setValue(QStringLiteral("CLASSIFY"), m_kind);
            break;
        case ModeEdit:
        case ModeView:
            // The exact code: a prefix could land on another row of the tree.
            if (!m_code.isEmpty())
                m_table->locate({QStringLiteral("CODE")}, {m_code});
            break;
        default:
            break;
        }
    }
    const bool view = m_mode == ModeView;
    setEditsReadOnly(view);
    tbAdd->setVisible(!view);
    tbSave->setVisible(!view);
    showRow();
    showParentName();
}

// Rebuilds PYM whenever NAME changes, outside view mode. A PYM typed by hand survives edits of
// other fields but is replaced by the next change of the name.
void TZKRClassifyInfo::dsClassifyInfoDataChange(const QString &fieldName)
{
    if (!m_dataChangeAttached || m_mode == ModeView || fieldName.compare(QLatin1String("NAME"), Qt::CaseInsensitive))
        return;
    m_dataChangeAttached = false;
    QString pym = GetPYCode(m_table->value(QStringLiteral("NAME")).toString(), 0, 255).toUpper();
    const int index = m_table->fieldIndex(QStringLiteral("PYM"));
    // Cuts the code to the column: with a size of 10, a 12-letter result keeps its first 10
    // letters. Setting the value directly bypasses the length limit of the box.
    if (index >= 0 && m_table->fields()[index].size > 0)
        pym.truncate(int(m_table->fields()[index].size));
    m_table->setValue(QStringLiteral("PYM"), pym.isEmpty() ? QVariant() : QVariant(pym));
    // The table already holds the value, so the box is filled without the handler writing it a
    // second time.
    m_showing = true;
    cxPYM->setText(pym);
    m_showing = false;
    m_dataChangeAttached = true;
}

// Refuses a blank name, then gives a row without a CODE the next number among its siblings. The
// code is put into the row before save posts it, so it travels with the row, and a retry after a
// failed save finds it filled and keeps it.
bool TZKRClassifyInfo::CheckAndAssignCode()
{
    if (cxName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("%1 不能为空！").arg(QStringLiteral("名称")));
        cxName->setFocus();
        return false;
    }
    if (!m_table->value(QStringLiteral("CODE")).toString().isEmpty())
        return true;  // edits never renumber

    const QString parent = m_table->value(QStringLiteral("PARENTCODE")).toString();
    QString sql;
    // Siblings are rows with the same parent and the same kind, so each kind has its own
    // numbering. At the top level both null and an empty string count as having no parent.
    if (!parent.isEmpty())
        sql = QStringLiteral(" Select Max(CODE) As MaxCode From CLASSIFYINFO Where PARENTCODE = ") + data::QuotedStr(parent)
              + QStringLiteral(" And CLASSIFY = ") + data::QuotedStr(m_kind);
    else
        sql = QStringLiteral(" Select Max(CODE) As MaxCode From CLASSIFYINFO Where (PARENTCODE Is Null Or PARENTCODE = ")
              + data::QuotedStr(parent) + QStringLiteral(") And CLASSIFY = ") + data::QuotedStr(m_kind);
    QString code;
    bool levelFull = false;
    // Max over no rows still returns one row holding null, so the null test is what detects a
    // level without children.
    if (DM && OpenTableBySQL(sql, DM->dtTemp) && !DM->dtTemp->isEmpty()
        && !DM->dtTemp->value(QStringLiteral("MAXCODE")).isNull()) {
        const QString largest = DM->dtTemp->value(QStringLiteral("MAXCODE")).toString();
        code = GetNextSerialNo(largest);
        // After the last serial of a level nothing fits: 999 gives no code
        // (the row would become the parent of every top-level row) and 001999
        // gives 002000, a code of another branch. Such a row is refused.
        levelFull = code.isEmpty() || code.size() != largest.size() || !code.startsWith(parent);
    } else {
        // The first child appends 001 to its parent's code: under 002 it becomes 002001, and at
        // the top level plain 001.
        code = parent + QStringLiteral("001");
    }
    if (levelFull) {
        ShowWarning(QStringLiteral("当前级别的编码已用完，无法再增加！"));
        return false;
    }
    if (!editing())
        m_table->edit();
    m_table->setValue(QStringLiteral("CODE"), code);
    m_code = code;
    m_showing = true;
    cxCode->setText(code);
    m_showing = false;
    return true;
}

SaveContext TZKRClassifyInfo::savingContext()
{
    SaveContext context(this);
    // A row another user deleted meanwhile may be saved as new: the editor adds rows.
    if (m_mode != ModeView)
        context.refusal.savesAsNew = m_table;
    return context;
}

// Checks, posts, then sends, in that order; CheckRefused means nothing was posted. The guard on
// the table ends with the try block, before the failure is reported.
TZKRClassifyInfo::SaveOutcome TZKRClassifyInfo::save(bool showDone)
{
    if (!m_table || !CheckAndAssignCode())
        return SaveOutcome::CheckRefused;
    try {
        data::ControlsDisabled off(m_table);
        PostIfEditing(m_table);
        SaveTablesIn(savingContext(), {m_table});
    } catch (const std::exception &e) {
        // The typed input stays in the editor to be saved again; closing asks before it is dropped.
        ReportSaveFailure(savingContext(), QStringLiteral("保存分类"), e, QStringLiteral("保存失败！请检查后重试！"));
        // A row another user deleted that was not saved as new leaves the list, and the editor closes.
        if (dropRowGoneFromServer())
            close();
        return SaveOutcome::ApplyFailed;
    }
    m_code = m_table->value(QStringLiteral("CODE")).toString();
    // The row as stored: another user's change of other fields merged in, or his value chosen.
    showRow();
    if (showDone)
        ShowMsg(QStringLiteral("保存成功！"), 1);
    return SaveOutcome::Saved;
}

// After a failed save of a stored row: when the row is no longer on the
// server (another user deleted it and it was not saved as new), it leaves the
// list's table as it left the server. True when it was dropped.
bool TZKRClassifyInfo::dropRowGoneFromServer()
{
    if (m_mode != ModeEdit || m_code.isEmpty() || !DM)
        return false;
    const QString sql = QStringLiteral("SELECT COUNT(*) AS N FROM CLASSIFYINFO WHERE CODE = ") + data::QuotedStr(m_code)
                        + QStringLiteral(" AND CLASSIFY = ") + data::QuotedStr(m_kind);
    data::MemTable found;
    // A query that fails is no proof of deletion, so only a count of exactly 0 goes on to remove
    // the row.
    if (!OpenTableBySQL(sql, &found) || found.isEmpty() || found.value(QStringLiteral("N")).toInt() != 0)
        return false;
    const data::ControlsDisabled off(m_table);
    // The failed change is dropped first, so it cannot remain pending for a row that is about to
    // leave the table.
    m_table->cancelPendingChanges();
    if (!m_table->locate({QStringLiteral("CODE")}, {m_code}))
        return false;
    const bool logging = m_table->logChanges();
    // With logging off the removal is not recorded as a change to send; the server has already
    // lost the row. The previous setting is restored afterwards.
    m_table->setLogChanges(false);
    m_table->deleteCurrent();
    m_table->setLogChanges(logging);
    return true;
}

bool TZKRClassifyInfo::SaveData(bool showDone)
{
    return save(showDone) == SaveOutcome::Saved;
}

void TZKRClassifyInfo::tbSaveClick()
{
    if (save(true) == SaveOutcome::Saved)
        close();
}

// Saves the current row quietly, then starts a new one in the same dialog. The visibility test
// makes this a no-op in view mode, where LoadData hides the button but leaving the note box still
// triggers it.
void TZKRClassifyInfo::tbAddClick()
{
    if (!tbAdd->isVisible() || save(false) != SaveOutcome::Saved)
        return;
    m_mode = ModeAdd;
    LoadData();
    cxName->setFocus();
}

void TZKRClassifyInfo::cxNOTEExit()
{
    tbAdd->trigger();
}

// Steps to the neighbouring row only when the current one is posted; an unposted change stops with
// a message instead of being saved or lost. m_code follows the new row because later lookups use
// it.
void TZKRClassifyInfo::move(bool forward)
{
    if (!m_table || !m_table->isOpen() || m_table->isEmpty())
        return;
    if (editing()) {
        ShowMsg(forward ? QStringLiteral("当前记录数据还没有保存，请先保存当前记录后再查看下一条记录！")
                        : QStringLiteral("当前记录数据还没有保存，请先保存当前记录后再查看上一条记录！"),
                1);
        return;
    }
    {
        data::ControlsDisabled off(m_table);
        if (forward)
            m_table->next();
        else
            m_table->prior();
    }
    m_code = m_table->value(QStringLiteral("CODE")).toString();
    showRow();
    showParentName();
}

void TZKRClassifyInfo::tbPriorClick()
{
    move(false);
}

void TZKRClassifyInfo::tbNextClick()
{
    move(true);
}

void TZKRClassifyInfo::tbCloseClick()
{
    close();
}

void TZKRClassifyInfo::reject()
{
    // Both tests are needed: after a failed save the row may be posted, and so no longer in
    // editing, yet still pending. Answering no returns before the base reject, so the dialog stays
    // open with its data.
    if (m_table && (editing() || m_table->hasPendingChanges())) {
        if (!ShowQuestion(QStringLiteral("当前信息还未保存，关闭窗口后数据不被保存，是否继续？")))
            return;
        m_table->cancelPendingChanges();
    }
    setEditsReadOnly(false);
    TZKRForm::reject();
}

void TZKRClassifyInfo::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window. Loading
    // again then would insert a second row in add mode.
    if (event->spontaneous())
        return;
    try {
        LoadData();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取分类"), e, FailureAudience::User);
    }
    cxName->setFocus();
}

// Leaving the note box, the last one on the page, by Tab, Shift+Tab or mouse saves the row and
// opens a new one, in edit mode too. The event is still passed on, so normal focus handling
// continues.
bool TZKRClassifyInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxNOTE && event->type() == QEvent::FocusOut && isVisible()) {
        // Only a move to another field continues with a new row; hiding or
        // deactivating the editor does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
            cxNOTEExit();
    }
    return TZKRForm::eventFilter(watched, event);
}

} // namespace zelkor::client
