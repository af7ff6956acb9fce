// The print-template window.
#include "client/framework/data/actionguard.h"
#include "client/framework/report/tfrmreportprint.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/dialogs/tfrmaddvalue.h"
#include "client/framework/report/reportfiledialog.h"
#include "client/framework/report/reportlocal.h"
#include "client/framework/report/tfrmreportdatafield.h"
#include "client/framework/report/tfrmreportprintprop.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// The text is the lookup key of the parameter, passed as it stands to GetParamStr in FormShow, so
// changing it here makes the window ask for a different parameter.
const QString kPrinterDialogParam = QStringLiteral("打印时显示打印机选择对话框");
const QString kNoTemplate = QStringLiteral("请选择打印模板然后再进行操作！");

// The fixed aliases of the data set of the user's company.
const QStringList kCompanyAliases{
    QStringLiteral("CORPID=公司编号"), QStringLiteral("CORPCNAME=公司名称"), QStringLiteral("CORPLNAME=公司简称"),
    QStringLiteral("CORPENAME=公司英文名"), QStringLiteral("ADDRESS=地址"), QStringLiteral("POSTCODE=邮政编码"),
    QStringLiteral("TELEPHONE=联系电话"), QStringLiteral("FAX=传真"), QStringLiteral("LINKMAN=联系人"),
    QStringLiteral("MOBILEPHONE=手机"), QStringLiteral("EMAIL=电子邮件"), QStringLiteral("BANK=开户银行"),
    QStringLiteral("ACCOUNTNO=帐号"), QStringLiteral("ACCOUNTHOLDER=户名"), QStringLiteral("BUSINESSLICENCE=营业执照"),
    QStringLiteral("LEGALPERSON=法人代表"), QStringLiteral("TAXNO=税号"), QStringLiteral("WEBSITE=公司网站"),
    QStringLiteral("LOGO=公司标志Logo"), QStringLiteral("NOTE=备注")};

// A Boolean text as the parameter holds it; anything else (or nothing) shows the dialog.
bool printerDialogWanted(const QString &value)
{
    // Trimming and lower-casing first means that " False " and "0" both turn the dialog off, while
    // "no" leaves it on because it is neither of the two accepted words.
    const QString text = value.trimmed().toLower();
    return !(text == QLatin1String("false") || text == QLatin1String("0"));
}

// The object name is set to the member's own name, which makes a button findable by name. The
// parent owns the button, so nobody has to delete it.
QPushButton *newButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// The theme icon beside a pop-up menu item (the print modes go without).
QString menuIconName(const QString &text)
{
    // The keys are the exact captions that buildUi gives its menu items. A caption changed there
    // has to be changed here too, or the lookup finds nothing and the item loses its icon.
    static const QHash<QString, QString> icons{
        {QStringLiteral("新增模板"), QStringLiteral("document-new")},
        {QStringLiteral("删除模板"), QStringLiteral("edit-delete")},
        {QStringLiteral("修改属性"), QStringLiteral("document-properties")},
        {QStringLiteral("复制模板"), QStringLiteral("edit-copy")},
        {QStringLiteral("设置为系统默认模板"), QStringLiteral("favorite")},
        {QStringLiteral("设置为本机默认模板"), QStringLiteral("computer")},
        {QStringLiteral("导入模板"), QStringLiteral("document-import")},
        {QStringLiteral("导出模板"), QStringLiteral("document-export")},
        {QStringLiteral("打印数据项配置"), QStringLiteral("configure")}};
    return icons.value(text);
}

// The stored name as a file name: no folder separators.
QString fileNameOf(const QString &reportName)
{
    // Each character that a file name may not hold becomes an underscore one for one, so "A/B:1"
    // gives "A_B_1". Two different template names can therefore lead to the same proposed file
    // name.
    QString name = reportName.trimmed();
    for (QChar bad : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        name.replace(bad, u'_');
    return name;
}

} // namespace

// DM is dereferenced here for both tables, so it has to exist before the window is created. The
// tables and data sets come before buildUi, but no rows are read until LoadReports is called with
// a form number.
TFrmReportPrint::TFrmReportPrint(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmReportPrint"));
    setWindowTitle(QStringLiteral("打印模板设置"));
    setBorderStyle(BorderStyle::Dialog);
    DtReport = new data::MemTable(this);
    DtReport->setObjectName(QStringLiteral("DtReport"));
    DtReport->setDataSource(&DM->DADataAdapter());
    DtReport->setLogicalName(QStringLiteral("REPORTINFO"));
    dtDataField = new data::MemTable(this);
    dtDataField->setObjectName(QStringLiteral("dtDataField"));
    dtDataField->setDataSource(&DM->DADataAdapter());
    dtDataField->setLogicalName(QStringLiteral("REPORTDATASETFIELD"));
    // The sets at index 0 to 4 are named RMDBDataSet1 to RMDBDataSet5 and start without a table.
    // LoadReports fills them by position, and SetAllFieldAliases uses the upper-cased name to find
    // the field rows, so neither order nor names can change freely.
    for (int i = 1; i <= 5; ++i)
        m_sets.append(report::ReportDataSet(QStringLiteral("RMDBDataSet%1").arg(i), nullptr));
    // The company set takes index 5, behind the five of the caller. The loops over the sets stop
    // at 5, so its fixed aliases are not overwritten when the aliases of the others are read
    // again.
    report::ReportDataSet company(QStringLiteral("使用单位信息"), nullptr);
    company.fieldAliases = kCompanyAliases;
    company.aliased = true;
    m_sets.append(company);
    buildUi();
}

