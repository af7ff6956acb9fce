// The office-log card.
#include "client/work/tfrmofficeloginfo.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/forms/cardgrid.h"
#include "client/framework/forms/detailpanel.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/pickers/clientpicker.h"
#include "client/work/reminderschedule.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/gridfooter.h"
#include "platform/widgets/richtexteditor.h"
#include "platform/widgets/scopedflag.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

using namespace work;

namespace {

// Edits one office log together with its problem rows, which are a detail table of the log.
// OpenRecord reads both tables, RecordLoaded puts the row on the card, and BeforeSave writes back
// the reminder schedule, whose editors are tied to no field. The solution memo is bound to the
// problem table while a problem row exists; otherwise it holds loose text that followProblemRow
// hands to the next problem inserted. Adding a problem stores the log first, because the problem
// needs the log's ID. m_loading and m_settingSolution mark values set by the code, so that the
// change rules leave them alone.
constexpr int kOfficeLogForm = 3001;
constexpr CardGrid kGrid{};

// Returns the editor it was given, so that the call can wrap the creation of an editor in one
// expression.
widgets::DateTimeEditor *dateTimeEditor(widgets::DateTimeEditor *editor)
{
    editor->setKind(widgets::DateTimeEditor::Kind::DateTime);
    editor->setDisplayFormat(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    return editor;
}

} // namespace

TFrmOfficeLogInfo::TFrmOfficeLogInfo(QWidget *parent)
    : TZKRDataInfo(parent, "FrmOfficeLogInfo", kOfficeLogForm, QStringLiteral("办公日志"))
{
    dtOfficeLogInfo = MainRemoteTable("dtOfficeLogInfo", QStringLiteral("OFFICELOGINFO"), QStringLiteral("ID"));
    // A new log, and one saved as new after another user deleted it, is the saver's, made now.
    SetCreatorFields({QStringLiteral("USERID"), QStringLiteral("USERNAME"), QStringLiteral("DEPTID"),
                      QStringLiteral("DEPTNAME"), QStringLiteral("CREATETIME")});
    dtOffProblem = RemoteTable(this, "dtOffProblem", QStringLiteral("OFFICEPROBLEM"));
    // The problem rows follow the log by OFFICEID = ID, so the log table has to be created before
    // this line.
    dtOffProblem->setMaster(dtOfficeLogInfo, {QStringLiteral("ID")}, {QStringLiteral("OFFICEID")});
    buildUi();
}

// ---------------------------------------------------------------- the look

void TFrmOfficeLogInfo::buildUi()
{
    NotOffered({tbAddCopy});
    buildTop();
    QVBoxLayout *page = NormalLayout();
    // cxNormal is the page the splitter and the problem panel are parented to, so this follows the
    // NormalLayout call.
    auto *split = new QSplitter(Qt::Vertical, cxNormal);
    split->addWidget(buildProblems());
    auto *body = new QWidget(split);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *note = new QLabel(QStringLiteral("记事本："), body);
    note->setObjectName(QStringLiteral("lblRve"));
    rve = NewDocumentEditor(body, "rveEditor");
    KeepDocument(rve, {.field = QStringLiteral("CONTENT"), .unreadablePurpose = QStringLiteral("读取记事本"),
                       .caption = QStringLiteral("记事本")});
    bodyLayout->addWidget(note);
    bodyLayout->addWidget(rve, 1);
    split->addWidget(body);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    page->addWidget(split, 1);
    buildExtraPage();
    resize(930, 780);
}

void TFrmOfficeLogInfo::buildTop()
{
    // Five grid rows, numbered 0 to 4, fit in this height; the last holds the reminder box and its
    // schedule. The two numbers passed to each editor below are the column and then the row.
    pnlTop = FieldPanel(QStringLiteral("记录信息"), 12 + 5 * kGrid.rowStep + 6);
    EdtUSERNAME = kGrid.editor<QLineEdit>(pnlTop, "EdtUSERNAME", "USERNAME", QStringLiteral("员工姓名："), 0, 0);
    EdtDEPTNAME = kGrid.editor<QLineEdit>(pnlTop, "EdtDEPTNAME", "DEPTNAME", QStringLiteral("所属部门："), 1, 0);
    EdtCREATETIME = kGrid.editor<QLineEdit>(pnlTop, "EdtCREATETIME", "CREATETIME", QStringLiteral("创建时间："), 2, 0);
    for (QLineEdit *edit : {EdtUSERNAME, EdtDEPTNAME, EdtCREATETIME})
        edit->setReadOnly(true);
    // The box is 26 narrower than a normal one to leave room for its picker button. The log type
    // box does the same.
    EdtCLIENTNAME = kGrid.editor<QLineEdit>(pnlTop, "EdtCLIENTNAME", "CLIENTNAME", QStringLiteral("客户名称："), 0, 1,
                                           kGrid.editWidth - 26);
    Btn_EdtCLIENTNAME = PlacePickerButton(pnlTop, EdtCLIENTNAME, QStringLiteral("选择客户"));
    EdtLOGTYPENAME = kGrid.editor<QLineEdit>(pnlTop, "EdtLOGTYPENAME", "LOGTYPENAME", QStringLiteral("日志类别："), 1,
                                            1, kGrid.editWidth - 26);
    Btn_EdtLOGTYPENAME = PlacePickerButton(pnlTop, EdtLOGTYPENAME, QStringLiteral("选择日志类别"));
    EdtPRIORITYLEVEL =
        kGrid.editor<QComboBox>(pnlTop, "EdtPRIORITYLEVEL", "PRIORITYLEVEL", QStringLiteral("优先级别："), 2, 1);
    EdtSTARTTIME = dateTimeEditor(
        kGrid.editor<widgets::DateTimeEditor>(pnlTop, "EdtSTARTTIME", "STARTTIME", QStringLiteral("开始时间："), 0, 2));
    EdtENDTIME = dateTimeEditor(
        kGrid.editor<widgets::DateTimeEditor>(pnlTop, "EdtENDTIME", "ENDTIME", QStringLiteral("结束时间："), 1, 2));
    EdtPROCSTATE = kGrid.editor<QComboBox>(pnlTop, "EdtPROCSTATE", "PROCSTATE", QStringLiteral("处理状态："), 2, 2);
    // Two column steps plus one editor width make the subject reach from the first column to the
    // right edge of the third.
    EdtSUBJECT = kGrid.editor<QLineEdit>(pnlTop, "EdtSUBJECT", "SUBJECT", QStringLiteral("日志主题："), 0, 3,
                                        2 * kGrid.columnStep + kGrid.editWidth);
    EdtSUBJECT->setMaxLength(200);
    EdtISREMINDER = kGrid.editor<QComboBox>(pnlTop, "EdtISREMINDER", "ISREMINDER", QStringLiteral("是否提醒："), 0, 4,
                                           80);

    // The schedule: kind, day, and a date and time or a time of day at the same place.
    pnlIsReminder = new QWidget(pnlTop);
    pnlIsReminder->setObjectName(QStringLiteral("pnlIsReminder"));
    pnlIsReminder->setProperty("tag", -10);
    // The offset of 90 clears the reminder box, which is 80 wide, and leaves a gap of 10. Four row
    // steps put the panel on the same row as that box.
    pnlIsReminder->setGeometry(10 + kGrid.labelWidth + 90, 8 + 4 * kGrid.rowStep, 420, 28);
    // The schedule editors are made without a field name, unlike those from kGrid.editor. Their
    // values therefore reach the card through showSchedule and the row through writeSchedule, and
    // an edit has to call EditMainRow itself.
    EdtDAYTYPE = new QComboBox(pnlIsReminder);
    EdtDAYTYPE->setObjectName(QStringLiteral("EdtDAYTYPE"));
    EdtDAYTYPE->setGeometry(0, 2, 80, 24);
    EdtDAYNAME = new QComboBox(pnlIsReminder);
    EdtDAYNAME->setObjectName(QStringLiteral("EdtDAYNAME"));
    EdtDAYNAME->setGeometry(86, 2, 90, 24);
    EdtDayDateTime = dateTimeEditor(new widgets::DateTimeEditor(pnlIsReminder));
    EdtDayDateTime->setObjectName(QStringLiteral("EdtDayDateTime"));
    EdtDayDateTime->setGeometry(182, 2, 170, 24);
    EdtDayTime = new widgets::DateTimeEditor(widgets::DateTimeEditor::Kind::Time, pnlIsReminder);
    EdtDayTime->setObjectName(QStringLiteral("EdtDayTime"));
    EdtDayTime->setDisplayFormat(QStringLiteral("H:mm"));
    EdtDayTime->setGeometry(182, 2, 100, 24);

    // The change rules answer the user only: loading a record never runs them.
    connect(EdtISREMINDER, &QComboBox::activated, this, Guarded([this] { EdtISREMINDERPropertiesEditValueChanged(); }));
    connect(EdtDAYTYPE, &QComboBox::activated, this, Guarded([this] { EdtDAYTYPEPropertiesEditValueChanged(); }));
    // Puts the log row into edit when a schedule value changes. Without the m_loading test, values
    // set while RecordLoaded runs could count as the user's edits.
    const auto edited = [this] {
        if (!m_loading && Mode != ModeBrowse)
            EditMainRow();
    };
    connect(EdtDAYNAME, &QComboBox::activated, this, Guarded(edited));
    connect(EdtDayDateTime, &widgets::DateTimeEditor::valueChanged, this, Guarded(edited));
    connect(EdtDayTime, &widgets::DateTimeEditor::valueChanged, this, Guarded(edited));

    AttachPicker(EdtLOGTYPENAME, [this] { return pickLogType(); });
    // The customer box: typing is allowed, the picker searches the text.
    AttachPicker(EdtCLIENTNAME, [this] { return pickClient(); }, PickerKeys::Enter);
}

QWidget *TFrmOfficeLogInfo::buildProblems()
{
    m_problems = new DetailPanel(QStringLiteral("疑难问题："), dtOffProblem, cxNormal, Qt::Vertical);
    m_problems->setObjectName(QStringLiteral("pnlProblems"));
    BtnAddDetail = m_problems->AddButton("BtnAddDetail", QStringLiteral("添加"), QStringLiteral("list-add"));
    BtnDelDetail = m_problems->AddButton("BtnDelDetail", QStringLiteral("删除"), QStringLiteral("list-remove"));
    cxGridDBTableView2 = m_problems->Grid();
    cxGridDBTableView2->setObjectName(QStringLiteral("cxGridDBTableView2"));
    auto *doneLabel = new QLabel(QStringLiteral("解决方案："));
    m_problems->AddEditor(doneLabel);
    // Created without a parent; the panel takes it in AddEditor. It starts with DONE as its field,
    // and followProblemRow later empties or restores that name as problem rows go and come.
    EdtDONE = FieldEditor<QPlainTextEdit>(nullptr, "DONE");
    doneLabel->setBuddy(EdtDONE);  // the memo goes by its label wherever a box names it
    EdtDONE->setMaximumHeight(60);
    m_problems->AddEditor(EdtDONE);
    connect(BtnAddDetail, &QPushButton::clicked, this, Guarded(this, &TFrmOfficeLogInfo::BtnAddDetailClick));
    connect(BtnDelDetail, &QPushButton::clicked, this, Guarded(this, &TFrmOfficeLogInfo::BtnDelDetailClick));
    cxGridDBTableView2->setFooterRowCount(QStringLiteral("ID"));
    // Whether a problem row exists depends on the table's rows and also on its Insert state, so
    // both signals are followed. Listening to one alone could leave the memo bound to no row, or
    // unbound beside a new one.
    connect(dtOffProblem, &data::MemTable::tableReset, this, [this] { followProblemRow(); });
    connect(dtOffProblem, &data::MemTable::stateChanged, this, [this] { followProblemRow(); });
    connect(EdtDONE, &QPlainTextEdit::textChanged, this, Guarded([this] { solutionTyped(); }));
    return m_problems;
}

void TFrmOfficeLogInfo::buildExtraPage()
{
    cxExtra = new QWidget;
    cxExtra->setObjectName(QStringLiteral("cxExtra"));
    cxPageCtl->addTab(cxExtra, QStringLiteral("附加信息"));
    // The array holds the addresses of the four members so that the loop can assign them. For i =
    // 0 it creates EdtEXTEXT1 on field EXTEXT1 in row 0, and for i = 3 EdtEXTEXT4 on EXTEXT4 in
    // row 3.
    QLineEdit **edits[] = {&EdtEXTEXT1, &EdtEXTEXT2, &EdtEXTEXT3, &EdtEXTEXT4};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "EdtEXTEXT" + QByteArray::number(i + 1);
        const QByteArray field = "EXTEXT" + QByteArray::number(i + 1);
        *edits[i] = kGrid.editor<QLineEdit>(cxExtra, name.constData(), field.constData(),
                                           QStringLiteral("附加文本%1：").arg(i + 1), 0, i, 2 * kGrid.columnStep);
        (*edits[i])->setProperty("tag", 1);
        (*edits[i])->setMaxLength(200);
    }
}

