// The approval phase settings.
#include "client/work/tfrmflowinfo.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/pendingrewrite.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/scopedflag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace zelkor::client {

namespace flowsettings {

// Edits the approval phases of each document type: how many levels apply, their names and their
// approvers. InitFlows has to read the settings before anything can be edited or saved. The
// current row of dtFlowInfo selects a flow, readPhases copies its key to dtShownFlow, the master
// of the phase and approver tables, and fillEditors shows the result. Saving or leaving a flow
// runs CheckPhaseNames and then saveFlow, which writes the three tables together. m_filling is
// raised while code moves rows or fills editors, so that the handlers do not take this for the
// user's doing.
const QString kId = QStringLiteral("ID");
const QString kPhaseNum = QStringLiteral("PHASENUM");
const QString kPhaseCount = QStringLiteral("PHASECOUNT");
const QString kPhaseName = QStringLiteral("PHASENAME");
const QString kPhaseUser = QStringLiteral("PHASEUSER");
const QString kSaved = QStringLiteral("审核环节设置保存成功");
const QString kLevels[TFrmFlowInfo::kPhases] = {QStringLiteral("一级审核"), QStringLiteral("二级审核"),
                                                 QStringLiteral("三级审核"), QStringLiteral("四级审核"),
                                                 QStringLiteral("五级审核")};

// Sets a field of the table's current row when its value differs.
void SetIfDifferent(data::MemTable *table, const QString &field, const QVariant &value)
{
    // A null field is written even when the new value is an empty string, although both read as
    // empty text. Any other equal value is skipped, so it leaves no pending change behind.
    if (table->value(field).toString() == value.toString() && !table->value(field).isNull())
        return;
    if (table->state() == data::MemTable::State::Browse)
        table->edit();
    table->setValue(field, value);
    table->post();
}

} // namespace flowsettings

using namespace flowsettings;

TFrmFlowInfo::TFrmFlowInfo(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmFlowInfo"));
    setWindowTitle(QStringLiteral("单据审核环节设置"));
    setBorderStyle(BorderStyle::Dialog);

    dtFlowInfo = RemoteTable(this, "dtFlowInfo", QStringLiteral("FLOWINFO"));
    // A local table whose single row holds the key of the flow whose details are shown. The phases
    // and approvers hang on it and not on dtFlowInfo, so moving in the grid does not change them
    // until readPhases sets the key.
    dtShownFlow = new data::MemTable(this);
    dtShownFlow->setObjectName(QStringLiteral("dtShownFlow"));
    dtShownFlow->setLogChanges(false);
    dtShownFlow->setFields({{kId, data::FieldType::Integer}});
    // The row has to exist from the start, because readPhases edits it and never inserts one.
    dtShownFlow->insert();
    dtShownFlow->post();
    dtFlowPhase = RemoteTable(this, "dtFlowPhase", QStringLiteral("FLOWPHASE"));
    dtFlowPhase->setMaster(dtShownFlow, {kId}, {QStringLiteral("FLOWID")});
    dtUserFlowPhase = RemoteTable(this, "dtUserFlowPhase", QStringLiteral("USERFLOWPHASE"));
    dtUserFlowPhase->setMaster(dtShownFlow, {kId}, {QStringLiteral("FLOWID")});
    buildUi();

    // The handlers are connected after buildUi, since filling the combo there already changes its
    // index.
    connect(dtFlowInfo, &data::MemTable::currentRowChanged, this, Guarded([this] { flowRowChanged(); }));
    connect(cbxPhaseNum, &QComboBox::currentIndexChanged, this, Guarded([this] { phaseCountChosen(); }));
    connect(cxButton1, &QPushButton::clicked, this, Guarded(this, &TFrmFlowInfo::cxButton1Click));
    connect(btnSaveAll, &QPushButton::clicked, this, Guarded(this, &TFrmFlowInfo::btnSaveAllClick));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    for (int n = 1; n <= kPhases; ++n)
        connect(btnUser[n - 1], &QPushButton::clicked, this, [this, n] { RunAction([this, n] { btnUserClick(n); }); });
}