TFrmReportPrint::~TFrmReportPrint() = default;

// Builds the widgets and wires them up. Buttons and menu items that share an action call the same
// handler, so a change to a handler reaches both ways in.
void TFrmReportPrint::buildUi()
{
    auto *heading = new QLabel(QStringLiteral("通用打印模板设置"), this);
    QFont font = heading->font();
    font.setBold(true);
    // A font defined in pixels reports a point size of -1, and scaling that would set an invalid
    // size, so such a heading stays at its size and is merely bold.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    auto *hint = new QLabel(QStringLiteral("打印时系统优先使用默认的模版打印，本机默认模板优先级高于系统默认"), this);
    cxGrid1 = new widgets::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHeaderMenuEnabled(false);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    btnDesign = newButton(this, "btnDesign", QStringLiteral("设计模板"));
    btnPrint = newButton(this, "btnPrint", QStringLiteral("打印预览"));
    BtnAdd = newButton(this, "BtnAdd", QStringLiteral("新增模板"));
    BtnDel = newButton(this, "BtnDel", QStringLiteral("删除模板"));
    BtnEdit = newButton(this, "BtnEdit", QStringLiteral("修改属性"));
    BtnCopyReport = newButton(this, "BtnCopyReport", QStringLiteral("复制模板"));
    BtnImp = newButton(this, "BtnImp", QStringLiteral("导入模板"));
    BtnExp = newButton(this, "BtnExp", QStringLiteral("导出模板"));
    BtnClose = newButton(this, "BtnClose", QStringLiteral("关闭(&C)"));
    btnPrintHidden = newButton(this, "btnPrintHidden", QStringLiteral("打印(&P)"));

    auto *below = new QHBoxLayout;
    below->addWidget(btnDesign);
    below->addWidget(btnPrint);
    below->addStretch();
    below->addWidget(btnPrintHidden);
    auto *left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(hint);
    left->addWidget(cxGrid1);
    left->addLayout(below);
    auto *right = new QVBoxLayout;
    for (QPushButton *button : {BtnAdd, BtnDel, BtnEdit, BtnCopyReport, BtnImp, BtnExp})
        right->addWidget(button);
    right->addStretch();
    right->addWidget(BtnClose);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    setFixedSize(760, 460);

    PopupMenu = new QMenu(this);
    // Adds one menu entry with its icon and runs its handler through Guarded, as the buttons do.
    // The action is returned so that the caller can attach data to it or keep it.
    const auto item = [this](const QString &text, std::function<void()> handler) {
        QAction *action = PopupMenu->addAction(QIcon::fromTheme(menuIconName(text)), text);
        connect(action, &QAction::triggered, this, Guarded(std::move(handler)));
        return action;
    };
    item(QStringLiteral("新增模板"), [this] { BtnAddClick(); });
    item(QStringLiteral("删除模板"), [this] { BtnDelClick(); });
    item(QStringLiteral("修改属性"), [this] { BtnEditClick(); });
    item(QStringLiteral("复制模板"), [this] { BtnCopyReportClick(); });
    PopupMenu->addSeparator();
    item(QStringLiteral("设置为系统默认模板"), [this] { BtnDefaultClick(); });
    item(QStringLiteral("设置为本机默认模板"), [this] { N15Click(); });
    PopupMenu->addSeparator();
    // The position in this list is the value stored in RTYPE: 0 default, 1 continuous, 2 fill with
    // blank rows. The same numbers are read by ApplyPrintMode and by the value texts in
    // LoadReports, so a new mode goes at the end.
    const QStringList modes{QStringLiteral("默认打印模式"), QStringLiteral("连续打印模式"), QStringLiteral("填充空行模式")};
    for (int mode = 0; mode < modes.size(); ++mode)
        item(modes.at(mode), [this, mode] { MenuRTypeClick(mode); })->setData(mode);
    PopupMenu->addSeparator();
    item(QStringLiteral("导入模板"), [this] { BtnImpClick(); });
    item(QStringLiteral("导出模板"), [this] { BtnExpClick(); });
    PopupMenu->addSeparator();
    N10 = item(QStringLiteral("打印数据项配置"), [this] { N10Click(); });
    // Hidden until LoadReports has stored the form number and the tables, since N10Click hands
    // both to the configuration window.
    N10->setVisible(false);
    // For a scroll area Qt reports the requested position in viewport coordinates, so the mapping
    // goes through the viewport; mapping from the grid itself would shift the menu by the frame
    // and header.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(cxGrid1->viewport()->mapToGlobal(at)); });

    connect(btnDesign, &QPushButton::clicked, this, Guarded([this] { btnDesignClick(); }));
    connect(btnPrint, &QPushButton::clicked, this, Guarded([this] { btnPrintClick(); }));
    connect(BtnAdd, &QPushButton::clicked, this, Guarded([this] { BtnAddClick(); }));
    connect(BtnDel, &QPushButton::clicked, this, Guarded([this] { BtnDelClick(); }));
    connect(BtnEdit, &QPushButton::clicked, this, Guarded([this] { BtnEditClick(); }));
    connect(BtnCopyReport, &QPushButton::clicked, this, Guarded([this] { BtnCopyReportClick(); }));
    connect(BtnImp, &QPushButton::clicked, this, Guarded([this] { BtnImpClick(); }));
    connect(BtnExp, &QPushButton::clicked, this, Guarded([this] { BtnExpClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnPrintHidden, &QPushButton::clicked, this, Guarded([this] { btnPrintClick(); }));
}

// The base class handles the event first; FormShow then runs at every showing, not just the first.
void TFrmReportPrint::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    FormShow();
}

void TFrmReportPrint::FormShow()
{
    // Read again at each showing, so a parameter changed in between counts from the next opening.
    // btnPrintClick passes the result on to the preview.
    m_showPrinterDialog = printerDialogWanted(TZKRParams().GetParamStr(kPrinterDialogParam));
    btnPrintHidden->hide();
}

// ---------------------------------------------------------------- loading

void TFrmReportPrint::LoadReports(const QString &formNo, const QString &caption, const QList<data::MemTable *> &tables)
{
    {
        // The controls are off just for this block, so the grid does not follow the closing and
        // reopening. Closing comes first because the new FORMNO takes effect with the next open.
        const data::ControlsDisabled off(DtReport);
        DtReport->close();
        DtReport->setParam(QStringLiteral("FORMNO"), formNo.toUpper());
        DtReport->open();
    }
    cxGrid1->setTable(DtReport);
    cxGrid1->showColumns({{QStringLiteral("REPORTNAME"), QStringLiteral("打印模板名称"), 300},
                          {QStringLiteral("ISDEFAULT"), QStringLiteral("系统默认"), 80},
                          {QStringLiteral("RTYPE"), QStringLiteral("打印模式"), 100},
                          {QStringLiteral("ISLOCALDEFAULT"), QStringLiteral("本机默认"), 80}});
    // The two numbers are the checked and the unchecked value, matching the 1 and 0 that the
    // handlers below write into these fields.
    cxGrid1->setCheckBoxColumn(QStringLiteral("ISDEFAULT"), 1, 0);
    cxGrid1->setCheckBoxColumn(QStringLiteral("ISLOCALDEFAULT"), 1, 0);
    cxGrid1->setValueTextColumn(QStringLiteral("RTYPE"), {{1, QStringLiteral("连续打印")},
                                                          {2, QStringLiteral("填充空行")},
                                                          {0, QStringLiteral("默认模式")}});
    // The list is read-only: its check boxes show the flags, the menu sets them.
    for (const char *field : {"ISDEFAULT", "ISLOCALDEFAULT"})
        if (widgets::GridColumnDelegate *delegate = cxGrid1->columnDelegate(QLatin1String(field)))
            disconnect(delegate, &widgets::GridColumnDelegate::checkToggled, cxGrid1, nullptr);
    // The flag is kept on this machine and not by the server, so it has to be put on the rows
    // after each opening. An id of 0 means that no local default is chosen, and then there is
    // nothing to mark here.
    LoadReportLocalDefaults();
    if (const int localId = ReportLocalDefaultId(formNo))
        markLocalDefault(localId);
    // QList::value gives null for a position past the end, so a caller with two tables leaves sets
    // 3 to 5 empty. It also clears tables left over from an earlier call.
    for (int i = 0; i < 5; ++i)
        m_sets[i].table = tables.value(i);
    m_formNo = formNo.toUpper();
    m_caption = caption;
    N10->setVisible(true);
}

// Handlers ask this before touching the current row. The open check comes first, so a table that
// has not been loaded counts as having no templates.
bool TFrmReportPrint::hasTemplates() const
{
    return DtReport->isOpen() && !DtReport->isEmpty();
}

// The limit is the size the server's column reports. When the field is missing or carries no size,
// 200 is used instead, so callers always get a positive limit.
int TFrmReportPrint::reportNameLimit() const
{
    const int field = DtReport->fieldIndex(QStringLiteral("REPORTNAME"));
    const int size = field >= 0 ? int(DtReport->fields().at(field).size) : 0;
    return size > 0 ? size : 200;
}

// Returns the ID of the row the table stands on. Callers take it before moving about and give it
// to focusId afterwards, because row positions change when the table is read again.
int TFrmReportPrint::currentId() const
{
    return DtReport->value(QStringLiteral("ID")).toInt();
}

// The result of locate is ignored: when the id is gone, for example after a deletion, no row is
// found and no error is raised. btnDesignClick calls locate itself because it needs that answer.
void TFrmReportPrint::focusId(int id)
{
    DtReport->locate({QStringLiteral("ID")}, {id});
}

// The local default flag is this machine's alone: it is set without a
// change the server would be sent.
void TFrmReportPrint::markLocalDefault(int id)
{
    // The loop below moves the current row, so the person's row is remembered here and found again
    // at the end.
    const int keep = currentId();
    const data::ControlsDisabled off(DtReport);
    const bool logging = DtReport->logChanges();
    DtReport->setLogChanges(false);
    for (int row = 0; row < DtReport->rowCount(); ++row) {
        // An id of 0 matches no row, which makes markLocalDefault(0) clear the flag everywhere.
        // With id 7 and the flag on row 5, row 5 gets 0, row 7 gets 1 and the others are skipped
        // as already right.
        const bool mine = DtReport->value(row, DtReport->fieldIndex(QStringLiteral("ID"))).toInt() == id && id != 0;
        const bool marked = DtReport->value(row, DtReport->fieldIndex(QStringLiteral("ISLOCALDEFAULT"))).toInt() == 1;
        if (mine == marked)
            continue;
        DtReport->setCurrentRow(row);
        DtReport->edit();
        DtReport->setValue(QStringLiteral("ISLOCALDEFAULT"), mine ? 1 : 0);
        DtReport->post();
    }
    // Logging returns to its earlier setting, not simply to on. If it stayed off, later edits in
    // this window would not be collected for the server.
    DtReport->setLogChanges(logging);
    focusId(keep);
}

// Sends what the handlers have changed in DtReport and answers whether it was stored. On failure
// everything unsent is dropped, so no half-made change is left to go out with the next save. An
// empty failure text means that the error is just logged.
bool TFrmReportPrint::applyOrCancel(const QString &failure)
{
    try {
        PostIfEditing(DtReport);
        SaveTablesIn(SaveContext(this), {DtReport});
        return true;
    } catch (const std::exception &e) {
        // Two steps are needed: cancel drops a row still being edited, and cancelPendingChanges
        // drops rows already posted but not sent, such as the two that BtnDefaultClick changes
        // together.
        if (DtReport->state() != data::MemTable::State::Browse)
            DtReport->cancel();
        DtReport->cancelPendingChanges();
        // Another machine may have changed the templates meanwhile: the list
        // shows them as stored, so the next change does not fail the same way.
        // Without the server the list keeps what it shows.
        if (!FailedForLostConnection(e))
            rereadTemplates();
        if (failure.isEmpty())
            ReportFailure(QStringLiteral("保存打印模板"), e, FailureAudience::Log);
        else
            ReportSaveFailure(SaveContext(this), QStringLiteral("保存打印模板"), e, failure);
        return false;
    }
}

// Reads the list again and lets an error through to the caller, unlike rereadTemplates, which logs
// it. The person's row is kept by id, and the local flag is marked again because the fresh rows
// come without it.
void TFrmReportPrint::readTemplates()
{
    const int keep = currentId();
    {
        const data::ControlsDisabled off(DtReport);
        // Without the server the list keeps what it shows.
        const data::MemTable::KeptRows shown = DtReport->keepRows();
        try {
            DtReport->close();
            DtReport->open();
        } catch (...) {
            DtReport->restoreRows(shown);
            focusId(keep);
            throw;
        }
    }
    markLocalDefault(ReportLocalDefaultId(m_formNo));
    focusId(keep);
}

// Used while a failed save is being dealt with, so a second error is logged here and not thrown,
// leaving the caller free to report the first one.
void TFrmReportPrint::rereadTemplates()
{
    const int keep = currentId();
    try {
        const data::ControlsDisabled off(DtReport);
        DtReport->close();
        DtReport->open();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取打印模板"), e, FailureAudience::Log);
        return;
    }
    markLocalDefault(ReportLocalDefaultId(m_formNo));
    focusId(keep);
}

// Fills the fields that a new template starts with. It writes into the current row, so it has to
// follow insert() directly; adding, copying and importing then set the name, and the latter two
// the content.
void TFrmReportPrint::DtReportNewRecord()
{
    DtReport->setValue(QStringLiteral("RTYPE"), 0);
    DtReport->setValue(QStringLiteral("FORMNO"), m_formNo);
    const QDateTime now = QDateTime::currentDateTime();
    DtReport->setValue(QStringLiteral("CREATEDATE"), now);
    DtReport->setValue(QStringLiteral("MODIFYDATE"), now);
    DtReport->setValue(QStringLiteral("ISDEFAULT"), 0);
    DtReport->setValue(QStringLiteral("ISLOCALDEFAULT"), 0);
}

// ---------------------------------------------------------------- field aliases

QStringList TFrmReportPrint::FieldAliases(const data::MemTable &table, const data::MemTable &fieldRows, bool haveGridView)
{
    // The positions are looked up once, ahead of the loops, since they are the same for every row
    // of fieldRows.
    const int nameField = fieldRows.fieldIndex(QStringLiteral("FIELDNAME"));
    const int captionField = fieldRows.fieldIndex(QStringLiteral("FIELDCNAME"));
    const int printField = fieldRows.fieldIndex(QStringLiteral("ISPRINT"));
    QStringList aliases;
    for (const data::FieldDef &field : table.fields()) {
        const QString upper = field.name.toUpper();
        // The first row whose name matches without regard to case wins; -1 means that the field
        // has no configuration row.
        int row = -1;
        for (int r = 0; r < fieldRows.rowCount() && row < 0; ++r)
            if (fieldRows.value(r, nameField).toString().compare(field.name, Qt::CaseInsensitive) == 0)
                row = r;
        if (row >= 0) {
            // A configured field is offered when its print flag is 1, as "NAME=caption". Names
            // containing SNUM are left out even when they are flagged.
            if (fieldRows.value(row, printField).toInt() == 1 && !upper.contains(QLatin1String("SNUM")))
                aliases.append(field.name + QLatin1Char('=') + fieldRows.value(row, captionField).toString());
        } else if (!upper.contains(QLatin1String("_ID")) && upper != QLatin1String("ID") && upper != QLatin1String("RECID")
                   && !upper.contains(QLatin1String("SNUM")) && haveGridView) {
            aliases.append(field.name + QLatin1Char('=') + field.name);
        }
    }
    return aliases;
}

// Reads the print fields of each data set that has a table and turns them into aliases. Designing
// and printing call it just before they open, so changes made in the configuration window count at
// once.
void TFrmReportPrint::SetAllFieldAliases()
{
    for (int i = 0; i < 5; ++i) {
        report::ReportDataSet &set = m_sets[i];
        if (!set.table)
            continue;
        dtDataField->close();
        // Both parameters have to be set between close and open, as the same table is used in turn
        // for each data set. The name is upper-cased for the lookup, for example RMDBDATASET1.
        dtDataField->setParam(QStringLiteral("FORMNO"), m_formNo);
        dtDataField->setParam(QStringLiteral("DATASETNAME"), set.name.toUpper());
        dtDataField->open();
        if (dtDataField->isEmpty()) {
            // Without print-field rows every field is offered under its own name.
            set.aliasName.clear();
            set.fieldAliases.clear();
            set.aliased = false;
            continue;
        }
        set.aliasName = dtDataField->value(0, dtDataField->fieldIndex(QStringLiteral("DATASETNAME"))).toString();
        set.fieldAliases = FieldAliases(*set.table, *dtDataField, !m_gridView.isNull());
        set.aliased = true;
    }
}

// ---------------------------------------------------------------- templates

bool TFrmReportPrint::LoadTemplate(report::Report *report)
{
    // On false the caller must not use the report. An unreadable template has been explained to
    // the person by then, while an empty list returns without a message; other kinds of error pass
    // through.
    if (!hasTemplates())
        return false;
    try {
        *report = report::decodeTemplate(DtReport->value(QStringLiteral("REPORTCONTENT")).toByteArray());
        return true;
    } catch (const report::TemplateError &e) {
        ShowWarning(e.message());
        return false;
    }
}

// The row is put into editing when it is not yet, and posting is left to applyOrCancel. A failed
// save thus also takes the new content out of the row again.
bool TFrmReportPrint::SaveTemplate(const QByteArray &stream)
{
    if (DtReport->state() == data::MemTable::State::Browse)
        DtReport->edit();
    DtReport->setValue(QStringLiteral("REPORTCONTENT"), stream);
    return applyOrCancel(QStringLiteral("保存失败！"));
}

// Changes the decoded report in memory just before the preview, so the stored template keeps its
// layout. Mode 0, or an empty report, is left exactly as designed.
void TFrmReportPrint::ApplyPrintMode(report::Report &report, int mode)
{
    if (report.isEmpty() || (mode != 1 && mode != 2))
        return;
    // The detail band is preferred, because in a master-detail template its rows are the ones that
    // repeat; a template without it falls back to the master band. With neither, the blank-row
    // setting is skipped.
    report::Band *data = report.findBand(QStringLiteral("DetailData1"));
    if (!data)
        data = report.findBand(QStringLiteral("MasterData1"));
    // Both settings are written in both modes, so a value the template brought along is overruled:
    // mode 1 gives cutLastPage true and autoAppendBlank false, mode 2 the reverse.
    report.cutLastPage = mode == 1;
    if (data)
        data->autoAppendBlank = mode == 2;
    // Continuous printing gives the page footer no height, so that it takes no room between the
    // pages running on.
    if (mode == 1)
        if (report::Band *footer = report.findBand(QStringLiteral("PageFooter1"))) {
            footer->top = 0;
            footer->height = 0;
        }
}

// The template 设计 chose.
const ChoiceKey<int> kTemplateToDesign {"打印模板"};

void TFrmReportPrint::btnDesignClick()
{
    // The template the person chose, read again as stored now: a failed read
    // goes to the action (the question to log in again; 是 designs it once
    // read), so the designer never opens on what this window read long ago.
    const int id = KeptChoice(kTemplateToDesign, hasTemplates() ? currentId() : 0);
    // An id of 0 stands for an empty list, so there is nothing to design.
    if (id <= 0) {
        ShowMsg(QStringLiteral("请选择打印模板后再进行单据模板设计！"), 1);
        return;
    }
    readTemplates();
    // The list has just been read again, so the row may be gone although it was there when the
    // person chose it. The designer then does not open.
    if (!DtReport->locate({QStringLiteral("ID")}, {id})) {
        ShowWarning(QStringLiteral("该打印模板已被他人删除，无法设计！"));
        return;
    }
    SetAllFieldAliases();
    report::Report report;
    if (!LoadTemplate(&report))
        return;
    report::ReportDesigner designer(report, m_sets, DtReport->value(QStringLiteral("REPORTNAME")).toString(), this);
    // Each 保存 of the designer (and the 是 of its question when it closes) is
    // a press of its own: after a lost connection it asks, and after the login
    // it stores the design; the designer stays open throughout.
    designer.setSaveHandler([this, id](const QByteArray &stream) {
        // Stays false unless the action gets as far as storing, so the designer learns of a
        // failure or an abandoned retry as not saved.
        bool stored = false;
        RunAction(QStringLiteral("保存打印模板"), [&] {
            // The table may have moved to another row while the designer was open, for example
            // after a failed save read the list again, and SaveTemplate writes into the current
            // row.
            focusId(id);
            stored = SaveTemplate(stream);
        });
        return stored;
    });
    designer.exec();
}

// Decodes the stored template, applies the row's print mode to that copy and shows it with the
// same data sets as the designer. The button hidden by FormShow runs this as well.
void TFrmReportPrint::btnPrintClick()
{
    if (!hasTemplates())
        return;
    SetAllFieldAliases();
    report::Report report;
    if (!LoadTemplate(&report))
        return;
    ApplyPrintMode(report, DtReport->value(QStringLiteral("RTYPE")).toInt());
    report::ReportPreview preview(report, m_sets, DtReport->value(QStringLiteral("REPORTNAME")).toString(), this);
    preview.setShowPrintDialog(m_showPrinterDialog);
    preview.setExportFolder(ClientHome());
    preview.exec();
}

// ---------------------------------------------------------------- list actions

void TFrmReportPrint::BtnAddClick()
{
    // The prompt starts from the last name that was not stored. A refused name or a failed save
    // keeps it for the next attempt; cancelling the prompt or storing the template clears it.
    TFrmAddValue prompt(this);
    prompt.setPrompt(QStringLiteral("请输入打印模板名称"));
    prompt.setValue(m_unsavedNewName);
    if (prompt.exec() != QDialog::Accepted) {
        m_unsavedNewName.clear();
        return;
    }
    m_unsavedNewName = prompt.value().trimmed();
    // A name past its column is refused with the limit's words; the next 新增 starts from it.
    if (m_unsavedNewName.size() > reportNameLimit()) {
        ShowWarning(QStringLiteral("模板名称 的长度不能超过%1个字符！").arg(reportNameLimit()));
        return;
    }
    DtReport->insert();
    DtReportNewRecord();
    DtReport->setValue(QStringLiteral("REPORTNAME"), m_unsavedNewName);
    DtReport->setValue(QStringLiteral("NOTE"), QString());
    if (applyOrCancel(QStringLiteral("新增模板失败，请检查后重试！")))
        m_unsavedNewName.clear();
}

void TFrmReportPrint::BtnDelClick()
{
    if (!hasTemplates()) {
        ShowMsg(QStringLiteral("请选择要删除的打印模版！"), 1);
        return;
    }
    if (!ShowQuestion(QStringLiteral("您真的要删除当前打印模板？")))
        return;
    // The deletion is first made in the table and then sent. If the server refuses it,
    // applyOrCancel takes it back, so the row does not vanish from the list alone.
    DtReport->deleteCurrent();
    applyOrCancel(QStringLiteral("删除模板失败，请检查后重试！"));
}

void TFrmReportPrint::BtnCopyReportClick()
{
    if (!hasTemplates()) {
        ShowInfo(QStringLiteral("列表中没有打印模板，无法复制模板！"));
        return;
    }
    bool copied = false;
    {
        const data::ControlsDisabled off(DtReport);
        // Content and name are read before insert(), since the new blank row becomes the current
        // one and the values of the original could no longer be read.
        const QByteArray content = DtReport->value(QStringLiteral("REPORTCONTENT")).toByteArray();
        const QString name = DtReport->value(QStringLiteral("REPORTNAME")).toString();
        DtReport->insert();
        DtReportNewRecord();
        // The name is cut after the suffix is added, so the total stays within 200: a name of 199
        // characters plus the suffix of 3 makes 202 and keeps just the hyphen.
        DtReport->setValue(QStringLiteral("REPORTNAME"), (name + QStringLiteral("-复制")).left(200));
        DtReport->setValue(QStringLiteral("REPORTCONTENT"), content);
        DtReport->setValue(QStringLiteral("NOTE"), QString());
        copied = applyOrCancel(QStringLiteral("复制打印模板失败，请检查后重试！"));
    }
    if (copied)
        ShowInfo(QStringLiteral("打印模板复制成功！"));
}

void TFrmReportPrint::BtnDefaultClick()
{
    if (!hasTemplates()) {
        ShowMsg(kNoTemplate, 1);
        return;
    }
    const int id = currentId();
    {
        const data::ControlsDisabled off(DtReport);
        // The earlier default is cleared before the new one is set. If row 3 is the default and
        // row 8 is chosen, 3 gets 0 and 8 gets 1, and both go out in a single save. Choosing the
        // present default again skips the clearing.
        if (DtReport->locate({QStringLiteral("ISDEFAULT")}, {1}) && currentId() != id) {
            DtReport->edit();
            DtReport->setValue(QStringLiteral("ISDEFAULT"), 0);
            DtReport->post();
        }
        // locate may have moved to the earlier default, so the chosen row has to be found again
        // before it is edited.
        focusId(id);
        DtReport->edit();
        DtReport->setValue(QStringLiteral("ISDEFAULT"), 1);
        DtReport->post();
        applyOrCancel(QStringLiteral("设置默认模板失败，请检查后重试！"));
    }
    focusId(id);
}

void TFrmReportPrint::N15Click()
{
    if (!hasTemplates()) {
        ShowMsg(kNoTemplate, 1);
        return;
    }
    const int id = currentId();
    // Nothing is sent to the server here: the choice is stored for this machine, and the flag is
    // marked without logging.
    setLocalDefault(id, true);
    focusId(id);
}

void TFrmReportPrint::MenuRTypeClick(int mode)
{
    if (!hasTemplates()) {
        ShowMsg(kNoTemplate, 1);
        return;
    }
    // The id is taken before the save, because a failed one reads the list again; the focus then
    // returns to the same template.
    const int id = currentId();
    {
        const data::ControlsDisabled off(DtReport);
        DtReport->edit();
        DtReport->setValue(QStringLiteral("RTYPE"), mode);
        DtReport->post();
        applyOrCancel(QStringLiteral("设置打印模式失败，请检查后重试！"));
    }
    focusId(id);
}

void TFrmReportPrint::BtnEditClick()
{
    if (!hasTemplates()) {
        ShowMsg(QStringLiteral("请选择要修改的打印模版！"), 1);
        return;
    }
    const int id = currentId();
    TFrmReportPrintProp dialog(this);
    // Values typed before a failed save are offered again, but just for the same template; opening
    // another row shows that row's stored values.
    if (m_unsavedProperties && m_unsavedProperties->id == id) {
        dialog.ReportName = m_unsavedProperties->name;
        dialog.RType = m_unsavedProperties->rtype;
        dialog.IsDefault = m_unsavedProperties->isDefault;
        dialog.IsLocalDefault = m_unsavedProperties->isLocalDefault;
    } else {
        dialog.ReportName = DtReport->value(QStringLiteral("REPORTNAME")).toString().trimmed();
        dialog.RType = DtReport->value(QStringLiteral("RTYPE")).toInt();
        dialog.IsDefault = DtReport->value(QStringLiteral("ISDEFAULT")).toInt();
        dialog.IsLocalDefault = DtReport->value(QStringLiteral("ISLOCALDEFAULT")).toInt();
    }
    dialog.NameLimit = reportNameLimit();
    // Cleared before the dialog opens, so cancelling drops the kept values. They are kept anew
    // after acceptance and cleared for good once the save succeeds.
    m_unsavedProperties.reset();
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_unsavedProperties = UnsavedProperties{id, dialog.ReportName, dialog.RType, dialog.IsDefault, dialog.IsLocalDefault};
    bool stored = false;
    {
        const data::ControlsDisabled off(DtReport);
        DtReport->edit();
        DtReport->setValue(QStringLiteral("REPORTNAME"), dialog.ReportName);
        DtReport->setValue(QStringLiteral("RTYPE"), dialog.RType);
        // Unticking is written with the other properties. Ticking waits for the block below, where
        // the earlier default has to lose its flag first.
        if (!dialog.IsDefault)
            DtReport->setValue(QStringLiteral("ISDEFAULT"), 0);
        DtReport->post();
        if (dialog.IsDefault) {
            if (DtReport->locate({QStringLiteral("ISDEFAULT")}, {1}) && currentId() != id) {
                DtReport->edit();
                DtReport->setValue(QStringLiteral("ISDEFAULT"), 0);
                DtReport->post();
            }
            focusId(id);
            DtReport->edit();
            DtReport->setValue(QStringLiteral("ISDEFAULT"), 1);
            DtReport->post();
        }
        // The server's part is sent before the local flag is marked: marking
        // writes the row without logging, which would take its pending change along.
        stored = applyOrCancel(QStringLiteral("修改模板属性失败，请检查后重试！"));
    }
    // After a failed save neither the local default nor its file is touched, and the typed values
    // stay for the next opening.
    if (stored) {
        m_unsavedProperties.reset();
        setLocalDefault(id, dialog.IsLocalDefault != 0);
    }
    focusId(id);
}

// This machine's default: this row when ticked; none when this row was it
// and is no more. A file that cannot be written is told.
void TFrmReportPrint::setLocalDefault(int id, bool ticked)
{
    // Unticking clears the choice just when this row holds it. With 7 as the local default,
    // unticking 7 gives 0, while saving row 5 unticked leaves 7 in place.
    int localId = ReportLocalDefaultId(m_formNo);
    if (ticked)
        localId = id;
    else if (localId == id)
        localId = 0;
    try {
        // The file is written before the rows are marked. If writing throws, the list goes on
        // showing the default that is actually stored.
        SetReportLocalDefaultId(m_formNo, localId);
        markLocalDefault(localId);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("设置本机默认打印模板"), e, FailureAudience::Log);
        ShowWarning(QStringLiteral("设置本地默认模板失败，请重试！"));
    }
}

