// The document list.
#include "client/collaboration/tfrmdocmgrlist.h"

#include "client/collaboration/doctransfer.h"
#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/categorytree.h"
#include "client/framework/forms/datefilter.h"
#include "client/framework/forms/doubleclick.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/pickers/clientpicker.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

using namespace collaboration;

namespace {

constexpr int kDocumentListForm = 3004;
const QString kDocumentRootKey = QStringLiteral("\x01root");

} // namespace

TFrmDocMgrList::TFrmDocMgrList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmDocMgrList"));
    setTag(kDocumentListForm);
    setWindowTitle(QStringLiteral("文档信息管理"));
    dxBLBBtn1->setText(QStringLiteral("导出资料"));
    dxBLBBtn1->setVisible(false);
    dxBLBImpExp->setVisible(false);
    SetListTable(DM->dtDocMgrList);
    buildConditions();
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("USERNAME"), QStringLiteral("员工姓名"), 80},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("所属部门"), 100},
                                      {QStringLiteral("CREATEDATE"), QStringLiteral("创建日期"), 140},
                                      {QStringLiteral("DOCTYPENAME"), QStringLiteral("文档类别"), 100},
                                      {QStringLiteral("DOCSUBJECT"), QStringLiteral("文档主题"), 220},
                                      {QStringLiteral("SAFELEVEL"), QStringLiteral("安全级别"), 80},
                                      {QStringLiteral("CLIENTNAME"), QStringLiteral("所属客户"), 150},
                                      {QStringLiteral("NOTE"), QStringLiteral("备注"), 200}});
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ID"));
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("SAFELEVEL"),
                                            {{0, QStringLiteral("公共文档")}, {1, QStringLiteral("限制访问")}});
    buildFiles();

    dtTreeList = NewCategoryTable("dtTreeList", {QStringLiteral("NAME"), QStringLiteral("CODE")});
    LoadCategoryTree();
    OnCategoryChosen([this](const QString &key) { TreeListFocusedNodeChanged(key); });
    SetCardFollowUp(CardFollowUp::ReloadAfterSave);
    OpenCardFromToolBar();
    ChooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("请选择下载文件保存路径"),
                                                 QCoreApplication::applicationDirPath());
    };
}

TFrmDocMgrList::~TFrmDocMgrList()
{
    DocTransfer::CancelFor(this);
}

void TFrmDocMgrList::buildConditions()
{
    auto *row = new QHBoxLayout(pnlFineCondition);
    row->setContentsMargins(6, 4, 6, 4);
    const DateFilterEdits dates = CreateDateFilterEdits(pnlFineCondition);
    cbxDate = dates.preset;
    cxDT1 = dates.from;
    cxDT2 = dates.to;
    cx_PYM = new QLineEdit(pnlFineCondition);
    cx_PYM->setObjectName(QStringLiteral("cx_PYM"));
    cx_PYM->setToolTip(QStringLiteral("双击或者回车获取客户信息"));
    L_ClientID = new QLabel(QStringLiteral("-1"), pnlFineCondition);
    L_ClientID->setObjectName(QStringLiteral("L_ClientID"));
    L_ClientID->setVisible(false);
    AddDateFilter(row, QStringLiteral("创建日期："), dates);
    row->addWidget(new QLabel(QStringLiteral("所属客户："), pnlFineCondition));
    row->addWidget(cx_PYM, 1);
    row->addWidget(L_ClientID);
    pnlFineCondition->setVisible(true);
    connect(cbxDate, &QComboBox::currentIndexChanged, this, [this] { SetDateRangeByPreset(cbxDate, cxDT1, cxDT2); });
    cbxDate->setCurrentIndex(cbxDate->findText(QStringLiteral("最近1个月")));
    SetDateRangeByPreset(cbxDate, cxDT1, cxDT2);
    connect(cx_PYM, &QLineEdit::returnPressed, this, [this] { RunAction([this] { cx_PYMDblClick(); }); });
    OnDoubleClick(cx_PYM, [this] { cx_PYMDblClick(); });
}

void TFrmDocMgrList::buildFiles()
{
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
}

// ---------------------------------------------------------------- the tree

void TFrmDocMgrList::LoadCategoryTree()
{
    FillCategoryTree(dtTreeList, DM->dtClassifyInfo, QStringLiteral("文档类别"), kDocumentRootKey, QStringLiteral("DocMgrType"));
    dtTreeList->first();  // the root: every type
    ShowCategoryTree(kDocumentRootKey);
}

void TFrmDocMgrList::TreeListFocusedNodeChanged(const QString &key)
{
    m_categoryCode = key == kDocumentRootKey ? QString() : key;
    QueryList();
}

// ---------------------------------------------------------------- the query

