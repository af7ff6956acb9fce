// The customer query windows.
#include "client/customers/tfrmcustomerqueries.h"

#include "client/customers/clientlistquery.h"
#include "client/customers/clientvisibility.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/forms/doubleclick.h"
#include "client/framework/pickers/clientpicker.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/waitform.h"
#include "platform/data/localfilter.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

namespace zelkor::client {

namespace {

// One window class serves six customer queries, and setupOf gives each kind its captions, dataset,
// search columns, tree and grid. The constructor builds the condition boxes and the classification
// tree from that setup; a click in the tree or Enter in the search box then leads to DoQuery.
// DoQuery joins the tree, date, name, search and visibility conditions into one where text and
// reopens dtQuery with it. In the three analyses the search box filters the loaded rows locally
// instead, and the filter is applied again after each query.
const QString kRootKey = QStringLiteral("\x01root");
// The control character in front keeps the keys of the root and the kind nodes apart from keys
// made of classification codes.
const QString kKindKey = QStringLiteral("\x01kind:");

// The column prefixes are table aliases in the dataset's own statement. DoQuery adds conditions on
// "C." for the customer name and the visibility, so a dataset used here must know the customer
// table as C.
struct QuerySetup {
    int formNo;
    const char *caption;
    const char *dataset;
    const char *dateField;
    bool customerName;
    // Fast-find columns; a leading "^" compares the text in upper case. In
    // the analyses the columns of the local filter.
    QStringList findColumns;
    // What the user reads for them in the box's hint.
    QStringList findNames;
    // The alias handed to the visibility filter for the grants: "O." where the dates come from the
    // contact records, "C." otherwise.
    const char *grantPrefix;
    enum class Tree { None, Kinds, Office } tree;
    // The grid's columns; the first one shows the row number.
    QList<widgets::DataGrid::Column> columns;
};

QuerySetup setupOf(TFrmCustomerQuery::Kind kind)
{
    using K = TFrmCustomerQuery::Kind;
    using T = QuerySetup::Tree;
    using C = widgets::DataGrid::Column;
    switch (kind) {
    // The caret marks the pinyin code, which is compared with the typed text in upper case.
    // findColumns and findNames run in parallel, so a column added to one needs its name at the
    // same place in the other.
    case K::Customers:
        return {6001, "客户信息查询", "PR_QUERY_CLIENTINFO", "C.CREATEDATE", true,
                {"C.CLIENTNO", "C.CLIENTNAME", "C.CABBR", "C.CONTACTPHONE", "C.CLIENTQQ", "^C.CLIENTPYM"},
                {"编码", "名称", "简称", "手机", "QQ", "助记码"}, "C.", T::Kinds,
                {C{"CLIENTID", "序号", 50}, C{"CLIENTNO", "客户编码", 110}, C{"CLIENTNAME", "客户名称", 180},
                 C{"CABBR", "简称", 100}, C{"CLIENTSTATE", "客户状态", 80}, C{"LINKMAN", "联系人", 80},
                 C{"CONTACTPHONE", "手机号码", 110}, C{"TELEPHONE", "客户电话", 110}, C{"CLIENTQQ", "客户QQ", 90},
                 C{"USERNAME", "隶属员工", 80}, C{"DEPTNAME", "隶属部门", 90}, C{"CREATEDATE", "创建时间", 135},
                 C{"GOSEADELAYDAYS", "归海延期天数", 90}}};
    case K::Contacts:
        return {6002, "客户联系人查询", "PR_QUERY_CLIENTLINKMAN", "U.CREATEDATE", true,
                {"U.USERNAME", "^U.USERPYM", "U.USERNO", "U.CONTACTPHONE", "U.USERQQ", "C.CLIENTQQ"},
                {"姓名", "助记码", "昵称", "手机", "QQ", "客户QQ"}, "C.", T::None,
                {C{"USERID", "序号", 50}, C{"CLIENTNAME", "客户名称", 180}, C{"USERNAME", "姓名", 80},
                 C{"USERNO", "昵称", 80}, C{"USERSEX", "性别", 40}, C{"USERDUTY", "职位", 80},
                 C{"CONTACTPHONE", "手机号码", 110}, C{"HOMEPHONE", "办公电话", 100}, C{"USERQQ", "QQ", 80},
                 C{"USEREMAIL", "E-Mail", 120}, C{"BIRTHDATE", "出生日期", 140}, C{"CREATEUSER", "创建人", 80},
                 C{"CREATEDATE", "创建时间", 135}}};
    case K::Records:
        return {6003, "联系记录查询", "PR_QUERY_RELATIONRECORD", "O.CREATETIME", true,
                {"C.CLIENTNO", "C.CLIENTNAME", "C.CABBR", "C.CONTACTPHONE", "C.CLIENTQQ", "R.SUBJECT", "^C.CLIENTPYM"},
                {"编码", "名称", "简称", "手机", "QQ", "主题", "助记码"}, "O.", T::Office,
                {C{"ID", "序号", 50}, C{"CREATETIME", "创建时间", 135}, C{"CLIENTNAME", "客户名称", 180},
                 C{"USERNAME", "操作员工", 80}, C{"DEPTNAME", "所属部门", 90}, C{"LOGTYPENAME", "联系类别", 90},
                 C{"SUBJECT", "主题", 200}, C{"PROCSTATE", "处理状态", 70}, C{"PRIORITYLEVEL", "优先级别", 70},
                 C{"ISREMINDER", "提醒", 50}, C{"DAYTIME", "提醒时间", 135}}};
    case K::ByClassification:
        // The pinyin code is not shown: its column carries the row number.
        return {6004, "客户分类情况分析", "PR_QUERY_CLIENTCLASSIFY", "C.CREATEDATE", false,
                {"CLASSIFY", "CODE", "NAME", "CABBR"}, {"分类", "编码", "名称", "助记码"}, "C.", T::Kinds,
                {C{"CABBR", "序号", 50}, C{"CLASSIFY", "分类", 90}, C{"CODE", "编码", 90}, C{"NAME", "名称", 180},
                 C{"ICOUNT", "客户数", 80}}};
    // The search columns of an analysis carry no alias, because they name columns of the result
    // already loaded and not of the server's statement.
    case K::ByState:
        return {6005, "客户状态情况分析", "PR_QUERY_CLIENTSTATE", "C.CREATEDATE", false, {"USERNAME", "DEPTNAME"},
                {"员工", "部门"}, "C.", T::Kinds,
                {C{"USERID", "序号", 50}, C{"USERNAME", "员工", 90}, C{"DEPTNAME", "部门", 100},
                 C{"NEWCRECLIENT", "新建客户", 80}, C{"INTENTCLIENT", "意向客户", 80}, C{"HIDDENCLIENT", "潜力客户", 80},
                 C{"TRADEDCLIENT", "成交客户", 80}, C{"NOSTATE", "无状态", 70}, C{"SUMCOUNT", "合计", 70}}};
    case K::ByCategory:
        return {6006, "客户联系情况分析", "PR_QUERY_CLIENTRELATION", "O.CREATETIME", false,
                {"USERNO", "USERNAME", "USERPYM", "DEPTNAME"}, {"员工编号", "员工", "助记码", "部门"}, "O.", T::Office,
                {C{"USERID", "序号", 50}, C{"USERNO", "员工编号", 90}, C{"USERNAME", "员工", 90}, C{"DEPTNAME", "部门", 100},
                 C{"NAME", "联系类别", 100}, C{"SUMCOUNT", "联系次数", 80}}};
    }
    // Reached only by a value that is no enumerator. A window cannot be built from this empty
    // setup, since the constructor takes the first of its columns.
    return {};
}

// The condition's start for a node of the customers' classification tree; the
// trade type for any kind the tree does not name.
QString kindColumnPrefix(const QString &kind)
{
    const QString column = ClientCategoryColumn(kind);
    // The padding to 13 characters also supplies the blank before Like: TRADETYPE has 9, so four
    // blanks follow it. A column name of 13 characters or more would run into the Like.
    return QStringLiteral(" And C.") + (column.isEmpty() ? QStringLiteral("TRADETYPE") : column).leftJustified(13) +
           QStringLiteral("Like ");
}

bool isAnalysis(TFrmCustomerQuery::Kind kind)
{
    using K = TFrmCustomerQuery::Kind;
    // These kinds show totals and not single records, so they have no browse command and no
    // customer name box, and their quick find stays on the loaded rows.
    return kind == K::ByClassification || kind == K::ByState || kind == K::ByCategory;
}

// Enter in the box runs onEnter.
void OnEnter(QLineEdit *edit, std::function<void()> onEnter)
{
    // The box is also the connection's context, so the handler goes when the box does.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [onEnter = std::move(onEnter)] { RunAction(onEnter); });
}

// A row's field as text, by the field's name.
using FieldText = std::function<QString(const char *field)>;

// Runs row on every row of a cached classification table (opened when it is
// not) under filter, all rows when filter is empty; a failed read goes to the
// log under purpose and leaves the rows read so far.
void forEachSourceRow(data::MemTable *source, const QString &filter, const QString &purpose,
                      const std::function<void(const FieldText &value)> &row)
{
    try {
        // Keeps controls bound to the cached table from following the filter change and the
        // reading; they are released on leaving the block, after an exception too.
        const data::ControlsDisabled off(source);
        if (!source->isOpen())
            source->open();
        if (!filter.isEmpty())
            source->setFilter(filter);
        // Set on each call, so a filter left on the shared table by an earlier reader does not
        // hide rows when all are wanted.
        source->setFiltered(!filter.isEmpty());
        for (int r = 0; r < source->rowCount(); ++r)
            row([&](const char *field) { return source->value(r, source->fieldIndex(QLatin1String(field))).toString(); });
    } catch (const std::exception &error) {
        ReportFailure(purpose, error, FailureAudience::Log);
    }
}

// A classification code without a parent ("" or "0") hangs under the tree's top.
bool isTopParent(const QString &parent)
{
    return parent.isEmpty() || parent == QLatin1String("0");
}

} // namespace

TFrmCustomerQuery::TFrmCustomerQuery(Kind kind, QWidget *parent) : TZKRQueryForm(parent), m_kind(kind)
{
    const QuerySetup s = setupOf(kind);
    // The object name comes from the dataset, for example TFrmPR_QUERY_CLIENTINFO for the
    // customers, so two kinds do not share one.
    setObjectName(QStringLiteral("TFrm") + QLatin1String(s.dataset));
    setTag(s.formNo);
    setWindowTitle(QString::fromUtf8(s.caption));
    dtQuery = RemoteTable(this, "dtQuery", QLatin1String(s.dataset));
    cxGrid1DBTableView1->setTable(dtQuery);
    // Has to run before the first query: DoQuery reads cxFastFind without a test for null, while
    // cxClientName may be missing and is tested.
    buildConditions();
    dtTree = new data::MemTable(this);
    dtTree->setObjectName(QStringLiteral("dtTree"));
    if (s.tree == QuerySetup::Tree::None) {
        pnlLeft->setVisible(false);
    } else {
        TreeList->setTable(dtTree, QStringLiteral("TREEKEY"), QStringLiteral("TREEPARENT"), {QStringLiteral("NAME")});
        if (s.tree == QuerySetup::Tree::Kinds)
            loadKindsTree();
        else
            loadOfficeTree();
        // Connected after the tree is loaded, so filling it starts no query; the first one waits
        // for the user or a caller.
        connect(TreeList, &widgets::DataTreeList::currentKeyChanged, this,
                [this](const QString &key) { RunAction([this, key] { treeNodeChanged(key); }); });
    }
    // The rows of an analysis are sums with no single record behind them to open.
    if (isAnalysis(kind))
        dxBLBBrowser->setVisible(false);
    if (kind == Kind::Contacts) {
        auto *preview = new QAction(QStringLiteral("  预 览  "), cxGrid1DBTableView1);
        preview->setObjectName(QStringLiteral("pmPreview"));
        cxGrid1DBTableView1->setContextMenuPolicy(Qt::ActionsContextMenu);
        cxGrid1DBTableView1->addAction(preview);
        ConnectAction(preview, this, [this] { PreviewPhoto(); });
    }
    cxGrid1DBTableView1->showColumns(s.columns);
    // The first column is bound to an id or code but shows the row number. The value itself stays
    // in dtQuery, where the browse command reads the id of the current row.
    cxGrid1DBTableView1->setRowNumberColumn(s.columns.first().field);
    if (kind == Kind::Records) {
        cxGrid1DBTableView1->setValueTextColumn(
            QStringLiteral("PROCSTATE"),
            {{0, QStringLiteral("待办")}, {1, QStringLiteral("处理中")}, {2, QStringLiteral("已完成")}});
        cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("ISREMINDER"),
                                                {{0, QStringLiteral("否")}, {1, QStringLiteral("是")}});
    }
}

