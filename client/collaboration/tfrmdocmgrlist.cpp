// The document list.
#include "client/collaboration/tfrmdocmgrlist.h"

#include "client/collaboration/doctransfer.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/pickers/clientbox.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

using namespace collaboration;

namespace {

// Drives the document list from its condition row, category tree and toolbar. QueryList does the
// work in two steps, a WHERE for the server and then a filter over the rows received, and a reload
// after a saved card runs the same method. The file rows hang on the list's ID as a detail table,
// so they follow the focused document, and both deletion and download work on them. A download is
// started with this list as its owner, which is how closeEvent and the destructor can cancel it.
constexpr int kDocumentListForm = 3004;

} // namespace

TFrmDocMgrList::TFrmDocMgrList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmDocMgrList"));
    setTag(kDocumentListForm);
    setWindowTitle(QStringLiteral("文档信息管理"));
    dxBLBBtn1->setText(QStringLiteral("导出资料"));
    dxBLBBtn1->setVisible(false);
    dxBLBImpExp->setVisible(false);
    // The list table belongs to the data module and not to this form, so a WHERE or filter set
    // earlier is still on it. QueryList therefore sets both again on each run.
    SetListTable(DM->dtDocMgrList);
    QueryFromToolBar([this] { QueryList(); });
    QHBoxLayout *row = NewConditionRow(pnlFineCondition);
    period = new ListPeriod(row, pnlFineCondition, QStringLiteral("创建日期："), QStringLiteral("最近1个月"));
    client = new ListClientBox(row, pnlFineCondition, QStringLiteral("所属客户："), QStringLiteral("cx_PYM"), this);
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("USERNAME"), QStringLiteral("员工姓名"), 80},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("所属部门"), 100},
                                      {QStringLiteral("CREATEDATE"), QStringLiteral("创建日期"), 140},
                                      {QStringLiteral("DOCTYPENAME"), QStringLiteral("文档类别"), 100},
                                      {QStringLiteral("DOCSUBJECT"), QStringLiteral("文档主题"), 220},
                                      {QStringLiteral("SAFELEVEL"), QStringLiteral("安全级别"), 80},
                                      {QStringLiteral("CLIENTNAME"), QStringLiteral("所属客户"), 150},
                                      {QStringLiteral("NOTE"), QStringLiteral("备注"), 200}});
    // The ID field keeps the document's key even though its column is set up as a row number; the
    // file rows are joined on that key.
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ID"));
    // The stored codes are shown as words. Code 0 is the value ServerWhere lets through for
    // everyone; a document with code 1 is listed for its creator.
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("SAFELEVEL"),
                                            {{0, QStringLiteral("公共文档")}, {1, QStringLiteral("限制访问")}});
    buildFiles();

    UseClassifyTree(DM->dtClassifyInfo, QStringLiteral("文档类别"), QStringLiteral("DocMgrType"), [this] { QueryList(); });
    SetCardFollowUp(CardFollowUp::ReloadAfterSave);
    OpenCardFromToolBar();
    // The folder asked for starts where the last download went, else in the
    // user's home (never the program's folder); the folder chosen is kept.
    ChooseFolder = [this] {
        // PubVars may be null; the dialog then starts in the home folder and the choice is not
        // remembered.
        const QString last = PubVars ? PubVars->DownloadFolder : QString();
        // The remembered folder may have been deleted or its drive removed since, so it is used
        // only while it is still a directory.
        const QString start = !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("请选择下载文件保存路径"), start);
        // A cancelled dialog gives an empty string, which must not overwrite the remembered
        // folder; the caller takes it as "stop".
        if (!folder.isEmpty() && PubVars) {
            PubVars->DownloadFolder = folder;
            try {
                PubVars->WriteSetting(QStringLiteral("DocMgr"), QStringLiteral("DownloadFolder"), folder);
            } catch (const std::exception &error) {
                // A setting that cannot be written is just logged: the folder is already held in
                // PubVars and returned, so the download goes on.
                ReportFailure(QStringLiteral("保存下载文件夹"), error, FailureAudience::Log);
            }
        }
        return folder;
    };
}

TFrmDocMgrList::~TFrmDocMgrList()
{
    // closeEvent cancels the transfer on an accepted close; this covers a list destroyed without
    // one, so that no transfer is left with a deleted owner.
    DocTransfer::CancelFor(this);
}

