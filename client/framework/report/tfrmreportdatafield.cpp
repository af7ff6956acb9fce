// The print data-field dialog.
#include "client/framework/data/actionguard.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/report/tfrmreportdatafield.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/tfrmaddvalue.h"
#include "client/framework/report/datafieldconfig.h"
#include "client/framework/report/reportfiledialog.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// The field name column shows the name and cannot be edited.
class ReadOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning null gives the view no editor to open, so the edit triggers set on the grid have
    // no effect in the column that uses this delegate.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override { return nullptr; }
};

// The anchor exists to make the label clickable: with a "#" target and external links left off, a
// click emits linkActivated, which buildUi connects to a handler. The text is placed inside
// markup, so characters such as "<" in it would be read as HTML.
QLabel *newLink(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *newDialogButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Sets up the two tables without opening them; LoadDataSets does that later. Tables and widgets
// are children of the dialog, so Qt deletes them with it.
TFrmReportDataField::TFrmReportDataField(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmReportDataField"));
    setWindowTitle(QStringLiteral("打印数据项配置"));
    setBorderStyle(BorderStyle::Dialog);
    dtDataSet = new data::MemTable(this);
    dtDataSet->setObjectName(QStringLiteral("dtDataSet"));
    dtDataSet->setDataSource(&DM->DADataAdapter());
    dtDataSet->setLogicalName(QStringLiteral("REPORTDATASET"));
    dtDataField = new data::MemTable(this);
    dtDataField->setObjectName(QStringLiteral("dtDataField"));
    dtDataField->setDataSource(&DM->DADataAdapter());
    dtDataField->setLogicalName(QStringLiteral("REPORTDATAFIELD"));
    // Links the tables as master and detail: the field rows in view are those whose DATASETID
    // equals the ID of the current dtDataSet row. Moving dtDataSet is therefore all it takes to
    // show another data set's fields.
    dtDataField->setMaster(dtDataSet, {QStringLiteral("ID")}, {QStringLiteral("DATASETID")});
    // Splitting at commas leaves a leading space on the later names, so " IS_BATCH" has to be
    // trimmed before it can match. Upper case is needed because AddDataSetFields looks up
    // upper-cased field names here.
    for (const QString &name : QStringLiteral("ID, IS_BATCH, GOODS_NO2, IS_VALIDDATE, IS_STATION, RATIO2").split(QLatin1Char(',')))
        m_notPrinted.append(name.trimmed().toUpper());
    buildUi();
}

TFrmReportDataField::~TFrmReportDataField() = default;

void TFrmReportDataField::buildUi()
{
    auto *heading = new QLabel(QStringLiteral("配置打印数据项（中文名以及是否可以打印）"), this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    cbxDataSet = new QComboBox(this);
    cbxDataSet->setObjectName(QStringLiteral("cbxDataSet"));
    cbxDataSet->setMinimumWidth(200);
    lbEditDataset = newLink(this, "lbEditDataset", QStringLiteral("修改数据集名称"));
    lbDeleteDataSet = newLink(this, "lbDeleteDataSet", QStringLiteral("删除数据集"));
    cxGrid1 = new widgets::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHeaderMenuEnabled(false);
    cxGrid1->setHeaderSorting(false);
    cxGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    btnSave = newDialogButton(this, "btnSave", QStringLiteral("保存设置"));
    btnIniData = newDialogButton(this, "btnIniData", QStringLiteral("初 始 化"));
    btnImp = newDialogButton(this, "btnImp", QStringLiteral("导入配置"));
    btnExp = newDialogButton(this, "btnExp", QStringLiteral("导出配置"));
    btnClose = newDialogButton(this, "btnClose", QStringLiteral("关闭窗口"));
    auto *status = new QLabel(QStringLiteral(" 数据项名称无法修改，请修改数据项中文名。如数据集不存在，请进行初始化。"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("数据集："), this));
    top->addWidget(cbxDataSet);
    top->addWidget(lbEditDataset);
    top->addWidget(lbDeleteDataSet);
    top->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {btnSave, btnIniData, btnImp, btnExp})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(top);
    layout->addWidget(cxGrid1);
    layout->addLayout(buttons);
    layout->addWidget(status);
    setFixedSize(640, 480);

    // While m_filling is set, code is changing the box itself, and the half-filled state must not
    // trigger a save and a move of the master row. Code that sets the flag calls the handler
    // itself afterwards if a move is wanted.
    connect(cbxDataSet, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (!m_filling)
            cbxDataSetPropertiesChange();
    }));
    connect(lbEditDataset, &QLabel::linkActivated, this, Guarded([this] { lbEditDatasetClick(); }));
    connect(lbDeleteDataSet, &QLabel::linkActivated, this, Guarded([this] { lbDeleteDataSetClick(); }));
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] { btnSaveClick(); }));
    connect(btnIniData, &QPushButton::clicked, this, Guarded([this] { btnIniDataClick(); }));
    connect(btnImp, &QPushButton::clicked, this, Guarded([this] { btnImpClick(); }));
    connect(btnExp, &QPushButton::clicked, this, Guarded([this] { btnExpClick(); }));
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
}