TFrmCustomerQuery::~TFrmCustomerQuery() = default;

void TFrmCustomerQuery::buildConditions()
{
    const QuerySetup s = setupOf(m_kind);
    // The boxes go into the panel's own row if it has one. Otherwise a new row is added to the
    // panel's layout, which must then be a box layout for the cast to hold, or becomes the layout
    // itself.
    auto *row = qobject_cast<QHBoxLayout *>(pnlFineCondition->layout());
    if (!row) {
        row = new QHBoxLayout;
        if (auto *outer = pnlFineCondition->layout())
            static_cast<QBoxLayout *>(outer)->addLayout(row);
        else
            pnlFineCondition->setLayout(row);
    }
    // The search windows put the customer name and the fast find on a row of
    // their own below the period, so both boxes show their hints in full on a
    // small screen too: the panel's row becomes the first of two.
    if (s.customerName && row == pnlFineCondition->layout()) {
        auto *first = new QHBoxLayout;
        // The items are taken out before the old row is deleted, because a layout deletes the
        // items it still holds.
        while (QLayoutItem *item = row->takeAt(0))
            first->addItem(item);
        const QMargins margins = row->contentsMargins();
        // A widget takes only one layout, so the old one must be gone before the column is set on
        // the panel; its margins were read beforehand and pass to the column.
        delete row;
        auto *rows = new QVBoxLayout(pnlFineCondition);
        rows->setContentsMargins(margins);
        rows->addLayout(first);
        row = new QHBoxLayout;
        rows->addLayout(row);
    }
    if (s.customerName) {
        cxClientName = new QLineEdit(pnlFineCondition);
        cxClientName->setObjectName(QStringLiteral("cxClientName"));
        cxClientName->setToolTip(QStringLiteral("双击或者回车获取客户信息"));
        cxClientName->setPlaceholderText(QStringLiteral("双击或者回车获取客户信息"));
        cxClientName->setMinimumWidth(cxClientName->fontMetrics().horizontalAdvance(cxClientName->placeholderText()) + 24);
        // A hidden companion of the name box: it holds the id of the customer picked there, and -1
        // stands for none.
        cxClientID = new QLineEdit(QStringLiteral("-1"), pnlFineCondition);
        cxClientID->setObjectName(QStringLiteral("cxClientID"));
        cxClientID->setVisible(false);
        row->addWidget(new QLabel(QStringLiteral("客户名称："), pnlFineCondition));
        row->addWidget(cxClientName);
        OnEnter(cxClientName, [this] { PickClient(); });
        OnDoubleClick(cxClientName, [this] { PickClient(); });
    }
    cxFastFind = new QLineEdit(pnlFineCondition);
    cxFastFind->setObjectName(QStringLiteral("cxFastFind"));
    // The hint names the columns searched; the box is wide enough to show it.
    const QString names = s.findNames.join(QStringLiteral("、"));
    cxFastFind->setPlaceholderText(names);
    cxFastFind->setToolTip(QStringLiteral("快速查找（回车）：") + names);
    cxFastFind->setMinimumWidth(cxFastFind->fontMetrics().horizontalAdvance(names) + 24);
    row->addWidget(new QLabel(QStringLiteral("快速查找："), pnlFineCondition));
    row->addWidget(cxFastFind, 1);
    // An analysis narrows the rows it already has without asking the server. The other windows
    // query again, and pass no tree condition, so the find covers more than the current node.
    if (isAnalysis(m_kind))
        SearchOnEnter(cxFastFind, [this] { ApplyLocalFind(); });
    else
        SearchOnEnter(cxFastFind, [this] { DoQuery(QString()); });
}