void TFrmFlowInfo::buildUi()
{
    auto *layout = new QHBoxLayout(this);
    cxGrid1DBTableView1 = new widgets::DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setTable(dtFlowInfo);
    cxGrid1DBTableView1->setMinimumWidth(260);
    layout->addWidget(cxGrid1DBTableView1);

    auto *right = new QVBoxLayout;
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("单据类型："), this));
    lblDataName = new QLabel(this);
    lblDataName->setObjectName(QStringLiteral("lblDataName"));
    typeRow->addWidget(lblDataName, 1);
    right->addLayout(typeRow);

    auto *pages = new QTabWidget(this);
    auto *page = new QWidget(pages);
    pages->addTab(page, QStringLiteral("审核环节设置"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("审核环节数"), page), 0, 0, 1, 2);
    cbxPhaseNum = new QComboBox(page);
    cbxPhaseNum->setObjectName(QStringLiteral("cbxPhaseNum"));
    // A conflict shows the count as the levels it offers.
    cbxPhaseNum->setProperty("DataField", kPhaseCount);
    cbxPhaseNum->setProperty("ValueTexts", true);
    // The item's data is the level itself, so 三级审核 sits at index 2 and carries 3, the value
    // phaseCountChosen stores.
    for (int n = 1; n <= kPhases; ++n)
        cbxPhaseNum->addItem(kLevels[n - 1], n);
    // The first item added to an empty combo becomes current; -1 takes that back, so no count
    // seems chosen before one is read.
    cbxPhaseNum->setCurrentIndex(-1);
    grid->addWidget(cbxPhaseNum, 0, 2);
    // The columns' captions name the phase fields wherever the window speaks of them (a save conflict).
    auto *nameCaption = new QLabel(QStringLiteral("环节名称"), page);
    auto *userCaption = new QLabel(QStringLiteral("审核人员"), page);
    grid->addWidget(nameCaption, 1, 1);
    grid->addWidget(userCaption, 1, 3);
    // Levels count from 1 and the arrays from 0: level 3 uses edtName[2] and stands in grid row 4,
    // below the combo and the captions.
    for (int n = 1; n <= kPhases; ++n) {
        lblNum[n - 1] = new QLabel(QStringLiteral("%1：").arg(n), page);
        lblNum[n - 1]->setObjectName(QStringLiteral("lblNum%1").arg(n));
        // No length of its own: a name longer than its column is refused when saved, never cut.
        edtName[n - 1] = new QLineEdit(kLevels[n - 1], page);
        edtName[n - 1]->setObjectName(QStringLiteral("edtName%1").arg(n));
        edtName[n - 1]->setProperty("DataField", kPhaseName);
        // textEdited fires for typing and not for setText, so the saved line goes when the user
        // changes a name.
        connect(edtName[n - 1], &QLineEdit::textEdited, this, [this] { showSaved(QString()); });
        btnUser[n - 1] = new QPushButton(QStringLiteral("审核人员"), page);
        btnUser[n - 1]->setObjectName(QStringLiteral("btnUser%1").arg(n));
        btnUser[n - 1]->setProperty("tag", n);
        edtUser[n - 1] = new QLineEdit(page);
        edtUser[n - 1]->setObjectName(QStringLiteral("edtUser%1").arg(n));
        edtUser[n - 1]->setProperty("DataField", kPhaseUser);
        // The names come from the picker in btnUserClick, which also changes the approver rows;
        // typing here would change the text alone.
        edtUser[n - 1]->setReadOnly(true);
        grid->addWidget(lblNum[n - 1], n + 1, 0);
        grid->addWidget(edtName[n - 1], n + 1, 1);
        grid->addWidget(btnUser[n - 1], n + 1, 2);
        grid->addWidget(edtUser[n - 1], n + 1, 3);
    }
    nameCaption->setBuddy(edtName[0]);
    userCaption->setBuddy(edtUser[0]);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(kPhases + 2, 1);
    right->addWidget(pages, 1);

    auto *buttons = new QHBoxLayout;
    lblSaved = new QLabel(this);
    lblSaved->setObjectName(QStringLiteral("lblSaved"));
    // Room for the line from the start, so that the window does not widen when it shows.
    lblSaved->setMinimumWidth(lblSaved->fontMetrics().horizontalAdvance(kSaved + QStringLiteral("（23:59:59）")) + 4);
    buttons->addWidget(lblSaved);
    buttons->addStretch();
    cxButton1 = new QPushButton(QStringLiteral("保存"), this);
    btnSaveAll = new QPushButton(QStringLiteral("将当前设置应用到所有单据"), this);
    btnClose = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *b : {cxButton1, btnSaveAll, btnClose})
        buttons->addWidget(b);
    right->addLayout(buttons);
    layout->addLayout(right, 1);
    resize(820, 380);
    enableRows();
}

