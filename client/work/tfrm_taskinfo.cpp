// The task card.
#include "client/work/tfrm_taskinfo.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tuserdata.h"
#include "client/framework/dialogs/datadictlauncher.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/forms/cardgrid.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/richtexteditor.h"
#include "platform/widgets/scopedflag.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

// Edits one task on a card whose editors are bound to dtTaskInfo, on top of the load, save and
// browse flow of TZKRDataInfo. People and departments are stored as ids and shown by names looked
// up in the data module's cached tables. A picked submitter or department goes back as a field
// value, but a picked owner waits in PickedOwnerID until BeforeSave writes it; loading or saving a
// record clears it. Combo lists come from the shared dictionary table, filtered by type. Clock
// supplies the update stamp and can be replaced by another time source.
std::function<QDateTime()> TFrm_TaskInfo::Clock = [] { return QDateTime::currentDateTime(); };

namespace {

constexpr CardGrid kTaskGrid{90, 180, 290, 30};

QComboBox *taskDictionaryCombo(QComboBox *combo)
{
    // A fixed list: the user picks one of the values the dictionary holds.
    combo->setEditable(false);
    return combo;
}

widgets::DateTimeEditor *taskDateEditor(widgets::DateTimeEditor *editor)
{
    editor->setKind(widgets::DateTimeEditor::Kind::DateTime);
    editor->setDisplayFormat(QStringLiteral("yyyy-MM-dd H:mm"));
    return editor;
}

// Places the button from the editor's geometry, so the editor must have its final position first.
// QRect::right() is the last pixel inside, so adding 2 leaves a gap of one pixel: an editor at x
// 660, 130 wide, ends at 789 and its button starts at 791.
QPushButton *taskSideButton(QWidget *parent, QWidget *editor, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    const QRect at = editor->geometry();
    button->setGeometry(at.right() + 2, at.top(), 26, at.height());
    return button;
}

// The name of the row whose key field holds id in a cached table, when exactly one row does.
QString cachedTaskName(data::MemTable *table, const QString &keyField, const QVariant &id, const QString &nameField)
{
    // Only a null id is stopped here. Zero would be looked up like other ids, so callers screen
    // out owner and department 0 themselves.
    if (!table || id.isNull())
        return QString();
    // A cached table is opened on first use and stays open, so later lookups need no new query. A
    // failure is logged and the name stays blank.
    try {
        if (!table->isOpen())
            table->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取名称"), error, FailureAudience::Log);
        return QString();
    }
    const int key = table->fieldIndex(keyField), name = table->fieldIndex(nameField);
    if (key < 0 || name < 0)
        return QString();
    // A local filter on the key, as the cached tables are read; the table's own filter comes back after.
    const data::ControlsDisabled off(table);
    // The table is shared through the data module, so its filter, filter switch and current row
    // are noted before the lookup borrows them.
    const QString oldFilter = table->filter();
    const bool wasFiltered = table->filtered();
    const int oldRow = table->currentRow();
    QString found;
    int hits = 0;
    try {
        // The id goes into the filter as a plain number: user 42 gives USERID = 42.
        table->setFilter(keyField + QStringLiteral(" = ") + QString::number(id.toLongLong()));
        table->setFiltered(true);
        // Counts the rows that pass the filter. None means an unknown id and two or more an
        // ambiguous one; both give an empty name.
        hits = table->rowCount();
        if (hits == 1)
            found = table->value(0, name).toString();
        table->setFilter(oldFilter);
        table->setFiltered(wasFiltered);
        // The noted row number refers to the table under its old filter, so it is set only after
        // that filter is back, and only if it still lies within the rows.
        if (oldRow >= 0 && oldRow < table->rowCount())
            table->setCurrentRow(oldRow);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取名称"), error, FailureAudience::Log);
        return QString();
    }
    return hits == 1 ? found : QString();
}

} // namespace

TFrm_TaskInfo::TFrm_TaskInfo(QWidget *parent) : TZKRDataInfo(parent)
{
    setObjectName(QStringLiteral("Frm_TaskInfo"));
    setFormNo(QStringLiteral("0"));
    setWindowTitle(QStringLiteral("任务信息"));
    dtTaskInfo = MainRemoteTable("dtTaskInfo", QStringLiteral("TASKINFO"), QStringLiteral("TASKID"));
    // A task saved as new after another operator deleted it is the saver's,
    // made now; its department stays the one the card shows.
    SetCreatorFields({QStringLiteral("CREATERID"), {}, {}, {}, QStringLiteral("CREATETIME")});
    buildUi();
}