void TFrmCustomerQuery::setTreeFields(int keyWidth)
{
    using T = data::FieldType;
    // Both trees share this layout. CODE and KIND carry what treeNodeChanged needs for the
    // condition, so the key is never taken apart again.
    dtTree->setFields({{QStringLiteral("TREEKEY"), T::Text, keyWidth, 0},
                       {QStringLiteral("TREEPARENT"), T::Text, keyWidth, 0},
                       {QStringLiteral("NAME"), T::Text, 100, 0},
                       {QStringLiteral("CODE"), T::Text, 50, 0},
                       {QStringLiteral("KIND"), T::Text, 100, 0}});
}

void TFrmCustomerQuery::appendTreeNode(const QString &key, const QString &parent, const QString &name,
                                       const QString &code, const QString &kind)
{
    dtTree->insert();
    dtTree->setValue(QStringLiteral("TREEKEY"), key);
    dtTree->setValue(QStringLiteral("TREEPARENT"), parent);
    dtTree->setValue(QStringLiteral("NAME"), name);
    dtTree->setValue(QStringLiteral("CODE"), code);
    dtTree->setValue(QStringLiteral("KIND"), kind);
    dtTree->post();
}

void TFrmCustomerQuery::showTreeFromRoot()
{
    // Rebuilding and choosing the root would report a new current key, and each report would start
    // a query; the signals stay blocked until the root is current.
    TreeList->blockSignals(true);
    TreeList->rebuild();
    TreeList->expandAllNodes();
    TreeList->setCurrentKey(kRootKey);
    TreeList->blockSignals(false);
}

