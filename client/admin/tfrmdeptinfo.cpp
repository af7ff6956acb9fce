// The department dialog.
#include "client/admin/tfrmdeptinfo.h"

#include "client/admin/adminsql.h"
#include "client/admin/toolbutton.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/layout/inputrefusals.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/pinyin.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// Shows, adds and edits one department in a table passed in by the caller. The first show runs
// OpenRecord, which uses the mode and ids set beforehand to insert a row or find one, then fills
// the editors through the binder. Editing the name generates the codes; SaveDept checks the boxes,
// posts the row and sends it. The steps depend on the table's state: moving is refused while a row
// is being edited, and reject() asks before dropping edited or unsent data. This length is used
// for generated codes.
constexpr int kCodeSize = 20;

} // namespace

QString TFrmDeptInfo::CodeOfName(const QString &name)
{
    // Passes 20, the same number CheckInput allows for the code and the mnemonic, so the two
    // should change together.
    return GetPYCode(name, 0, kCodeSize);
}

TFrmDeptInfo::TFrmDeptInfo(data::MemTable *table, QWidget *parent)
    : AdminForm(QStringLiteral("TFrmDeptInfo"), QStringLiteral("部门信息"), Kind::Dialog, 0, parent), m_table(table)
{
    buildUi();
}

void TFrmDeptInfo::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    QToolBar *bar = NewWindowToolBar(this);
    tbPrior = AddAdminToolButton(bar, "tbPrior", QStringLiteral(" 上一条 "), "go-previous", QKeySequence(Qt::Key_F2),
                                 this, [this] { tbPriorClick(); });
    tbNext = AddAdminToolButton(bar, "tbNext", QStringLiteral(" 下一条 "), "go-next", QKeySequence(Qt::Key_F3),
                                this, [this] { tbNextClick(); });
    tbAddNew = AddAdminToolButton(bar, "tbAddNew", QStringLiteral("继续新增(&N)"), "list-add", QKeySequence(Qt::CTRL | Qt::Key_N),
                                  this, [this] { tbAddNewClick(); });
    tbSave = AddAdminToolButton(bar, "tbSave", QStringLiteral(" 保存(&S) "), "document-save", QKeySequence(Qt::CTRL | Qt::Key_S),
                                this, [this] { tbSaveClick(); });
    tbClose = AddAdminToolButton(bar, "tbClose", QStringLiteral(" 关闭(&Q) "), "window-close", QKeySequence(Qt::CTRL | Qt::Key_Q),
                                 this, [this] { close(); });
    layout->addWidget(bar);

    auto *grid = new QGridLayout;
    const auto edit = [this](const char *name, const char *field) {
        return BoundEditor<QLineEdit>(this, QLatin1String(name), QLatin1String(field));
    };
    cxName = edit("cxName", "DEPTNAME");
    cxCode = edit("cxCode", "DEPTNO");
    cxPYM = edit("cxPYM", "DEPTPYM");
    cxManager = edit("cxManager", "DEPTMANAGER");
    cxPhone = edit("cxPhone", "DEPTPHONE");
    cxMember = edit("cxMember", "DEPTMEMBER");
    // The star also accepts an empty text, so the number may be left out: "12" and "" pass, "1a"
    // does not.
    cxMember->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), cxMember));
    // Not bound to a field, because the record holds the parent's id while this box shows the
    // parent's code; showParentCode fills it.
    cxPrtCode = NewNamed<QLineEdit>("cxPrtCode", this);
    cxPrtCode->setReadOnly(true);
    const QList<std::pair<QString, QLineEdit *>> cells = {
        {QStringLiteral("*名称"), cxName},     {QStringLiteral("*代码"), cxCode},
        {QStringLiteral("助记码"), cxPYM},     {QStringLiteral("上级代码"), cxPrtCode},
        {QStringLiteral("负责人"), cxManager}, {QStringLiteral("部门电话"), cxPhone},
        {QStringLiteral("部门人数"), cxMember},
    };
    int row = 0;
    for (int i = 0; i < cells.size(); ++i) {
        // Two label and editor pairs share a row. Cell 2 goes to row 1, columns 0 and 1; cell 3
        // goes to row 1, columns 2 and 3.
        grid->addWidget(new QLabel(cells[i].first, this), row, (i % 2) * 2);
        grid->addWidget(cells[i].second, row, (i % 2) * 2 + 1);
        if (i % 2 == 1)
            ++row;
    }
    // Seven cells end with index 6 alone in row 3, where the loop does not advance, so this step
    // gives row 4. With an even number of cells the loop would already have moved on.
    ++row;
    for (int i = 1; i <= 5; ++i) {
        // The temporary byte arrays live until the end of this statement, long enough for the
        // call; a pointer to them kept in a variable would dangle.
        QLineEdit *extra = edit(QStringLiteral("cxEXFIELD%1").arg(i).toLatin1().constData(),
                                QStringLiteral("DEPTEXFIELD%1").arg(i).toLatin1().constData());
        cxExFields << extra;
        const int at = i - 1;
        // The five extra fields fill rows 4, 4, 5, 5 and 6, which is why row grows by 3 afterwards
        // and the note lands in row 7.
        grid->addWidget(new QLabel(QStringLiteral("扩展字段%1").arg(i), this), row + at / 2, (at % 2) * 2);
        grid->addWidget(extra, row + at / 2, (at % 2) * 2 + 1);
    }
    row += 3;
    cxNOTE = edit("cxNOTE", "DEPTNOTE");
    grid->addWidget(new QLabel(QStringLiteral("备注"), this), row, 0);
    // Spans columns 1 to 3, so the note is as wide as the fields above it.
    grid->addWidget(cxNOTE, row, 1, 1, 3);
    layout->addLayout(grid);
    cxNOTE->installEventFilter(this);
    cxCode->installEventFilter(this);

    m_binder = new widgets::DataBinder(m_table, this, this);
    connect(m_binder, &widgets::DataBinder::fieldEdited, this, Guarded(this, &TFrmDeptInfo::nameEdited));
    TellBinderRefusals(m_binder);

}