QString TFrm_TaskInfo::ContinueQuestion() const
{
    return QStringLiteral("当前记录还未保存，是否继续？");
}

// Moves to the next task, asking first when the card holds unsaved changes. A refusal leaves the
// card and its changes as they are; consent discards them before the move.
void TFrm_TaskInfo::tbNextClick()
{
    if (!ListTable || !ListTable->isOpen())
        return;
    if (Mode != ModeBrowse && HasUnsavedData()) {
        if (!ShowQuestion(ContinueQuestion()))
            return;
        // Two steps discard the changes: cancel ends an edit or insert still in progress, then
        // cancelPendingChanges drops what was already posted to the table but not stored.
        if (dtTaskInfo->state() != data::MemTable::State::Browse)
            dtTaskInfo->cancel();
        dtTaskInfo->cancelPendingChanges();
        // On the last row there is nowhere to go, so the card reloads instead: with 5 rows the
        // last index is 4, and 4 >= 5 - 1 holds. An empty list is treated the same way.
        if (ListTable->isEmpty() || ListTable->currentRow() >= ListTable->rowCount() - 1) {
            LoadRecord();  // the card shows the stored task again
            ShowMsg(QStringLiteral("当前已是最后一条记录"), 1);
            return;
        }
    }
    TZKRDataInfo::tbNextClick();
}

// ---------------------------------------------------------------- the look

