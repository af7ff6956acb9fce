// The picker of operators.
#include "client/framework/pickers/tfrmfindoperator.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/press.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/browsepane.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "client/framework/registry/formregistry.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/localfilter.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// Lets a person tick operators in the shared table DM->dtOperInfo and leaves the answer there as a
// filter on ISSELECT = 1. A use starts with ResetSelection, which rereads the rows and clears old
// marks; showing the window then applies the search, and btnSelectClick swaps the search filter
// for the mark filter. The mark writers turn the table's change logging off, since ISSELECT is not
// data for the server. exec can also set an earlier choice again through takeMarks. This pointer
// holds the picker created last.
TFrmFindOperator *findOperatorInstance = nullptr;

const QString kMarked = QStringLiteral("ISSELECT = 1 ");

// The operators a person marked in the picker, kept by the press that showed it.
const ChoiceKey<WindowAnswer<QList<int>>> kMarkedInPicker {"选择操作员.所选"};

// The operators marked in the table's rows (as its filter shows them).
QList<int> markedOperators(const data::MemTable *table)
{
    // Rows are read by index, so the current row does not move. A closed table gives an empty
    // list.
    QList<int> marked;
    const int mark = table->fieldIndex(QStringLiteral("ISSELECT"));
    const int id = table->fieldIndex(QStringLiteral("OPERID"));
    for (int row = 0; table->isOpen() && row < table->rowCount(); ++row) {
        if (table->value(row, mark).toInt() == 1)
            marked << table->value(row, id).toInt();
    }
    return marked;
}

// Writes a mark without a change for the server: the column is the picker's own.
void writeMark(data::MemTable *table, int value)
{
    // The earlier setting is put back instead of a plain true, because showEvent has already
    // turned logging off while the window is open. The current row is the one written, so the
    // caller positions the table first.
    const bool logging = table->logChanges();
    table->setLogChanges(false);
    table->edit();
    table->setValue(QStringLiteral("ISSELECT"), value);
    table->post();
    table->setLogChanges(logging);
}

// A mark ticked in the grid leaves its row being edited: it is kept, without
// recording a change, before the marks are looked at or the rows filtered.
void keepTickedMark(data::MemTable *table)
{
    // In the Browse state no row is being edited, so there is nothing to post.
    if (!table || !table->isOpen() || table->state() == data::MemTable::State::Browse)
        return;
    const bool logging = table->logChanges();
    table->setLogChanges(false);
    table->post();
    table->setLogChanges(logging);
}

} // namespace

TFrmFindOperator::TFrmFindOperator(QWidget *parent) : TZKRForm(parent)
{
    setTag(1003);
    FormCreate();
    setWindowTitle(QStringLiteral("查找系统操作员"));
    setBorderStyle(BorderStyle::Dialog);
    findOperatorInstance = this;
    buildUi();
}

TFrmFindOperator::~TFrmFindOperator()
{
    // Compared first, so that the end of an older picker does not drop the pointer to a newer one.
    if (findOperatorInstance == this)
        findOperatorInstance = nullptr;
}

TFrmFindOperator *TFrmFindOperator::Instance()
{
    return findOperatorInstance;
}

void TFrmFindOperator::RegisterKeptAlive()
{
    // The constructor stores the new picker in findOperatorInstance, so the factory keeps no
    // pointer itself and creates nothing while one exists.
    FormRegistry::RegisterKeptAlive(QStringLiteral("TFrmFindOperator"), [] {
        if (!findOperatorInstance)
            new TFrmFindOperator;
    });
}

data::MemTable *TFrmFindOperator::table() const
{
    return DM ? DM->dtOperInfo : nullptr;
}

QString TFrmFindOperator::GridConfigKey() const
{
    // For tag 1003 this gives 1003BXF. Loading the column layout and editing it both go through
    // this key, so they stay on the same layout.
    return FormNo() + QStringLiteral("BXF");
}