void TFrmDeptInfo::FirstShow()
{
    if (!OpenRecord()) {
        // This runs while the dialog is still being shown, so the closing is queued until control
        // returns to the event loop. The base class is called directly, which skips the question
        // about unsaved data.
        QMetaObject::invokeMethod(this, [this] { TZKRForm::reject(); }, Qt::QueuedConnection);
        return;
    }
    cxName->setFocus();
}

bool TFrmDeptInfo::OpenRecord()
{
    try {
        // Lives only inside the try block, so the controls are back before the binder is refreshed
        // below.
        const data::ControlsDisabled off(m_table);
        if (!m_table->isOpen())
            m_table->open();
        if (m_mode == ModeAdd) {
            m_table->insert();
            // The parent is written into the new row at once, because showParentCode reads it from
            // the row and no editor here can set it.
            m_table->setValue(QStringLiteral("DEPTPARENT"), m_parentId);
        } else if (!m_table->locate({QStringLiteral("DEPTID")}, {m_deptId})) {
            // The record can be gone although the caller still had its id; returning false makes
            // FirstShow close the dialog.
            ShowWarning(QStringLiteral("该部门已不存在，请刷新后重试！"));
            return false;
        }
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("打开部门信息"), e, FailureAudience::User);
        return false;
    }
    // Viewing locks the editors and hides both saving buttons. The hidden tbAddNew also stops
    // eventFilter from starting a new department when the note is left.
    const bool viewing = m_mode == ModeView;
    m_binder->setReadOnly(viewing);
    tbAddNew->setVisible(!viewing);
    tbSave->setVisible(!viewing);
    // The record changed while the controls were disabled, so the editors are filled explicitly
    // here.
    m_binder->refresh();
    showParentCode();
    return true;
}

void TFrmDeptInfo::showParentCode()
{
    // The box is captioned 上级代码: the parent's code, as the tree's 部门编码 column shows it.
    const int parent = m_table->value(QStringLiteral("DEPTPARENT")).toInt();
    // The id was converted to an integer, so only a number can enter the SQL text. A null answer
    // leaves the box empty.
    const QVariant code = ReadSingleValue(QStringLiteral(" Select DEPTNO From DEPTINFO Where DEPTID = %1").arg(parent));
    cxPrtCode->setText(code.isNull() ? QString() : code.toString());
}

