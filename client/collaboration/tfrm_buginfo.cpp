// The bug card.
#include "client/collaboration/tfrm_buginfo.h"

#include "client/collaboration/tfrm_show.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/forms/cardgrid.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/handover/assigneetransfer.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/richtexteditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace zelkor::client {

namespace {

constexpr int kBugCardForm = 5008;
// The measures of the field panel. Editors are placed by column and row, and the controls
// positioned by hand compute from the same steps and widths, so a change here moves them together.
constexpr CardGrid kBugGrid{70, 160, 245, 30};

// The blob of each document, in loading order.
const char *const kDocumentFields[] = {"BUGDETAILOLD", "BUGDETAIL", "BUGFLOW", "BUGRETURN1", "BUGRETURN2"};

// Turns a double click on a widget into a call of the handler. It becomes a child of the watched
// widget and is deleted with it, which is why buildPages can create one with new and keep no
// pointer.
class DoubleClickRunner : public QObject
{
public:
    DoubleClickRunner(QWidget *watched, std::function<void()> handler) : QObject(watched), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            RunAction(m_handler);
        // The base class answers false, so the double click still reaches the widget after the
        // handler has run.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

} // namespace

// The tables come before buildUi because the history pages attach their grids to them. dtBugInfo
// holds the bug being edited, dtBUGDETAIL its history, which addHistoryRow also writes, and
// dtBugFlowSteps is a local table that openHistory fills from a query for display.
TFrm_Buginfo::TFrm_Buginfo(QWidget *parent)
    : TZKRDataInfo(parent, "Frm_Buginfo", kBugCardForm, QStringLiteral("BUG信息"))
{
    dtBugInfo = MainRemoteTable("dtBugInfo", QStringLiteral("BUGINFO"), QStringLiteral("ID"));
    dtBUGDETAIL = RemoteTable(this, "dtBUGDETAIL", QStringLiteral("BUGDETAIL"));
    dtBugFlowSteps = new data::MemTable(this);
    dtBugFlowSteps->setObjectName(QStringLiteral("dtBugFlowSteps"));
    // The row's values are handed over by reference, so what prepareSavedAsNew changes in them
    // goes into the record about to be stored.
    dtBugInfo->setNewRecordPreparer([this](data::Row &values) { prepareSavedAsNew(values); });
    buildUi();
}

// ---------------------------------------------------------------- the look

void TFrm_Buginfo::buildUi()
{
    NotOffered({tbAddCopy, tbSaveAdd});
    buildFields();
    buildPages(cxNormal);
    buildHistory();

    // 研发确认, 财务确认, 领导确认 on the tool bar; 提交人确认 in the drop-down of 研发确认.
    dxBarLargeButton2 = new QAction(QIcon::fromTheme(QStringLiteral("dialog-ok-apply")), QStringLiteral("研发确认"), this);
    dxBarLargeButton4 = new QAction(QIcon::fromTheme(QStringLiteral("dialog-ok-apply")), QStringLiteral("财务确认"), this);
    dxBarLargeButton3 = new QAction(QIcon::fromTheme(QStringLiteral("dialog-ok-apply")), QStringLiteral("领导确认"), this);
    auto *menu = new QMenu(this);
    dxBarButton1 = menu->addAction(QStringLiteral("提交人确认"));
    dxBarLargeButton2->setMenu(menu);
    // Each action is inserted directly before tbClose, so they end up in the order listed here,
    // with the close button after them.
    for (QAction *action : {dxBarLargeButton2, dxBarLargeButton4, dxBarLargeButton3})
        dxBarManager1Bar1->insertAction(tbClose, action);
    // The bar has a button for the action only once it was inserted, so this follows the loop.
    // MenuButtonPopup splits the button: its face triggers 研发确认 and its arrow opens the menu.
    if (auto *button = qobject_cast<QToolButton *>(dxBarManager1Bar1->widgetForAction(dxBarLargeButton2)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    ConnectAction(dxBarLargeButton2, this, [this] { dxBarLargeButton2Click(); });
    ConnectAction(dxBarLargeButton4, this, [this] { dxBarLargeButton4Click(); });
    ConnectAction(dxBarLargeButton3, this, [this] { dxBarLargeButton3Click(); });
    // 提交人确认 shares its handler with the 批注 button and so writes to the same log as 研发确认, rveflow.
    ConnectAction(dxBarButton1, this, [this] { Button1Click(); });
    resize(1000, 690);
}

void TFrm_Buginfo::buildFields()
{
    QWidget *top = FieldPanel(QStringLiteral("BUG信息"), 12 + 6 * kBugGrid.rowStep);
    cxBugType = kBugGrid.editor<QComboBox>(top, "cxBugType", "BUGTYPENAME", QStringLiteral("BUG类别*"), 0, 0);
    cxProject = kBugGrid.editor<QComboBox>(top, "cxProject", "PROJECT", QStringLiteral("软件类型*"), 1, 0);
    cxVersion = kBugGrid.editor<QComboBox>(top, "cxVersion", "EXFIELD3", QStringLiteral("软件版本*"), 2, 0);
    cxDBTextEdit4 = kBugGrid.editor<QComboBox>(top, "cxDBTextEdit4", "PLATFORM", QStringLiteral("操作系统*"), 3, 0);
    // Three column steps plus one editor's width take the subject from the first column to the
    // right edge of the fourth.
    cxBugSubject = kBugGrid.editor<QLineEdit>(top, "cxBugSubject", "BUGSUBJECT", QStringLiteral("项目主题*"), 0, 1,
                                             3 * kBugGrid.columnStep + kBugGrid.editWidth);
    cxBugSubject->setMaxLength(500);
    cxImportant = kBugGrid.editor<QComboBox>(top, "cxImportant", "IMPORTANT", QStringLiteral("紧急程度"), 0, 2);
    cxLever = kBugGrid.editor<QComboBox>(top, "cxLever", "EXFIELD2", QStringLiteral("优先级别"), 1, 2);
    cxTestState = kBugGrid.editor<QComboBox>(top, "cxTestState", "EXFIELD1", QStringLiteral("测试状态"), 2, 2);
    cxBugState = kBugGrid.editor<QComboBox>(top, "cxBugState", "BUGSTATE", QStringLiteral("BUG状态"), 3, 2);
    // DIFFICULT is an integer: the card writes it itself after checking the choice.
    cxDIFFICULT = kBugGrid.editor<QComboBox>(top, "cxDIFFICULT", nullptr, QStringLiteral("难易程度"), 0, 3);
    cxMODULE = kBugGrid.editor<QComboBox>(top, "cxMODULE", "MODULE", QStringLiteral("功能模块"), 1, 3);
    cxDONEVERSION = kBugGrid.editor<QLineEdit>(top, "cxDONEVERSION", "DONEVERSION", QStringLiteral("解决版本"), 2, 3);
    cxDBDateEdit1 =
        kBugGrid.editor<widgets::DateTimeEditor>(top, "cxDBDateEdit1", "EXDATE1", QStringLiteral("完成时间"), 3, 3);
    cxDBTextEdit1 = kBugGrid.editor<QLineEdit>(top, "cxDBTextEdit1", "USERNAME", QStringLiteral("提 交 人"), 0, 4);
    cxDBTextEdit2 = kBugGrid.editor<QLineEdit>(top, "cxDBTextEdit2", "BUGNO", QStringLiteral("编  号"), 1, 4);
    for (QLineEdit *edit : {cxDBTextEdit1, cxDBTextEdit2})
        edit->setReadOnly(true);
    // Narrower than the other editors by 26, to make room for the 24 wide button placed beside it.
    cxDBTextEdit3 = kBugGrid.editor<QLineEdit>(top, "cxDBTextEdit3", "EXFIELD4", QStringLiteral("转 交 给"), 2, 4,
                                              kBugGrid.editWidth - 26);
    cxDBTextEdit3->setReadOnly(true);
    btn_edtBusiuser_id = new QPushButton(QStringLiteral("…"), top);
    btn_edtBusiuser_id->setObjectName(QStringLiteral("btn_edtBusiuser_id"));
    btn_edtBusiuser_id->setToolTip(QStringLiteral("选择所属业务员"));
    btn_edtBusiuser_id->setGeometry(cxDBTextEdit3->geometry().right() + 2, cxDBTextEdit3->y(), 24, 24);
    cxDBCheckBox1 = BindEditor(new QCheckBox(QStringLiteral("加急"), top), "cxDBCheckBox1", "ISDANHER");
    cxDBCheckBox1->setGeometry(10 + 3 * kBugGrid.columnStep + kBugGrid.labelWidth + 4, 10 + 4 * kBugGrid.rowStep, 80, 24);
    // A ticked box is stored as -1 and an empty one as 0, so a test for 1 would miss urgent bugs.
    // SetDefaults starts a new bug with the same 0.
    widgets::DataBinder::setCheckValues(cxDBCheckBox1, -1, 0);
    auto *hint = new QLabel(QStringLiteral("提示：功能点描述和界面不能为空，如果没有内容可填写无"), top);
    hint->setGeometry(10, 12 + 5 * kBugGrid.rowStep, 600, 22);
    // The field itself is read-only: Enter in it or the button runs pickAssignees, and the names
    // that returns for EXFIELD4 are what fills it.
    AttachPicker(cxDBTextEdit3, [this] { return pickAssignees(); }, PickerKeys::Enter, btn_edtBusiuser_id);
    connect(cxBugType, &QComboBox::currentTextChanged, this, Guarded([this] { cxBugTypePropertiesChange(); }));
}

// The page order is relied on elsewhere: 0 is the description, 1 the screen before and 2 the
// screen after the change. cxBugTypePropertiesChange, CheckModule and ShownDocument use these
// numbers, so a page added in front would shift them all.
void TFrm_Buginfo::buildPages(QWidget *parent)
{
    auto *split = new QSplitter(Qt::Vertical, parent);
    split->setProperty("tag", -10);  // the documents are no editors of the card's layout
    cxPageControl1 = new QTabWidget(split);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxTabSheet2 = new QWidget;
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    cxDBMemo1 = BoundEditor<QPlainTextEdit>(cxTabSheet2, "cxDBMemo1", "BUGDATA");
    (new QVBoxLayout(cxTabSheet2))->addWidget(cxDBMemo1);
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("功能点描述"));
    // The sheet and the editor are references to the card's own pointers, so the helper sets the
    // members it is called with.
    const auto editorPage = [this](QWidget *&sheet, const char *sheetName, widgets::RichTextEditor *&editor,
                                   const char *editorName, const QString &caption) {
        sheet = new QWidget;
        sheet->setObjectName(QLatin1String(sheetName));
        editor = NewDocumentEditor(sheet, editorName);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(editor);
        cxPageControl1->addTab(sheet, caption);
    };
    editorPage(cxTabSheet3, "cxTabSheet3", rve, "rve", QStringLiteral("修改前界面"));
    editorPage(cxTabSheet4, "cxTabSheet4", rvenew, "rvenew", QStringLiteral("修改后界面"));
    auto *logs = new QWidget(split);
    auto *logLayout = new QHBoxLayout(logs);
    logLayout->setContentsMargins(0, 0, 0, 0);
    const auto logEditor = [&](widgets::RichTextEditor *&editor, const char *name, const QString &caption) {
        auto *box = new QWidget(logs);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(new QLabel(caption, box));
        editor = new widgets::RichTextEditor(box);
        editor->setObjectName(QLatin1String(name));
        editor->StandardToolBar->setVisible(false);  // the tool bar acts on the active page's document
        editor->StandardToolBar->setProperty("tag", -10);
        boxLayout->addWidget(editor, 1);
        logLayout->addWidget(box, 1);
    };
    logEditor(rveflow, "rveflow", QStringLiteral("研发回复"));
    logEditor(rvFlow1, "rvFlow1", QStringLiteral("财务确认"));
    logEditor(rvflow2, "rvflow2", QStringLiteral("领导确认"));
    Button1 = new QPushButton(QIcon::fromTheme(QStringLiteral("document-edit")), QStringLiteral("批注"), logs);
    Button1->setObjectName(QStringLiteral("Button1"));
    logLayout->addWidget(Button1, 0, Qt::AlignTop);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The cast is unchecked: the page passed in must already have a QVBoxLayout, and only a box
    // layout takes the stretch that lets the documents fill the remaining height.
    static_cast<QVBoxLayout *>(parent->layout())->addWidget(split, 1);
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TFrm_Buginfo::Button1Click));
    // A Qt scroll area receives its mouse events on the viewport, so a filter on the editor itself
    // would not see the double click in the text.
    new DoubleClickRunner(rve->rve->viewport(), [this] { rveDblClick(); });
    new DoubleClickRunner(rvenew->rve->viewport(), [this] { rvenewDblClick(); });
    // The screens; then the running logs, which browsing leaves writable. A
    // document that cannot be read starts empty.
    const std::pair<widgets::RichTextEditor *, bool> documents[] = {
        {rve, false}, {rvenew, false}, {rveflow, true}, {rvFlow1, true}, {rvflow2, true}};
    // Entry i of one array belongs to entry i of the other: rve to BUGDETAILOLD, rvenew to
    // BUGDETAIL, rveflow to BUGFLOW, rvFlow1 to BUGRETURN1 and rvflow2 to BUGRETURN2. Reordering
    // one array alone would tie documents to the wrong fields, and a sixth document needs the 5
    // raised as well.
    for (int i = 0; i < 5; ++i)
        KeepDocument(documents[i].first, {QLatin1String(kDocumentFields[i]), {}, {}, documents[i].second});
}