void TFrmFindOperator::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lblFind = new QLabel(QStringLiteral("查找(&P)"), this);
    E_PinYM = new QLineEdit(this);
    E_PinYM->setObjectName(QStringLiteral("E_PinYM"));
    lblFind->setBuddy(E_PinYM);
    btnSelect = new QPushButton(QStringLiteral("选择(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    top->addWidget(lblFind);
    top->addWidget(E_PinYM, 1);
    top->addWidget(btnSelect);
    top->addWidget(btnCancel);
    layout->addLayout(top);

    cxGrid1DBTableView1 = new widgets::DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // The grid gets its table only here, so the data module has to exist before the picker is
    // built.
    cxGrid1DBTableView1->setTable(table());
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1DBTableView1->setRowIndicatorVisible(true);
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ISSELECT"), QStringLiteral("选择"), 40},
                                      {QStringLiteral("OPERID"), QStringLiteral("序号"), 40},
                                      {QStringLiteral("OPERNO"), QStringLiteral("操作员编号"), 90},
                                      {QStringLiteral("OPERNAME"), QStringLiteral("操作员姓名"), 100},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("所在部门"), 120},
                                      {QStringLiteral("USERDUTY"), QStringLiteral("职务"), 90},
                                      {QStringLiteral("OPERPYM"), QStringLiteral("助记码"), 80}});
    cxGrid1DBTableView1->setCheckBoxColumn(QStringLiteral("ISSELECT"), 1, 0);
    // The 序号 column counts the rows from 1; the field behind it only places it.
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("OPERID"));
    layout->addWidget(cxGrid1DBTableView1, 1);

    auto *bottom = new QHBoxLayout;
    btnBillConfig = new QPushButton(QStringLiteral("配置数据列"), this);
    btnBillConfig->setObjectName(QStringLiteral("btnBillConfig"));
    bottom->addWidget(btnBillConfig);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    resize(640, 420);

    connect(E_PinYM, &QLineEdit::textChanged, this, Guarded([this] { SearchChanged(); }));
    connect(btnSelect, &QPushButton::clicked, this, [this] { RunAction([this] { btnSelectClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBillConfig, &QPushButton::clicked, this, [this] { RunAction([this] { btnBillConfigClick(); }); });
    // This handler confirms the marks already set, just like the select button; it does not mark
    // the row itself.
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { btnSelectClick(); }); });
    E_PinYM->installEventFilter(this);
    cxGrid1DBTableView1->installEventFilter(this);
}

void TFrmFindOperator::ResetSelection()
{
    data::MemTable *t = table();
    if (!t)
        return;
    if (!FormNo().isEmpty())
        ApplyGridColumnConfig(GridConfigKey(), cxGrid1DBTableView1, true);
    try {
        // A read that fails leaves the table as it was, so the old rows stay.
        if (t->isOpen())
            t->refresh();
        else
            t->open();
    } catch (const std::exception &error) {
        // The old rows stay; the marks are cleared all the same below.
        ReportFailure(QStringLiteral("读取操作员列表"), error, FailureAudience::Log);
    }
    // Reached with a closed table only when the first open failed; there are no marks to clear
    // then.
    if (!t->isOpen())
        return;
    const bool logging = t->logChanges();
    t->setLogChanges(false);
    {
        const data::ControlsDisabled off(t);
        // Filtering on the marks also reaches marked rows that the last search had hidden, and
        // leaves unmarked rows untouched.
        t->setFilter(kMarked);
        t->setFiltered(true);
        // Clearing a mark drops the row out of the filter: always take the first.
        while (!t->isEmpty()) {
            // With operators 1 and 2 marked, the first post removes 1 from view, 2 becomes the
            // first row, and the second post empties the view and ends the loop. Moving on with a
            // next step would skip rows.
            t->first();
            t->edit();
            t->setValue(QStringLiteral("ISSELECT"), 0);
            t->post();
        }
        t->setFilter(QString());
        t->setFiltered(false);
    }
    t->setLogChanges(logging);
}

int TFrmFindOperator::exec()
{
    // The three functions show the dialog, read the choice from the table, and set a kept choice
    // again without the dialog.
    return ShowOncePerPress<QList<int>>(
        kMarkedInPicker, [this] { return TZKRForm::exec(); },
        [this](int result) -> std::optional<QList<int>> {
            if (result != QDialog::Accepted || !table())
                return std::nullopt;
            // After OK the mark filter is still on, so the visible rows are exactly the chosen
            // ones.
            return markedOperators(table());
        },
        [this](const QList<int> &marked) {
            if (!takeMarks(marked))
                return false;
            // No button was pressed on this path, so the result is set by hand for callers that
            // read result().
            setResult(QDialog::Accepted);
            return true;
        });
}

// Sets exactly the given marks and answers true only if every id was found. For {1, 2} with only 2
// in the table, found is 1 against a size of 2, so the mark filter stays off and the answer is
// false. An id listed twice would fail the same way, because found counts rows.
bool TFrmFindOperator::takeMarks(const QList<int> &marked)
{
    data::MemTable *t = table();
    if (!t || !t->isOpen() || marked.isEmpty())
        return false;
    const bool logging = t->logChanges();
    t->setLogChanges(false);
    int found = 0;
    {
        const data::ControlsDisabled off(t);
        // The filter goes off before the loop so that rows hidden by a search are reached, and so
        // that writing a mark cannot take a row out of view and shift the indexes.
        t->setFilter(QString());
        t->setFiltered(false);
        for (int row = 0; row < t->rowCount(); ++row) {
            t->setCurrentRow(row);
            const bool chosen = marked.contains(t->value(QStringLiteral("OPERID")).toInt());
            found += chosen ? 1 : 0;
            // Both directions are handled: a chosen row gains its mark and a leftover mark on
            // another row is removed. Rows already right are not written.
            if ((t->value(QStringLiteral("ISSELECT")).toInt() == 1) != chosen) {
                t->edit();
                t->setValue(QStringLiteral("ISSELECT"), chosen ? 1 : 0);
                t->post();
            }
        }
        if (found == marked.size()) {
            t->setFilter(kMarked);
            t->setFiltered(true);
        }
    }
    t->setLogChanges(logging);
    return found == marked.size();
}