void TFrmCustomerQuery::loadKindsTree()
{
    // A key is "kind|code": wide enough for both.
    setTreeFields(160);
    // Held in an optional so that it can end before the function does: the tree must see the
    // finished rows before showTreeFromRoot works on it.
    std::optional<data::ControlsDisabled> treeOff(std::in_place, dtTree);
    appendTreeNode(kRootKey, QString(), QStringLiteral("我的客户"), QString(), QString());
    const QStringList kinds = {QStringLiteral("客户分类"), QStringLiteral("行业分类"), QStringLiteral("客户来源"), QStringLiteral("地区编码")};
    for (const QString &kind : kinds)
        appendTreeNode(kKindKey + kind, kRootKey, kind, QString(), kind);
    forEachSourceRow(DM->dtClassifyInfo, QString(), QStringLiteral("读取客户分类编码"), [&](const FieldText &value) {
        const QString kind = value("CLASSIFY");
        // A row of another classification has no top node here to hang under.
        if (!kinds.contains(kind))
            return;
        const QString parent = value("PARENTCODE").trimmed();
        // The kind is part of the key because two kinds may use the same code. Code 0102 with
        // parent 01 in 地区编码 gets the key "地区编码|0102" under "地区编码|01"; with parent 0 it hangs under
        // the node of its kind.
        appendTreeNode(kind + QLatin1Char('|') + value("CODE"),
                       isTopParent(parent) ? kKindKey + kind : kind + QLatin1Char('|') + parent, value("NAME"),
                       value("CODE"), kind);
    });
    treeOff.reset();  // the tree is rebuilt once, and then its root is made current
    showTreeFromRoot();
}