// Returns false when the settings could not be read or the connection was lost. An initialisation
// that fails for another reason is told, and the read still goes ahead; an empty list of flows is
// told as well but counts as read.
bool TFrmFlowInfo::InitFlows()
{
    m_saved = false;
    m_read = false;
    m_readMetLostConnection = false;
    const auto unread = [this](const QString &purpose, const std::exception &error) {
        m_readMetLostConnection = FailedForLostConnection(error);
        // The question to log in again, or the words of the failure.
        ReportFailure(purpose, error, FailureAudience::User);
        showUnread();
        return false;
    };
    try {
        if (!ExecFlowCommand(QStringLiteral("PR_INIDATATYPEFLOWINFO"), OperData ? OperData->OperID : -1))
            ShowMsg(QStringLiteral("初始化环节失败"), 1);
    } catch (const std::exception &error) {
        if (FailedForLostConnection(error))
            return unread(QStringLiteral("初始化审核环节"), error);
        ReportFailure(QStringLiteral("初始化审核环节"), error, FailureAudience::User);
    }
    try {
        // Reopening moves the current row, and the raised flag keeps flowRowChanged from treating
        // that as a click on another flow.
        const widgets::ScopedFlag detached(m_filling);
        dtFlowInfo->close();
        dtFlowInfo->open();
        dtFlowInfo->first();
        // Inside the same try, so flows without their phases count as not read.
        readPhases();
    } catch (const std::exception &error) {
        return unread(QStringLiteral("读取审核环节"), error);
    }
    // Set before enableRows, which keeps the editors and both save buttons disabled while it is
    // false.
    m_read = true;
    enableRows();
    cxGrid1DBTableView1->showColumns({{kId, QStringLiteral("序号"), 50},
                                      {QStringLiteral("DATANAME"), QStringLiteral("单据类型"), 120},
                                      {kPhaseCount, QStringLiteral("审核级数"), 70}});
    cxGrid1DBTableView1->setRowNumberColumn(kId);
    if (dtFlowInfo->isEmpty())
        ShowMsg(QStringLiteral("不存在审批数据类型，请与系统管理员联系！"), 1);
    return true;
}

bool TFrmFlowInfo::OpensAgain() const
{
    // True only when the read failed for a lost connection and the data module is connected again.
    return !m_read && m_readMetLostConnection && DM && !DM->Disconnected();
}

void TFrmFlowInfo::showUnread()
{
    // Nothing read: no editor shows a value as if it were stored, and nothing can be saved.
    const widgets::ScopedFlag filling(m_filling);
    lblDataName->setText(QStringLiteral("未能读取审核环节设置，请关闭本窗口后重新打开。"));
    cbxPhaseNum->setCurrentIndex(-1);
    for (int n = 1; n <= kPhases; ++n) {
        edtName[n - 1]->clear();
        edtUser[n - 1]->clear();
    }
    enableRows();
}

void TFrmFlowInfo::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    // The rest runs once, on the first real show after a successful InitFlows. Until
    // m_scrollAttached is set at the end, flowRowChanged ignores row moves.
    if (event->spontaneous() || m_scrollAttached || !m_read)
        return;
    {
        const widgets::ScopedFlag detached(m_filling);
        // InitFlows read the phases of the first flow, so the grid has to stand on that row before
        // fillEditors pairs the two.
        dtFlowInfo->first();
    }
    fillEditors();
    m_scrollAttached = true;
}

void TFrmFlowInfo::done(int result)
{
    // A save or a copy to all flows can change which phases the operator approves, so the data
    // module's own rows are read again. A failure is logged and the window still closes.
    if (m_saved && DM && DM->dtUserFlowPhase) {
        // The operator's approver rows as the server holds them now.
        try {
            data::ControlsDisabled quiet(DM->dtUserFlowPhase);
            DM->dtUserFlowPhase->close();
            DM->dtUserFlowPhase->setParam(QStringLiteral("USERID"), OperData ? OperData->OperID : -1);
            DM->dtUserFlowPhase->open();
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("读取操作员的审批阶段"), error, FailureAudience::Log);
        }
    }
    TZKRForm::done(result);
}

void TFrmFlowInfo::showSaved(const QString &text)
{
    // The time is added in brackets, as in 审核环节设置保存成功（9:05:07）; an empty text clears the line.
    lblSaved->setText(text.isEmpty() ? QString()
                                     : text + QStringLiteral("（%1）").arg(QTime::currentTime().toString(QStringLiteral("H:mm:ss"))));
}