// ---------------------------------------------------------------- opening

void TFrmOfficeLogInfo::SetRequestExtras(const QVariantMap &extra)
{
    PresetClient = extra.value(QStringLiteral("presetClient")).toBool();
    // The whole map is kept because SetDefaults copies the preset customer's fields from it later,
    // when the new row exists. A key that is absent reads as false or as empty text here.
    m_preset = extra;
    m_clientReadOnly = extra.value(QStringLiteral("clientReadOnly")).toBool();
    EdtCLIENTNAME->setReadOnly(m_clientReadOnly);
    const QString caption = extra.value(QStringLiteral("caption")).toString();
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

void TFrmOfficeLogInfo::InitForm()
{
    Initialize();
    // The binder is made once, even if the form is initialised again. Until it exists
    // followProblemRow returns at once, so table signals that arrive earlier change nothing.
    if (!m_problemBinder)
        m_problemBinder = m_problems->Bind();
    cxGridDBTableView2->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                     {QStringLiteral("PROBLEM"), QStringLiteral("疑难问题"), 380},
                                     {QStringLiteral("LEADERSUG"), QStringLiteral("领导批注"), 300}});
    cxGridDBTableView2->setRowNumberColumn(QStringLiteral("ID"));
    // The problem and the superior's remark are typed in their cells; the solution in the memo below.
    cxGridDBTableView2->setEditableColumns({QStringLiteral("PROBLEM"), QStringLiteral("LEADERSUG")});
    cxGridDBTableView2->setFooterVisible(true);
    m_problemBinder->setReadOnly(Mode == ModeBrowse);
    cxGridDBTableView2->setCellsReadOnly(Mode == ModeBrowse);
    // Catches up with the state of the problem table, since calls made before the binder existed
    // were ignored.
    followProblemRow();
}