// Must run before LoadDataSets, which uses the form number and may use the tables. The table and
// grid pointers are borrowed, not owned, so they must stay valid while the dialog is in use.
void TFrmReportDataField::SetArguments(const QString &formNo, const QString &caption,
                                       const QList<data::MemTable *> &dataSets, widgets::DataGrid *gridView)
{
    m_formNo = formNo;
    m_caption = caption;
    m_dataSets.clear();
    // Makes the list exactly five entries long: value(i) yields null past the end, so two tables
    // give two pointers and three nulls. Position matters, because InitDataSets names the table at
    // index 0 RMDBDataSet1, and null slots keep their number.
    for (int i = 0; i < 5; ++i)
        m_dataSets.append(dataSets.value(i));
    m_gridView = gridView;
}

// ---------------------------------------------------------------- loading

void TFrmReportDataField::fillDataSetBox()
{
    // Clearing the box and adding the first item both change the current index, so the signal
    // handler is held off until the list is complete.
    m_filling = true;
    cbxDataSet->clear();
    const int caption = dtDataSet->fieldIndex(QStringLiteral("DATASETCNAME"));
    const int id = dtDataSet->fieldIndex(QStringLiteral("ID"));
    // The row's ID travels as item data, and later lookups use it instead of the caption, which
    // the user can change and which need not be unique.
    for (int row = 0; row < dtDataSet->rowCount(); ++row)
        cbxDataSet->addItem(dtDataSet->value(row, caption).toString(), dtDataSet->value(row, id));
    m_filling = false;
    if (cbxDataSet->count() > 0) {
        // The first added item is already current, so this call would normally emit no signal. The
        // handler is called directly to move the master row to the selected data set.
        cbxDataSet->setCurrentIndex(0);
        cbxDataSetPropertiesChange();
    }
}

void TFrmReportDataField::LoadDataSets()
{
    // Normalised in the member itself, because the same value is used both to query the stored
    // rows and as the FORMNO of new ones; " f01 " becomes "F01" in both places.
    m_formNo = m_formNo.trimmed().toUpper();
    dtDataSet->close();
    dtDataSet->setParam(QStringLiteral("FORMNO"), m_formNo);
    dtDataSet->open();
    cxGrid1->setTable(dtDataField);
    // A form with nothing stored yet gets its default rows first. InitDataSets fills the box
    // itself once there are rows, so both branches end with a selection if any data set exists.
    if (dtDataSet->isEmpty())
        InitDataSets();
    else
        fillDataSetBox();
    cxGrid1->showColumns({{QStringLiteral("FIELDNAME"), QStringLiteral("数据项名称"), 180},
                          {QStringLiteral("FIELDCNAME"), QStringLiteral("数据项中文名"), 220},
                          {QStringLiteral("ISPRINT"), QStringLiteral("允许打印"), 80}});
    cxGrid1->setCheckBoxColumn(QStringLiteral("ISPRINT"), 1, 0);
    const int nameColumn = cxGrid1->columnOf(QStringLiteral("FIELDNAME"));
    // The view does not take ownership of a column delegate, so the grid is made its parent to
    // have it deleted in time.
    if (nameColumn >= 0)
        cxGrid1->setItemDelegateForColumn(nameColumn, new ReadOnlyDelegate(cxGrid1));
}