void TFrmDeptInfo::nameEdited(const QString &field)
{
    // Edits of other fields stop here, so a code typed by hand stays until the name is edited
    // again, which replaces it.
    if (field.compare(QLatin1String("DEPTNAME"), Qt::CaseInsensitive) != 0 || m_mode == ModeView)
        return;
    try {
        const QString code = CodeOfName(m_table->value(QStringLiteral("DEPTNAME")).toString());
        // One generated code serves both fields: "HDGS" is stored as "hdgs" in DEPTNO and as
        // "HDGS" in DEPTPYM.
        m_table->setValue(QStringLiteral("DEPTNO"), code.toLower());
        m_table->setValue(QStringLiteral("DEPTPYM"), code.toUpper());
    } catch (const std::exception &e) {
        // Logged only, so typing the name is not interrupted. The codes can still be entered by
        // hand, and CheckInput refuses an empty DEPTNO.
        ReportFailure(QStringLiteral("生成部门代码"), e, FailureAudience::Log);
    }
    // Read back from the table instead of from the generated code, so the boxes show what the row
    // holds even if one of the writes failed.
    cxCode->setText(m_table->value(QStringLiteral("DEPTNO")).toString());
    cxPYM->setText(m_table->value(QStringLiteral("DEPTPYM")).toString());
}

bool TFrmDeptInfo::CheckInput()
{
    // Blanks alone count as empty. The first problem found ends the check with the cursor in the
    // box concerned.
    if (cxName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("%1 不能为空！").arg(QStringLiteral("部门名称")));
        cxName->setFocus();
        return false;
    }
    if (cxCode->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("%1 不能为空！").arg(QStringLiteral("部门编码")));
        cxCode->setFocus();
        return false;
    }
    // Lengths are checked on the text as typed, including blanks at the ends. DEPTMEMBER is not in
    // this list; its validator restricts it to digits.
    QList<TextLimit> limits = {{QStringLiteral("部门名称"), cxName->text(), 100},
                               {QStringLiteral("部门编码"), cxCode->text(), 20},
                               {QStringLiteral("助记码"), cxPYM->text(), 20},
                               {QStringLiteral("负责人"), cxManager->text(), 50},
                               {QStringLiteral("部门电话"), cxPhone->text(), 20},
                               {QStringLiteral("备注"), cxNOTE->text(), 2000}};
    for (int i = 0; i < cxExFields.size(); ++i)
        limits.append({QStringLiteral("扩展字段%1").arg(i + 1), cxExFields[i]->text(), 200});
    return TextsFit(limits);
}

bool TFrmDeptInfo::editing() const
{
    // An inserted row counts as being edited even before anything is typed into it.
    const auto state = m_table->state();
    return state == data::MemTable::State::Edit || state == data::MemTable::State::Insert;
}

bool TFrmDeptInfo::SaveDept(bool showNotice)
{
    if (!CheckInput())
        return false;
    try {
        const data::ControlsDisabled off(m_table);
        // After a failed save the row is already posted, so a second attempt skips this step and
        // goes straight to sending.
        if (editing())
            m_table->post();
        SaveTablesIn(SaveContext(this), {m_table});
    } catch (const std::exception &e) {
        // The typed values stay (posted, not yet sent), so saving again retries.
        ReportSaveFailure(SaveContext(this), QStringLiteral("保存部门信息"), e, QStringLiteral("保存失败！请检查后重试！"), QStringLiteral("部门"));
        return false;
    }
    // A department added here had no id in m_deptId before, so the id is taken from the table
    // after the save.
    m_deptId = m_table->value(QStringLiteral("DEPTID")).toInt();
    if (showNotice)
        ShowMsg(QStringLiteral("保存成功！"), 1);
    return true;
}