void TFrmCustomerQuery::loadOfficeTree()
{
    setTreeFields(60);
    std::optional<data::ControlsDisabled> treeOff(std::in_place, dtTree);
    const auto append = [this](const QString &key, const QString &parent, const QString &name, const QString &code) {
        appendTreeNode(key, parent, name, code, QStringLiteral("办公类别"));
    };
    append(kRootKey, QString(), QStringLiteral("办公类别"), QString());
    forEachSourceRow(DM->dtOfficeTypeList, QStringLiteral(" CLASSIFY ='办公类别'"), QStringLiteral("读取办公类别"),
                     [&](const FieldText &value) {
                         const QString parent = value("PARENTCODE").trimmed();
                         // This tree holds a single classification, so the code alone serves as
                         // key and a parent code needs no prefix.
                         append(value("CODE"), isTopParent(parent) ? kRootKey : parent, value("NAME"), value("CODE"));
                     });
    treeOff.reset();  // the tree is rebuilt once, and then its root is made current
    showTreeFromRoot();
}

void TFrmCustomerQuery::SelectTreeNode(const QString &key)
{
    // With the signals blocked the choice does not reach treeNodeChanged through the connection,
    // so the direct call below is the only one and the query runs once.
    TreeList->blockSignals(true);
    TreeList->setCurrentKey(key);
    TreeList->blockSignals(false);
    treeNodeChanged(key);
}