// Adds what is missing and leaves the rest alone: field rows already stored keep their caption and
// print flag. Returns false if any data set failed, though the others are still processed and
// saved.
bool TFrmReportDataField::InitDataSets()
{
    if (!dtDataSet->isOpen()) {
        dtDataSet->setParam(QStringLiteral("FORMNO"), m_formNo);
        dtDataSet->open();
    }
    bool added = true;
    {
        const data::ControlsDisabled off(dtDataField);
        // The call stands before "&& added" so that short-circuiting cannot skip it; with the
        // order reversed, one failure would leave the later tables unprocessed.
        for (int i = 0; i < m_dataSets.size(); ++i)
            if (m_dataSets.at(i))
                added = AddDataSetFields(m_dataSets.at(i), QStringLiteral("RMDBDataSet%1").arg(i + 1)) && added;
    }
    if (!dtDataSet->isEmpty()) {
        fillDataSetBox();
        dtDataSet->locate({QStringLiteral("ID")}, {cbxDataSet->currentData()});
    }
    return added;
}

// Finds the default caption for a field from the calling form's grid. Without a grid, a table in
// it, a matching column or a header text, the field's own name is used. The hidden flag is set on
// every path, and is true only for a column found hidden.
QString TFrmReportDataField::gridCaption(const QString &field, bool *hidden) const
{
    *hidden = false;
    if (!m_gridView || m_gridView->table() == nullptr)
        return field;
    const int column = m_gridView->columnOf(field);
    if (column < 0)
        return field;
    *hidden = m_gridView->isColumnHidden(column);
    const QString caption = m_gridView->model()->headerData(column, Qt::Horizontal).toString();
    return caption.isEmpty() ? field : caption;
}

// Registers one table's fields under a data set header, creating the header if needed, then saves
// at once. Since each data set is saved separately, a later failure does not undo an earlier one.
// The key is upper case while the caption keeps its spelling: RMDBDATASET1 and RMDBDataSet1.
bool TFrmReportDataField::AddDataSetFields(data::MemTable *dataSet, const QString &name)
{
    const QString key = name.toUpper();
    const bool exists = dtDataSet->locate({QStringLiteral("DATASETNAME")}, {key}, true);
    try {
        if (!exists) {
            dtDataSet->insert();
            dtDataSet->setValue(QStringLiteral("DTYPE"), 0);
            dtDataSet->setValue(QStringLiteral("FORMNO"), m_formNo);
            dtDataSet->setValue(QStringLiteral("DATASETNAME"), key);
            dtDataSet->setValue(QStringLiteral("DATASETCNAME"), name);
            dtDataSet->setValue(QStringLiteral("CREATEDATE"), QDateTime::currentDateTime());
            dtDataSet->setValue(QStringLiteral("CREATEUSERID"), OperData ? OperData->OperID : -1);
            dtDataSet->setValue(QStringLiteral("NOTE"), QString());
            // The header is posted before any field row is inserted, so that it is the current
            // master row the new field rows belong to.
            dtDataSet->post();
        }
        for (const data::FieldDef &field : dataSet->fields()) {
            const QString upper = field.name.toUpper();
            // The two cases filter differently. A new data set skips names containing "ID"; an
            // existing one skips stored fields, names containing "_ID", and exactly ID or RECID.
            // GOODSID is thus left out of a new set, but added to an existing one with printing
            // off.
            if (exists) {
                if (dtDataField->locate({QStringLiteral("FIELDNAME")}, {field.name}, true) || upper.contains(QLatin1String("_ID"))
                    || upper == QLatin1String("ID") || upper == QLatin1String("RECID"))
                    continue;
            } else if (upper.contains(QLatin1String("ID"))) {
                continue;
            }
            bool hidden = false;
            const QString caption = gridCaption(field.name, &hidden);
            // A hidden grid column turns printing off in either case. For a new set the
            // m_notPrinted list decides as well, so RATIO2 starts at 0 there, whereas a visible
            // GOODS_NAME starts at 1.
            const bool printed = exists ? !upper.contains(QLatin1String("ID")) : !m_notPrinted.contains(upper);
            dtDataField->insert();
            dtDataField->setValue(QStringLiteral("FIELDNAME"), field.name);
            dtDataField->setValue(QStringLiteral("FIELDCNAME"), caption);
            dtDataField->setValue(QStringLiteral("ISPRINT"), printed && !hidden ? 1 : 0);
            dtDataField->post();
        }
    } catch (const std::exception &e) {
        // The failure goes to the log, and the caller learns of it through the return value.
        // Unsaved rows are dropped so that a half-built data set is not written by the next apply.
        ReportFailure(QStringLiteral("添加打印数据项"), e, FailureAudience::Log);
        cancelPending();
        return false;
    }
    return apply();
}