void TFrm_TaskInfo::buildUi()
{
    tbAdd->setText(QStringLiteral(" 新增(&N) "));
    tbSave->setText(QStringLiteral(" 保存(&S)"));
    tbLast->setText(QStringLiteral("上一记录"));
    tbNext->setText(QStringLiteral("下一记录"));
    tbConfig->setText(QStringLiteral("调整布局"));
    tbClose->setText(QStringLiteral(" 关闭(&Q)"));
    NotOffered({tbAddCopy, tbSaveAdd});

    QWidget *top = FieldPanel(QStringLiteral("  基本信息  "), 12 + 6 * kTaskGrid.rowStep);
    // Has no bound field; showNames fills it with the creator's name. Taking 28 pixels off the
    // width makes room for the 26-pixel side button and its gap within the normal editor width.
    edtBusiuser_id1 = kTaskGrid.editor<QLineEdit>(top, "edtBusiuser_id1", nullptr, QStringLiteral("提交业务员"), 0, 0,
                                             kTaskGrid.editWidth - 28);
    edtBusiuser_id1->setReadOnly(true);
    btn_edtBusiuser_id = taskSideButton(top, edtBusiuser_id1, "btn_edtBusiuser_id", QStringLiteral("…"));
    cxDBComboBox4 = taskDictionaryCombo(
        kTaskGrid.editor<QComboBox>(top, "cxDBComboBox4", "PLATFORM", QStringLiteral("所属平台 *"), 1, 0));
    cxDBComboBox6 = taskDictionaryCombo(kTaskGrid.editor<QComboBox>(top, "cxDBComboBox6", "PROJECT", QStringLiteral("所属项目"), 2, 0));
    cxDBTextEdit1 = kTaskGrid.editor<QLineEdit>(top, "cxDBTextEdit1", "CREATETIME", QStringLiteral("创建时间"), 0, 1);
    cxDBTextEdit1->setReadOnly(true);
    cxDBComboBox3 = taskDictionaryCombo(
        kTaskGrid.editor<QComboBox>(top, "cxDBComboBox3", "TASKTYPENAME", QStringLiteral("任务类别"), 1, 1));
    cxDBComboBox9 = taskDictionaryCombo(
        kTaskGrid.editor<QComboBox>(top, "cxDBComboBox9", "TASKSTATE", QStringLiteral("任务状态"), 2, 1));
    // Spans three columns: two column steps plus the width of one editor.
    edtName1 = kTaskGrid.editor<QLineEdit>(top, "edtName1", "TASKSUBJECT", QStringLiteral("任务主题 *"), 0, 2,
                                      2 * kTaskGrid.columnStep + kTaskGrid.editWidth);
    edtName1->setMaxLength(500);
    cxDBComboBox5 = taskDictionaryCombo(kTaskGrid.editor<QComboBox>(top, "cxDBComboBox5", "LEVEL", QStringLiteral("优先级别"), 0, 3));
    cxDBComboBox7 =
        taskDictionaryCombo(kTaskGrid.editor<QComboBox>(top, "cxDBComboBox7", "IMPORTANT", QStringLiteral("重要级别"), 1, 3));
    cxDBComboBox8 =
        taskDictionaryCombo(kTaskGrid.editor<QComboBox>(top, "cxDBComboBox8", "EXFIELD8", QStringLiteral("测试状态"), 2, 3));
    using widgets::DateTimeEditor;
    cxDBDateEdit3 = taskDateEditor(
        kTaskGrid.editor<DateTimeEditor>(top, "cxDBDateEdit3", "PRODONETIME", QStringLiteral("任务开始时间"), 0, 4));
    cxDBDateEdit2 = taskDateEditor(
        kTaskGrid.editor<DateTimeEditor>(top, "cxDBDateEdit2", "CLOSETIME", QStringLiteral("计划完成时间"), 1, 4));
    // Only displays the owner. The owner is changed through the 分派给 box in the review group below.
    cxTextEdit1 = kTaskGrid.editor<QLineEdit>(top, "cxTextEdit1", nullptr, QStringLiteral("负责人"), 2, 4);
    cxTextEdit1->setReadOnly(true);
    cxDBCalcEdit1 = kTaskGrid.editor<QSpinBox>(top, "cxDBCalcEdit1", "TASKPERCENT", QStringLiteral("完成比（%）"), 0, 5);
    // Qt limits a QSpinBox to 0 to 99 and a QDoubleSpinBox to 99.99 unless told otherwise, so a
    // stored 100 percent would be cut to 99. The wide ranges here and on 合计天数 let stored values
    // appear unchanged.
    cxDBCalcEdit1->setRange(-1000000, 1000000);
    cxDBCalcEdit2 = kTaskGrid.editor<QDoubleSpinBox>(top, "cxDBCalcEdit2", "TOTALDAY", QStringLiteral("合计天数"), 1, 5);
    cxDBCalcEdit2->setRange(-1e9, 1e9);
    edtDept_id1 = kTaskGrid.editor<QLineEdit>(top, "edtDept_id1", nullptr, QStringLiteral("所属部门"), 2, 5, kTaskGrid.editWidth - 28);
    btn_edtDept_id1 = taskSideButton(top, edtDept_id1, "btn_edtDept_id1", QStringLiteral("…"));
    cxDBTextEdit2 = kTaskGrid.editor<QLineEdit>(top, "cxDBTextEdit2", "EXDATE1", QStringLiteral("更新时间"), 0, 6);
    cxDBTextEdit2->setReadOnly(true);
    // The last field sits in row 6 counted from 0, so the panel needs seven row steps, one more
    // than the height asked of FieldPanel.
    top->setMinimumHeight(12 + 7 * kTaskGrid.rowStep);

    rve = NewDocumentEditor(cxNormal, "rve");
    KeepDocument(rve, {QStringLiteral("TASKDETAIL"), QStringLiteral("读取任务描述"), QStringLiteral("内容无法识别"), false,
                        QStringLiteral("任务描述")});
    QVBoxLayout *page = NormalLayout();
    // The description takes all spare height through its stretch of 1, while the review group
    // below keeps its minimum of 96 pixels.
    page->addWidget(rve, 1);

    auto *review = new QGroupBox(cxNormal);
    review->setObjectName(QStringLiteral("gbReview"));
    review->setMinimumHeight(96);
    cbkValid = BindEditor(new QCheckBox(QStringLiteral("是否通过"), review), "cbkValid", "IS_VALID");
    cbkValid->setGeometry(10, 10, 90, 24);
    // A tick stores 1 in IS_VALID and no tick stores 0, the same 0 a new task starts with.
    widgets::DataBinder::setCheckValues(cbkValid, 1, 0);
    auto *opinion = new QLabel(QStringLiteral("审核意见"), review);
    opinion->setGeometry(110, 10, 70, 22);
    cxDBMemo1 = BoundEditor<QPlainTextEdit>(review, "cxDBMemo1", "EXFIELD2");
    cxDBMemo1->setGeometry(180, 10, 420, 76);
    auto *assign = new QLabel(QStringLiteral("分派给"), review);
    assign->setGeometry(610, 10, 50, 22);
    edtBusiuser_id = new QLineEdit(review);
    edtBusiuser_id->setObjectName(QStringLiteral("edtBusiuser_id"));
    edtBusiuser_id->setReadOnly(true);
    edtBusiuser_id->setGeometry(660, 10, 130, 24);
    SpeedButton1 = taskSideButton(review, edtBusiuser_id, "SpeedButton1", QStringLiteral("…"));
    page->addWidget(review);
    buildExtraPage();
    resize(960, 720);

    // The owner is kept by id and shown by name under 负责人; every save stamps 更新时间 itself.
    ShowsFields(cxTextEdit1, {QStringLiteral("OWNERID")});
    StampsFields({QStringLiteral("EXDATE1")});
    // Each picker returns the text to show together with the fields to write, or nothing when no
    // choice was made. Typing in the box and its side button lead to the same function.
    AttachPicker(edtBusiuser_id, [this] { return pickOwner(); }, PickerKeys::Typing, SpeedButton1);
    AttachPicker(edtBusiuser_id1, [this] { return pickSubmitter(); }, PickerKeys::Typing, btn_edtBusiuser_id);
    AttachPicker(edtDept_id1, [this] { return pickDepartment(); }, PickerKeys::Typing, btn_edtDept_id1);
}