void TFrmCustomerQuery::treeNodeChanged(const QString &key)
{
    // Finding the key also makes its row current, and the reads below depend on that. An unknown
    // key starts no query.
    if (!dtTree->locate({QStringLiteral("TREEKEY")}, {key}))
        return;
    const QString code = dtTree->value(QStringLiteral("CODE")).toString();
    const QString kind = dtTree->value(QStringLiteral("KIND")).toString();
    const bool node = !code.isEmpty();
    // This analysis takes the node as two parameters of its own and not as a where condition. The
    // root sets neither, a kind node sets only the classification, and a code node sets both; they
    // stay in force until another node is chosen.
    if (m_kind == Kind::ByClassification) {
        m_classify = key == kRootKey ? QVariant() : QVariant(data::QuotedStr(kind));
        m_code = node ? QVariant(data::QuotedStr(code)) : QVariant();
        DoQuery(QString());
        return;
    }
    if (!node) {
        DoQuery(QString());
        return;
    }
    const QString prefix = kind == QStringLiteral("办公类别") ? QStringLiteral(" And O.LOGTYPE Like ") : kindColumnPrefix(kind);
    // The code is matched as a prefix, so codes built on it come along: 01 in the office tree
    // gives " And O.LOGTYPE Like '01%'", which also finds 0102.
    DoQuery(prefix + data::QuotedStr(code + QLatin1Char('%')));
}

QString TFrmCustomerQuery::fastFindCondition(const QString &text) const
{
    // The typed text is matched as it stands: quotes doubled, %, _ and the
    // backslash escaped.
    QStringList terms;
    // One term for each column, joined by Or. In the customers window the text ab gives
    // "(C.CLIENTNO Like '%ab%' ESCAPE '\')" and, for the column with the caret, "(C.CLIENTPYM Like
    // '%AB%' ESCAPE '\')".
    for (QString column : setupOf(m_kind).findColumns) {
        const bool upper = column.startsWith(QLatin1Char('^'));
        column.remove(QLatin1Char('^'));
        const QString pattern = QStringLiteral("%") + data::LikeLiteral(upper ? text.toUpper() : text) + QStringLiteral("%");
        terms << QStringLiteral("(") + column + QStringLiteral(" Like ") + data::QuotedStr(pattern) + QStringLiteral(" ESCAPE '\\') ");
    }
    // The outer brackets hold the Or terms together; without them the And conditions around them
    // would bind to the first and last term only.
    return QStringLiteral(" And (") + terms.join(QStringLiteral(" Or ")) + QStringLiteral(") ");
}