QString TFrmReportPrint::ProposedExportFile() const
{
    return ClientHome() + fileNameOf(DtReport->value(QStringLiteral("REPORTNAME")).toString()) + QStringLiteral(".rmf");
}

void TFrmReportPrint::BtnExpClick()
{
    if (!hasTemplates())
        return;
    const QString path = ChooseReportFile(this, {QStringLiteral("导出打印模板文件"), QStringLiteral("打印模板文件(*.rmf)"),
                                                 ProposedExportFile(), QStringLiteral("rmf"), true});
    if (!path.isEmpty())
        ExportTemplateFile(path);
}

bool TFrmReportPrint::ExportTemplateFile(const QString &path)
{
    // The bytes are written as stored, without decoding them, so a template that LoadTemplate
    // would refuse can still be exported.
    const QByteArray content = DtReport->value(QStringLiteral("REPORTCONTENT")).toByteArray();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed or short
    // write leaves an existing file of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        ShowWarning(QStringLiteral("导出打印模板失败：无法写入文件“%1”！").arg(path));
        return false;
    }
    return true;
}

void TFrmReportPrint::BtnImpClick()
{
    const QString path = ChooseReportFile(this, {QStringLiteral("导入打印模板文件"), QStringLiteral("模板文件(*.rmf)"), ClientHome(), {}, false});
    if (!path.isEmpty())
        ImportTemplateFile(path);
}