bool TFrmFindOperator::MarkOperator(int operId, bool marked)
{
    data::MemTable *t = table();
    // locate makes the found row current, which is the row writeMark then changes.
    if (!t || !t->isOpen() || !t->locate({QStringLiteral("OPERID")}, {operId}))
        return false;
    writeMark(t, marked ? 1 : 0);
    return true;
}

QString TFrmFindOperator::SearchFilter(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return QStringLiteral(" ISUSE = 1");
    // Quoted as literals: quotes, % and _ in the text are matched as they are.
    const QString pattern = data::QuotedStr(QLatin1Char('%') + data::LikeLiteral(typed) + QLatin1Char('%'));
    // Only OPERPYM is compared with the text in capitals, so zs and ZS both find a code held as
    // ZS.
    const QString upperPattern =
        data::QuotedStr(QLatin1Char('%') + data::LikeLiteral(typed.toUpper()) + QLatin1Char('%'));
    // The brackets are needed because And binds tighter than Or: without them operators not in use
    // would come through by number or name. Both patterns go into one arg call, since typing 2
    // gives '%2%', and a second call would take the %2 inside it for its own place.
    return QStringLiteral(" (OPERNO Like %1 Or OPERNAME Like %1 Or OPERPYM Like %2)  And ISUSE = 1")
        .arg(pattern, upperPattern);
}

void TFrmFindOperator::SearchChanged()
{
    data::MemTable *t = table();
    if (!t || !t->isOpen())
        return;
    try {
        keepTickedMark(t);
        // Only the view changes. Marks on rows this search hides stay in the table, so a person
        // can collect operators over several searches.
        t->setFilter(SearchFilter(E_PinYM->text()));
        t->setFiltered(true);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("检索操作员"), error, FailureAudience::Log);
    }
}

void TFrmFindOperator::btnSelectClick()
{
    data::MemTable *t = table();
    // The table still has the search filter here, so a search without hits is refused even when
    // hidden rows are marked.
    if (!t || !t->isOpen() || t->isEmpty()) {
        ShowMsg(QStringLiteral("列表中没有操作员记录，请重新检索后选择操作员！"), 1);
        E_PinYM->setFocus(Qt::OtherFocusReason);
        return;
    }
    keepTickedMark(t);
    // Remembered so that the refusal below can bring the searched list back; otherwise the grid
    // would stay empty under the mark filter.
    const QString searched = t->filter();
    {
        const data::ControlsDisabled off(t);
        t->setFilter(kMarked);
        t->setFiltered(true);
        if (t->isEmpty()) {
            t->setFilter(searched);
            ShowMsg(QStringLiteral("没有选择操作员，请重新检索后选择操作员！"), 1);
            return;
        }
    }
    // The mark filter is left on purpose: exec and the caller read the choice from the rows it
    // shows.
    accept();
}

void TFrmFindOperator::btnBillConfigClick()
{
    RequireRight(QStringLiteral("9008"));
    ShowGridColumnConfig(GridConfigKey(), cxGrid1DBTableView1);
}

void TFrmFindOperator::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    // The marks are the picker's own: nothing it writes goes to the server.
    if (data::MemTable *t = table()) {
        // Logging stays off for as long as the window is shown, which also covers ticks made
        // directly in the grid; hideEvent gives this value back.
        m_logChangesBefore = t->logChanges();
        t->setLogChanges(false);
    }
    // The box may still hold text from an earlier use while ResetSelection has removed the filter,
    // so the search is applied again. Selecting the text lets the next typing replace it.
    SearchChanged();
    E_PinYM->selectAll();
    E_PinYM->setFocus(Qt::OtherFocusReason);
}

void TFrmFindOperator::hideEvent(QHideEvent *event)
{
    if (data::MemTable *t = table())
        t->setLogChanges(m_logChangesBefore);
    TZKRForm::hideEvent(event);
}

bool TFrmFindOperator::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleSearchKeys(watched, event, E_PinYM, cxGrid1DBTableView1))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == cxGrid1DBTableView1) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter marks the focused operator.
                if (data::MemTable *t = table(); t && t->isOpen() && !t->isEmpty())
                    writeMark(t, 1);
                // The key is consumed even when there is no row to mark, so that Enter does not go
                // on to the dialog and press a default button.
                return true;
            }
        }
    }
    return TZKRForm::eventFilter(watched, event);
}

} // namespace zelkor::client