void TFrm_Buginfo::buildHistory()
{
    // A page of the card with one read-only grid of a table.
    const auto gridPage = [this](const char *sheetName, const char *gridName, data::MemTable *table,
                                 const QString &caption) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QLatin1String(sheetName));
        auto *grid = new widgets::DataGrid(sheet);
        grid->setObjectName(QLatin1String(gridName));
        grid->setTable(table);
        grid->setEmptyText(QStringLiteral("没有可以显示的数据"));
        (new QVBoxLayout(sheet))->addWidget(grid);
        // addTab appends, so the pages already in cxPageCtl keep their indexes; showEvent and
        // CheckModule count on page 0 staying the one with the fields.
        cxPageCtl->addTab(sheet, caption);
        return grid;
    };
    cxGrid1DBTableView1 = gridPage("cxTabSheet1", "cxGrid1DBTableView1", dtBUGDETAIL, QStringLiteral("BUG跟踪记录"));
    cxGridFlow = gridPage("cxTabSheet5", "cxGridFlow", dtBugFlowSteps, QStringLiteral("流程跟踪"));
}

// ---------------------------------------------------------------- opening

void TFrm_Buginfo::InitForm()
{
    Initialize();
    // Set once here, unlike the columns of the flow grid, which openHistory lays out after each
    // query that fills its table.
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("CREATETIME"), QStringLiteral("记录时间"), 140},
                                      {QStringLiteral("FROMNAME"), QStringLiteral("操作员"), 80},
                                      {QStringLiteral("REASON"), QStringLiteral("修改备注原因"), 420},
                                      {QStringLiteral("EXFIELD1"), QStringLiteral("转交人"), 160}});
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ID"));
}