bool TFrmReportPrint::ImportTemplateFile(const QString &path)
{
    QFile file(path);
    // The size is checked before anything is read, so an oversized file is not loaded into memory.
    // A missing file reports size 0, passes here and is refused by the open below.
    if (file.size() > report::kMaxTemplateBytes) {
        // The shift by 20 turns bytes into whole megabytes for the message.
        ShowWarning(QStringLiteral("打印模板文件超过 %1 MB，无法导入！").arg(report::kMaxTemplateBytes >> 20));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ShowWarning(QStringLiteral("无法读取文件“%1”！").arg(path));
        return false;
    }
    const QByteArray content = file.readAll();
    try {
        // Decoded just to find out whether it is a template; the result is dropped, and the file's
        // own bytes are stored further down.
        report::decodeTemplate(content);
    } catch (const report::TemplateError &e) {
        ShowWarning(e.message());
        return false;
    }
    // The name without its folder and, when it has one, without ".rmf".
    QString name = QFileInfo(path).fileName();
    // Only this ending is removed, in any case: "Invoice.RMF" becomes "Invoice", and "a.b.rmf"
    // becomes "a.b".
    if (name.endsWith(QLatin1String(".rmf"), Qt::CaseInsensitive))
        name.chop(4);
    DtReport->insert();
    DtReportNewRecord();
    DtReport->setValue(QStringLiteral("REPORTNAME"), name.left(200));
    DtReport->setValue(QStringLiteral("REPORTCONTENT"), content);
    DtReport->setValue(QStringLiteral("NOTE"), QString());
    return applyOrCancel(QStringLiteral("导入模板失败，请检查后重试！"));
}

void TFrmReportPrint::N10Click()
{
    QList<data::MemTable *> tables;
    // Null tables are passed on as well, so that each position still belongs to the data set of
    // the same number. The company set at index 5 has fixed aliases and is not part of the
    // configuration.
    for (int i = 0; i < 5; ++i)
        tables.append(m_sets.at(i).table);
    ShowReportDataField(m_formNo, m_caption, tables, m_gridView);
}

} // namespace zelkor::client