void TFrmOfficeLogInfo::FillPickLists()
{
    FillComboFromDictionary(EdtPRIORITYLEVEL, QStringLiteral("优先级别"), false);
    // The row stores the numbers and the box shows the words. The reminder box works the same way,
    // and its change rule compares the item's number with 1, so these codes must stay in step with
    // that rule and with writeSchedule.
    widgets::DataBinder::setValueTexts(
        EdtPROCSTATE, {{0, QStringLiteral("待办")}, {1, QStringLiteral("处理中")}, {2, QStringLiteral("已完成")}});
    widgets::DataBinder::setValueTexts(EdtISREMINDER, {{0, QStringLiteral("否")}, {1, QStringLiteral("是")}});
}

// Closes both tables, sets the log's ID and the problems' filter, then opens the log before its
// problems. If the log cannot be read, the problems are not opened either, and RecordLoaded treats
// a closed table as having no row.
void TFrmOfficeLogInfo::OpenRecord(int id)
{
    dtOfficeLogInfo->close();
    dtOffProblem->close();
    dtOfficeLogInfo->setParam(QStringLiteral("ID"), id);
    readProblemsOf(id);
    try {
        dtOfficeLogInfo->open();
        dtOffProblem->open();
    } catch (const std::exception &error) {
        // The card shows no row; the user sees that nothing was read.
        ReportFailure(QStringLiteral("读取办公日志"), error, FailureAudience::Log);
    }
}

