// The base of the cards and the card pattern.
#include "client/framework/forms/tzkrdatainfo.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/forms/browsepane.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/layout/editlayout.h"
#include "client/framework/layout/inputrefusals.h"
#include "client/framework/layout/tfrmformconfig.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/rowcodec.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/richtexteditor.h"
#include "platform/widgets/scopedflag.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

TZKRDataInfo::TZKRDataInfo(QWidget *parent) : TZKRForm(parent)
{
    setBorderStyle(BorderStyle::Dialog);
    buildUi();
}

TZKRDataInfo::TZKRDataInfo(QWidget *parent, const char *name, int form, const QString &title)
    : TZKRDataInfo(parent)
{
    setObjectName(QLatin1String(name));
    setTag(form);
    setWindowTitle(title);
}

TZKRDataInfo::~TZKRDataInfo() = default;

QAction *TZKRDataInfo::toolAction(const char *name, const QString &caption, const QKeySequence &key)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    addAction(action);
    return action;
}

void TZKRDataInfo::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dxBarManager1Bar1 = new QToolBar(this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dxBarManager1Bar1->setIconSize(QSize(16, 16));
    const auto icon = [](const char *name) { return QIcon::fromTheme(QLatin1String(name)); };
    // The captions as the system writes them, leading blanks included.
    tbAdd = toolAction("tbAdd", QStringLiteral(" 新增(N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
    tbAdd->setIcon(icon("document-new"));
    tbAddCopy = toolAction("tbAddCopy", QStringLiteral("复制并新增"), QKeySequence(Qt::CTRL | Qt::Key_M));
    tbAddCopy->setIcon(icon("edit-copy"));
    tbSave = toolAction("tbSave", QStringLiteral(" 保存(S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    tbSave->setIcon(icon("document-save"));
    tbSaveAdd = toolAction("tbSaveAdd", QStringLiteral("保存并新增"), QKeySequence(Qt::CTRL | Qt::Key_D));
    tbSaveAdd->setIcon(icon("document-save-as"));
    tbSaveClose = toolAction("tbSaveClose", QStringLiteral("保存并关闭"), QKeySequence(Qt::CTRL | Qt::Key_W));
    tbSaveClose->setIcon(icon("document-save-all"));
    tbLast = toolAction("tbLast", QStringLiteral("上一条"), QKeySequence(Qt::Key_F2));
    tbLast->setIcon(icon("go-previous"));
    tbNext = toolAction("tbNext", QStringLiteral("下一条"), QKeySequence(Qt::Key_F3));
    tbNext->setIcon(icon("go-next"));
    // Off until an opener gives the card a list to walk.
    tbLast->setEnabled(false);
    tbNext->setEnabled(false);
    tbConfig = toolAction("tbConfig", QStringLiteral("界面布局"));
    tbConfig->setIcon(icon("configure"));
    tbClose = toolAction("tbClose", QStringLiteral(" 关闭(Q)"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    tbClose->setIcon(icon("window-close"));
    tbBtn1 = toolAction("tbBtn1", QStringLiteral("扩展1"));
    tbBtn2 = toolAction("tbBtn2", QStringLiteral("扩展2"));
    tbBtn1->setVisible(false);
    tbBtn2->setVisible(false);
    dxBarManager1Bar1->addAction(tbAdd);
    dxBarManager1Bar1->addAction(tbAddCopy);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(tbSave);
    dxBarManager1Bar1->addAction(tbSaveAdd);
    dxBarManager1Bar1->addAction(tbSaveClose);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(tbLast);
    dxBarManager1Bar1->addAction(tbNext);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(tbConfig);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(tbClose);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(tbBtn1);
    dxBarManager1Bar1->addAction(tbBtn2);
    KeepSeparatorsTidy(dxBarManager1Bar1);
    layout->addWidget(dxBarManager1Bar1);

    cxPageCtl = new QTabWidget(this);
    cxPageCtl->setObjectName(QStringLiteral("cxPageCtl"));
    cxNormal = new QWidget;
    cxNormal->setObjectName(QStringLiteral("cxNormal"));
    cxPageCtl->addTab(cxNormal, QStringLiteral("常规"));
    layout->addWidget(cxPageCtl, 1);

    const std::pair<QAction *, void (TZKRDataInfo::*)()> handlers[] = {
        {tbAdd, &TZKRDataInfo::tbAddClick},         {tbAddCopy, &TZKRDataInfo::tbAddCopyClick},
        {tbSave, &TZKRDataInfo::tbSaveClick},       {tbSaveAdd, &TZKRDataInfo::tbSaveAddClick},
        {tbSaveClose, &TZKRDataInfo::tbSaveCloseClick}, {tbLast, &TZKRDataInfo::tbLastClick},
        {tbNext, &TZKRDataInfo::tbNextClick},       {tbConfig, &TZKRDataInfo::tbConfigClick},
        {tbClose, &TZKRDataInfo::tbCloseClick},
    };
    for (const auto &[action, handler] : handlers)
        ConnectAction(action, this, [this, handler = handler] { (this->*handler)(); });
}

void TZKRDataInfo::showEvent(QShowEvent *event)
{
    if (!m_widenedForToolBar && isWindow() && !event->spontaneous()) {
        m_widenedForToolBar = true;
        const int wanted = dxBarManager1Bar1->sizeHint().width();
        if (width() < wanted)
            resize(wanted, height());
    }
    TZKRForm::showEvent(event);
}

QList<data::MemTable *> TZKRDataInfo::CardTables() const
{
    return {MainTable()};
}

QString TZKRDataInfo::KeyField() const
{
    return QStringLiteral("ID");
}

QString TZKRDataInfo::SaveFailedText() const
{
    return QStringLiteral("保存失败，请检查后重试！");
}

QString TZKRDataInfo::SaveFailedText(const std::exception &error) const
{
    // A refusal of the server says why, naming the field as this card does
    // ("客户编码 已存在！"); other failures give the server's reason where it has one.
    const QString refused = RefusalTextIn(SavingContext(), error, Noun());
    return refused.isEmpty() ? WithReason(SaveFailedText(), RefusalReason(error)) : refused;
}

SaveContext TZKRDataInfo::SavingContext() const
{
    SaveContext context(const_cast<TZKRDataInfo *>(this));
    context.captions = m_saveCaptions;
    context.stampedFields = m_stampedFields;
    if (m_savesAsNew)
        context.refusal.savesAsNew = MainTable();
    return context;
}

QString TZKRDataInfo::LayoutKey() const
{
    return FormNo() + QLatin1Char('F');
}

std::optional<TZKRDataInfo::Picked> TZKRDataInfo::PickFromTree(const QString &kind, const QString &codeField,
                                                               const QString &nameField, bool numericCode)
{
    QString names, codes;
    SelectFromTree(kind, names, codes);
    if (codes.isEmpty())
        return std::nullopt;
    return Picked{{{codeField, numericCode ? QVariant(codes.toInt()) : QVariant(codes)}, {nameField, names}}, {}};
}

TZKRDataInfo::WalkedList &TZKRDataInfo::WalkedList::operator=(data::MemTable *table)
{
    m_table = table;
    // With no list behind it the card has nothing to walk: the buttons are off
    // rather than doing nothing when pressed.
    for (QAction *walk : {m_card->tbLast, m_card->tbNext})
        if (walk)
            walk->setEnabled(table != nullptr);
    return *this;
}

void TZKRDataInfo::TakeRequest(const WindowRequest &request, int otherMode)
{
    RecordID = request.recordId;
    Mode = request.mode >= ModeAdd && request.mode <= ModeBrowse ? request.mode : otherMode;
    ListTable = request.table;
}

data::MemTable *TZKRDataInfo::MainRemoteTable(const char *name, const QString &remote, const QString &idParam)
{
    data::MemTable *table = RemoteTable(this, name, remote);
    table->setParam(idParam, 0);
    table->setNewRecordPreparer([this](data::Row &values) { StampSavedAsNew(values); });
    return table;
}

bool TZKRDataInfo::ReadRecord(const QString &param, int id, const QString &purpose,
                              const QList<data::MemTable *> &details)
{
    data::MemTable *table = MainTable();
    table->close();
    table->setParam(param, id);
    try {
        table->open();
        for (data::MemTable *detail : details)
            detail->open();
        return true;
    } catch (const std::exception &error) {
        ReportFailure(purpose, error, FailureAudience::Log);
        return false;
    }
}

QString TZKRDataInfo::UnsavedRecord() const
{
    return QStringLiteral("当前") + Noun() + QStringLiteral("信息");
}

QString TZKRDataInfo::ContinueQuestion() const
{
    return UnsavedRecord() + QStringLiteral("还未保存，是否继续？");
}

QString TZKRDataInfo::CloseQuestion() const
{
    return UnsavedRecord() + QStringLiteral("还未保存，继续关闭当前窗口吗？");
}

// ---------------------------------------------------------------- steps 2 and 3

void TZKRDataInfo::Initialize()
{
    std::vector<std::unique_ptr<data::ControlsDisabled>> off;
    for (data::MemTable *table : CardTables())
        off.push_back(std::make_unique<data::ControlsDisabled>(table));
    RequiredEdits.clear();
    RequiredLabels.clear();
    if (!FormNo().isEmpty())
        ApplyFormLayoutConfig(LayoutKey(), this, cxPageCtl, RequiredEdits, RequiredLabels);
    FillPickLists();
    for (QWidget *editor : findChildren<QWidget *>()) {
        if (qobject_cast<widgets::DateTimeEditor *>(editor) || qobject_cast<QComboBox *>(editor))
            AttachDropDownEdit(editor);
    }
    off.clear();
    if (!m_binder) {
        m_binder = new widgets::DataBinder(MainTable(), this, this);
        // A save whose answer was lost is settled at the login: the card
        // takes it as the save it was, once the login is over.
        connect(MainTable(), &data::MemTable::settled, this, [this] { TakeSettledSave(); });
        TellBinderRefusals(m_binder);
        for (widgets::DataGrid *grid : findChildren<widgets::DataGrid *>())
            TellCellRefusals(grid);
    }
    LoadRecord();
}

void TZKRDataInfo::setBrowseOnly(bool browse)
{
    // A record another user deleted may be saved as new where the card adds records.
    m_savesAsNew = !browse && !m_notOffered.contains(tbAdd);
    for (QAction *action : {tbAdd, tbAddCopy, tbSave, tbSaveAdd, tbSaveClose})
        action->setVisible(!browse && !m_notOffered.contains(action));
    for (const PickerEdit &each : m_pickers) {
        if (each.button)
            each.button->setVisible(!browse);
    }
    if (m_binder)
        m_binder->setReadOnly(browse);
}

void TZKRDataInfo::LoadRecord()
{
    data::MemTable *table = MainTable();
    setBrowseOnly(Mode == ModeBrowse);
    {
        const data::ControlsDisabled off(table);
        OpenRecord(RecordID);
        if (Mode == ModeAdd) {
            table->insert();
            if (m_copying && DM && DM->dtCopy->isOpen() && !DM->dtCopy->isEmpty())
                CopyRecordFields(DM->dtCopy, table);
            else
                SetDefaults();
        }
        AfterLoadRecord();
    }
    if (m_binder)
        m_binder->refresh();
    loadDocuments();
    RecordLoaded();
    // A new row as its defaults made it: a card nobody typed in holds nothing to save.
    m_newRowAsMade = insertedRow(table);
}

QVariantList TZKRDataInfo::insertedRow(const data::MemTable *table)
{
    QVariantList values;
    if (!table->isOpen() || table->state() != data::MemTable::State::Insert)
        return values;
    for (int field = 0; field < table->fields().size(); ++field)
        values.append(table->insertedValue(field));
    return values;
}

// ---------------------------------------------------------------- steps 5 and 6

bool TZKRDataInfo::CheckInput()
{
    // The checks see what is typed into an open grid cell, as they see a typed field.
    CommitCellEdits();
    // A date typed wrong is no empty date: it is named as it is.
    if (RefuseInvalidDateTexts(DateTimeEditorsOf(this)))
        return false;
    if (CheckRequiredFields(RequiredEdits, RequiredLabels, cxPageCtl))
        return false;
    return CheckModule();
}

bool TZKRDataInfo::HasUnsavedData() const
{
    // A date typed wrong is typing the row does not hold yet.
    for (widgets::DateTimeEditor *editor : DateTimeEditorsOf(const_cast<TZKRDataInfo *>(this)))
        if (editor->isEnabled() && !editor->isReadOnly() && editor->hasInvalidText())
            return true;
    for (data::MemTable *table : CardTables()) {
        if (!table || !table->isOpen())
            continue;
        const auto state = table->state();
        // A detail row being edited holds what the user typed into its cells or editors; an
        // added detail row alone is no change until something is typed and posted.
        if (state == data::MemTable::State::Edit || table->hasPendingChanges())
            return true;
        // A new record counts once something differs from what its defaults made.
        if (table == MainTable() && state == data::MemTable::State::Insert &&
            (m_newRowAsMade.isEmpty() || insertedRow(table) != m_newRowAsMade))
            return true;
    }
    return false;
}

void TZKRDataInfo::CommitCellEdits()
{
    for (widgets::DataGrid *grid : findChildren<widgets::DataGrid *>())
        grid->commitEdit();
}

void TZKRDataInfo::StampCreator(const CreatorFields &fields)
{
    data::MemTable *table = MainTable();
    const std::pair<const QString &, QVariant> values[] = {{fields.id, OperData->OperID},
                                                           {fields.name, OperData->OperName},
                                                           {fields.deptId, OperData->DeptID},
                                                           {fields.deptName, OperData->DeptName}};
    for (const auto &[field, value] : values) {
        if (!field.isEmpty())
            table->setValue(field, value);
    }
    if (!fields.time.isEmpty())
        table->setValue(fields.time, GetServerTimeText());
}

void TZKRDataInfo::StampSavedAsNew(QVariantList &values) const
{
    const data::MemTable *table = MainTable();
    const std::pair<const QString &, QVariant> stamps[] = {{m_creator.id, OperData->OperID},
                                                           {m_creator.name, OperData->OperName},
                                                           {m_creator.deptId, OperData->DeptID},
                                                           {m_creator.deptName, OperData->DeptName},
                                                           {m_creator.time, GetServerTimeText()}};
    for (const auto &[field, value] : stamps) {
        const int f = field.isEmpty() ? -1 : table->fieldIndex(field);
        if (f >= 0 && f < values.size())
            values[f] = data::RowCodec::checkedValue(table->fields()[f], value);
    }
}

void TZKRDataInfo::NotOffered(std::initializer_list<QAction *> actions)
{
    for (QAction *action : actions) {
        m_notOffered.append(action);
        action->setVisible(false);
    }
}

void TZKRDataInfo::EditMainRow()
{
    data::MemTable *table = MainTable();
    if (table->isOpen() && !table->isEmpty() && table->state() == data::MemTable::State::Browse)
        table->edit();
}

// ---------------------------------------------------------------- the page 常规 and its documents

QVBoxLayout *TZKRDataInfo::NormalLayout()
{
    if (auto *layout = qobject_cast<QVBoxLayout *>(cxNormal->layout()))
        return layout;
    auto *layout = new QVBoxLayout(cxNormal);
    layout->setContentsMargins(4, 4, 4, 4);
    return layout;
}

QWidget *TZKRDataInfo::FieldPanel(const QString &caption, int minimumHeight)
{
    if (!caption.isEmpty())
        cxPageCtl->setTabText(0, caption);
    QVBoxLayout *page = NormalLayout();
    auto *top = new QWidget(cxNormal);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setMinimumHeight(minimumHeight);
    page->addWidget(top);
    return top;
}

widgets::RichTextEditor *TZKRDataInfo::NewDocumentEditor(QWidget *parent, const char *name)
{
    auto *editor = new widgets::RichTextEditor(parent);
    editor->setObjectName(QLatin1String(name));
    // The bar's font boxes are no editors of the card's layout: placed by it, they left the bar.
    editor->StandardToolBar->setProperty("tag", -10);
    editor->SetWarningHandler([](const QString &text) { ShowWarning(text); });
    return editor;
}

void TZKRDataInfo::KeepDocument(widgets::RichTextEditor *editor, const Document &document)
{
    m_documents.append({editor, document});
    // The conflict dialog names the field by the document's caption.
    editor->setProperty("DocumentField", document.field);
    editor->setProperty("DocumentCaption", document.caption);
    // Typing a document counts as an unsaved change, as typing a field does.
    connect(editor, &widgets::RichTextEditor::contentChanged, this, [this, editor] {
        if (!m_loadingDocuments && Mode != ModeBrowse && editor->IsModified())
            EditMainRow();
    });
}

void TZKRDataInfo::loadDocuments()
{
    const widgets::ScopedFlag loading(m_loadingDocuments);
    data::MemTable *table = MainTable();
    const bool hasRow = table->isOpen() && (!table->isEmpty() || table->state() == data::MemTable::State::Insert);
    for (const auto &[editor, document] : std::as_const(m_documents)) {
        editor->SetReadOnly(false);
        const QByteArray stored = hasRow ? table->value(document.field).toByteArray() : QByteArray();
        if (editor->SetStoredContent(stored) == widgets::StoredTextKind::Unreadable) {
            if (document.unreadablePurpose.isEmpty())
                editor->Reset();
            else
                ReportFailure(document.unreadablePurpose, document.unreadableText, FailureAudience::Log);
        }
        if (!document.writableWhenBrowsing)
            editor->SetReadOnly(Mode == ModeBrowse);
    }
}

void TZKRDataInfo::MarkDocumentsStored()
{
    // What is stored may differ from what the editor holds: another user's
    // text chosen in a conflict, or merged in by the save.
    const widgets::ScopedFlag loading(m_loadingDocuments);
    for (const auto &[editor, document] : std::as_const(m_documents)) {
        const QByteArray stored = MainTable()->value(document.field).toByteArray();
        if (stored == editor->StoredContent())
            editor->MarkStored(stored);
        else
            editor->SetStoredContent(stored);
    }
}

void TZKRDataInfo::StoreDocuments()
{
    data::MemTable *table = MainTable();
    for (const auto &[editor, document] : std::as_const(m_documents)) {
        const QByteArray body = editor->StoredContent();
        const QVariant stored = table->value(document.field);
        if (stored.isNull() || body != stored.toByteArray())
            table->setValue(document.field, body);
    }
}

void TZKRDataInfo::TakeSettledSave()
{
    data::MemTable *table = MainTable();
    if (Mode != ModeAdd || !table->isOpen() || table->isEmpty() || table->currentRowIsNew())
        return;
    // At once, so that the press running again checks the record as stored;
    // what a save does after (reads of the new record's details) once the
    // login is over.
    takeStoredRecord();
    QTimer::singleShot(0, this, [this] { RecordSaved(); });
}

void TZKRDataInfo::takeStoredRecord()
{
    const data::MemTable *table = MainTable();
    // A record saved as new after another user deleted it has a new key too.
    const bool keyed = table->fieldIndex(KeyField()) >= 0 && !table->isEmpty();
    if (Mode == ModeAdd || (keyed && table->value(KeyField()).toInt() > 0))
        RecordID = keyed ? table->value(KeyField()).toInt() : RecordID;
    if (Mode == ModeAdd)
        Mode = ModeModify;
    m_copying = false;
    MarkDocumentsStored();
}

void TZKRDataInfo::finishSave()
{
    takeStoredRecord();
    RecordSaved();
}

bool TZKRDataInfo::SaveData(bool announce)
{
    data::MemTable *table = MainTable();
    // The new record stored by a save whose answer was lost: what is left to
    // send is what was typed since, as changes of that record.
    TakeSettledSave();
    CommitCellEdits();
    // The row holds the value before a wrong text: saving it would store what is not shown.
    if (RefuseInvalidDateTexts(DateTimeEditorsOf(this)))
        return false;
    if (!BeforePost())
        return false;
    try {
        if (table->state() == data::MemTable::State::Browse && !table->isEmpty())
            table->edit();
        if (Mode == ModeAdd) {
            if (!CreatorField().isEmpty() && table->fieldIndex(CreatorField()) >= 0)
                table->setValue(CreatorField(), OperData ? OperData->OperID : 0);
            if (!CreateTimeField().isEmpty() && table->fieldIndex(CreateTimeField()) >= 0)
                table->setValue(CreateTimeField(), GetServerTimeText());
        }
        StoreDocuments();
        BeforeSave();
        for (data::MemTable *each : CardTables())
            PostIfEditing(each);
        const SaveContext context = SavingContext();
        for (data::MemTable *each : CardTables()) {
            const data::ControlsDisabled off(each);
            SaveTablesIn(context, {each});
        }
    } catch (const std::exception &error) {
        if (ToldAlready(error))
            return false;  // a conflict the user chose not to resolve: his typing stays
        // The input stays as typed, to be saved again; closing asks before it is dropped.
        ReportFailure(QStringLiteral("保存") + (Noun().isEmpty() ? windowTitle() : Noun()), error,
                      FailureAudience::Log);
        // A lost connection: the question to log in again alone; after 是 the
        // action guard presses 保存 again.
        if (!OfferLogInAgain(error))
            ShowWarning(SaveFailedText(error));
        return false;
    }
    finishSave();
    if (announce)
        ShowMsg(QStringLiteral("保存成功"), 1);
    return true;
}

// ---------------------------------------------------------------- step 7

bool TZKRDataInfo::mayLeaveRecord(const QString &question)
{
    const bool typed = HasUnsavedData();
    if (typed && !ShowQuestion(question))
        return false;
    // A new row nobody typed in goes without a question, but it goes.
    const data::MemTable *table = MainTable();
    if (typed || (table->isOpen() && table->state() == data::MemTable::State::Insert))
        cancelPending();
    return true;
}

void TZKRDataInfo::cancelPending()
{
    data::MemTable *table = MainTable();
    for (data::MemTable *each : CardTables()) {
        if (each && each->isOpen()) {
            if (each->state() != data::MemTable::State::Browse)
                each->cancel();
            each->cancelPendingChanges();
        }
    }
    // A card that adds into the list's own table goes back to the row the list showed.
    if (table == ListTable && ListKey.isValid() && table->isOpen()) {
        try {
            table->locate({KeyField()}, {ListKey});
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("定位列表记录"), error, FailureAudience::Log);
        }
    }
}

void TZKRDataInfo::startNewRecord(bool copy)
{
    data::MemTable *table = MainTable();
    if (copy) {
        // The saved record goes to the data module's copy table, then into the new row.
        m_copyKey = table->value(KeyField());
        if (DM && CloneMemTable(table, DM->dtCopy))
            DM->dtCopy->locate({KeyField()}, {m_copyKey});
    }
    m_copying = copy;
    Mode = ModeAdd;
    RecordID = 0;
    if (ListTable && ListTable->isOpen() && !ListTable->isEmpty())
        ListKey = ListTable->value(KeyField());
    LoadRecord();
    cxPageCtl->setCurrentIndex(0);
    for (QWidget *editor : cxPageCtl->widget(0)->findChildren<QWidget *>()) {
        if (IsLayoutEditor(editor) && editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus) {
            editor->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void TZKRDataInfo::tbAddClick()
{
    if (!CheckInput())
        return;
    for (data::MemTable *each : CardTables())
        PostIfEditing(each);
    if (!mayLeaveRecord(ContinueQuestion()))
        return;
    startNewRecord(false);
}

void TZKRDataInfo::tbAddCopyClick()
{
    if (!CheckInput() || !SaveData(false))
        return;
    startNewRecord(true);
}

void TZKRDataInfo::tbSaveClick()
{
    if (CheckInput())
        SaveData(true);
}

void TZKRDataInfo::tbSaveAddClick()
{
    if (CheckInput() && SaveData(false))
        startNewRecord(false);
}

void TZKRDataInfo::tbSaveCloseClick()
{
    if (CheckInput() && SaveData(false))
        accept();
}

// ---------------------------------------------------------------- step 9

void TZKRDataInfo::walk(bool forward)
{
    data::MemTable *list = ListTable;
    if (!list || !list->isOpen())
        return;
    const bool atEnd = list->isEmpty() || (forward ? list->currentRow() >= list->rowCount() - 1
                                                   : list->currentRow() <= 0);
    if (atEnd) {
        ShowMsg(forward ? QStringLiteral("当前已是最后一条记录") : QStringLiteral("当前已是第一条记录"), 1);
        return;
    }
    CommitCellEdits();
    if (Mode != ModeBrowse && !mayLeaveRecord(ContinueQuestion()))
        return;
    {
        const data::ControlsDisabled off(list);
        // A cached table that another client changed is read again first, back on its key.
        const QString logical = list->logicalName().toUpper();
        if (DM && DM->TableChanged(logical)) {
            const QVariant key = list->value(KeyField());
            RefreshCachedTable(logical);
            list->locate({KeyField()}, {key});
        }
        if (forward ? list->currentRow() < list->rowCount() - 1 : list->currentRow() > 0)
            forward ? list->next() : list->prior();
        RecordID = list->value(KeyField()).toInt();
    }
    if (Mode != ModeBrowse)
        Mode = ModeModify;
    m_copying = false;
    LoadRecord();
}

void TZKRDataInfo::tbLastClick()
{
    walk(false);
}

void TZKRDataInfo::tbNextClick()
{
    walk(true);
}

// ---------------------------------------------------------------- steps 10 and 11

void TZKRDataInfo::tbConfigClick()
{
    RequireRight(QStringLiteral("9009"));
    ConfigureFormLayout(LayoutKey(), this, cxPageCtl, RequiredEdits, RequiredLabels);
}

void TZKRDataInfo::tbCloseClick()
{
    reject();
}

void TZKRDataInfo::reject()
{
    CommitCellEdits();
    if (Mode != ModeBrowse && !mayLeaveRecord(CloseQuestion()))
        return;
    if (m_binder)
        m_binder->setReadOnly(false);
    ListTable = nullptr;
    TZKRForm::reject();
}

// ---------------------------------------------------------------- step 4

void TZKRDataInfo::AttachPicker(QLineEdit *edit, Picker picker, PickerKeys keys, QAbstractButton *button)
{
    if (!button)
        button = findChild<QAbstractButton *>(QStringLiteral("Btn_") + edit->objectName());
    m_pickers.append({edit, std::move(picker), keys, button});
    edit->installEventFilter(this);
    if (button)
        connect(button, &QAbstractButton::clicked, this, [this, edit] { RunAction([this, edit] { OpenPicker(edit); }); });
}

const TZKRDataInfo::PickerEdit *TZKRDataInfo::pickerOf(const QObject *edit) const
{
    for (const PickerEdit &each : m_pickers) {
        if (each.edit == edit)
            return &each;
    }
    return nullptr;
}

QList<std::pair<QLineEdit *, QAbstractButton *>> TZKRDataInfo::PickerEdits() const
{
    QList<std::pair<QLineEdit *, QAbstractButton *>> edits;
    for (const PickerEdit &each : m_pickers)
        edits.append({each.edit, each.button});
    return edits;
}

void TZKRDataInfo::OpenPicker(QLineEdit *edit)
{
    const PickerEdit *picker = pickerOf(edit);
    if (!picker || Mode == ModeBrowse)
        return;
    // A copy: the picker runs a dialog, during which the card may attach or walk.
    const Picker pick = picker->picker;
    if (const std::optional<Picked> picked = pick())
        FillPicked(*picked, edit);
}

void TZKRDataInfo::FillPicked(const Picked &picked, QLineEdit *edit)
{
    data::MemTable *table = MainTable();
    if (table->isOpen() && !table->isEmpty() && table->state() == data::MemTable::State::Browse)
        table->edit();
    QStringList fields;
    for (const auto &[field, value] : picked.fields) {
        table->setValue(field, value);
        fields << field;
    }
    // The fields a pick fills go by the edit's caption and show as the edit
    // shows them where a box names them (a save another user got in the way of).
    if (edit && !fields.isEmpty())
        edit->setProperty("PickedFields", fields);
    if (edit && !(m_binder && m_binder->editors().contains(edit)))
        edit->setText(picked.text);
    if (edit)
        edit->setFocus(Qt::OtherFocusReason);
}

bool TZKRDataInfo::eventFilter(QObject *watched, QEvent *event)
{
    const PickerEdit *picker = pickerOf(watched);
    if (!picker || Mode == ModeBrowse)
        return TZKRForm::eventFilter(watched, event);
    QLineEdit *edit = picker->edit;
    const auto open = [this, edit] { RunAction([this, edit] { OpenPicker(edit); }); };
    if (event->type() == QEvent::MouseButtonDblClick) {
        open();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return TZKRForm::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // A key that types a character; shortcuts, moving on and deleting are no request to pick.
    const bool typing = !key->text().isEmpty() && key->text().front().isPrint() &&
                        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool opens = picker->keys == PickerKeys::Enter ? enter && !key->isAutoRepeat() : typing;
    if (!opens)
        return TZKRForm::eventFilter(watched, event);
    // A typed character that opens the picker is dropped: the edit takes only picked values.
    open();
    return true;
}

} // namespace zelkor::client