void TFrmCustomerQuery::DoQuery(const QString &where)
{
    TZKRQueryForm::DoQuery(where);
    const QuerySetup s = setupOf(m_kind);
    QString text = where + DateRangeCondition(QLatin1String(s.dateField));
    // The name must match exactly, unlike the quick find, which looks for the text anywhere in a
    // column.
    if (cxClientName && !cxClientName->text().trimmed().isEmpty()) {
        const QString nameColumn = QStringLiteral(" And C.CLIENTNAME = ");
        text += nameColumn + data::QuotedStr(cxClientName->text().trimmed());
    }
    if (!isAnalysis(m_kind) && !cxFastFind->text().trimmed().isEmpty())
        text += fastFindCondition(cxFastFind->text().trimmed());
    // Added on every query, whatever the user typed, so the result stays within the customers the
    // operator may see.
    text += BuildClientVisibilityFilter(ClientFilterShape::LeadingAndWithGrants, QStringLiteral("C."),
                                        QLatin1String(s.grantPrefix))
                .filter;
    // Tested on the complete text, before anything is closed: a text too long leaves the loaded
    // rows and m_lastWhere as they were.
    if (text.size() > kMaxWhereLength) {
        ShowWarning(QStringLiteral("查询条件过长（超过%1个字符），请缩小查询范围后重试！").arg(kMaxWhereLength));
        return;
    }
    m_lastWhere = text;
    QApplication::processEvents();
    std::exception_ptr failure;
    {
        const data::ControlsDisabled off(dtQuery);
        ShowWaitForm(QStringLiteral("系统正在查询，请稍候..."));
        // Closes the wait window on every way out of the block. Being declared last it goes first,
        // so the window is closed before the grid is released.
        struct CloseWait {
            ~CloseWait() { CloseWaitForm(); }
        } closeWait;
        dtQuery->close();
        if (m_kind == Kind::ByClassification) {
            // An unset node is sent as an empty text and not as null.
            dtQuery->setParam(QStringLiteral("ICLASSIFY"), m_classify.isNull() ? QVariant(QString()) : m_classify);
            dtQuery->setParam(QStringLiteral("ICODE"), m_code.isNull() ? QVariant(QString()) : m_code);
        }
        dtQuery->setParam(QStringLiteral("SQLWHERE"), text);
        try {
            dtQuery->open();
        } catch (const std::exception &) {
            // The exception is only kept here, since a message shown at this point would appear
            // while the wait window is up and the grid is held.
            failure = std::current_exception();
        }
    }
    // Told once the wait window is gone and the grid shows the table again.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            ReportFailure(QString::fromUtf8(s.caption), error, FailureAudience::User);
        }
    }
    // The text in the box applies to the new rows as well. After a failed read the table is not
    // open, and the call clears the filter instead.
    if (isAnalysis(m_kind))
        applyLocalFilter();
}

void TFrmCustomerQuery::ApplyLocalFind()
{
    applyLocalFilter();
    // The text is selected so that the next search can be typed straight over it.
    cxFastFind->setFocus(Qt::OtherFocusReason);
    cxFastFind->selectAll();
}

void TFrmCustomerQuery::applyLocalFilter()
{
    const QString t = cxFastFind->text().trimmed();
    const data::ControlsDisabled off(dtQuery);
    // An empty box shows all loaded rows again. The filter is switched off before its text is
    // cleared, and in the other branch set before it is switched on, so it is never active without
    // a text.
    if (t.isEmpty() || !dtQuery->isOpen()) {
        dtQuery->setFiltered(false);
        dtQuery->setFilter(QString());
    } else {
        QStringList terms;
        for (const QString &column : setupOf(m_kind).findColumns)
            terms << column + QStringLiteral(" Like ") + data::QuotedStr(QStringLiteral("%") + data::LikeLiteral(t) + QStringLiteral("%"));
        dtQuery->setFilter(QStringLiteral(" (") + terms.join(QStringLiteral(" Or ")) + QStringLiteral(")"));
        dtQuery->setFiltered(true);
    }
}