// Sets the filter text without reading anything; the rows change at the next open. For log 12 the
// text is "OFFICEID = 12", and RecordSaved compares this text to see whether the log's ID has
// changed.
void TFrmOfficeLogInfo::readProblemsOf(int logId)
{
    // Only this log's problems are read.
    dtOffProblem->setWhere(QStringLiteral("OFFICEID = %1").arg(logId));
}

void TFrmOfficeLogInfo::SetDefaults()
{
    data::MemTable *t = dtOfficeLogInfo;
    // One reading of the clock serves both fields, so a new log starts and ends at exactly the
    // same moment.
    const QDateTime now = QDateTime::currentDateTime();
    StampCreator();
    t->setValue(QStringLiteral("STARTTIME"), now);
    t->setValue(QStringLiteral("ENDTIME"), now);
    t->setValue(QStringLiteral("PROCSTATE"), 0);
    t->setValue(QStringLiteral("ISREMINDER"), 0);
    if (PresetClient) {
        for (const char *field : {"CLIENTID", "CLIENTNAME", "CREATEUSER", "CLIENTDEPT", "CLIENTSTATE"})
            t->setValue(QLatin1String(field), m_preset.value(QLatin1String(field)));
    }
}

// Shows the current row and sets what may be edited in the present mode. m_loading stays raised
// until the method returns, because filling the schedule editors would otherwise look like typing.
void TFrmOfficeLogInfo::RecordLoaded()
{
    const widgets::ScopedFlag loading(m_loading);
    followProblemRow();
    // followProblemRow does nothing when the memo was unbound before and still has no row, so
    // loose text from the previous record has to be cleared here. The warning about adding a
    // problem first may then be shown again.
    if (!hasProblemRow()) {
        // Another record: what was typed for the last one's problems goes.
        const widgets::ScopedFlag setting(m_settingSolution);
        EdtDONE->clear();
        m_toldAddProblem = false;
    }
    const bool browse = Mode == ModeBrowse;
    data::MemTable *t = dtOfficeLogInfo;
    const bool hasRow = t->isOpen() && !t->isEmpty();
    for (QWidget *editor : {static_cast<QWidget *>(EdtDAYTYPE), static_cast<QWidget *>(EdtDAYNAME),
                            static_cast<QWidget *>(EdtDayDateTime), static_cast<QWidget *>(EdtDayTime)})
        editor->setEnabled(!browse);
    BtnAddDetail->setEnabled(!browse);
    BtnDelDetail->setEnabled(!browse);
    if (m_problemBinder)
        m_problemBinder->setReadOnly(browse);
    cxGridDBTableView2->setCellsReadOnly(browse);
    // A row bound to a preset customer keeps it.
    Btn_EdtCLIENTNAME->setVisible(!browse && !(Mode == ModeAdd && PresetClient));
    const bool reminder = hasRow && t->value(QStringLiteral("ISREMINDER")).toInt() != 0;
    pnlIsReminder->setVisible(reminder);
    fillDayItems(QString(), QString());
    // The list is rebuilt for each record, which removes a kind that showSchedule added for an
    // earlier one.
    EdtDAYTYPE->clear();
    EdtDAYTYPE->addItems({kOnce, kDaily, kWeekly, kMonthly});
    if (reminder)
        showSchedule(t->value(QStringLiteral("DAYTYPE")).toString(), t->value(QStringLiteral("DAYNAME")),
                     t->value(QStringLiteral("DAYTIME")));
}