void TFrmDeptInfo::move(bool forward)
{
    // Leaving the row now would mix up its unsaved input with the move. In add mode the inserted
    // row is refused here as well until it is saved.
    if (editing()) {
        ShowMsg(forward ? QStringLiteral("当前部门数据还没有保存，请先保存当前部门信息后再查看下一条记录！")
                        : QStringLiteral("当前部门数据还没有保存，请先保存当前部门信息后再查看上一条记录！"),
                1);
        return;
    }
    if (!m_table->isOpen() || m_table->isEmpty())
        return;
    {
        // The inner braces end this guard before the binder is refreshed below.
        const data::ControlsDisabled off(m_table);
        forward ? m_table->next() : m_table->prior();
    }
    m_deptId = m_table->value(QStringLiteral("DEPTID")).toInt();
    m_binder->refresh();
    showParentCode();
}

void TFrmDeptInfo::tbPriorClick()
{
    move(false);
}

void TFrmDeptInfo::tbNextClick()
{
    move(true);
}

void TFrmDeptInfo::tbAddNewClick()
{
    // A failed save stops here, so the typed department stays in the dialog and no new row is
    // begun.
    if (!SaveDept(false))
        return;
    // The mode makes OpenRecord insert a row under m_parentId instead of locating the department
    // just saved.
    m_mode = ModeAdd;
    if (OpenRecord())
        cxName->setFocus();
}

// Closes through the base class, past the question in reject(), because a successful save leaves
// nothing to ask about.
void TFrmDeptInfo::tbSaveClick()
{
    // A failed save keeps the dialog open with the typed values.
    if (SaveDept(true))
        TZKRForm::reject();
}

void TFrmDeptInfo::reject()
{
    // Two kinds of unsaved data count: a row still being edited, and a row that was posted but
    // whose sending failed.
    if (editing() || m_table->hasPendingChanges()) {
        if (!ShowQuestion(QStringLiteral("当前部门信息还未保存，关闭窗口后数据不被保存，是否继续？")))
            return;
        // The open edit is cancelled first, then the posted changes are taken back; cancelling the
        // edit alone would leave a row from a failed save in the table.
        if (editing())
            m_table->cancel();
        m_table->cancelPendingChanges();
    }
    // Undoes the lock that OpenRecord sets for viewing.
    m_binder->setReadOnly(false);
    TZKRForm::reject();
}

void TFrmDeptInfo::codeBoxEvent(QEvent *event)
{
    // The code the name gave is selected when the box is entered, so that a
    // code typed there replaces it instead of being added to it ("hdgs01").
    // Entered by a click, the selection comes when the click is over: the
    // press itself places the cursor.
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Coming back from a context menu or another window leaves cursor and selection as they
        // were; a way in such as Tab selects the code at once.
        if (reason == Qt::MouseFocusReason)
            m_selectCodeAfterClick = true;
        else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            cxCode->selectAll();
        break;
    }
    case QEvent::MouseButtonRelease:
        // Text selected by dragging during that first click is kept.
        if (m_selectCodeAfterClick && !cxCode->hasSelectedText())
            cxCode->selectAll();
        // Cleared after the first release, so a second click in the same visit places the cursor
        // normally.
        m_selectCodeAfterClick = false;
        break;
    case QEvent::FocusOut:
        // Leaving the box before the release must not let a later click select everything.
        m_selectCodeAfterClick = false;
        break;
    default:
        break;
    }
}

bool TFrmDeptInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxCode)
        codeBoxEvent(event);
    // Leaving the note goes on to the next new department while that button shows.
    if (watched == cxNOTE && event->type() == QEvent::FocusOut && tbAddNew->isVisible() && isVisible()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only a move by Tab, Shift+Tab or mouse counts, so switching to another window does not
        // save. The action is queued because it can show messages and move the focus, which should
        // not happen in the middle of this focus change.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
            QMetaObject::invokeMethod(this, [this] { RunAction([this] { tbAddNewClick(); }); }, Qt::QueuedConnection);
    }
    // The event is still passed on, so both boxes handle their focus and mouse events as usual.
    return AdminForm::eventFilter(watched, event);
}

} // namespace zelkor::client