void TFrmDocMgrList::buildFiles()
{
    // The cast gives null when the page has no vertical box layout; the end of the method then
    // skips the splitter and just parents the file pages to the page.
    auto *layout = qobject_cast<QVBoxLayout *>(tsBrowse->layout());
    auto *pages = new QTabWidget(tsBrowse);
    pages->setObjectName(QStringLiteral("cxPageFiles"));
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    cxLoadPic = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("下载"), page);
    cxLoadPic->setObjectName(QStringLiteral("cxLoadPic"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cxLoadPic);
    buttons->addStretch(1);
    pageLayout->addLayout(buttons);
    dtDocDetail = RemoteTable(this, "dtDocDetail", QStringLiteral("DOCDETAILINFO"));
    // Shows the file rows whose DOCID equals the ID of the focused document: with document 57
    // focused, the rows with DOCID 57.
    dtDocDetail->setMaster(DM->dtDocMgrList, {QStringLiteral("ID")}, {QStringLiteral("DOCID")});
    cxGrid2DBTableView2 = new widgets::DataGrid(page);
    cxGrid2DBTableView2->setObjectName(QStringLiteral("cxGrid2DBTableView2"));
    cxGrid2DBTableView2->setTable(dtDocDetail);
    pageLayout->addWidget(cxGrid2DBTableView2, 1);
    pages->addTab(page, QStringLiteral("文档明细"));
    cxGrid2DBTableView2->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("CREATETIME"), QStringLiteral("创建时间"), 140},
                                      {QStringLiteral("DOCNAME"), QStringLiteral("文件名称"), 200},
                                      {QStringLiteral("DOCKIND"), QStringLiteral("文件类型"), 80},
                                      {QStringLiteral("DOCPATHNAME"), QStringLiteral("文件路径"), 260},
                                      {QStringLiteral("DOCNOTE"), QStringLiteral("备注"), 160},
                                      {QStringLiteral("UPDATETIME"), QStringLiteral("修改时间"), 140},
                                      {QStringLiteral("EXTEXT1"), QStringLiteral("附加字段1"), 80},
                                      {QStringLiteral("EXTEXT2"), QStringLiteral("附加字段2"), 80},
                                      {QStringLiteral("EXTEXT3"), QStringLiteral("附加字段3"), 80},
                                      {QStringLiteral("EXTEXT4"), QStringLiteral("附加字段4"), 80}});
    cxGrid2DBTableView2->setRowNumberColumn(QStringLiteral("ID"));
    // The list grid is taken out of the page layout and put into a splitter above the file pages,
    // so the user can move the border. The stretch factors favour the documents 3 to 2.
    if (layout) {
        auto *split = new QSplitter(Qt::Vertical, tsBrowse);
        layout->removeWidget(cxGrid1DBTableView1);
        split->addWidget(cxGrid1DBTableView1);
        split->addWidget(pages);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        layout->addWidget(split, 1);
    } else {
        pages->setParent(tsBrowse);
    }
    connect(cxLoadPic, &QPushButton::clicked, this, [this] { RunAction([this] { cxLoadPicClick(); }); });
    // The file rows' columns are known once the first document's files are read.
    connect(dtDocDetail, &data::MemTable::tableReset, this, [this] {
        // The signal comes again when the table is reopened; the flag keeps a later reset from
        // applying the stored layout over columns the user has since changed.
        if (!m_fileColumnsApplied)
            applyFileColumns();
    });
}

// Called by the tableReset handler and by FirstShow. While the table has no fields it returns
// without setting the flag, so the next reset tries again.
void TFrmDocMgrList::applyFileColumns()
{
    // The list grid has its own layout (the form number, applied by the base);
    // the file rows share theirs with the card's file grid.
    if (dtDocDetail->fields().isEmpty())
        return;
    m_fileColumnsApplied = true;
    // The layout key is the form number with a suffix, "3004FD", which keeps it apart from the
    // list grid's own layout under 3004.
    ApplyGridColumnConfig(QString::number(kDocumentListForm) + QStringLiteral("FD"), cxGrid2DBTableView2, true);
}

// ---------------------------------------------------------------- the query

QString TFrmDocMgrList::ServerWhere() const
{
    // For operator 12 this gives the date condition followed by " And ((D.SAFELEVEL = 0) Or
    // (D.USERID = 12))". The outer brackets are needed: without them the Or would let the
    // operator's own documents in whatever their date. The leading And relies on Between giving a
    // condition.
    return period->Between(QStringLiteral("D.CREATEDATE")) +
           QStringLiteral(" And ((D.SAFELEVEL = 0) Or (D.USERID = %1))").arg(OperData->OperID);
}

// Category codes nest by prefix: choosing 01 gives DOCTYPE Like '01%', which matches 01 as well as
// 0102. The customer is compared by full name. With neither chosen the result is empty, and
// QueryList then leaves filtering off.
QString TFrmDocMgrList::LocalFilter() const
{
    QStringList parts;
    // The category and every category below it.
    if (!CategoryCode().isEmpty())
        parts << QStringLiteral("DOCTYPE Like ") + data::QuotedStr(CategoryCode() + QStringLiteral("%"));
    if (!client->Name().isEmpty())
        parts << QStringLiteral("CLIENTNAME = ") + data::QuotedStr(client->Name());
    return parts.join(QStringLiteral(" And "));
}