void TFrmFlowInfo::fillEditors()
{
    showSaved(QString());  // another flow, or the one shown read again
    const widgets::ScopedFlag filling(m_filling);
    // The row the editors belong to. flowRowChanged goes back to it when the user leaves the flow.
    m_shownRow = dtFlowInfo->currentRow();
    const bool onFlow = dtFlowInfo->isOpen() && m_shownRow >= 0;
    lblDataName->setText(onFlow ? dtFlowInfo->value(QStringLiteral("DATANAME")).toString() : QString());
    const int count = onFlow ? dtFlowInfo->value(kPhaseCount).toInt() : 0;
    // saveFlow compares the count with this one to decide whether the finishing mark has to move.
    m_readCount = count;
    // Picks belong to the flow they were made for and must not reach followAnswers for another
    // one.
    m_picked.fill(std::nullopt);
    // A count of 3 selects index 2; a count outside 1 to 5, such as 0 or 7, shows no choice.
    cbxPhaseNum->setCurrentIndex(count >= 1 && count <= kPhases ? count - 1 : -1);
    m_phaseNames.clear();  // a conflict names a phase's fields by its level
    if (onFlow && dtFlowPhase->isOpen()) {
        // The visitor returns false each time, so the walk goes on through all the stored phases.
        anyStoredPhase([this](int n, const QString &name, const QString &user) {
            edtName[n - 1]->setText(name);
            edtUser[n - 1]->setText(user);
            return false;
        });
        for (int row = 0; row < dtFlowPhase->rowCount(); ++row) {
            const int n = dtFlowPhase->value(row, dtFlowPhase->fieldIndex(kPhaseNum)).toInt();
            // The key joins the table name and the row's ID: a level 2 phase with ID 12 is entered
            // as FLOWPHASE_12 and called 二级审核环节.
            if (n >= 1 && n <= kPhases)
                m_phaseNames.insert(QStringLiteral("FLOWPHASE_%1").arg(dtFlowPhase->value(row, dtFlowPhase->fieldIndex(kId)).toString()),
                                  kLevels[n - 1] + QStringLiteral("环节"));
        }
    }
    enableRows();
}

SaveContext TFrmFlowInfo::savingContext()
{
    SaveContext context(this);
    context.captions.recordNames = m_phaseNames;
    // The finishing mark follows the count this window saves: never asked about in a conflict.
    context.stampedFields = {QStringLiteral("ISFINISH")};
    // A save that met another operator's is brought up to date by the
    // conflict dialog as every save is, and then by this window's follow-up
    // (values that follow the ones chosen there).
    context.refusal.afterAnswered = [this] { followAnswers(); };
    return context;
}

void TFrmFlowInfo::enableRows()
{
    // With no choice the index is -1 and the count 0. Level 1 stays enabled even then once the
    // settings are read; a count of 3 enables levels 1 to 3.
    const int count = cbxPhaseNum->currentIndex() + 1;
    cbxPhaseNum->setEnabled(m_read);
    cxButton1->setEnabled(m_read);
    btnSaveAll->setEnabled(m_read);
    for (int n = 1; n <= kPhases; ++n) {
        const bool on = m_read && (n == 1 || count >= n);
        for (QWidget *w : {static_cast<QWidget *>(lblNum[n - 1]), static_cast<QWidget *>(edtName[n - 1]),
                           static_cast<QWidget *>(btnUser[n - 1]), static_cast<QWidget *>(edtUser[n - 1])})
            w->setEnabled(on);
    }
}

void TFrmFlowInfo::phaseCountChosen()
{
    // Done before the return below, so the rows also follow a count that fillEditors sets.
    enableRows();
    if (m_filling || !dtFlowInfo->isOpen() || dtFlowInfo->currentRow() < 0 || cbxPhaseNum->currentIndex() < 0)
        return;
    showSaved(QString());
    if (dtFlowInfo->state() == data::MemTable::State::Browse)
        dtFlowInfo->edit();
    // The change is left unposted; saveFlow posts it before it looks for pending changes.
    dtFlowInfo->setValue(kPhaseCount, cbxPhaseNum->currentData());
}

// The flow a click chose, by its key.
const ChoiceKey<QVariant> kFlowClicked {"所选审核流程"};

void TFrmFlowInfo::flowRowChanged()
{
    if (!m_scrollAttached || m_filling)
        return;
    const int row = dtFlowInfo->currentRow();
    // The flow clicked: the click that asked to log in again runs again on
    // it, whatever row the grid is on by then.
    const QVariant wanted = KeptChoice(kFlowClicked,
                                       dtFlowInfo->value(row, dtFlowInfo->fieldIndex(kId)));
    // The same row means that no flow is being left, for instance after the grid was set back. A
    // run repeated after the login goes on, because the flow wanted is then the kept one.
    if (row == m_shownRow && !RunningAgain())
        return;
    {
        // Back to the flow being left, to decide whether it may be left.
        const widgets::ScopedFlag detached(m_filling);
        // The grid has already moved when this handler runs, while saveFlow works on the current
        // row. Without this step the old flow's texts would be saved with the new flow current.
        dtFlowInfo->setCurrentRow(m_shownRow);
    }
    // A save that failed keeps the flow, its typing and the grid where they are.
    if (CheckPhaseNames() || saveFlow(1) == SaveOutcome::Failed)
        return;
    // Reached after a save and after a refusal to save alike. The key is used because row numbers
    // may differ once the flows are read again.
    readFlow(wanted);
}