// Commits whatever is pending in both tables. Open edits are posted first, since a cell still
// being edited would otherwise be missed. On failure the pending changes are discarded and false
// is returned without a message, so telling the user is up to the caller.
bool TFrmReportDataField::apply()
{
    try {
        PostIfEditing(dtDataField);
        PostIfEditing(dtDataSet);
        SaveTablesIn(SaveContext(this), {dtDataSet});
        return true;
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("保存打印数据项配置"), e, FailureAudience::Log);
        cancelPending();
        return false;
    }
}

void TFrmReportDataField::cancelPending()
{
    for (data::MemTable *table : {dtDataField, dtDataSet}) {
        // Two levels have to be undone: cancel drops a row still being edited or inserted, and
        // cancelPendingChanges then drops rows that were posted but not yet saved.
        if (table->state() != data::MemTable::State::Browse)
            table->cancel();
        table->cancelPendingChanges();
    }
}

// ---------------------------------------------------------------- actions

void TFrmReportDataField::cbxDataSetPropertiesChange()
{
    if (cbxDataSet->count() == 0)
        return;
    // Grid edits belong to the data set being left, so they are saved before the master row moves
    // and the detail rows change. Switching data sets therefore saves without asking.
    if (dtDataField->isOpen())
        apply();
    dtDataSet->locate({QStringLiteral("ID")}, {cbxDataSet->currentData()});
}

void TFrmReportDataField::btnSaveClick()
{
    if (apply())
        ShowInfo(QStringLiteral("打印数据项配置信息保存成功！"));
    else
        ShowInfo(QStringLiteral("打印数据项配置信息保存失败！"));
}

void TFrmReportDataField::btnIniDataClick()
{
    if (!ShowQuestion(QStringLiteral("是否初始化打印数据项？")))
        return;
    if (InitDataSets())
        ShowInfo(QStringLiteral("数据项配置已还原为默认！"));
    else
        ShowWarning(QStringLiteral("数据项配置还原操作失败，请检查后重试！"));
}

