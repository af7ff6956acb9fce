// The find window over a grid.
#include "client/framework/data/actionguard.h"
#include "client/framework/dialogs/tfrmfindrecord.h"

#include "client/framework/grid/gridhelpers.h"
#include "common/messagebox.h"
#include "common/msgform.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// Does not own the window: the constructor sets it and the destructor clears it, so it never
// outlives the window it points to.
TFrmFindRecord *findRecordInstance = nullptr;

// Hiding belongs to the view and not to the model, so the view's real type has to be found first.
// In a view of another type each column counts as shown.
bool findRecordColumnHidden(const QAbstractItemView *view, int column)
{
    if (auto *table = qobject_cast<const QTableView *>(view))
        return table->isColumnHidden(column);
    if (auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->isColumnHidden(column);
    return false;
}

} // namespace

TFrmFindRecord::TFrmFindRecord(QWidget *parent)
    : TZKRForm(parent)
{
    findRecordInstance = this;
    setObjectName(QStringLiteral("FrmFindRecord"));
    setWindowTitle(QStringLiteral("查找定位"));
    // Closing destroys the window, so a pointer to it must not be kept across a close; use
    // Instance() or a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setBorderStyle(BorderStyle::Dialog);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);

    cbxField = new QComboBox(this);
    cbxField->setObjectName(QStringLiteral("cbxField"));
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    auto *lblField = new QLabel(QStringLiteral("选择查找数据列："), this);
    lblField->setBuddy(cbxField);
    auto *lblValue = new QLabel(QStringLiteral("查找内容："), this);
    lblValue->setBuddy(edtValue);

    grpScope = new QGroupBox(QStringLiteral("查找范围"), this);
    grpScope->setObjectName(QStringLiteral("grpScope"));
    rbAll = new QRadioButton(QStringLiteral("全部范围"), grpScope);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbDown = new QRadioButton(QStringLiteral("从当前光标向下"), grpScope);
    rbDown->setObjectName(QStringLiteral("rbDown"));
    rbDown->setChecked(true);
    rbUp = new QRadioButton(QStringLiteral("从当前光标向上"), grpScope);
    rbUp->setObjectName(QStringLiteral("rbUp"));
    auto *scopeLayout = new QHBoxLayout(grpScope);
    scopeLayout->addWidget(rbAll);
    scopeLayout->addWidget(rbDown);
    scopeLayout->addWidget(rbUp);

    btnFind = new QPushButton(QStringLiteral("查找(&F)"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnNext = new QPushButton(QStringLiteral("下一个 "), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    // Enter in the value edit presses this button, so a search can be repeated from the keyboard.
    btnNext->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *fields = new QGridLayout;
    fields->addWidget(lblField, 0, 0);
    fields->addWidget(cbxField, 0, 1);
    fields->addWidget(lblValue, 1, 0);
    fields->addWidget(edtValue, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnFind);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(grpScope);
    layout->addLayout(buttons);

    // Both buttons run the same search. It starts from the grid's current row when searching down
    // or up, and a hit becomes that current row, so pressing again moves on to the next hit.
    connect(btnFind, &QPushButton::clicked, this, Guarded(this, &TFrmFindRecord::DoFind));
    connect(btnNext, &QPushButton::clicked, this, Guarded(this, &TFrmFindRecord::DoFind));
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

TFrmFindRecord::~TFrmFindRecord()
{
    if (findRecordInstance == this)
        findRecordInstance = nullptr;
}

TFrmFindRecord *TFrmFindRecord::Instance()
{
    return findRecordInstance;
}

// The old list is emptied before the view is checked, so after a false return no columns of an
// earlier grid remain on offer.
bool TFrmFindRecord::SetGridView(QAbstractItemView *view, const QString &fieldName)
{
    cbxField->clear();
    m_fieldNames.clear();
    m_view = view;
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return false;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = GridColumnFieldName(model, c);
        // Skipped columns make combo positions differ from model columns: with A, hidden B and C,
        // the field C is item 1 but model column 2. chosenModelColumn therefore goes by the field
        // name.
        if (field.isEmpty() || findRecordColumnHidden(view, c))
            continue;
        // Names and combo items must be added together, because the combo's index is used to look
        // up the name.
        m_fieldNames.append(field);
        cbxField->addItem(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    if (m_fieldNames.isEmpty())
        return true;
    if (fieldName.trimmed().isEmpty()) {
        cbxField->setCurrentIndex(0);
        return true;
    }
    int chosen = -1;
    for (int i = 0; i < m_fieldNames.size() && chosen < 0; ++i) {
        if (m_fieldNames[i].compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            chosen = i;
    }
    // An unknown field name leaves chosen at -1, which clears the combo's selection; DoFind then
    // asks the user to choose a column.
    cbxField->setCurrentIndex(chosen);
    return true;
}

// Looks the column up again for each search, so it follows a model whose columns have changed.
// Gives -1 when the grid is gone (m_view is then null), nothing is chosen or the field no longer
// exists.
int TFrmFindRecord::chosenModelColumn() const
{
    const int item = cbxField->currentIndex();
    if (!m_view || !m_view->model() || item < 0 || item >= m_fieldNames.size())
        return -1;
    const QAbstractItemModel *model = m_view->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (GridColumnFieldName(model, c).compare(m_fieldNames[item], Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

bool TFrmFindRecord::DoFind()
{
    if (cbxField->currentIndex() < 0) {
        ShowInfo(QStringLiteral("您没有选择要查找的数据项！"));
        cbxField->setFocus();
        return false;
    }
    const QString text = edtValue->text().trimmed();
    if (text.isEmpty()) {
        ShowInfo(QStringLiteral("请先输入查找内容！"));
        edtValue->setFocus();
        return false;
    }
    // Also guards the uses of m_view below: a column of 0 or more means that the view and its
    // model exist.
    const int column = chosenModelColumn();
    if (column < 0)
        return false;
    QAbstractItemModel *model = m_view->model();
    const QModelIndex root = m_view->rootIndex();
    const int rows = model->rowCount(root);
    const QModelIndex focused = m_view->currentIndex();
    // -1 stands for no current row, or one under another parent than the rows searched here.
    const int current = focused.isValid() && focused.parent() == root ? focused.row() : -1;
    // These defaults serve rbAll: from the first row downwards, wherever the current row is.
    int start = 0;
    int step = 1;
    if (rbDown->isChecked()) {
        // Without a current row this is 0. On the last of 10 rows it is 10, which the loop wraps
        // to row 0.
        start = current + 1;
    } else if (rbUp->isChecked()) {
        step = -1;
        // On row 0 this is -1, which the loop wraps to the last row.
        start = current < 0 ? rows - 1 : current - 1;
    }
    // Takes exactly one turn through the rows. Down or up from a current row, that row comes last,
    // so it is found again only if no other row matches. With no rows the body never runs, which
    // also keeps the remainder below from dividing by zero.
    for (int i = 0; i < rows; ++i) {
        // In C++ the remainder of a negative number is not positive, hence the added rows: with 5
        // rows, start 0 and step -1, i = 1 gives -1, then 4, the last row.
        const int row = ((start + step * i) % rows + rows) % rows;
        const QModelIndex cell = model->index(row, column, root);
        if (cell.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) {
            m_view->setCurrentIndex(cell);
            m_view->scrollTo(cell);
            return true;
        }
    }
    ShowMsg(QStringLiteral("未查找到相应的记录！"), 1);
    return false;
}

void ShowFindRecord(QAbstractItemView *view, const QString &fieldName)
{
    // When a window is already open it is reused and pointed at the new grid, keeping the typed
    // text and the chosen scope.
    QPointer<TFrmFindRecord> window = TFrmFindRecord::Instance();
    if (!window)
        window = new TFrmFindRecord();
    if (!window->SetGridView(view, fieldName)) {
        // This also ends a reused window. Its destructor clears the instance pointer, so the next
        // call creates a new one.
        delete window.data();
        return;
    }
    window->show();
    // A reused window is already visible, so show() alone would not bring it forward.
    window->raise();
    window->activateWindow();
}

} // namespace zelkor::client