// Shows a stored schedule. A kind the card does not offer ("每年", or an
// unknown word) is shown as stored and saved back unchanged.
void TFrmOfficeLogInfo::showSchedule(const QString &kind, const QVariant &dayName, const QVariant &dayTime)
{
    if (!kind.isEmpty() && EdtDAYTYPE->findText(kind) < 0)
        EdtDAYTYPE->addItem(kind);
    // A kind that is not in the list gives index -1, so an empty stored kind shows no selection.
    EdtDAYTYPE->setCurrentIndex(EdtDAYTYPE->findText(kind));
    const QDateTime stored = dayTime.toDateTime();
    if (IsDatedKind(kind)) {
        EdtDAYNAME->setVisible(false);
        EdtDayTime->setVisible(false);
        EdtDayDateTime->setVisible(true);
        // A dated kind with no valid stored time shows the present moment, whereas a time-of-day
        // kind below falls back to 0:00.
        EdtDayDateTime->setDateTime(stored.isValid() ? stored : QDateTime::currentDateTime());
        return;
    }
    if (!IsTimeOfDayKind(kind))
        return;
    EdtDAYNAME->setVisible(kind != kDaily);
    EdtDayDateTime->setVisible(false);
    EdtDayTime->setVisible(true);
    // Only the time part is shown: a stored value at 08:30 appears as 8:30 whatever its date.
    EdtDayTime->setTime(stored.isValid() ? stored.time() : QTime(0, 0));
    fillDayItems(kind, dayName.toString());
}

// Fills the day list for a weekly or monthly kind and leaves it empty for any other. An empty
// current day selects nothing, so a caller that wants a default must choose an index afterwards.
void TFrmOfficeLogInfo::fillDayItems(const QString &kind, const QString &current)
{
    EdtDAYNAME->clear();
    if (kind == kWeekly)
        EdtDAYNAME->addItems(WeekdayItems());
    else if (kind == kMonthly)
        EdtDAYNAME->addItems(MonthdayItems());
    else
        return;
    // A stored day that is no item ("32号") is shown and kept as it is.
    if (!current.isEmpty() && EdtDAYNAME->findText(current) < 0)
        EdtDAYNAME->addItem(current);
    EdtDAYNAME->setCurrentIndex(current.isEmpty() ? -1 : EdtDAYNAME->findText(current));
}

void TFrmOfficeLogInfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Returning here keeps the user's page and focus in that case.
    if (event->spontaneous())
        return;
    cxPageCtl->setCurrentIndex(0);
    keepProblemsInSight();
    focusFirstEditor();
}