void TFrmReportDataField::lbEditDatasetClick()
{
    if (dtDataSet->isEmpty() || cbxDataSet->currentText().isEmpty())
        return;
    const QString old = cbxDataSet->currentText().trimmed();
    TFrmAddValue prompt(this);
    prompt.setPrompt(QStringLiteral("请输入数据集名称"));
    prompt.setValue(old);
    if (prompt.exec() != QDialog::Accepted)
        return;
    // Both texts are trimmed before comparing, so adding spaces around the old name counts as no
    // change and nothing is written.
    const QString caption = prompt.value().trimmed();
    if (caption.isEmpty() || caption == old)
        return;
    m_filling = true;
    cbxDataSet->setItemText(cbxDataSet->currentIndex(), caption);
    m_filling = false;
    dtDataSet->locate({QStringLiteral("ID")}, {cbxDataSet->currentData()});
    dtDataSet->edit();
    dtDataSet->setValue(QStringLiteral("DATASETCNAME"), caption);
    dtDataSet->post();
    // A failed apply has already rolled the row back, so the box, which was changed ahead of the
    // save, is set back to the old caption to match it.
    if (!apply()) {
        m_filling = true;
        cbxDataSet->setItemText(cbxDataSet->currentIndex(), old);
        m_filling = false;
        ShowWarning(QStringLiteral("修改数据集名称失败，请检查后重试！"));
    }
}

void TFrmReportDataField::lbDeleteDataSetClick()
{
    if (dtDataSet->isEmpty() || cbxDataSet->currentText().isEmpty())
        return;
    if (!ShowQuestion(QStringLiteral("是否要删除数据集【%1】及其数据项？").arg(cbxDataSet->currentText().trimmed())))
        return;
    // Stays false both when the header row is not found and when the save fails, so the two cases
    // share the error path below.
    bool deleted = false;
    {
        const data::ControlsDisabled off(dtDataField);
        if (dtDataSet->locate({QStringLiteral("ID")}, {cbxDataSet->currentData()})) {
            // Its field rows go with it, in the same apply.
            while (!dtDataField->isEmpty()) {
                dtDataField->first();
                dtDataField->deleteCurrent();
            }
            // The header goes last: the loop above relies on it being the current master row,
            // which keeps the field table limited to this data set's rows.
            dtDataSet->deleteCurrent();
            deleted = apply();
        }
    }
    if (!deleted) {
        // The deletions were cancelled by apply, so the box is rebuilt from the table, which also
        // selects the first data set again.
        fillDataSetBox();
        ShowWarning(QStringLiteral("删除数据集失败，请检查后重试！"));
        return;
    }
    // Removing the current item makes Qt select a neighbour, which would run the handler for it.
    // That is suppressed, and the first entry is then chosen explicitly: deleting C from A, B, C
    // ends on A, not B.
    m_filling = true;
    cbxDataSet->removeItem(cbxDataSet->currentIndex());
    m_filling = false;
    if (cbxDataSet->count() > 0) {
        cbxDataSet->setCurrentIndex(0);
        cbxDataSetPropertiesChange();
    }
}