void TFrm_Buginfo::FillPickLists()
{
    // Pairs each combo box with the type its values have in the dictionary. The Chinese texts are
    // compared with DTTYPE and have to match the stored ones exactly.
    const std::pair<QComboBox *, const char *> lists[] = {
        {cxLever, "任务优先级别"}, {cxImportant, "重要程度"}, {cxProject, "项目"},      {cxTestState, "测试状态"},
        {cxBugState, "任务状态"},  {cxBugType, "任务类别"},   {cxVersion, "版本"},      {cxMODULE, "功能模块"},
        {cxDIFFICULT, "难易程度"}, {cxDBTextEdit4, "操作系统"}};
    data::MemTable *dictionary = DM->dtIniDataDict;
    // The dictionary belongs to the data module, so whatever is attached to it is kept still while
    // the filter runs through ten types. The guard ends with the function, on the early return
    // too.
    const data::ControlsDisabled off(dictionary);
    try {
        dictionary->close();
        dictionary->open();
    } catch (const std::exception &error) {
        // The return comes before the first clear(), so after a failed reading the combo boxes
        // keep the choices they had.
        ReportFailure(QStringLiteral("读取数据字典"), error, FailureAudience::Log);
        return;
    }
    for (const auto &[combo, type] : lists) {
        combo->clear();
        dictionary->setFilter(QStringLiteral(" DTTYPE = '%1'").arg(QString::fromUtf8(type)));
        dictionary->setFiltered(true);
        FillComboFromTable(combo, dictionary, QStringLiteral("DTVALUE"));
    }
    // The table is shared: a filter left on would show its other users nothing but the last type,
    // 操作系统.
    dictionary->setFiltered(false);
}