// Reads the flows again, moves to the one with this key and reads its details. If any read fails,
// the details and the position shown before are put back and the error goes on to the caller.
void TFrmFlowInfo::readFlow(const QVariant &id)
{
    const QVariant shown = m_shownRow >= 0 ? dtFlowInfo->value(m_shownRow, dtFlowInfo->fieldIndex(kId)) : QVariant();
    // Goes back to a flow by its key, or by its old row number if the key is not found and that
    // row still exists.
    const auto locate = [this](const QVariant &flow) {
        const widgets::ScopedFlag detached(m_filling);
        // Its details follow when the controls come back; a failure of theirs is read again below.
        data::ControlsDisabled quiet(dtFlowInfo);
        if (!dtFlowInfo->locate({kId}, {flow}) && m_shownRow >= 0 && m_shownRow < dtFlowInfo->rowCount())
            dtFlowInfo->setCurrentRow(m_shownRow);
    };
    // Kept before readPhases changes the master key and reads other rows into both tables.
    const data::MemTable::KeptRows phases = dtFlowPhase->keepRows();
    const data::MemTable::KeptRows approvers = dtUserFlowPhase->keepRows();
    const QVariant shownId = dtShownFlow->value(kId);
    try {
        {
            const widgets::ScopedFlag detached(m_filling);
            data::ControlsDisabled quiet(dtFlowInfo);
            dtFlowInfo->open();  // a read that fails leaves the rows as they were
            // If the flow is gone, the row shown before is used, limited to the last one: row 4 of
            // a list now holding 3 rows becomes row 2.
            if (!dtFlowInfo->locate({kId}, {id}))
                dtFlowInfo->setCurrentRow(std::min(m_shownRow, dtFlowInfo->rowCount() - 1));
        }
        readPhases();
    } catch (...) {
        // The grid, its marker and the editors stay on the flow shown, with what was read of it.
        dtShownFlow->edit();
        // The old key goes back before the kept rows, so that master and details name the same
        // flow again.
        dtShownFlow->setValue(kId, shownId);
        dtShownFlow->post();
        dtFlowPhase->restoreRows(phases);
        dtUserFlowPhase->restoreRows(approvers);
        if (shown.isValid())
            locate(shown);
        // fillEditors has not run yet, so the editors still hold what the user sees for the old
        // flow.
        throw;
    }
    fillEditors();
}

void TFrmFlowInfo::readPhases()
{
    dtShownFlow->edit();
    dtShownFlow->setValue(kId, dtFlowInfo->currentRow() >= 0 ? dtFlowInfo->value(kId) : QVariant());
    // The key has to be posted before the two tables open, since both take their FLOWID from this
    // row.
    dtShownFlow->post();
    dtFlowPhase->open();
    dtUserFlowPhase->open();
}

// Returns true when a text may not be saved, after telling the user why, so the callers stop on
// true.
bool TFrmFlowInfo::CheckPhaseNames()
{
    for (int n = 1; n <= kPhases; ++n) {
        // Only enabled names must be filled in; a level above the chosen count may stay empty.
        if (!edtName[n - 1]->isEnabled() || !edtName[n - 1]->text().trimmed().isEmpty())
            continue;
        edtName[n - 1]->setFocus();
        ShowInfo(kLevels[n - 1] + QStringLiteral("环节名称不能为空"));
        return true;
    }
    // Every phase's texts are written, those of the phases not in use too.
    for (int n = 1; n <= kPhases; ++n) {
        if (phaseTextTooLong(edtName[n - 1], kPhaseName, kLevels[n - 1] + QStringLiteral("环节名称"))
            || phaseTextTooLong(edtUser[n - 1], kPhaseUser, kLevels[n - 1] + QStringLiteral("审核人员")))
            return true;
    }
    return false;
}

bool TFrmFlowInfo::phaseTextTooLong(QLineEdit *editor, const QString &field, const QString &caption)
{
    const int column = dtFlowPhase->fieldIndex(field);
    // Without the field in the table no length is known, and the text passes.
    if (column < 0)
        return false;
    const int limit = int(dtFlowPhase->fields().at(column).size);
    // The trimmed text is measured because writePhases stores it trimmed. With a limit of 20, 20
    // characters pass and 21 are refused; a size of 0 or less sets no limit.
    if (limit <= 0 || editor->text().trimmed().size() <= limit)
        return false;
    if (editor->isEnabled())
        editor->setFocus();
    ShowWarning(QStringLiteral("%1 的长度不能超过%2个字符！").arg(caption).arg(limit));
    return true;
}

// Calls visit for each stored phase until one call returns true, and returns whether that
// happened. It reads by row number and leaves the current row where it is.
bool TFrmFlowInfo::anyStoredPhase(const std::function<bool(int, const QString &, const QString &)> &visit) const
{
    const int nameField = dtFlowPhase->fieldIndex(kPhaseName);
    const int userField = dtFlowPhase->fieldIndex(kPhaseUser);
    const int numField = dtFlowPhase->fieldIndex(kPhaseNum);
    for (int row = 0; row < dtFlowPhase->rowCount(); ++row) {
        const int n = dtFlowPhase->value(row, numField).toInt();
        // Callers use n - 1 as an index into the editor arrays, so numbers outside 1 to 5 must not
        // reach them.
        if (n < 1 || n > kPhases)
            continue;
        if (visit(n, dtFlowPhase->value(row, nameField).toString(), dtFlowPhase->value(row, userField).toString()))
            return true;
    }
    return false;
}