// Several problems show whole however far the notes below are dragged up:
// the grid keeps its frame, its captions, three rows, the count below them and
// room for a scroll bar across (the rows' height is known once it is shown).
void TFrmOfficeLogInfo::keepProblemsInSight()
{
    constexpr int kProblemsShown = 3;
    widgets::DataGrid *grid = cxGridDBTableView2;
    // With no rows there is nothing to measure, so the default section height is used. At 24
    // pixels a row, the three rows add 72 to the minimum height.
    const int row = grid->model() && grid->model()->rowCount() > 0 ? grid->rowHeight(0)
                                                                    : grid->verticalHeader()->defaultSectionSize();
    grid->setMinimumHeight(2 * grid->frameWidth() + grid->horizontalHeader()->height() + kProblemsShown * row
                           + grid->footer()->sizeHint().height()
                           + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid));
}

void TFrmOfficeLogInfo::focusFirstEditor()
{
    if (EdtCLIENTNAME->isReadOnly())
        EdtLOGTYPENAME->setFocus(Qt::OtherFocusReason);
    else
        EdtCLIENTNAME->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- the schedule's change rules

void TFrmOfficeLogInfo::EdtISREMINDERPropertiesEditValueChanged()
{
    if (m_loading || Mode == ModeBrowse)
        return;
    const bool reminder = EdtISREMINDER->currentData().toInt() == 1;
    // Turning the reminder off empties the kind and day boxes and hides the panel. The row's own
    // kind and day are blanked later by writeSchedule.
    if (!reminder) {
        EdtDAYTYPE->setCurrentIndex(-1);
        EdtDAYNAME->clear();
        pnlIsReminder->setVisible(false);
        return;
    }
    pnlIsReminder->setVisible(true);
    // Choosing an index in code does not emit activated, so the kind's change rule does not run.
    // The editors for a one-time reminder are therefore shown and hidden by hand below.
    EdtDAYTYPE->setCurrentIndex(EdtDAYTYPE->findText(kOnce));
    EdtDAYNAME->setVisible(false);
    EdtDayTime->setVisible(false);
    EdtDayDateTime->setVisible(true);
    EdtDayDateTime->setDateTime(QDateTime::currentDateTime());
}

void TFrmOfficeLogInfo::EdtDAYTYPEPropertiesEditValueChanged()
{
    if (m_loading || Mode == ModeBrowse)
        return;
    const QString kind = EdtDAYTYPE->currentText();
    EditMainRow();
    // The yearly kind is not among the four offered, so it can be chosen here when the loaded
    // record brought it into the list.
    if (kind == kOnce || kind == kYearly) {
        EdtDAYNAME->setVisible(false);
        EdtDayTime->setVisible(false);
        EdtDayDateTime->setVisible(true);
        EdtDayDateTime->setDateTime(QDateTime::currentDateTime());
        return;
    }
    EdtDayDateTime->setVisible(false);
    EdtDayTime->setVisible(true);
    EdtDayTime->setTime(QTime::currentTime());
    EdtDAYNAME->setVisible(kind != kDaily);
    fillDayItems(kind, QString());
    // A weekly reminder starts on Monday, a monthly one on the 2nd.
    if (kind == kWeekly)
        EdtDAYNAME->setCurrentIndex(0);
    else if (kind == kMonthly)
        EdtDAYNAME->setCurrentIndex(1);
}

// ---------------------------------------------------------------- saving

void TFrmOfficeLogInfo::writeSchedule()
{
    data::MemTable *t = dtOfficeLogInfo;
    // With the reminder off, kind and day become empty text while DAYTIME keeps its value.
    if (t->value(QStringLiteral("ISREMINDER")).toInt() != 1) {
        t->setValue(QStringLiteral("DAYTYPE"), QString(""));
        t->setValue(QStringLiteral("DAYNAME"), QString(""));
        return;
    }
    const QString kind = EdtDAYTYPE->currentText();
    if (IsDatedKind(kind)) {
        // A yearly reminder keeps its date: the card shows and writes its full date and time.
        t->setValue(QStringLiteral("DAYTYPE"), kind);
        t->setValue(QStringLiteral("DAYNAME"), QString(""));
        t->setValue(QStringLiteral("DAYTIME"), EdtDayDateTime->dateTime());
    } else if (IsTimeOfDayKind(kind)) {
        t->setValue(QStringLiteral("DAYTYPE"), kind);
        // A daily reminder has no day. For weekly and monthly ones the item's text is stored, so
        // an unlisted day that was loaded goes back as it came.
        t->setValue(QStringLiteral("DAYNAME"), kind == kDaily ? QString("") : EdtDAYNAME->currentText());
        t->setValue(QStringLiteral("DAYTIME"), TimeOfDayValue(EdtDayTime->time()));
    }
    // Any other stored kind is left as it was.
}

void TFrmOfficeLogInfo::BeforeSave()
{
    writeSchedule();
}

void TFrmOfficeLogInfo::RecordSaved()
{
    // A log saved as new (another user deleted it meanwhile) took its problems
    // along under its new id: they are read as that log's from now on.
    const QString where = dtOffProblem->where();
    readProblemsOf(RecordID);
    if (dtOffProblem->where() == where)
        return;
    try {
        const data::ControlsDisabled off(dtOffProblem);
        dtOffProblem->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取疑难问题"), error, FailureAudience::Log);
    }
}

// ---------------------------------------------------------------- problems

bool TFrmOfficeLogInfo::hasProblemRow() const
{
    // The Insert state is tested as well, so that a row still being typed counts even if the table
    // reports itself empty.
    return dtOffProblem->isOpen()
        && (!dtOffProblem->isEmpty() || dtOffProblem->state() == data::MemTable::State::Insert);
}

// Binds the solution memo to DONE when a problem row appears and unbinds it when the last one
// goes. The DataField property itself records which of the two holds. If nothing changed the
// method returns early, so frequent table signals do not disturb the text being typed.
void TFrmOfficeLogInfo::followProblemRow()
{
    const bool bound = !EdtDONE->property("DataField").toString().isEmpty();
    const bool row = hasProblemRow();
    if (bound == row || !m_problemBinder)
        return;
    const widgets::ScopedFlag setting(m_settingSolution);
    if (!row) {
        // No problem to hold a solution: the memo shows none and keeps what is typed next.
        EdtDONE->setProperty("DataField", QString());
        // The memo is unbound before it is cleared, so that clearing it cannot be taken as an edit
        // of the problem's solution.
        m_problemBinder->rebind();
        EdtDONE->clear();
        return;
    }
    // The problem added takes the solution typed before it.
    const QString kept = EdtDONE->toPlainText();
    // Loose text goes to a row being inserted whose solution is still blank. Rows that merely came
    // from a read do not take it, and a solution already present is not overwritten. The value is
    // set before binding, so the refresh below shows it instead of wiping it.
    if (!kept.isEmpty() && dtOffProblem->state() == data::MemTable::State::Insert
        && dtOffProblem->value(QStringLiteral("DONE")).toString().isEmpty())
        dtOffProblem->setValue(QStringLiteral("DONE"), kept);
    EdtDONE->setProperty("DataField", QStringLiteral("DONE"));
    m_problemBinder->rebind();
    m_problemBinder->refresh();
    m_toldAddProblem = false;
}

void TFrmOfficeLogInfo::solutionTyped()
{
    // Concerns text typed by the user while no problem row exists. With a row present the memo is
    // bound, and the binder deals with the typing.
    if (m_settingSolution || m_loading || Mode == ModeBrowse || hasProblemRow() || !m_problemBinder)
        return;
    // Typing kept for a problem to come is typing the card holds: closing asks before it goes.
    EditMainRow();
    if (EdtDONE->toPlainText().isEmpty() || m_toldAddProblem)
        return;
    // Set before the box opens, so text changes that arrive meanwhile do not raise a second one.
    // It is lowered when a problem row takes the memo, or when a record without problems is
    // loaded.
    m_toldAddProblem = true;
    ShowWarning(QStringLiteral("请先添加疑难问题"));
}

bool TFrmOfficeLogInfo::BeforePost()
{
    // A solution typed without a problem would be lost by the save.
    if (hasProblemRow() || EdtDONE->toPlainText().trimmed().isEmpty())
        return true;
    ShowWarning(QStringLiteral("请先添加疑难问题"));
    BtnAddDetail->setFocus(Qt::OtherFocusReason);
    return false;
}

// Stores the log, then inserts a problem row under its ID and opens the first cell for typing. If
// the checks or the save fail, it returns before Mode, RecordID or the problem filter change, and
// no row is inserted.
void TFrmOfficeLogInfo::BtnAddDetailClick()
{
    const bool noRow =
        dtOfficeLogInfo->isEmpty() && dtOfficeLogInfo->state() != data::MemTable::State::Insert;
    if (Mode == ModeBrowse || !dtOfficeLogInfo->isOpen() || noRow)
        return;
    // The log is stored first: it passes the checks of 保存, or nothing is stored and the user is told why.
    if (!CheckInput())
        return;
    try {
        // The log is applied first, so a new log has its ID for the problem rows.
        const data::ControlsDisabled logOff(dtOfficeLogInfo);
        const data::ControlsDisabled problemsOff(dtOffProblem);
        // The row must be in edit before the documents and the schedule are written into it, and
        // both must be written before it is posted.
        if (dtOfficeLogInfo->state() == data::MemTable::State::Browse)
            dtOfficeLogInfo->edit();
        StoreDocuments();
        BeforeSave();
        PostIfEditing(dtOfficeLogInfo);
        // A problem still being typed is posted too, so that it is complete before another row is
        // inserted. The table list of the save below names the log alone.
        PostIfEditing(dtOffProblem);
        SaveTablesIn(SavingContext(), {dtOfficeLogInfo});
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("添加疑难问题"), error, FailureAudience::User);
        return;
    }
    // A new log now exists in the database, so the card goes on as a modification of it. RecordID
    // must be set before the problem filter is built from it.
    if (Mode == ModeAdd) {
        Mode = ModeModify;
        RecordID = dtOfficeLogInfo->value(QStringLiteral("ID")).toInt();
    }
    // A save reads the problems again: those of the log's new id.
    readProblemsOf(RecordID);
    MarkDocumentsStored();
    // The guards that disabled the controls ended with the try block, so this insert is seen by
    // followProblemRow, which binds the memo and hands over a solution typed beforehand.
    dtOffProblem->insert();
    dtOffProblem->setValue(QStringLiteral("OFFICEID"), dtOfficeLogInfo->value(QStringLiteral("ID")));
    // The new problem is typed at once.
    cxGridDBTableView2->editCurrentRow(QStringLiteral("PROBLEM"));
}