void TFrm_Buginfo::OpenRecord(int id)
{
    // The card is opened by ID, while history rows, flow steps and transfers refer to the bug by
    // BUGID. The two fields must not be exchanged.
    ReadRecord(QStringLiteral("ID"), id, QStringLiteral("读取BUG信息"));
}

void TFrm_Buginfo::SetDefaults()
{
    dtBugInfo->setValue(QStringLiteral("CREATERID"), OperData->OperID);
    dtBugInfo->setValue(QStringLiteral("USERNAME"), OperData->OperName);
    // The server's clock is used, so bugs filed at different workstations can be compared. Its
    // text is parsed with exactly this pattern; anything else would give an invalid date.
    dtBugInfo->setValue(QStringLiteral("CREATETIME"), QDateTime::fromString(GetServerTimeText(), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    dtBugInfo->setValue(QStringLiteral("STATE"), 0);
    dtBugInfo->setValue(QStringLiteral("ISDANHER"), 0);
}

// Fills both history grids for the bug in the card. Without a row, or for a bug not yet saved
// whose BUGID is still null, the key becomes 0, and the tables are still opened anew so that they
// do not go on showing the previous bug's rows.
void TFrm_Buginfo::openHistory()
{
    const bool hasRow = dtBugInfo->isOpen() && !dtBugInfo->isEmpty();
    const int id = hasRow ? dtBugInfo->value(QStringLiteral("BUGID")).toInt() : 0;
    const data::ControlsDisabled off(dtBUGDETAIL);
    try {
        dtBUGDETAIL->close();
        // Set between close and open, because the parameter takes effect when the query is run.
        dtBUGDETAIL->setParam(QStringLiteral("BUGID"), id > 0 ? id : 0);
        dtBUGDETAIL->open();
        // The LEFT JOIN keeps a step whose user is no longer in USERINFO; only the name stays
        // empty then. The key is an int, so it can go into the text without quoting.
        OpenTableBySQL(QStringLiteral("SELECT F.ID, F.STEP, U.USERNAME, F.STEPTIME, F.NOTE, F.ISRETURN "
                                      "FROM BUGFLOW F LEFT JOIN USERINFO U ON U.USERID = F.USERID "
                                      "WHERE F.BUGID = %1 ORDER BY F.ID").arg(id > 0 ? id : 0),
                       dtBugFlowSteps);
        cxGridFlow->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                 {QStringLiteral("STEP"), QStringLiteral("流程步骤"), 110},
                                 {QStringLiteral("USERNAME"), QStringLiteral("确认人"), 90},
                                 {QStringLiteral("STEPTIME"), QStringLiteral("确认时间"), 140},
                                 {QStringLiteral("NOTE"), QStringLiteral("备注"), 320},
                                 {QStringLiteral("ISRETURN"), QStringLiteral("退回"), 50}});
        cxGridFlow->setRowNumberColumn(QStringLiteral("ID"));
        cxGridFlow->setCheckBoxColumn(QStringLiteral("ISRETURN"), 1, 0);
    } catch (const std::exception &error) {
        // Only logged: the bug itself is loaded by now and can be worked on without its history.
        ReportFailure(QStringLiteral("读取BUG跟踪记录"), error, FailureAudience::Log);
    }
}