bool TFrmFlowInfo::phasesDiffer() const
{
    return anyStoredPhase([this](int n, const QString &name, const QString &user) {
        // Typing reaches the table only in writePhases, so the editors are compared here. Spaces
        // added around a stored name do not count as a change.
        return name != edtName[n - 1]->text().trimmed() || user != edtUser[n - 1]->text().trimmed();
    });
}

void TFrmFlowInfo::markFinishingPhase()
{
    const int count = dtFlowInfo->value(kPhaseCount).toInt();
    for (int row = 0; row < dtFlowPhase->rowCount(); ++row) {
        dtFlowPhase->setCurrentRow(row);
        // When the count goes from 2 to 3, phase 2 gets 0 and phase 3 gets 1, while marks that are
        // already right are not touched.
        SetIfDifferent(dtFlowPhase, QStringLiteral("ISFINISH"), dtFlowPhase->value(kPhaseNum).toInt() == count ? 1 : 0);
    }
}

void TFrmFlowInfo::writePhases()
{
    // Fills in the phase rows that were read and adds none. The current row moves along because
    // SetIfDifferent works on it.
    for (int row = 0; row < dtFlowPhase->rowCount(); ++row) {
        dtFlowPhase->setCurrentRow(row);
        const int n = dtFlowPhase->value(kPhaseNum).toInt();
        if (n < 1 || n > kPhases)
            continue;
        SetIfDifferent(dtFlowPhase, kPhaseName, edtName[n - 1]->text().trimmed());
        SetIfDifferent(dtFlowPhase, kPhaseUser, edtUser[n - 1]->text().trimmed());
    }
}

bool TFrmFlowInfo::SavePhases(int mode)
{
    return saveFlow(mode) == SaveOutcome::Saved;
}

// Mode 0 serves 保存: it confirms even when nothing changed and reads the flow again. Mode 1 serves
// leaving a flow and asks first, which is the one way to get Discarded. Mode 2 serves the copy to
// all flows and stays silent when there is nothing to save.
TFrmFlowInfo::SaveOutcome TFrmFlowInfo::saveFlow(int mode)
{
    // What was never read is never written.
    if (!m_read || !dtFlowInfo->isOpen() || dtFlowInfo->currentRow() < 0)
        return SaveOutcome::Failed;
    const widgets::ScopedFlag detached(m_filling);
    data::ControlsDisabled quiet(dtFlowInfo);
    // Posts the count that phaseCountChosen left in edit, so that the check for pending changes
    // sees it.
    if (dtFlowInfo->state() != data::MemTable::State::Browse)
        dtFlowInfo->post();
    // Typed names are not in the table yet, so the pending changes alone would miss them.
    const bool phasesChanged = phasesDiffer();
    if (!dtFlowInfo->hasPendingChanges() && !phasesChanged && !dtFlowPhase->hasPendingChanges()
        && !dtUserFlowPhase->hasPendingChanges()) {
        if (mode == 0) {
            ShowMsg(kSaved, 1);
            showSaved(kSaved);
        }
        return SaveOutcome::Saved;
    }
    if (mode == 1 && !ShowQuestion(QStringLiteral("审核环节信息已修改，是否保存？"))) {
        // This undoes the table changes. The typed texts go when flowRowChanged reads the next
        // flow and fills the editors.
        dtFlowInfo->cancelPendingChanges();
        dtFlowPhase->cancelPendingChanges();
        dtUserFlowPhase->cancelPendingChanges();
        return SaveOutcome::Discarded;
    }
    try {
        // The count is compared as written: the finishing mark moves only with
        // a count this window changed, never from a count read long ago.
        const bool countChanged = dtFlowInfo->value(kPhaseCount).toInt() != m_readCount;
        // Kept for followAnswers, which may run while a conflict in the write below is being
        // settled.
        m_countChanged = countChanged;
        if (countChanged)
            markFinishingPhase();
        if (phasesChanged)
            writePhases();
        // The flow, its phases and approvers in one compared write: all of it is stored, or none.
        SaveTablesIn(savingContext(), {dtFlowInfo, dtFlowPhase, dtUserFlowPhase});
    } catch (const std::exception &error) {
        // Every change stays pending, so that 保存 (or its run again after
        // the login) sends the same again; a conflict the user left is told.
        if (ToldAlready(error))
            return SaveOutcome::Failed;
        ReportFailure(QStringLiteral("保存审核环节设置"), error, FailureAudience::Log);
        // If the user is asked to log in again, no warning follows. Otherwise he sees the
        // refusal's own text, or the general message with the reason when there is none.
        if (!OfferLogInAgain(error)) {
            const QString refused = RefusalTextIn(savingContext(), error);
            ShowWarning(refused.isEmpty() ? WithReason(QStringLiteral("审核环节设置保存失败"), RefusalReason(error))
                                          : refused);
        }
        return SaveOutcome::Failed;
    }
    // Tells done to read the operator's approver rows again when the window closes.
    m_saved = true;
    ShowMsg(kSaved, 1);
    // Mode 1 needs no read here, because flowRowChanged reads the flow chosen next.
    if (mode == 0) {
        // What is stored now (with what others saved meanwhile) is what the window shows.
        try {
            readFlow(dtFlowInfo->value(kId));
        } catch (const std::exception &error) {
            // The save itself has succeeded, so a failed read is logged and does not turn the
            // result into a failure.
            ReportFailure(QStringLiteral("读取审核环节设置"), error, FailureAudience::Log);
        }
        // Comes after readFlow, because fillEditors clears this line.
        showSaved(kSaved);
    }
    return SaveOutcome::Saved;
}