// Writes the rows of the selected data set, as the master link limits dtDataField to those. The
// print flag is reduced to "1" or "0", with a null value giving "0".
QByteArray TFrmReportDataField::ExportText() const
{
    QList<DataFieldLine> lines;
    const int name = dtDataField->fieldIndex(QStringLiteral("FIELDNAME"));
    const int caption = dtDataField->fieldIndex(QStringLiteral("FIELDCNAME"));
    const int print = dtDataField->fieldIndex(QStringLiteral("ISPRINT"));
    for (int row = 0; row < dtDataField->rowCount(); ++row)
        lines.append({dtDataField->value(row, name).toString(), dtDataField->value(row, caption).toString(),
                      dtDataField->value(row, print).toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0")});
    return WriteDataFieldConfig(cbxDataSet->currentText(), lines);
}

void TFrmReportDataField::btnExpClick()
{
    if (!dtDataField->isOpen() || dtDataField->isEmpty()) {
        ShowInfo(QStringLiteral("列表中没有数据项配置记录，无法导出！"));
        return;
    }
    const QString path = ChooseReportFile(this, {QStringLiteral("导出数据项配置"), QStringLiteral("数据项配置文件(*.txt)"),
                                                 ClientHome(), QStringLiteral("txt"), true});
    if (path.isEmpty())
        return;
    // Posts a cell still being edited so that the exported text includes it. This does not save it
    // to the database; that remains for apply.
    PostIfEditing(dtDataField);
    const QByteArray bytes = ExportText();
    // QSaveFile writes to a temporary file and replaces the target in commit. If opening, writing
    // or committing fails, an existing file at that path keeps its old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowWarning(QStringLiteral("数据项配置导出失败：无法写入文件“%1”！").arg(path));
        return;
    }
    ShowInfo(QStringLiteral("数据项配置导出成功！"));
}

// Updates existing field rows by name and never inserts any: names unknown to the table are
// skipped, and fields absent from the file keep their settings. Captions, flags and the data set
// name are saved together by one apply.
bool TFrmReportDataField::ImportText(const QByteArray &bytes)
{
    QString caption;
    // Separate from the caption text so that a file without a DataSetName line leaves the name
    // alone, while one with an empty caption can be told apart from it.
    bool captionRead = false;
    bool applied = true;
    {
        const data::ControlsDisabled off(dtDataField);
        // Each successful locate moves the current row, so the position is remembered here and
        // restored after the loop.
        const int keep = dtDataField->currentRow();
        for (const DataFieldLine &line : ReadDataFieldConfig(bytes)) {
            if (line.name == QLatin1String("DataSetName")) {
                caption = line.caption;
                captionRead = true;
            }
            if (!dtDataField->locate({QStringLiteral("FIELDNAME")}, {line.name.trimmed()}))
                continue;
            dtDataField->edit();
            dtDataField->setValue(QStringLiteral("FIELDCNAME"), line.caption);
            // Just the exact text "0" turns printing off; "1", an empty text or anything else
            // turns it on.
            dtDataField->setValue(QStringLiteral("ISPRINT"), line.rest == QLatin1String("0") ? 0 : 1);
            dtDataField->post();
        }
        dtDataField->setCurrentRow(keep);
        if (captionRead) {
            m_filling = true;
            cbxDataSet->setItemText(cbxDataSet->currentIndex(), caption);
            m_filling = false;
            dtDataSet->edit();
            dtDataSet->setValue(QStringLiteral("DATASETCNAME"), caption);
            dtDataSet->post();
        }
        applied = apply();
    }
    return applied;
}

void TFrmReportDataField::btnImpClick()
{
    const QString path = ChooseReportFile(this, {QStringLiteral("导入数据项配置"), QStringLiteral("数据项配置文件(*.txt)"),
                                                 ClientHome(), {}, false});
    // An import changes existing rows only, so with no field rows there is nothing it could do.
    if (path.isEmpty() || !dtDataField->isOpen() || dtDataField->isEmpty())
        return;
    QFile file(path);
    // Checked before opening because readAll loads the whole file into memory. The shift by 20
    // turns bytes into MB for the message, so 1048576 is shown as 1.
    if (file.size() > kMaxDataFieldFileBytes) {
        ShowWarning(QStringLiteral("数据项配置文件超过 %1 MB，无法导入！").arg(kMaxDataFieldFileBytes >> 20));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ShowWarning(QStringLiteral("无法读取文件“%1”！").arg(path));
        return;
    }
    if (ImportText(file.readAll()))
        ShowInfo(QStringLiteral("数据项配置已成功导入！"));
    else
        ShowWarning(QStringLiteral("数据项配置导入失败，请检查后重试！"));
}

// Runs the dialog modally and returns when it closes. If loading fails, the user is told and the
// dialog is never shown, so it does not appear with incomplete data.
void ShowReportDataField(const QString &formNo, const QString &caption, const QList<data::MemTable *> &dataSets,
                         widgets::DataGrid *gridView)
{
    TFrmReportDataField dialog;
    dialog.SetArguments(formNo, caption, dataSets, gridView);
    try {
        dialog.LoadDataSets();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取打印数据项配置"), e, FailureAudience::User);
        return;
    }
    dialog.exec();
}

} // namespace zelkor::client