void TFrm_TaskInfo::buildExtraPage()
{
    cxExtra = new QWidget;
    cxExtra->setObjectName(QStringLiteral("cxExtra"));
    cxPageCtl->addTab(cxExtra, QStringLiteral("  附加信息  "));
    struct Extra {
        QComboBox **combo;
        QPushButton **button;
        const char *name, *buttonName, *field;
        QString caption, type;
    };
    // The first two members are the addresses of the card's own pointers, which the loop fills.
    // Caption numbers and field numbers differ: 扩展字段2 is kept in EXFIELD7, because EXFIELD2
    // already holds the review opinion. The type texts must equal those in dictionaryCombos, or a
    // combo would be refilled from another dictionary type than it was first filled from.
    const Extra extras[] = {
        {&cbxSource, &btn_cbxSource, "cbxSource", "btn_cbxSource", "EXFIELD1", QStringLiteral("扩展字段1"),
         QStringLiteral("任务[扩展字段1]")},
        {&cbxTrade, &btn_cbxTrade, "cbxTrade", "btn_cbxTrade", "EXFIELD7", QStringLiteral("扩展字段2"),
         QStringLiteral("任务[扩展字段2]")},
        {&cbxSend, &btn_cbxSend, "cbxSend", "btn_cbxSend", "EXFIELD3", QStringLiteral("扩展字段3"),
         QStringLiteral("任务[扩展字段3]")},
        {&cbxWorktype, &btn_cbxWorktype, "cbxWorktype", "btn_cbxWorktype", "EXFIELD4", QStringLiteral("扩展字段4"),
         QStringLiteral("任务[扩展字段4]")},
        {&cbxLevel, &btn_cbxLevel, "cbxLevel", "btn_cbxLevel", "EXFIELD5", QStringLiteral("扩展字段5"),
         QStringLiteral("任务[扩展字段5]")},
        {&cbxClientState, &btn_cbxClientState, "cbxClientState", "btn_cbxClientState", "EXFIELD6",
         QStringLiteral("扩展字段6"), QStringLiteral("任务[扩展字段6]")},
    };
    // The entries fill two columns row by row: index 3 gives column 3 % 2 = 1 and row 3 / 2 = 1.
    int i = 0;
    for (const Extra &extra : extras) {
        QComboBox *combo = taskDictionaryCombo(
            kTaskGrid.editor<QComboBox>(cxExtra, extra.name, extra.field, extra.caption, i % 2, i / 2, kTaskGrid.editWidth - 28));
        *extra.combo = combo;
        *extra.button = taskSideButton(cxExtra, combo, extra.buttonName, QStringLiteral("…"));
        (*extra.button)->setToolTip(QStringLiteral("维护") + extra.type);
        // The click handler runs long after this function has ended, when the extras array is
        // gone. It therefore captures a copy of the type and the combo pointer, not the loop's
        // reference.
        const QString type = extra.type;
        connect(*extra.button, &QPushButton::clicked, this,
                [this, combo, type] { RunAction([this, combo, type] { MaintainDictionary(combo, type); }); });
        ++i;
    }
}