void TFrmDocMgrList::QueryList()
{
    data::MemTable *t = DM->dtDocMgrList;
    {
        // Keeps the bound controls quiet while the table is closed, reopened and filtered. The
        // block ends before the refocusing below, which needs them live again.
        const data::ControlsDisabled off(t);
        t->close();
        // The old filter is switched off before opening, so the rows of the new query are not
        // narrowed by the previous category or customer.
        t->setFiltered(false);
        t->setWhere(ServerWhere());
        t->open();
        const QString filter = LocalFilter();
        t->setFilter(filter);
        t->setFiltered(!filter.isEmpty());
    }
    RefocusWhenNothingFound(client->box, t);
}

void TFrmDocMgrList::FirstShow()
{
    RunQuery(QStringLiteral("查询文档信息"), [this] { QueryList(); });
    // Applies the file grid's layout once the first query has run, if the file table has its
    // fields by then.
    applyFileColumns();
    client->box->setFocus(Qt::OtherFocusReason);
}

void TFrmDocMgrList::closeEvent(QCloseEvent *event)
{
    // The base decides first, as it may refuse the close; a list that stays open keeps its
    // download running.
    TZKRDataList::closeEvent(event);
    if (event->isAccepted())
        DocTransfer::CancelFor(this);  // the list's download ends with the list
}

// ---------------------------------------------------------------- the card

void TFrmDocMgrList::RunCard(const CardPresets &presets)
{
    // The card is started by its registered name, so this list does not depend on the card's
    // class.
    RunRegisteredCard(QStringLiteral("TFrmDocMgrInfo"), QStringLiteral("文档信息"), presets);
}

void TFrmDocMgrList::ReloadList()
{
    QueryList();
}

// Deleting a document deletes its file rows in the same apply; the stored files stay.
void TFrmDocMgrList::dxBLBDeleteClick()
{
    // Asked before anything is touched; USERID is the field that names the document's creator, as
    // in CreatorField.
    if (!MayDeleteOwnRow(QStringLiteral("USERID")))
        return;
    data::MemTable *t = DM->dtDocMgrList;
    try {
        const data::ControlsDisabled off(t);
        // A file row still being edited is posted first, so the deletions below start from a
        // settled table.
        PostIfEditing(dtDocDetail);
        // Deletes the current row until none is left. This has to come before the document itself
        // goes, because the detail table shows just the focused document's rows and would no
        // longer reach them.
        while (!dtDocDetail->isEmpty())
            dtDocDetail->deleteCurrent();
        t->deleteCurrent();
        SaveTablesIn(SaveContext(this), {t});
        ShowMsg(QStringLiteral("删除成功！"), 1);
    } catch (const std::exception &error) {
        // Drops the deletions not yet accepted, then the query below reads the list again so that
        // it matches the server.
        t->cancelPendingChanges();
        ReportFailure(QStringLiteral("删除文档信息"), error, QStringLiteral("删除失败，请检查后重试！"));
        QueryList();
    }
}

// ---------------------------------------------------------------- download

void TFrmDocMgrList::cxLoadPicClick()
{
    if (!dtDocDetail->isOpen() || dtDocDetail->isEmpty())
        return;
    // Checked before the folder is asked for, so the user does not choose one in vain while
    // another transfer is running.
    if (DocTransfer::Running()) {
        ShowMsg(QString::fromUtf8(DocTransfer::kBusyText), 1);
        return;
    }
    // ChooseFolder can be replaced from outside; an unset function counts as a cancelled dialog.
    const QString folder = ChooseFolder ? ChooseFolder() : QString();
    if (folder.isEmpty())
        return;
    const QString target = DownloadTarget(folder, dtDocDetail->value(QStringLiteral("DOCNAME")).toString());
    // Nothing has been started at this point, so answering no leaves the existing file as it is.
    if (QFile::exists(target) &&
        !ShowQuestion(QStringLiteral("文件“%1”已存在，是否替换？").arg(QFileInfo(target).fileName())))
        return;
    ShowMsg(QStringLiteral("正在准备下载..."), 1);
    // The source is the row's server path, DOCPATHNAME, while the local name came from DOCNAME.
    // Passing this as the owner is what CancelFor relies on.
    DocTransfer::Start(DocTransfer::Direction::Download, dtDocDetail->value(QStringLiteral("DOCPATHNAME")).toString(),
                       target, this, {});
}

} // namespace zelkor::client