// Brings dependent values into line once a save conflict is answered. The finishing marks follow
// the count, and the approver rows of each level picked here follow the approver names that were
// chosen.
void TFrmFlowInfo::followAnswers()
{
    if (m_countChanged) {
        // The phases as stored now (this window's changes stay pending), so
        // that each mark is written against what the other left.
        dtFlowPhase->open();
        markFinishingPhase();
    }
    const QString userId = QStringLiteral("USERID");
    const int numField = dtUserFlowPhase->fieldIndex(kPhaseNum);
    const int userField = dtUserFlowPhase->fieldIndex(userId);
    bool readAgain = false;
    for (int n = 1; n <= kPhases; ++n) {
        // No picker was accepted for this level since the flow was shown, so its approver rows
        // hold no change to settle.
        if (!m_picked[n - 1])
            continue;
        QString chosen;
        anyStoredPhase([&](int phase, const QString &, const QString &user) {
            if (phase == n)
                chosen = user;
            return phase == n;
        });
        // The phase row now holds the names the user settled on. If they equal the editor's text,
        // this window's pick won; otherwise the stored approvers did.
        if (chosen == edtUser[n - 1]->text().trimmed()) {
            // This window's approvers chosen: exactly they are stored, the other's rows go.
            if (!readAgain) {
                dtUserFlowPhase->open();  // what is stored now; the changes pending stay
                readAgain = true;
            }
            QList<int> seen;
            // Walks from the last row up, so a deletion does not shift the rows still to be
            // visited.
            for (int row = dtUserFlowPhase->rowCount() - 1; row >= 0; --row) {
                if (dtUserFlowPhase->value(row, numField).toInt() != n)
                    continue;
                const int id = dtUserFlowPhase->value(row, userField).toInt();
                // Keeps one row for each picked operator. With 3 and 5 picked and rows 3, 5, 3, 8,
                // the walk deletes 8, keeps the second 3 and the 5, and deletes the first 3.
                if (m_picked[n - 1]->contains(id) && !seen.contains(id)) {
                    seen << id;
                    continue;
                }
                dtUserFlowPhase->setCurrentRow(row);
                dtUserFlowPhase->deleteCurrent();
            }
            continue;
        }
        // The stored approvers chosen: this window's picks of the phase are undone.
        const data::DatasetDelta delta = dtUserFlowPhase->delta();
        // The positions come from the delta's own field list, as its rows are read by index and
        // not through the table.
        const int deltaNum = data::fieldIndex(delta.fields, kPhaseNum);
        const int deltaKey = data::fieldIndex(delta.fields, kId);
        for (const data::DeltaChange &change : delta.changes) {
            // An inserted row has its level in the new values; for a deleted one the old values
            // tell it.
            const data::Row &values = change.kind == data::ChangeKind::Insert ? change.newValues : change.oldValues;
            if (values.value(deltaNum).toInt() != n)
                continue;
            if (change.kind == data::ChangeKind::Delete) {
                // Undoing a pick means the reverse of each change: deleted approvers come back and
                // inserted ones are removed.
                data::RestoreDeleted(*dtUserFlowPhase, change.id, change.oldValues);
            } else if (change.kind == data::ChangeKind::Insert
                       && dtUserFlowPhase->locate({kId}, {values.value(deltaKey)})) {
                dtUserFlowPhase->deleteCurrent();
            }
        }
        // The level no longer counts as picked, so a further conflict leaves its rows alone.
        m_picked[n - 1].reset();
    }
}