// Pairs each dictionary combo with the DTTYPE whose values it offers. It reads the member
// pointers, so it gives usable pairs only after buildUi and buildExtraPage have set them.
QList<std::pair<QComboBox *, QString>> TFrm_TaskInfo::dictionaryCombos() const
{
    return {{cxDBComboBox5, QStringLiteral("任务优先级别")}, {cxDBComboBox7, QStringLiteral("重要程度")},
            {cxDBComboBox4, QStringLiteral("平台")},         {cxDBComboBox6, QStringLiteral("项目")},
            {cxDBComboBox8, QStringLiteral("测试状态")},     {cxDBComboBox9, QStringLiteral("任务状态")},
            {cxDBComboBox3, QStringLiteral("任务类别")},     {cbxSource, QStringLiteral("任务[扩展字段1]")},
            {cbxTrade, QStringLiteral("任务[扩展字段2]")},   {cbxSend, QStringLiteral("任务[扩展字段3]")},
            {cbxWorktype, QStringLiteral("任务[扩展字段4]")}, {cbxLevel, QStringLiteral("任务[扩展字段5]")},
            {cbxClientState, QStringLiteral("任务[扩展字段6]")}};
}

// ---------------------------------------------------------------- opening

void TFrm_TaskInfo::InitForm()
{
    Initialize();
}

// Reads the dictionary once and narrows it locally for each combo in turn, so thirteen lists cost
// one query. The filter of the last type stays on the shared table, and MaintainDictionary
// accordingly sets its own before reading.
void TFrm_TaskInfo::LoadDictionaries()
{
    data::MemTable *dictionary = DM->dtIniDataDict;
    try {
        const data::ControlsDisabled off(dictionary);
        // Closing and reopening fetches the dictionary again, so entries added since the last
        // reading appear in the lists.
        dictionary->close();
        dictionary->open();
        for (const auto &[combo, type] : dictionaryCombos()) {
            // The type is quoted as a text literal: 平台 gives DTTYPE = '平台'.
            dictionary->setFilter(QStringLiteral("DTTYPE = ") + data::QuotedStr(type));
            dictionary->setFiltered(true);
            FillComboFromTable(combo, dictionary, QStringLiteral("DTVALUE"));
        }
    } catch (const std::exception &error) {
        // A failure only reaches the log and the card still opens. Combos filled before it keep
        // their new lists; the others keep what they had.
        ReportFailure(QStringLiteral("读取数据字典"), error, FailureAudience::Log);
    }
}

void TFrm_TaskInfo::FillPickLists()
{
    LoadDictionaries();
}

void TFrm_TaskInfo::OpenRecord(int id)
{
    ReadRecord(QStringLiteral("TASKID"), id, QStringLiteral("读取任务"));
}

// Fills a new task. Together TASKTYPE 1 and IS_VALID 0 are what the 备用任务 list filters on, so
// changing either default changes where new tasks appear.
void TFrm_TaskInfo::SetDefaults()
{
    data::MemTable *t = dtTaskInfo;
    t->setValue(QStringLiteral("CREATERID"), OperData->OperID);
    t->setValue(QStringLiteral("DEPTID"), OperData->DeptID);
    // The creation time is asked of the server, whereas the update stamp in BeforeSave comes from
    // Clock, by default the workstation's time.
    t->setValue(QStringLiteral("CREATETIME"), GetServerTimeText());
    t->setValue(QStringLiteral("TASKSTATE"), QStringLiteral("新建"));
    t->setValue(QStringLiteral("IS_VALID"), 0);
    t->setValue(QStringLiteral("TASKTYPE"), 1);
    // Owner 0 means not assigned yet. BeforeSave relies on it to tell a first assignment from a
    // reassignment, and showNames to leave the owner boxes blank.
    t->setValue(QStringLiteral("OWNERID"), 0);
    t->setValue(QStringLiteral("TAG"), 0);
    t->setValue(QStringLiteral("PARENTTASKID"), 0);
}