void TFrmCustomerQuery::PickClient()
{
    const std::optional<int> picked = RunClientPicker(cxClientName, this);
    // Only a positive id whose name can be found counts as picked. Otherwise the typed name stays
    // and still goes into the query, while the id falls back to -1.
    const QString name = picked && *picked > 0 ? ClientNameOf(*picked) : QString();
    if (!name.isEmpty()) {
        cxClientID->setText(QString::number(*picked));
        cxClientName->setText(name);
    } else {
        cxClientID->setText(QStringLiteral("-1"));
    }
    cxClientName->setFocus(Qt::OtherFocusReason);
}

void TFrmCustomerQuery::dxBLBBrowserClick()
{
    TZKRQueryForm::dxBLBBrowserClick();
    // The analyses stop here as well, because their rows have no ID or CLIENTID of a record to
    // open.
    if (isAnalysis(m_kind) || !dtQuery->isOpen() || dtQuery->isEmpty())
        return;
    const auto selection = cxGrid1DBTableView1->selectionMode();
    // While the record's window is open the grid keeps to one row, as that window works on dtQuery
    // itself; the former mode is put back once it closes.
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    WindowRequest request;
    request.mode = 3;
    request.table = dtQuery;
    if (m_kind == Kind::Customers) {
        request.recordId = dtQuery->value(QStringLiteral("CLIENTID")).toInt();
        FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmClientInfo"), QStringLiteral("客户信息"), this, request);
    } else if (m_kind == Kind::Contacts) {
        request.recordId = dtQuery->value(QStringLiteral("USERID")).toInt();
        FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmLinkManInfo"), QStringLiteral("联系人信息"), this, request);
    } else {
        request.recordId = dtQuery->value(QStringLiteral("ID")).toInt();
        FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmOfficeLogInfo"), QStringLiteral("办公日志"), this, request);
    }
    cxGrid1DBTableView1->setSelectionMode(selection);
}

void TFrmCustomerQuery::PreviewPhoto()
{
    // One message covers a table not yet queried, an empty result and a contact without a photo.
    if (!dtQuery->isOpen() || dtQuery->isEmpty() || dtQuery->value(QStringLiteral("USERPHOTO")).isNull()) {
        ShowMsg(QStringLiteral("未找到照片文件！"), 1);
        return;
    }
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/tmpImagefile.jpg");
    QFile file(path);
    // Opening for writing empties the file, so each preview replaces the one before it. A failed
    // open ends the test before anything is written.
    if (!file.open(QIODevice::WriteOnly) || file.write(dtQuery->value(QStringLiteral("USERPHOTO")).toByteArray()) < 0) {
        ShowWarning(QStringLiteral("照片加载失败！"));
        return;
    }
    // Closing writes out what is still buffered; the viewer started next would otherwise find an
    // incomplete picture.
    file.close();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowWarning(QStringLiteral("照片加载失败！"));
}

void RegisterCustomerQueryWindows()
{
    // Registers a factory under the window's name, so a window is built only when it is asked for.
    // The request is not passed on, and the explicit QWidget return type lets factories of
    // different classes fit the same signature.
    const auto tab = [](const char *name, auto make) {
        FormRegistry::RegisterTab(QLatin1String(name), [make](const WindowRequest &) -> QWidget * { return make(); });
    };
    tab("TFrmQueryClientInfo", [] { return new TFrmQueryClientInfo; });
    tab("TFrmQueryClientLinkMan", [] { return new TFrmQueryClientLinkMan; });
    tab("TFrmQueryRelationRecord", [] { return new TFrmQueryRelationRecord; });
    tab("TFrmQueryClientClassify", [] { return new TFrmQueryClientClassify; });
    tab("TFrmQueryClientState", [] { return new TFrmQueryClientState; });
    tab("TFrmQueryClientRelation", [] { return new TFrmQueryClientRelation; });
}

} // namespace zelkor::client