void TFrmFlowInfo::cxButton1Click()
{
    if (!CheckPhaseNames())
        SavePhases(0);
}

void TFrmFlowInfo::btnUserClick(int phase)
{
    if (phase < 1 || phase > kPhases || !dtFlowInfo->isOpen() || dtFlowInfo->currentRow() < 0)
        return;
    std::unique_ptr<TFrmFindOperator> picker(TFrmFindOperator::Instance());
    if (!picker)
        picker = std::make_unique<TFrmFindOperator>(this);
    picker->ResetSelection();
    if (picker->exec() != QDialog::Accepted)
        return;

    // The operators marked, in the operator table's order.
    data::MemTable *operators = DM->dtOperInfo;
    QList<int> marked;
    QStringList names;
    // The picker leaves its marks in the data module's operator table. Accepting with nobody
    // marked gives two empty lists, which removes all approvers of this level.
    for (int row = 0; row < operators->rowCount(); ++row) {
        if (operators->value(row, operators->fieldIndex(QStringLiteral("ISSELECT"))).toInt() != 1)
            continue;
        marked << operators->value(row, operators->fieldIndex(QStringLiteral("OPERID"))).toInt();
        names << operators->value(row, operators->fieldIndex(QStringLiteral("OPERNAME"))).toString();
    }

    const QString userId = QStringLiteral("USERID");
    // Limits the loop below to this level; without the filter it would delete the approvers of
    // other levels too.
    dtUserFlowPhase->setFilter(QStringLiteral(" PHASENUM = %1").arg(phase));
    dtUserFlowPhase->setFiltered(true);
    QList<int> kept;
    for (int row = dtUserFlowPhase->rowCount() - 1; row >= 0; --row) {
        dtUserFlowPhase->setCurrentRow(row);
        const int id = dtUserFlowPhase->value(userId).toInt();
        // Rows of operators marked again are kept and not replaced. With 3 and 5 stored and 5 and
        // 8 marked, 3 is deleted, 5 stays and 8 is inserted below.
        if (marked.contains(id))
            kept << id;
        else
            dtUserFlowPhase->deleteCurrent();
    }
    const QVariant flowId = dtFlowInfo->value(kId);
    for (int id : std::as_const(marked)) {
        if (kept.contains(id))
            continue;
        dtUserFlowPhase->insert();
        dtUserFlowPhase->setValue(QStringLiteral("FLOWID"), flowId);
        dtUserFlowPhase->setValue(kPhaseNum, phase);
        dtUserFlowPhase->setValue(userId, id);
        dtUserFlowPhase->post();
        // Also keeps an operator listed twice among the marked from getting a second row.
        kept << id;
    }
    // The names go only to the editor here; writePhases stores them, and until that save the
    // approver rows stay pending as well.
    edtUser[phase - 1]->setText(names.join(QLatin1Char(',')));
    // followAnswers needs the picked IDs to tell this window's approvers from those another
    // operator saved.
    m_picked[phase - 1] = marked;
    showSaved(QString());
    // Removed again because the other methods expect the approver rows of all levels.
    dtUserFlowPhase->setFiltered(false);
    dtUserFlowPhase->setFilter(QString());
}

void TFrmFlowInfo::btnSaveAllClick()
{
    if (!dtFlowInfo->isOpen() || dtFlowInfo->currentRow() < 0)
        return;
    if (!ShowQuestion(QStringLiteral("确定将当前的审核环节设置应用到所有数据类型吗？")))
        return;
    const QVariant flowId = dtFlowInfo->value(kId);
    if (CheckPhaseNames())
        return;
    // A failed save has told why (or asked to log in again).
    if (!SavePhases(2))
        return;
    bool copied = false;
    try {
        // The command gets just the flow's ID and not the texts on screen, so the settings have to
        // be saved before it runs.
        copied = ExecFlowCommandParam(QStringLiteral("PR_COPYFLOWPHASEINFO"), QStringLiteral("FLOW_ID"), flowId.toInt());
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("应用审核环节设置"), error, FailureAudience::Log);
        if (OfferLogInAgain(error))
            return;
    }
    // Reached with false both when the command reports failure and when it throws without leading
    // to a new login.
    if (!copied) {
        ShowMsg(QStringLiteral("当前审核环节设置没有成功应用到所有数据类型，请重试"), 1);
        return;
    }
    // Every flow as stored now.
    readFlow(flowId);
    // Set here too, because SavePhases does not set it when there was nothing to write, yet the
    // copy may have changed the operator's approver rows.
    m_saved = true;
    ShowMsg(QStringLiteral("当前审核环节设置已成功应用到所有数据类型"), 1);
    // Shown after readFlow, which would otherwise have cleared it.
    showSaved(QStringLiteral("已成功应用到所有数据类型"));
}

} // namespace zelkor::client