// Refreshes the unbound name boxes from the ids in the current row. It must run whenever those ids
// may have changed, since no data binding does it.
void TFrm_TaskInfo::showNames()
{
    data::MemTable *t = dtTaskInfo;
    // A task being inserted counts as a row even while the table is still empty, so the defaults
    // show their names. Without a row the ids stay null and all the boxes are cleared.
    const bool hasRow = t->isOpen() && (!t->isEmpty() || t->state() == data::MemTable::State::Insert);
    const QVariant creator = hasRow ? t->value(QStringLiteral("CREATERID")) : QVariant();
    const QVariant owner = hasRow ? t->value(QStringLiteral("OWNERID")) : QVariant();
    const QVariant dept = hasRow ? t->value(QStringLiteral("DEPTID")) : QVariant();
    edtBusiuser_id1->setText(cachedTaskName(DM->dtUserList, QStringLiteral("USERID"), creator, QStringLiteral("USERNAME")));
    const QString ownerName = owner.toInt() == 0
                                  ? QString()
                                  : cachedTaskName(DM->dtUserList, QStringLiteral("USERID"), owner, QStringLiteral("USERNAME"));
    cxTextEdit1->setText(ownerName);
    edtBusiuser_id->setText(ownerName);
    edtDept_id1->setText(dept.toInt() > 0
                             ? cachedTaskName(DM->dtDeptInfo, QStringLiteral("DEPTID"), dept, QStringLiteral("DEPTNAME"))
                             : QString());
}

void TFrm_TaskInfo::RecordLoaded()
{
    const bool browse = Mode == ModeBrowse;
    // Forgets a pick made for the previous task; otherwise the next save would assign this task to
    // that person.
    PickedOwnerID = 0;
    showNames();
    // These buttons are not bound to fields, so they are switched here by mode: off while
    // browsing, on while adding or editing.
    for (QPushButton *button : {SpeedButton1, btn_edtBusiuser_id, btn_edtDept_id1, btn_cbxSource, btn_cbxTrade,
                                btn_cbxSend, btn_cbxWorktype, btn_cbxLevel, btn_cbxClientState})
        button->setEnabled(!browse);
}

void TFrm_TaskInfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. The user's tab is kept then, and only a showing by the program returns to the
    // first page.
    if (event->spontaneous())
        return;
    cxPageCtl->setCurrentIndex(0);
}

void TFrm_TaskInfo::reject()
{
    // Closing drops unsaved changes without a question.
    if (Mode != ModeBrowse && dtTaskInfo->isOpen() && dtTaskInfo->state() != data::MemTable::State::Browse)
        dtTaskInfo->cancel();
    // Also drops changes that were posted to the table but not stored, which cancel alone does not
    // undo. Both steps come before the base class closes the card.
    if (dtTaskInfo->isOpen())
        dtTaskInfo->cancelPendingChanges();
    TZKRDataInfo::reject();
}

// ---------------------------------------------------------------- saving

void TFrm_TaskInfo::BeforeSave()
{
    data::MemTable *t = dtTaskInfo;
    // The owner picked under "分派给": the first one assigns the task, a later one reassigns it.
    const int owner = t->value(QStringLiteral("OWNERID")).toInt();
    // With OWNERID 0 and user 7 picked, the owner becomes 7 and the state 已分派. With OWNERID 7 and
    // user 9 picked, only the owner changes. Picking 7 again changes nothing, and neither does a
    // pick whose name was cleared from the box.
    if (PickedOwnerID > 0 && !edtBusiuser_id->text().isEmpty() && PickedOwnerID != owner) {
        t->setValue(QStringLiteral("OWNERID"), PickedOwnerID);
        if (owner == 0)
            t->setValue(QStringLiteral("TASKSTATE"), QStringLiteral("已分派"));
    }
    t->setValue(QStringLiteral("EXDATE1"), Clock());
}

