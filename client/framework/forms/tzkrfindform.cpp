// The base of the modal pickers.
#include "client/framework/forms/tzkrfindform.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/press.h"
#include "client/framework/forms/browsepane.h"
#include "client/framework/forms/keptgridrows.h"
#include "client/framework/grid/rowsbykey.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// The record a person chose in a picker (or his 取消), kept by the press that showed it.
const ChoiceKey<WindowAnswer<RowsByKey>> kChosenInPicker {"选择窗口.所选记录"};

} // namespace

// The two tables come first because buildUi hands dtData to the grid, and KeptGridRows comes last
// because it needs the finished grid. The constructor itself must not call DoSearch: a virtual
// call made here would run the empty base version and not the subclass's, so the search is only
// passed on as a callback.
TZKRFindForm::TZKRFindForm(QWidget *parent) : TZKRForm(parent)
{
    setBorderStyle(BorderStyle::Dialog);
    dtData = new data::MemTable(this);
    dtData->setObjectName(QStringLiteral("dtData"));
    if (DM)
        dtData->setDataSource(&DM->DADataAdapter());
    dtData->setFiltered(true);
    dtTreeList = new data::MemTable(this);
    dtTreeList->setObjectName(QStringLiteral("dtTreeList"));
    dtTreeList->setLogChanges(false);
    buildUi();
    // Not logged in, the picker keeps the rows it listed, as old; after the
    // login again it searches anew with what its box holds.
    auto *kept = new KeptGridRows(cxGrid1DBTableView1, [this] { DoSearch(E_PinYM->text()); }, this);
    kept->SetKeyFields(&TZKRFindForm::keyFields);
    kept->Watch();
}

TZKRFindForm::~TZKRFindForm() = default;

// Both KeptGridRows and exec find a row again by this field and not by its position, which a new
// search may change. The method is static, so a subclass cannot replace it: its dtData has to
// carry an ID column that tells the rows apart.
QStringList TZKRFindForm::keyFields()
{
    return {QStringLiteral("ID")};
}

// The first callback shows the dialog, the second turns its result into an answer to keep (nullopt
// stands for a cancel), and the third applies a kept choice when the press runs again. The caller
// must have filled dtData before this, as Search does, because the third callback looks for the
// record in the rows loaded now.
int TZKRFindForm::exec()
{
    return ShowOncePerPress<RowsByKey>(
        kChosenInPicker, [this] { return TZKRForm::exec(); },
        [this](int result) -> std::optional<RowsByKey> {
            if (result != QDialog::Accepted)
                return std::nullopt;
            return RowsByKey(dtData, cxGrid1DBTableView1->selectionModel(), keyFields());
        },
        [this](const RowsByKey &chosen) {
            // False tells ShowOncePerPress that the kept choice could not be applied: no record
            // was kept, or its ID is not among the present rows.
            if (chosen.isEmpty() || !chosen.restore(dtData, cxGrid1DBTableView1->selectionModel()))
                return false;
            // The dialog is not run on this path, so the code is stored by hand for callers that
            // read result(). setResult neither closes anything nor emits accepted().
            setResult(QDialog::Accepted);
            return true;
        });
}