QString TFrmDocMgrList::ServerWhere() const
{
    return QStringLiteral("D.CREATEDATE >= %1 And D.CREATEDATE <= %2 And ((D.SAFELEVEL = 0) Or (D.USERID = %3))")
        .arg(data::QuotedStr(cxDT1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")),
             data::QuotedStr(cxDT2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")))
        .arg(OperData->OperID);
}

QString TFrmDocMgrList::LocalFilter() const
{
    QStringList parts;
    // The category and every category below it.
    if (!m_categoryCode.isEmpty())
        parts << QStringLiteral("DOCTYPE Like ") + data::QuotedStr(m_categoryCode + QStringLiteral("%"));
    const QString client = cx_PYM->text().trimmed();
    if (!client.isEmpty())
        parts << QStringLiteral("CLIENTNAME = ") + data::QuotedStr(client);
    return parts.join(QStringLiteral(" And "));
}

void TFrmDocMgrList::QueryList()
{
    data::MemTable *t = DM->dtDocMgrList;
    {
        const data::ControlsDisabled off(t);
        t->close();
        t->setFiltered(false);
        t->setWhere(ServerWhere());
        t->open();
        const QString filter = LocalFilter();
        t->setFilter(filter);
        t->setFiltered(!filter.isEmpty());
    }
    if (t->isEmpty() && !cx_PYM->text().trimmed().isEmpty()) {
        cx_PYM->setFocus(Qt::OtherFocusReason);
        cx_PYM->selectAll();
    }
}

void TFrmDocMgrList::dxBLBFindClick()
{
    TZKRDataList::dxBLBFindClick();
    QueryList();
}

void TFrmDocMgrList::showEvent(QShowEvent *event)
{
    TZKRDataList::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    ApplyGridColumnConfig(QString::number(kDocumentListForm) + QStringLiteral("FD"), cxGrid2DBTableView2, true);
    RunAction([this] {
        try {
            QueryList();
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("查询文档信息"), error, FailureAudience::User);
        }
    });
    cx_PYM->setFocus(Qt::OtherFocusReason);
}

void TFrmDocMgrList::closeEvent(QCloseEvent *event)
{
    TZKRDataList::closeEvent(event);
    if (event->isAccepted())
        DocTransfer::CancelFor(this);  // the list's download ends with the list
}

void TFrmDocMgrList::cx_PYMDblClick()
{
    const std::optional<int> picked = RunClientPicker(cx_PYM, this);
    if (!picked)
        return;
    L_ClientID->setText(QStringLiteral("-1"));
    if (*picked > 0) {
        const QString name = ClientNameOf(*picked);
        if (!name.isEmpty()) {
            L_ClientID->setText(QString::number(*picked));
            cx_PYM->setText(name);
        }
    }
}

// ---------------------------------------------------------------- the card

void TFrmDocMgrList::RunCard(const CardPresets &presets)
{
    RunRegisteredCard(QStringLiteral("TFrmDocMgrInfo"), QStringLiteral("文档信息"), presets);
}

void TFrmDocMgrList::ReloadList()
{
    QueryList();
}

// Deleting a document deletes its file rows in the same apply; the stored files stay.
void TFrmDocMgrList::dxBLBDeleteClick()
{
    data::MemTable *t = DM->dtDocMgrList;
    if (!t->isOpen() || t->isEmpty()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行删除操作！"), 1);
        return;
    }
    if (t->value(QStringLiteral("USERID")).toInt() != OperData->OperID) {
        ShowWarning(QStringLiteral("对不起，您不能删除他人数据！"));
        return;
    }
    if (!ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")))
        return;
    try {
        const data::ControlsDisabled off(t);
        PostIfEditing(dtDocDetail);
        while (!dtDocDetail->isEmpty())
            dtDocDetail->deleteCurrent();
        t->deleteCurrent();
        t->applyUpdates();
        ShowMsg(QStringLiteral("删除成功！"), 1);
    } catch (const std::exception &error) {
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
    if (DocTransfer::Running()) {
        ShowMsg(QString::fromUtf8(DocTransfer::kBusyText), 1);
        return;
    }
    const QString folder = ChooseFolder ? ChooseFolder() : QString();
    if (folder.isEmpty())
        return;
    const QString target = DownloadTarget(folder, dtDocDetail->value(QStringLiteral("DOCNAME")).toString());
    if (QFile::exists(target) &&
        !ShowQuestion(QStringLiteral("文件“%1”已存在，是否替换？").arg(QFileInfo(target).fileName())))
        return;
    ShowMsg(QStringLiteral("正在准备下载..."), 1);
    DocTransfer::Start(DocTransfer::Direction::Download, dtDocDetail->value(QStringLiteral("DOCPATHNAME")).toString(),
                       target, this, {});
}

} // namespace zelkor::client