// Turns the ids of the department, owner and creator fields into names. Other fields, and ids of 0
// or below, give an empty text.
QString TFrm_TaskInfo::ShownValue(const QString &field, const QVariant &value) const
{
    if (field == QLatin1String("DEPTID") && value.toInt() > 0)
        return cachedTaskName(DM->dtDeptInfo, QStringLiteral("DEPTID"), value, QStringLiteral("DEPTNAME"));
    if ((field == QLatin1String("OWNERID") || field == QLatin1String("CREATERID")) && value.toInt() > 0)
        return cachedTaskName(DM->dtUserList, QStringLiteral("USERID"), value, QStringLiteral("USERNAME"));
    return QString();
}

// The pick has been written by now, so it is cleared to keep a later save from applying it again.
// The names are read once more because BeforeSave may have changed OWNERID, which moves the new
// owner into 负责人.
void TFrm_TaskInfo::RecordSaved()
{
    PickedOwnerID = 0;
    showNames();
}

// ---------------------------------------------------------------- pickers

std::optional<TZKRDataInfo::Picked> TFrm_TaskInfo::pickOwner()
{
    TUserData user;
    // The point just under the box in screen coordinates, where the user picker is asked to open.
    const QPoint at = edtBusiuser_id->mapToGlobal(QPoint(0, edtBusiuser_id->height()));
    TFrmFindUserInfo::PickUser(at.x(), at.y(), 0, QString(), user);
    // A USERID of -1 means nobody was chosen, so the box and an earlier pick stay as they are.
    if (user.USERID == -1)
        return std::nullopt;
    // The owner is written as the task is saved: the first assigns it, a later one reassigns it.
    PickedOwnerID = user.USERID;
    // The field list is empty on purpose: only the name is shown, and the table is not touched
    // until BeforeSave.
    return Picked{{}, user.USERNAME};
}

// Works like pickOwner but returns CREATERID as a field to write, so this choice does not wait in
// a member for the save.
std::optional<TZKRDataInfo::Picked> TFrm_TaskInfo::pickSubmitter()
{
    TUserData user;
    const QPoint at = edtBusiuser_id1->mapToGlobal(QPoint(0, edtBusiuser_id1->height()));
    TFrmFindUserInfo::PickUser(at.x(), at.y(), 0, QString(), user);
    if (user.USERID == -1)
        return std::nullopt;
    // The submitter picked is stored, as shown.
    return Picked{{{QStringLiteral("CREATERID"), user.USERID}}, user.USERNAME};
}

std::optional<TZKRDataInfo::Picked> TFrm_TaskInfo::pickDepartment()
{
    QString names, codes;
    if (!SelectFromTree(QStringLiteral("部门信息"), names, codes))
        return std::nullopt;
    Picked department{{}, names};
    bool number = false;
    // Only a single whole number is accepted as the department id: " 12 " gives 12, while an empty
    // code or "12,15" does not convert and adds no field.
    const int deptId = codes.trimmed().toInt(&number);
    if (number && deptId > 0)
        department.fields.append({QStringLiteral("DEPTID"), deptId});
    return department;
}

// Lets the user maintain one dictionary type, then rereads the dictionary and refills only the
// combo that belongs to it, keeping its choice where possible.
void TFrm_TaskInfo::MaintainDictionary(QComboBox *combo, const QString &dictType)
{
    ShowDataDictInfo(dictType);
    data::MemTable *dictionary = DM->dtIniDataDict;
    try {
        const data::ControlsDisabled off(dictionary);
        dictionary->close();
        dictionary->open();
        dictionary->setFilter(QStringLiteral("DTTYPE = ") + data::QuotedStr(dictType));
        dictionary->setFiltered(true);
        // The text is noted before the refill replaces the list. If that value has been removed or
        // renamed, findText gives -1 and the combo ends with no selection.
        const QString current = combo->currentText();
        FillComboFromTable(combo, dictionary, QStringLiteral("DTVALUE"));
        combo->setCurrentIndex(combo->findText(current));
    } catch (const std::exception &error) {
        // The user asked for this step and is told of a failure, unlike the background loading in
        // LoadDictionaries, which only logs it.
        ReportFailure(QStringLiteral("读取数据字典"), error, FailureAudience::User);
        return;
    }
    // Opens the refreshed list so a new entry can be picked at once; a card that is not on screen
    // has nothing to drop down from.
    if (isVisible())
        combo->showPopup();
}

} // namespace zelkor::client