void TFrmOfficeLogInfo::BtnDelDetailClick()
{
    if (Mode == ModeBrowse || !dtOffProblem->isOpen() || dtOffProblem->isEmpty())
        return;
    // Asked before anything is touched, so answering no leaves a half-typed problem as it was.
    if (!ShowQuestion(QStringLiteral("您确认要删除当前问题明细吗？")))
        return;
    if (dtOffProblem->state() != data::MemTable::State::Browse)
        dtOffProblem->cancel();
    if (!dtOffProblem->isEmpty())
        dtOffProblem->deleteCurrent();
}

// ---------------------------------------------------------------- pickers

std::optional<TZKRDataInfo::Picked> TFrmOfficeLogInfo::pickLogType()
{
    return PickFromTree(QStringLiteral("办公类别"), QStringLiteral("LOGTYPE"), QStringLiteral("LOGTYPENAME"));
}

std::optional<TZKRDataInfo::Picked> TFrmOfficeLogInfo::pickClient()
{
    // The picker button is hidden for a preset customer, but Enter in the box still leads here, so
    // the same condition is tested again.
    if (EdtCLIENTNAME->isReadOnly() || (Mode == ModeAdd && PresetClient))
        return std::nullopt;
    // The picker answers the CLIENTID picked, or -1 for none.
    const std::optional<int> picked = RunClientPicker(EdtCLIENTNAME, this);
    // No answer from the picker leaves the customer as it is, which differs from the answer -1:
    // that one returns blank values and so clears the customer.
    if (!picked)
        return std::nullopt;
    // These stand for no customer: -1 for the numbers and empty text for the name and the state.
    // Their order must match the field names below, since the loop pairs the two lists by
    // position.
    QVariantList values{-1, QString(""), -1, -1, QString("")};
    if (*picked > 0) {
        data::MemTable found;
        if (OpenTableBySQL(QStringLiteral("SELECT CLIENTID, CLIENTNAME, CREATEUSER, CLIENTDEPT, CLIENTSTATE "
                                          "FROM CLIENTINFO WHERE CLIENTID = %1").arg(*picked),
                           &found) &&
            !found.isEmpty()) {
            values = {found.value(QStringLiteral("CLIENTID")), found.value(QStringLiteral("CLIENTNAME")),
                      found.value(QStringLiteral("CREATEUSER")), found.value(QStringLiteral("CLIENTDEPT")),
                      found.value(QStringLiteral("CLIENTSTATE"))};
        }
    }
    Picked client;
    const char *fields[] = {"CLIENTID", "CLIENTNAME", "CREATEUSER", "CLIENTDEPT", "CLIENTSTATE"};
    for (int i = 0; i < 5; ++i)
        client.fields.append({QLatin1String(fields[i]), values[i]});
    return client;
}

} // namespace zelkor::client