void TFrm_Buginfo::RecordLoaded()
{
    const bool browse = Mode == ModeBrowse;
    const bool hasRow = dtBugInfo->isOpen() && !dtBugInfo->isEmpty();
    Button1->setVisible(!browse);
    // Copies of the two screens as they came from the table. The viewer shows these, and
    // RecordSaved renews them after each save.
    m_shownBefore = hasRow ? dtBugInfo->value(QStringLiteral("BUGDETAILOLD")).toByteArray() : QByteArray();
    m_shownAfter = hasRow ? dtBugInfo->value(QStringLiteral("BUGDETAIL")).toByteArray() : QByteArray();
    // The state to compare with at the next save, where RecordSaved decides whether the change
    // goes into the history.
    m_savedState = hasRow ? dtBugInfo->value(QStringLiteral("BUGSTATE")).toString() : QString();
    const QVariant difficult = hasRow ? dtBugInfo->value(QStringLiteral("DIFFICULT")) : QVariant();
    // The box is not bound to DIFFICULT, so it is set by hand. If 7 is stored and the list does
    // not offer it, findText answers -1 and the 7 goes into the edit line below. BeforeSave writes
    // back what the box shows, so a box left empty would replace the number by null.
    cxDIFFICULT->setCurrentIndex(difficult.isNull() ? -1 : cxDIFFICULT->findText(difficult.toString()));
    if (!difficult.isNull() && cxDIFFICULT->currentIndex() < 0)
        cxDIFFICULT->setEditText(difficult.toString());
    // Called directly, because currentTextChanged stays silent when the next bug has the same type
    // as the last. This also brings the first page to the front for each record.
    cxBugTypePropertiesChange();
    openHistory();
}

void TFrm_Buginfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored, and then the user stays on his page. Only a show by the program goes back to the
    // fields.
    if (!event->spontaneous())
        cxPageCtl->setCurrentIndex(0);
}

// Takes the page numbers of cxPageControl1. Page 0 holds plain text and has no document, so it
// gives an empty array, as does any number other than 1 and 2.
QByteArray TFrm_Buginfo::ShownDocument(int pageIndex) const
{
    return pageIndex == 1 ? m_shownBefore : pageIndex == 2 ? m_shownAfter : QByteArray();
}

// ---------------------------------------------------------------- type, check, save

void TFrm_Buginfo::cxBugTypePropertiesChange()
{
    // A BUG has no screen after the change, so page 2 is hidden and page 1 renamed; 定制 shows all
    // three pages and restores the caption. For another text, the empty one included, neither
    // branch runs and the pages stay as they were.
    const QString type = cxBugType->currentText();
    if (type == QLatin1String("BUG")) {
        cxPageControl1->setTabVisible(0, true);
        cxPageControl1->setTabVisible(2, false);
        cxPageControl1->setTabText(1, QStringLiteral("BUG重现过程"));
        cxPageControl1->setCurrentIndex(0);
    } else if (type == QStringLiteral("定制")) {
        for (int i = 0; i < 3; ++i)
            cxPageControl1->setTabVisible(i, true);
        cxPageControl1->setTabText(1, QStringLiteral("修改前界面"));
        cxPageControl1->setCurrentIndex(0);
    }
}