void TZKRFindForm::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lblFind = new QLabel(QStringLiteral("查找(&P)"), this);
    E_PinYM = new QLineEdit(this);
    E_PinYM->setObjectName(QStringLiteral("E_PinYM"));
    lblFind->setBuddy(E_PinYM);
    btnSelect = new QPushButton(QStringLiteral("选择(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    top->addWidget(lblFind);
    top->addWidget(E_PinYM, 1);
    top->addWidget(btnSelect);
    top->addWidget(btnCancel);
    layout->addLayout(top);

    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    TreeList = new widgets::DataTreeList(cxSplitter1);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    const QStyle *style = this->style();
    // The order of the icons is the contract with TreeListGetNodeImageIndex: 0 home, 1 closed
    // folder, 2 open folder. Change both together.
    TreeList->setImages({style->standardIcon(QStyle::SP_DirHomeIcon), style->standardIcon(QStyle::SP_DirClosedIcon),
                         style->standardIcon(QStyle::SP_DirOpenIcon)},
                        [](int level, bool, bool selected) { return TreeListGetNodeImageIndex(level, selected); });
    TreeList->setVisible(false);
    cxGrid1DBTableView1 = new widgets::DataGrid(cxSplitter1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setTable(dtData);
    cxGrid1DBTableView1->setFooterVisible(true);
    cxGrid1DBTableView1->setRowIndicatorVisible(true);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(22);
    cxGrid1DBTableView1->horizontalHeader()->setFixedHeight(22);
    cxSplitter1->addWidget(TreeList);
    cxSplitter1->addWidget(cxGrid1DBTableView1);
    // 180 + 520 matches the 700 pixels set by resize below. While the tree is hidden the splitter
    // gives the grid the whole width.
    cxSplitter1->setSizes({180, 520});
    cxSplitter1->setStretchFactor(1, 1);
    layout->addWidget(cxSplitter1, 1);

    auto *bottom = new QHBoxLayout;
    btnBillConfig = new QPushButton(QStringLiteral("配置数据列"), this);
    btnBillConfig->setObjectName(QStringLiteral("btnBillConfig"));
    bottom->addWidget(btnBillConfig);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    resize(700, 460);

    // textChanged also fires for setText, unlike textEdited, so a launcher that puts its text into
    // the box starts a search as typing does.
    connect(E_PinYM, &QLineEdit::textChanged, this, Guarded([this](const QString &text) { DoSearch(text); }));
    connect(btnSelect, &QPushButton::clicked, this, [this] { RunAction([this] { btnSelectClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBillConfig, &QPushButton::clicked, this, [this] { RunAction([this] { btnBillConfigClick(); }); });
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { btnSelectClick(); }); });
    // Installed last, when both widgets exist, since eventFilter passes the two of them to
    // HandleSearchKeys whichever one sent the event.
    E_PinYM->installEventFilter(this);
    cxGrid1DBTableView1->installEventFilter(this);
}

void TZKRFindForm::DoSearch(const QString &)
{
}

// The result is a class of outcome and not a count: 7 rows give 2, just as 2 rows do. A table that
// DoSearch left closed counts as no hit.
int TZKRFindForm::Search(const QString &text)
{
    DoSearch(text);
    if (!dtData->isOpen() || dtData->isEmpty())
        return 0;
    return dtData->rowCount() == 1 ? 1 : 2;
}

int TZKRFindForm::TreeListGetNodeImageIndex(int level, bool selected)
{
    if (level == 0)
        return 0;
    return selected ? 2 : 1;
}

// The suffix keeps a picker's columns apart from a layout stored under the bare form number, as
// TZKRQueryForm does: form 1203 gives "1203BXF" here and "1203" there.
QString TZKRFindForm::GridConfigKey() const
{
    return FormNo() + QStringLiteral("BXF");
}

void TZKRFindForm::btnSelectClick()
{
    // With no result the dialog stays open and says nothing.
    if (dtData->isOpen() && !dtData->isEmpty())
        accept();
}

void TZKRFindForm::btnBillConfigClick()
{
    RequireRight(QStringLiteral("9008"));
    ShowGridColumnConfig(GridConfigKey(), cxGrid1DBTableView1);
}

// This runs at every show, so a picker that is shown again takes up its column layout afresh.
// Without a form number the key would be a bare "BXF" shared by all such pickers, so the layout is
// skipped.
void TZKRFindForm::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (!FormNo().isEmpty())
        ApplyGridColumnConfig(GridConfigKey(), cxGrid1DBTableView1, true);
    // With the old text selected, the first key typed replaces it.
    E_PinYM->selectAll();
    E_PinYM->setFocus(Qt::OtherFocusReason);
}

bool TZKRFindForm::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleSearchKeys(watched, event, E_PinYM, cxGrid1DBTableView1))
        return true;
    return TZKRForm::eventFilter(watched, event);
}

} // namespace zelkor::client
