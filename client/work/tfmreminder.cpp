// The set-reminder dialog.
#include "client/work/tfmreminder.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/layout/inputrefusals.h"
#include "client/work/reminderschedule.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datetimeeditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelkor::client {

using namespace work;

// Edits one OFFICELOGINFO row as a reminder: the plain fields go through a data binder, the
// schedule is carried by hand between the row and a radio group with its editors. The constructor
// builds the widgets; the caller sets Mode, RecordID and PresetClient before InitForm, which makes
// the binder and loads the row. showStoredSchedule turns DAYTYPE, DAYNAME and DAYTIME into a
// checked kind with its editor values, and writeSchedule goes the other way on save. The kind
// number 0 to 4 ties it together as button id, index into ReminderKinds and switch case.
Tfmreminder::Tfmreminder(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("fmreminder"));
    setWindowTitle(QStringLiteral("设置提醒"));
    setBorderStyle(BorderStyle::Dialog);
    dtOfficeLogInfo = RemoteTable(this, "dtOfficeLogInfo", QStringLiteral("OFFICELOGINFO"));
    dtOfficeLogInfo->setParam(QStringLiteral("ID"), 0);
    buildUi();
}

void Tfmreminder::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    EdtLOGTYPENAME = FieldEditor<QLineEdit>(this, "LOGTYPENAME");
    // Not typed by hand: Btn_EdtLOGTYPENAMEClick sets the name together with its LOGTYPE code, so
    // the two stay a pair.
    EdtLOGTYPENAME->setReadOnly(true);
    Btn_EdtLOGTYPENAME = new QPushButton(QStringLiteral("…"), this);
    Btn_EdtLOGTYPENAME->setObjectName(QStringLiteral("Btn_EdtLOGTYPENAME"));
    Btn_EdtLOGTYPENAME->setToolTip(QStringLiteral("选择日志类别"));
    Btn_EdtLOGTYPENAME->setMaximumWidth(28);
    EdtCREATETIME = FieldEditor<QLineEdit>(this, "CREATETIME");
    EdtCREATETIME->setReadOnly(true);
    EdtSUBJECT = FieldEditor<QLineEdit>(this, "SUBJECT");
    EdtSUBJECT->setMaxLength(200);
    auto *category = new QHBoxLayout;
    category->addWidget(EdtLOGTYPENAME, 1);
    category->addWidget(Btn_EdtLOGTYPENAME);
    fields->addWidget(new QLabel(QStringLiteral("日志类别："), this), 0, 0);
    fields->addLayout(category, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("创建时间："), this), 1, 0);
    fields->addWidget(EdtCREATETIME, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("事件："), this), 2, 0);
    fields->addWidget(EdtSUBJECT, 2, 1);
    layout->addLayout(fields);

    // One line per kind: its radio button and its editors.
    cxRadioGroup1 = new QButtonGroup(this);
    cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
    const auto dateTime = [this](const char *name) {
        auto *edit = new widgets::DateTimeEditor(widgets::DateTimeEditor::Kind::DateTime, this);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd H:mm:ss"));
        return edit;
    };
    const auto time = [this](const char *name) {
        auto *edit = new widgets::DateTimeEditor(widgets::DateTimeEditor::Kind::Time, this);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(QStringLiteral("H:mm"));
        return edit;
    };
    const auto combo = [this](const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    cxDateEdit1 = dateTime("cxDateEdit1");
    cxTimeEdit2 = time("cxTimeEdit2");
    cxComboBox3 = combo("cxComboBox3");
    cxTimeEdit3 = time("cxTimeEdit3");
    cxComboBox4 = combo("cxComboBox4");
    cxTimeEdit4 = time("cxTimeEdit4");
    cxDateEdit5 = dateTime("cxDateEdit5");
    // Entry i holds the editors of kind i. The loop below takes editors[i] for each word of
    // ReminderKinds, so both lists must keep the same length and order.
    const QList<QList<QWidget *>> editors{{cxDateEdit1}, {cxTimeEdit2}, {cxComboBox3, cxTimeEdit3},
                                          {cxComboBox4, cxTimeEdit4}, {cxDateEdit5}};
    auto *kinds = new QGridLayout;
    const QStringList words = ReminderKinds();
    for (int i = 0; i < words.size(); ++i) {
        auto *radio = new QRadioButton(words[i], this);
        radio->setObjectName(QStringLiteral("cxRadioGroup1Item%1").arg(i));
        // The id is the kind number that checkedId answers later, or -1 while no button is
        // checked.
        cxRadioGroup1->addButton(radio, i);
        kinds->addWidget(radio, i, 0);
        // Column 0 is the radio button. The weekly line, for example, puts cxComboBox3 in column 1
        // and cxTimeEdit3 in column 2, which leaves column 3 empty to take the spare width.
        int column = 1;
        for (QWidget *editor : editors[i])
            kinds->addWidget(editor, i, column++);
    }
    kinds->setColumnStretch(3, 1);
    layout->addLayout(kinds);
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    resize(460, 330);

    // idClicked follows a click but not setChecked, so showing a stored schedule does not
    // overwrite its time with the present one.
    connect(cxRadioGroup1, &QButtonGroup::idClicked, this, Guarded([this](int id) { cxRadioGroup1Click(id); }));
    connect(Button1, &QPushButton::clicked, this, [this] { RunAction([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_EdtLOGTYPENAME, &QPushButton::clicked, this, [this] { RunAction([this] { Btn_EdtLOGTYPENAMEClick(); }); });
    prIniFrm();
}

// Clears before filling, so a further call does not double the items; it also drops a day that
// selectDay had appended.
void Tfmreminder::prIniFrm()
{
    cxComboBox3->clear();
    cxComboBox3->addItems(WeekdayItems());
    cxComboBox4->clear();
    cxComboBox4->addItems(MonthdayItems());
}

// May be called again on the same form: the binder is made the first time only, while the row is
// loaded on each call from the Mode and RecordID then set.
void Tfmreminder::InitForm()
{
    if (!m_binder) {
        m_binder = new widgets::DataBinder(dtOfficeLogInfo, this, this);
        TellBinderRefusals(m_binder);
    }
    const data::ControlsDisabled off(dtOfficeLogInfo);
    LoadRecord();
}

// Mode 1 opens the table and starts a new row in it; modes 2 and 3 show the row of RecordID. A
// failed read is reported, not thrown on, and the form then shows whatever the table has, down to
// no schedule at all.
void Tfmreminder::LoadRecord()
{
    const bool browse = Mode == 3;
    Btn_EdtLOGTYPENAME->setVisible(!browse);
    cxComboBox3->setEnabled(!browse);
    Button1->setEnabled(!browse);
    // Closed first, so that the open below reads with the new ID and not the rows of the one
    // before.
    dtOfficeLogInfo->close();
    dtOfficeLogInfo->setParam(QStringLiteral("ID"), RecordID);
    try {
        dtOfficeLogInfo->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取提醒"), error, FailureAudience::Log);
    }
    if (Mode == 1 && dtOfficeLogInfo->isOpen()) {
        const QDateTime now = QDateTime::currentDateTime();
        dtOfficeLogInfo->insert();
        // The start and end times share one instant of the local clock, while the creation time is
        // asked of the server. ISREMINDER 1 matters later: Button1Click checks and writes the
        // schedule only for such rows.
        const QList<std::pair<const char *, QVariant>> defaults{
            {"USERID", OperData->OperID},      {"USERNAME", OperData->OperName},
            {"DEPTID", OperData->DeptID},      {"DEPTNAME", OperData->DeptName},
            {"CREATETIME", GetServerTimeText()}, {"STARTTIME", now},
            {"ENDTIME", now},                  {"PROCSTATE", 0},
            {"ISREMINDER", 1}};
        for (const auto &[field, value] : defaults)
            dtOfficeLogInfo->setValue(QLatin1String(field), value);
        // Only keys the caller put into PresetClient are copied; a missing one leaves its field as
        // the insert made it.
        for (const char *field : {"CLIENTID", "CLIENTNAME", "CREATEUSER", "CLIENTDEPT", "CLIENTSTATE"})
            if (PresetClient.contains(QLatin1String(field)))
                dtOfficeLogInfo->setValue(QLatin1String(field), PresetClient.value(QLatin1String(field)));
    }
    // There is no binder yet if this runs before InitForm. The refresh comes after the defaults,
    // so that the bound editors show them.
    if (m_binder) {
        m_binder->setReadOnly(browse);
        m_binder->refresh();
    }
    showStoredSchedule();
}

// An empty day clears the selection. For "32号" findText first gives -1, the text is appended, and
// the second findText finds it as the last item.
void Tfmreminder::selectDay(QComboBox *combo, const QString &day)
{
    // A stored day that is no item ("32号") is shown and kept as it is.
    if (!day.isEmpty() && combo->findText(day) < 0)
        combo->addItem(day);
    combo->setCurrentIndex(day.isEmpty() ? -1 : combo->findText(day));
}

// Without a row, or with a DAYTYPE that is no known kind, index is -1 and no button ends up
// checked. The editors of the kinds not stored keep the values they had.
void Tfmreminder::showStoredSchedule()
{
    const bool hasRow = dtOfficeLogInfo->isOpen() && !dtOfficeLogInfo->isEmpty();
    const QString kind = hasRow ? dtOfficeLogInfo->value(QStringLiteral("DAYTYPE")).toString() : QString();
    const QString day = hasRow ? dtOfficeLogInfo->value(QStringLiteral("DAYNAME")).toString() : QString();
    const QDateTime stored = hasRow ? dtOfficeLogInfo->value(QStringLiteral("DAYTIME")).toDateTime() : QDateTime();
    const int index = int(ReminderKinds().indexOf(kind));
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // all are cleared and set again before one is checked.
    cxRadioGroup1->setExclusive(false);
    for (QAbstractButton *button : cxRadioGroup1->buttons())
        button->setChecked(false);
    cxRadioGroup1->setExclusive(true);
    if (index < 0)
        return;
    cxRadioGroup1->button(index)->setChecked(true);
    // Without a valid DAYTIME the kinds with a time of day start at 0:00, while kinds 0 and 4,
    // which hold a full date, take the present moment.
    const QTime timeOfDay = stored.isValid() ? stored.time() : QTime(0, 0);
    switch (index) {
    case 0: cxDateEdit1->setDateTime(stored.isValid() ? stored : QDateTime::currentDateTime()); break;
    case 1: cxTimeEdit2->setTime(timeOfDay); break;
    case 2: selectDay(cxComboBox3, day); cxTimeEdit3->setTime(timeOfDay); break;
    case 3: selectDay(cxComboBox4, day); cxTimeEdit4->setTime(timeOfDay); break;
    case 4: cxDateEdit5->setDateTime(stored.isValid() ? stored : QDateTime::currentDateTime()); break;
    }
}

widgets::DateTimeEditor *Tfmreminder::kindEditor(int kind) const
{
    switch (kind) {
    case 0: return cxDateEdit1;
    case 1: return cxTimeEdit2;
    // The weekly and monthly kinds answer their time editor, not the combo with the day.
    case 2: return cxTimeEdit3;
    case 3: return cxTimeEdit4;
    case 4: return cxDateEdit5;
    // Reached with -1 from checkedId when no kind is chosen; the callers test for null.
    default: return nullptr;
    }
}

// Each click puts the present time into the kind's editor, replacing what stood there, and leaves
// the day combos alone. At 14:37:52 the daily editor gets 14:37:00, while the editors with a full
// date keep the seconds.
void Tfmreminder::cxRadioGroup1Click(int kind)
{
    const QDateTime now = QDateTime::currentDateTime();
    // A time of day to the minute, as the editors show it.
    const QTime minute(now.time().hour(), now.time().minute());
    switch (kind) {
    case 0: cxDateEdit1->setDateTime(now); break;
    case 1: cxTimeEdit2->setTime(minute); break;
    case 2: cxTimeEdit3->setTime(minute); break;
    case 3: cxTimeEdit4->setTime(minute); break;
    case 4: cxDateEdit5->setDateTime(now); break;
    }
    // On into the kind's editor, its text selected: what is typed replaces it.
    if (widgets::DateTimeEditor *editor = kindEditor(kind); editor && editor->isEnabled()) {
        editor->setFocus(Qt::OtherFocusReason);
        editor->selectAll();
    }
}

void Tfmreminder::Btn_EdtLOGTYPENAMEClick()
{
    if (Mode == 3 || !dtOfficeLogInfo->isOpen())
        return;
    QString names, codes;
    SelectFromTree(QStringLiteral("办公类别"), names, codes);
    // No code means nothing was picked; leaving here keeps the row out of the edit state.
    if (codes.isEmpty())
        return;
    // A row still being inserted or edited takes the values as it is; one that is only browsed
    // must enter the edit state first.
    if (dtOfficeLogInfo->state() == data::MemTable::State::Browse)
        dtOfficeLogInfo->edit();
    dtOfficeLogInfo->setValue(QStringLiteral("LOGTYPE"), codes);
    dtOfficeLogInfo->setValue(QStringLiteral("LOGTYPENAME"), names);
}

// Writes the chosen kind's schedule; false when no kind is chosen (nothing written).
bool Tfmreminder::writeSchedule()
{
    const int kind = cxRadioGroup1->checkedId();
    if (kind < 0)
        return false;
    data::MemTable *t = dtOfficeLogInfo;
    t->setValue(QStringLiteral("DAYTYPE"), ReminderKinds().at(kind));
    // Every case writes both DAYNAME and DAYTIME, so a weekday chosen earlier does not outlast a
    // change to another kind.
    switch (kind) {
    case 0:
        t->setValue(QStringLiteral("DAYNAME"), QString(""));
        t->setValue(QStringLiteral("DAYTIME"), cxDateEdit1->dateTime());
        break;
    case 1:
        t->setValue(QStringLiteral("DAYNAME"), QString(""));
        t->setValue(QStringLiteral("DAYTIME"), TimeOfDayValue(cxTimeEdit2->time()));
        break;
    case 2:
        t->setValue(QStringLiteral("DAYNAME"), cxComboBox3->currentText());
        t->setValue(QStringLiteral("DAYTIME"), TimeOfDayValue(cxTimeEdit3->time()));
        break;
    case 3:
        t->setValue(QStringLiteral("DAYNAME"), cxComboBox4->currentText());
        t->setValue(QStringLiteral("DAYTIME"), TimeOfDayValue(cxTimeEdit4->time()));
        break;
    default:
        t->setValue(QStringLiteral("DAYNAME"), QString(""));
        t->setValue(QStringLiteral("DAYTIME"), cxDateEdit5->dateTime());
        break;
    }
    return true;
}

// Checks the typed time, writes the schedule into the row, posts it and sends it to the server.
// The dialog stays open on success and on failure.
void Tfmreminder::Button1Click()
{
    data::MemTable *t = dtOfficeLogInfo;
    // A table in the Insert state passes even if it reports itself empty, since the new row may
    // not be posted yet.
    if (Mode == 3 || !t->isOpen() || (t->isEmpty() && t->state() != data::MemTable::State::Insert))
        return;
    // A time typed wrong into the chosen kind's editor is named, not saved as the time before it.
    const int kind = cxRadioGroup1->checkedId();
    // Runs before anything is written, so a refusal leaves the row untouched. With no kind chosen
    // there is no editor to check. The name given for a wrong daily time is 每天提醒.
    if (widgets::DateTimeEditor *editor = kindEditor(kind);
        editor && t->value(QStringLiteral("ISREMINDER")).toInt() == 1 &&
        RefuseInvalidDateTexts({editor}, [this, kind](widgets::DateTimeEditor *) {
            return cxRadioGroup1->button(kind)->text() + QStringLiteral("提醒");
        }))
        return;
    try {
        if (t->value(QStringLiteral("ISREMINDER")).toInt() == 1) {
            if (t->state() == data::MemTable::State::Browse)
                t->edit();
            // With no kind chosen this writes nothing, and the other fields are saved with the
            // schedule the row already had.
            writeSchedule();
        }
        // The edit must be closed into the row before the table is handed over for saving.
        PostIfEditing(t);
        // Ends with the try block, also when the save throws, so the controls are live again
        // before a message is shown.
        const data::ControlsDisabled off(t);
        SaveTablesIn(SaveContext(this), {t});
    } catch (const std::exception &error) {
        // What was typed stays, to be saved again.
        ReportFailure(QStringLiteral("保存提醒"), error, FailureAudience::Log);
        // The lost connection asks alone; 是 logs in and saves again.
        if (!OfferLogInAgain(error))
            ShowWarning(QStringLiteral("保存失败，请检查后重试！"));
        // Mode and RecordID stay as they were, so a failed add is still an add at the next 保存.
        return;
    }
    // The first successful add turns the form into an edit of the row just stored, so a later
    // LoadRecord reads that row and does not start another.
    if (Mode == 1) {
        Mode = 2;
        RecordID = t->value(QStringLiteral("ID")).toInt();
    }
    ShowMsg(QStringLiteral("保存成功"), 1);
}

} // namespace zelkor::client