bool TFrm_Buginfo::CheckModule()
{
    const QString difficult = cxDIFFICULT->currentText().trimmed();
    // Stays true for an empty box, which BeforeSave stores as null. Otherwise toInt decides: 3
    // passes, 3.5 and 高 do not. Without this check the toInt in BeforeSave would quietly store 0
    // for such a text.
    bool whole = true;
    if (!difficult.isEmpty())
        difficult.toInt(&whole);
    if (!whole) {
        ShowWarning(QStringLiteral("难易程度必须是整数，“%1”无法保存，请重新选择！").arg(difficult));
        cxDIFFICULT->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QString type = dtBugInfo->value(QStringLiteral("BUGTYPENAME")).toString();
    // Tells the user what is missing, opens the page concerned and gives false, so that each check
    // below can end in a single return.
    const auto refuse = [this](const QString &text, int page) {
        ShowInfo(text);
        cxPageControl1->setCurrentIndex(page);
        return false;
    };
    if (type == QLatin1String("BUG")) {
        if (dtBugInfo->value(QStringLiteral("BUGDETAIL")).isNull() && rve->IsEmpty())
            return refuse(QStringLiteral("BUG描述不能为空！"), 1);
    } else if (type == QStringLiteral("定制")) {
        // The text is trimmed, so a description of blanks alone counts as missing. A request with
        // nothing to describe gets 无, as the hint on the card says.
        if (dtBugInfo->value(QStringLiteral("BUGDATA")).toString().trimmed().isEmpty())
            return refuse(QStringLiteral("功能点描述不能为空！"), 0);
        if (rve->IsEmpty() && dtBugInfo->value(QStringLiteral("BUGDETAILOLD")).isNull())
            return refuse(QStringLiteral("修改前界面不能为空！"), 1);
        if (rvenew->IsEmpty() && dtBugInfo->value(QStringLiteral("BUGDETAIL")).isNull())
            return refuse(QStringLiteral("修改后界面不能为空！"), 2);
    }
    cxPageCtl->setCurrentIndex(0);
    return true;
}

// Completes the row before it is written: the difficulty, which no binding carries over, and the
// bug's number. CheckModule has to have passed first, because the conversion here no longer looks
// for errors.
void TFrm_Buginfo::BeforeSave()
{
    // Noted before the save, because RecordSaved has to know whether the bug was new at a time
    // when its row is already stored.
    m_newBug = Mode == ModeAdd;
    const QString difficult = cxDIFFICULT->currentText().trimmed();
    dtBugInfo->setValue(QStringLiteral("DIFFICULT"), difficult.isEmpty() ? QVariant() : QVariant(difficult.toInt()));
    // The number is drawn at saving and only for a row without one, so a card opened and closed
    // again uses up none, and a changed bug keeps the number it has.
    if (dtBugInfo->value(QStringLiteral("BUGNO")).toString().isEmpty()) {
        QString number;
        GetNewNumber(1, number);
        dtBugInfo->setValue(QStringLiteral("BUGNO"), number);
    }
}

// A bug saved as new after another user deleted it is a new bug: its own
// number and creation time, and the "新建" row of its history after the save.
void TFrm_Buginfo::prepareSavedAsNew(QVariantList &values)
{
    // Drawn even though the row still carries a number: that one belonged to the deleted bug, and
    // BeforeSave passes over a row that has one.
    QString number;
    GetNewNumber(1, number);
    const int numberField = dtBugInfo->fieldIndex(QStringLiteral("BUGNO"));
    const int timeField = dtBugInfo->fieldIndex(QStringLiteral("CREATETIME"));
    // The values are addressed by position, and a field the table does not have gives a negative
    // index, so each write is checked first.
    if (numberField >= 0)
        values[numberField] = number;
    if (timeField >= 0)
        values[timeField] = QDateTime::fromString(GetServerTimeText(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // BeforeSave took this flag from the mode, which is not ModeAdd for a bug that was being
    // changed, so it is set again here. The second flag makes RecordSaved read the lists anew;
    // both are cleared there.
    m_newBug = true;
    m_savedAsNew = true;
}

// The bug lists read again, so that the new bug shows there at once: the list
// the card walks (back on the bug) and the data module's.
void TFrm_Buginfo::showInBugLists()
{
    // Taken before the lists are read again, so that the walked list can be put back on this bug
    // by its key.
    const QVariant id = dtBugInfo->value(QStringLiteral("BUGID"));
    QList<data::MemTable *> lists;
    if (ListTable)
        lists << ListTable;
    // The card may be walking the data module's own list; then it is in the collection already and
    // must not be read twice.
    if (DM && DM->dtBugList != ListTable)
        lists << DM->dtBugList;
    for (data::MemTable *list : lists) {
        // A list nobody has opened is left closed; it will read the new bug when it is opened.
        if (!list->isOpen())
            continue;
        // The try stands inside the loop, so one list that cannot be read is logged and the other
        // still gets its turn. The bug itself is stored by now.
        try {
            const data::ControlsDisabled off(list);
            list->refresh();
            if (list == ListTable)
                list->locate({QStringLiteral("BUGID")}, {id});
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("刷新BUG列表"), error, FailureAudience::Log);
        }
    }
}

// Follows up a stored bug. The history is opened first, because a new bug has its key only now and
// addHistoryRow inserts into that open table. Then come the 新建 row, the row for a changed state
// and, for a bug saved as new, the lists.
void TFrm_Buginfo::RecordSaved()
{
    m_shownBefore = dtBugInfo->value(QStringLiteral("BUGDETAILOLD")).toByteArray();
    m_shownAfter = dtBugInfo->value(QStringLiteral("BUGDETAIL")).toByteArray();
    openHistory();
    if (m_newBug)
        addHistoryRow(QStringLiteral("新建"), QString());
    m_newBug = false;
    const QVariant state = dtBugInfo->value(QStringLiteral("BUGSTATE"));
    // Written only for a state that is filled in and differs from the one loaded or last saved.
    // Going from A to B gives one row, saving again with B gives none, and neither does clearing
    // the state.
    if (!state.isNull() && !state.toString().isEmpty() && state.toString() != m_savedState)
        addHistoryRow(QStringLiteral("BUG状态改变为") + state.toString(), QString());
    m_savedState = state.toString();
    if (m_savedAsNew) {
        // Taken down before the lists are read, so that the next ordinary save does not read them
        // again.
        m_savedAsNew = false;
        showInBugLists();
    }
}

// Stores one history row at once, in a save of its own apart from the card's. It needs the history
// table open and a bug that has its key; the callers see to that through ensureSaved or by coming
// from RecordSaved. The names go into the 转交人 column, which stays unset if there are none.
void TFrm_Buginfo::addHistoryRow(const QString &reason, const QString &names)
{
    dtBUGDETAIL->insert();
    // DETAILID links the row to its bug and takes the bug's BUGID; it is not a key of the history
    // row itself.
    dtBUGDETAIL->setValue(QStringLiteral("DETAILID"), dtBugInfo->value(QStringLiteral("BUGID")));
    dtBUGDETAIL->setValue(QStringLiteral("FROMID"), OperData->OperID);
    dtBUGDETAIL->setValue(QStringLiteral("CREATETIME"), GetServerTimeText());
    dtBUGDETAIL->setValue(QStringLiteral("REASON"), reason);
    if (!names.isEmpty())
        dtBUGDETAIL->setValue(QStringLiteral("EXFIELD1"), names);
    dtBUGDETAIL->post();
    try {
        SaveTablesIn(SavingContext(), {dtBUGDETAIL});
    } catch (...) {
        // A failed save leaves the posted row waiting in the table, and the next call would send
        // it along with its own. It is dropped here and the error passed on, so the caller's
        // action ends.
        dtBUGDETAIL->cancelPendingChanges();
        throw;
    }
    // The history as stored: a row's 操作员 is a name the history's read joins in.
    try {
        const data::ControlsDisabled off(dtBUGDETAIL);
        dtBUGDETAIL->refresh();
    } catch (const std::exception &error) {
        // Not passed on, unlike the failure above: the row is stored at this point, and an error
        // would make the action look as if it had not been.
        ReportFailure(QStringLiteral("读取BUG跟踪记录"), error, FailureAudience::Log);
    }
}

// A bug gets its key from its first save; notes, transfers and to-dos wait
// for it. What they carry of the bug (its subject and description in the
// to-dos) is what is stored: typing not saved yet is saved first, the
// conflict with another operator's save included, whose 取消 ends the action.
bool TFrm_Buginfo::ensureSaved()
{
    // A row still being inserted leaves the table empty, so the state is asked as well; otherwise
    // a new bug could not be saved from here.
    if (!dtBugInfo->isOpen() || (dtBugInfo->isEmpty() && dtBugInfo->state() != data::MemTable::State::Insert))
        return false;
    // Nothing needs saving if the bug has its key and the card is either only browsing or has no
    // changes.
    if (Mode != ModeAdd && dtBugInfo->value(QStringLiteral("BUGID")).toInt() > 0
        && (Mode == ModeBrowse || !HasUnsavedData()))
        return true;
    // The save is tried only with input that passed the check. False from either ends the caller's
    // action before anything is noted or handed over.
    return CheckInput() && SaveData(false);
}

// ---------------------------------------------------------------- notes and transfer

void TFrm_Buginfo::Button1Click()
{
    note(rveflow);
}

void TFrm_Buginfo::dxBarLargeButton2Click()
{
    note(rveflow);
}

void TFrm_Buginfo::dxBarLargeButton4Click()
{
    note(rvFlow1);
}

void TFrm_Buginfo::dxBarLargeButton3Click()
{
    note(rvflow2);
}

// Asks for a note and puts it in two places: into the given log as a stamped line, and into the
// bug's history as a row of its own. The tool bar actions and the 批注 button differ only in the log
// they pass.
void TFrm_Buginfo::note(widgets::RichTextEditor *target)
{
    if (!ensureSaved())
        return;
    const int bugId = dtBugInfo->value(QStringLiteral("BUGID")).toInt();
    auto prompt = std::make_unique<TFrmAddText>(this);
    prompt->PromptText = QStringLiteral("请输入批注意见");
    prompt->MaxLength = 500;
    prompt->RecordId = bugId;
    // Lets the prompt hand the bug on along with the note. It needs the stored key, number,
    // subject and document, hence ensureSaved before it; the names chosen come back in OwnerNames.
    prompt->SetTransfer(AssigneeKind::Bug(), {bugId, cxDBTextEdit2->text(), cxBugSubject->text(),
                                              dtBugInfo->value(QStringLiteral("BUGDETAIL"))});
    // A cancelled prompt and an empty note end alike: neither the log nor the history gets
    // anything.
    if (prompt->exec() != QDialog::Accepted || prompt->Text().isEmpty())
        return;
    const QString text = prompt->Text();
    const QString who = OperData->DeptName + QStringLiteral("-") + OperData->OperName;
    // The text goes in where the log's cursor stands. After an earlier note that is the block
    // behind its line, because the cursor is put back into the editor at the end.
    QTextCursor cursor = target->rve->textCursor();
    cursor.insertText(GetServerTimeText() + QStringLiteral(":") + who + QStringLiteral(":") + text);
    QTextBlockFormat rule;
    // Qt draws a rule across a block that has this property, here over the full width. The rule
    // belongs to the block, so a plain block has to follow or the next note would be written in a
    // ruled one.
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    cursor.insertBlock(rule);
    cursor.insertBlock(QTextBlockFormat());
    target->rve->setTextCursor(cursor);
    if (Mode != ModeBrowse)
        EditMainRow();
    // The names picked in the prompt go into the 转交人 column; they are empty if the note was not
    // handed to anybody, and the column is then left alone.
    addHistoryRow(QStringLiteral("新反馈:") + who + QStringLiteral(":") + text, prompt->OwnerNames);
}

// Runs the transfer dialog for the field 转交给 and answers the value to put there. No value comes
// back if the bug could not be saved or the dialog gave no names, and then no history row is
// written either.
std::optional<TZKRDataInfo::Picked> TFrm_Buginfo::pickAssignees()
{
    if (!ensureSaved())
        return std::nullopt;
    const int bugId = dtBugInfo->value(QStringLiteral("BUGID")).toInt();
    const std::optional<QString> names = TransferAssignees(
        this, AssigneeKind::Bug(),
        {bugId, cxDBTextEdit2->text(), cxBugSubject->text(), dtBugInfo->value(QStringLiteral("BUGDETAIL"))});
    if (!names)
        return std::nullopt;
    // Written before the names are returned: if storing the row fails, the error leaves this
    // function and the field does not take the names.
    addHistoryRow(QStringLiteral("转交"), *names);
    return Picked{{{QStringLiteral("EXFIELD4"), *names}}, {}};
}

// ---------------------------------------------------------------- the viewer

void TFrm_Buginfo::rveDblClick()
{
    Tfrm_show viewer(this);
    viewer.PageIndex = 1;
    // The document as loaded or last saved is shown, so changes typed into the editor since then
    // do not appear in the viewer.
    viewer.LoadContent(ShownDocument(1));
    viewer.exec();
}

void TFrm_Buginfo::rvenewDblClick()
{
    Tfrm_show viewer(this);
    viewer.PageIndex = 2;
    // Page 2 is the screen after the change, so this takes the copy of BUGDETAIL, where
    // rveDblClick takes that of BUGDETAILOLD.
    viewer.LoadContent(ShownDocument(2));
    viewer.exec();
}

} // namespace zelkor::client
