// The workbench.
#include "client/work/tfrm_plat.h"

#include "client/framework/forms/datefilter.h"
#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/registry/formregistry.h"
#include "platform/data/memtable.h"
#include "platform/data/sidebysideread.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

QPointer<Tfrm_Plat> g_workbench;

int operatorId()
{
    // Without OperData the statements and parameters are built with -1 in place of an operator's
    // number.
    return OperData ? OperData->OperID : -1;
}

data::MemTable *newTable(QObject *owner, const char *name)
{
    auto *table = new data::MemTable(owner);
    table->setObjectName(QLatin1String(name));
    return table;
}

} // namespace

void FilterCustomers(QWidget *customerList, const std::function<void(data::MemTable *)> &filter)
{
    // DM must be set before this is called. The filter works on the data module's shared customer
    // table, not on a table belonging to the list.
    data::MemTable *table = DM->dtClientInfo;
    // A list that has not read its customers yet reads them first, as its 查询 does.
    if (!table->isOpen())
        if (auto *list = qobject_cast<TZKRDataList *>(customerList))
            RunAction([list] { list->dxBLBFindClick(); });
    // The table is still closed if the search did not open it or the widget is no TZKRDataList;
    // the filter is then not applied.
    if (!table->isOpen())
        return;
    try {
        filter(table);
    } catch (const std::exception &error) {
        // The exception ends here and goes to the log only, so the callers carry on and show the
        // list even when the filter failed.
        ReportFailure(QStringLiteral("筛选客户"), error, FailureAudience::Log);
    }
}

Tfrm_Plat *Tfrm_Plat::Instance()
{
    return g_workbench.data();
}

Tfrm_Plat::Tfrm_Plat(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("frm_Plat"));
    setWindowTitle(QStringLiteral("工作台"));
    g_workbench = this;

    dtBugInfo = newTable(this, "dtBugInfo");
    // Two kinds of tables are set up: dtBugInfo and dtChance read from a named remote source with
    // parameters, while the five below get the data module's adapter and are opened with statement
    // text.
    UseRemoteSource(*dtBugInfo, QStringLiteral("PR_PLAT"));
    dtChance = newTable(this, "dtChance");
    UseRemoteSource(*dtChance, QStringLiteral("PR_QUERY_SALECHANCE"));
    // The loop runs over the addresses of the members, so that each new table is stored in the
    // member itself.
    for (data::MemTable **t : {&dtNewClient, &dtNewRecord, &dtGoodcount, &dtShangMen, &dtYuanCheng}) {
        *t = new data::MemTable(this);
        (*t)->setDataSource(&DM->DADataAdapter());
    }
    dtNewClient->setObjectName(QStringLiteral("dtNewClient"));
    dtNewRecord->setObjectName(QStringLiteral("dtNewRecord"));
    dtGoodcount->setObjectName(QStringLiteral("dtGoodcount"));
    dtShangMen->setObjectName(QStringLiteral("dtShangMen"));
    dtYuanCheng->setObjectName(QStringLiteral("dtYuanCheng"));
    // Comes after the tables, because it binds dtBugInfo to the grid and connects to a signal of
    // dtChance.
    buildUi();
}

Tfrm_Plat::~Tfrm_Plat()
{
    // A newer workbench may have registered itself meanwhile; its pointer must not be cleared.
    if (g_workbench == this)
        g_workbench = nullptr;
}

void Tfrm_Plat::buildUi()
{
    auto *layout = new QHBoxLayout(this);

    auto *workBox = new QGroupBox(QStringLiteral("工作视图"), this);
    auto *workLayout = new QVBoxLayout(workBox);
    cxGridDBTableView2 = new widgets::DataGrid(workBox);
    cxGridDBTableView2->setObjectName(QStringLiteral("cxGridDBTableView2"));
    cxGridDBTableView2->setTable(dtBugInfo);
    cxGridDBTableView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    workLayout->addWidget(cxGridDBTableView2);
    connect(cxGridDBTableView2, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { cxGridDBTableView2DblClick(); }); });
    layout->addWidget(workBox, 2);

    auto *chanceBox = new QGroupBox(QStringLiteral("销售机会数量"), this);
    chanceBox->setObjectName(QStringLiteral("cxGridDBCardView1"));
    auto *chanceLayout = new QFormLayout(chanceBox);
    // Each entry pairs a column of dtChance with its caption. The column name is also the key for
    // ChanceFigure and part of the label's object name, as in chanceSUMCOUNT, so it must match the
    // result's column.
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("TWENTYPERCENT"), QStringLiteral("了解客户需求-20%")},
        {QStringLiteral("THIRTYPERCENT"), QStringLiteral("项目资金确定-30%")},
        {QStringLiteral("FIFTYPERCENT"), QStringLiteral("有力客户倡议-50%")},
        {QStringLiteral("SIXTYPERCENT"), QStringLiteral("提交建议方案-60%")},
        {QStringLiteral("SEVENTYPERCENT"), QStringLiteral("方案演示验证-70%")},
        {QStringLiteral("NINETYPERCENT"), QStringLiteral("买卖商务谈判-90%")},
        {QStringLiteral("HURDENTPERCENT"), QStringLiteral("业务成交-100%")},
        {QStringLiteral("NOSTATE"), QStringLiteral("无状态")},
        {QStringLiteral("SUMCOUNT"), QStringLiteral("客户总数")}};
    for (const auto &row : rows) {
        auto *figure = new QLabel(chanceBox);
        figure->setObjectName(QStringLiteral("chance") + row.first);
        chanceLayout->addRow(row.second, figure);
        m_chanceFigures.append({row.first, figure});
    }
    // Any reset of the table refreshes the labels, so they also follow a read that does not come
    // through loadSalesChances.
    connect(dtChance, &data::MemTable::tableReset, this, [this] { updateChanceFigures(); });

    auto *right = new QVBoxLayout;
    right->addWidget(chanceBox);
    auto *weekBox = new QGroupBox(QStringLiteral("本周统计"), this);
    auto *weekLayout = new QFormLayout(weekBox);
    const auto figure = [&](const char *name, const QString &caption) {
        auto *label = new QLabel(weekBox);
        label->setObjectName(QLatin1String(name));
        weekLayout->addRow(caption, label);
        return label;
    };
    lblNewClient = figure("lblNewClient", QStringLiteral("新增用户数"));
    lblNewRecord = figure("lblNewRecord", QStringLiteral("新增联系记录"));
    lblGoodcount = figure("lblGoodcount", QStringLiteral("优质客户数目"));
    lblShangMen = figure("lblShangMen", QStringLiteral("上门服务"));
    lblYuanCheng = figure("lblYuanCheng", QStringLiteral("远程服务"));

    // The range is always this week; its controls stay hidden.
    cbxDate = new QComboBox(weekBox);
    cbxDate->setObjectName(QStringLiteral("cbxDate"));
    cbxDate->addItems(DateRangePresetTexts().mid(0, 9));
    // The preset is chosen by position, so index 2 must remain this week's entry in
    // DateRangePresetTexts(). FormShow turns it into the two dates.
    cbxDate->setCurrentIndex(2);
    cxdt1 = new FilterDateEdit(weekBox);
    cxdt1->setObjectName(QStringLiteral("cxdt1"));
    cxdt2 = new FilterDateEdit(weekBox);
    cxdt2->setObjectName(QStringLiteral("cxdt2"));
    // Though hidden, the date fields are still in use: fromText and toText read the period from
    // them.
    for (QWidget *w : {static_cast<QWidget *>(cbxDate), static_cast<QWidget *>(cxdt1), static_cast<QWidget *>(cxdt2)})
        w->hide();
    right->addWidget(weekBox);
    right->addStretch(1);
    layout->addLayout(right, 1);
}

QLabel *Tfrm_Plat::ChanceFigure(const QString &field) const
{
    for (const auto &f : m_chanceFigures)
        if (f.first == field)
            return f.second;
    return nullptr;
}

void Tfrm_Plat::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    // Every show event reads all the figures again, not just the first.
    RunAction([this] { FormShow(); });
}

void Tfrm_Plat::FormShow()
{
    // The dates have to be set before weekCounts() is called, since its statements contain them as
    // text. The local clock is used only when Today is not valid.
    SetDateRangeByPreset(cbxDate, cxdt1, cxdt2, Today.isValid() ? Today : QDate::currentDate());
    // The seven reads go to the server side by side: a showing waits for the
    // slowest of them, not for their sum. Each table is then loaded, and its
    // figures shown, on this thread as a read of its own would.
    prepareWorkItems();
    prepareSalesChances();
    const QList<WeekCount> counts = weekCounts();
    std::vector<data::MemTable::Read> reads;
    try {
        // The order in which the reads are added fixes their places in the answer: 0 the work
        // items, 1 the sales chances, and from 2 on the counts in the order of weekCounts().
        reads.push_back(dtBugInfo->openRead());
        reads.push_back(dtChance->openRead());
        for (const WeekCount &c : counts)
            reads.push_back(c.table->sqlRead(c.sql));
    } catch (const std::exception &error) {
        // If one request cannot be prepared, none is sent, and the two tables closed by the
        // prepare methods stay closed.
        ReportFailure(QStringLiteral("读取工作台"), error, FailureAudience::User);
        return;
    }
    const std::vector<data::MemTable::Read> received = data::ReadSideBySide(reads);
    // Each load method catches the failure of its own read, so one failed read does not keep the
    // others from being shown.
    loadWorkItems(received[0]);
    loadSalesChances(received[1]);
    // The first two answers are already used, so count 0 takes answer 2 and count 4 takes answer
    // 6.
    for (int i = 0; i < counts.size(); ++i)
        loadCount(counts[i], received[std::size_t(2 + i)]);
}

void Tfrm_Plat::prepareWorkItems()
{
    const data::ControlsDisabled off(dtBugInfo);
    // The old rows are dropped and the parameters set here, because FormShow asks for the read
    // only afterwards.
    dtBugInfo->close();
    dtBugInfo->setParam(QStringLiteral("DATETYPE"), 0);
    dtBugInfo->setParam(QStringLiteral("USERID"), operatorId());
    dtBugInfo->setParam(QStringLiteral("DEPTID"), 0);
    dtBugInfo->setParam(QStringLiteral("SQLWHERE"), QStringLiteral(" "));
    dtBugInfo->setParam(QStringLiteral("FLAG"), 0);
}

namespace platreads {

// Opens a figure's table with its read, its controls off meanwhile; a failed
// read is told the operator as the reading of what, and the table stays closed.
void openFigures(data::MemTable *table, const data::MemTable::Read &read, const QString &what)
{
    const data::ControlsDisabled off(table);
    try {
        table->openWith(read);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取") + what, error, FailureAudience::User);
    }
}

} // namespace platreads

void Tfrm_Plat::loadWorkItems(const data::MemTable::Read &read)
{
    platreads::openFigures(dtBugInfo, read, QStringLiteral("工作项目"));
    // The columns are set after every load, also after a failed one, so the grid keeps its two
    // captions.
    cxGridDBTableView2->showColumns({{QStringLiteral("PLATNAME"), QStringLiteral("工作项目"), 200},
                                     {QStringLiteral("PLATNUM"), QStringLiteral("数量"), 60}});
}

// The condition starts with "and" because it continues a where clause: for operator 7 it is " and
// C.CREATEUSER=7 ".
void Tfrm_Plat::prepareSalesChances()
{
    const data::ControlsDisabled off(dtChance);
    dtChance->close();
    dtChance->setParam(QStringLiteral("TYPE"), 1);
    // The operator's own customers.
    dtChance->setParam(QStringLiteral("SQLWHERE"), QStringLiteral(" and C.CREATEUSER=%1 ").arg(operatorId()));
}

void Tfrm_Plat::loadSalesChances(const data::MemTable::Read &read)
{
    platreads::openFigures(dtChance, read, QStringLiteral("销售机会数量"));
    // Called here as well as on tableReset, so that the labels are also brought up to date when
    // the read failed and the table stayed closed.
    updateChanceFigures();
}

void Tfrm_Plat::updateChanceFigures()
{
    // A closed table (the read failed) shows nothing; an operator without
    // customers has no row and counts none.
    const bool open = dtChance->isOpen();
    // Only an open table with a row is asked for values; the label's key is then the column to
    // read.
    const bool hasRow = open && !dtChance->isEmpty();
    for (const auto &f : m_chanceFigures)
        f.second->setText(!open ? QString() : hasRow ? dtChance->value(f.first).toString() : QStringLiteral("0"));
}

QString Tfrm_Plat::fromText() const
{
    return cxdt1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The start of the day after the period: the statements count times before it,
// so the last day's last second (with its fraction) is in.
QString Tfrm_Plat::toText() const
{
    // A period ending on the 10th gives the 11th at 00:00:00. The comparison must therefore stay
    // "<"; with "<=" a record made exactly at that midnight would count too.
    return cxdt2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

void Tfrm_Plat::loadCount(const WeekCount &c, const data::MemTable::Read &read)
{
    // Closing the table and clearing the label first means that a failed or empty read leaves a
    // blank, not the figure of an earlier showing.
    c.table->close();
    c.label->clear();
    try {
        c.table->openBySql(c.sql, read);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("按SQL读取数据"), e, FailureAudience::Log);
        return;
    }
    if (!c.table->isEmpty())
        c.label->setText(c.table->value(c.column).toString());
}

void Tfrm_Plat::countOne(int which)
{
    // which is a position in weekCounts(). The list is built anew, so the statement has the dates
    // now in the hidden fields.
    const WeekCount c = weekCounts().at(which);
    loadCount(c, c.table->sqlRead(c.sql));
}

namespace {

QString newClientsSql(int operId, const QString &from, const QString &to)
{
    // The text must end within the where clause, without grouping or ordering, because
    // weekCounts() appends one more condition to it for the good customers.
    return QStringLiteral(" SELECT count(*) as num  FROM clientinfo  WHERE  CREATEUSER = ") + QString::number(operId) +
           QStringLiteral(" And    CREATEDATE >= ") + data::QuotedStr(from) + QStringLiteral(" And CREATEDATE < ") +
           data::QuotedStr(to);
}

} // namespace

// The operator's office logs of the week; a category narrows them by its name.
// Only the category is joined, and only when one is asked: the employee and
// the customer of a log, joined on their keys, could not change a count, and
// each would cost a row read per log.
QString Tfrm_Plat::contactRecordsSql(const QString &category) const
{
    QString sql = QStringLiteral("    SELECT     count(*) recordcount  from OFFICELOGINFO O ");
    // The alias CI exists only when a category is given, so the condition on CI.NAME further down
    // needs the same test.
    if (!category.isEmpty())
        sql += QStringLiteral("    LEFT JOIN CLASSIFYINFO CI ON CI.CODE = O.LOGTYPE And CI.CLASSIFY = '办公类别' ");
    sql += QStringLiteral("WHERE  O.USERID = ") + QString::number(operatorId()) + QStringLiteral(" And   O.CREATETIME>= ") +
           data::QuotedStr(fromText()) + QStringLiteral(" And   O.CREATETIME < ") + data::QuotedStr(toText());
    // This condition also removes the logs for which the left join found no category, so only logs
    // of the named category are counted.
    if (!category.isEmpty())
        sql += QStringLiteral(" And CI.NAME = ") + data::QuotedStr(category);
    return sql;
}

QList<Tfrm_Plat::WeekCount> Tfrm_Plat::weekCounts() const
{
    const QString newClients = newClientsSql(operatorId(), fromText(), toText());
    // Each entry holds the statement, its table, the column to read and the label. The column must
    // match the statement's alias: num for the customer counts, recordcount for the office logs.
    // FormShow and countOne both rely on the order.
    return {{newClients, dtNewClient, QStringLiteral("num"), lblNewClient},
            {contactRecordsSql(QString()), dtNewRecord, QStringLiteral("recordcount"), lblNewRecord},
            {newClients + QStringLiteral(" and CTYPE =4  "), dtGoodcount, QStringLiteral("num"), lblGoodcount},
            {contactRecordsSql(QStringLiteral("外出服务")), dtShangMen, QStringLiteral("recordcount"), lblShangMen},
            {contactRecordsSql(QStringLiteral("远程服务")), dtYuanCheng, QStringLiteral("recordcount"), lblYuanCheng}};
}

// The numbers 0 to 4 in this and the next four methods are positions in weekCounts(), so a change
// of order there must be followed here.
void Tfrm_Plat::CountNewClients()
{
    countOne(0);
}

void Tfrm_Plat::CountContactRecords()
{
    countOne(1);
}

void Tfrm_Plat::CountGoodClients()
{
    countOne(2);
}

void Tfrm_Plat::CountOutsideServices()
{
    countOne(3);
}

void Tfrm_Plat::CountRemoteServices()
{
    countOne(4);
}

void Tfrm_Plat::cxGridDBTableView2DblClick()
{
    // value() below reads the current row, so a closed or empty table ends the double click here.
    if (!dtBugInfo->isOpen() || dtBugInfo->isEmpty())
        return;
    // The row's PLATTYPE selects the list to open; a value other than 1 to 4 does nothing.
    switch (dtBugInfo->value(QStringLiteral("PLATTYPE")).toInt()) {
    case 1:
        openListInTab(QStringLiteral("TFrmNewsCommList"), QStringLiteral("消息沟通"), QString());
        break;
    case 2:
        // Shows the customers in this state whoever created them, while case 3 opens the same list
        // limited to the operator's own, for example CREATEUSER =7.
        openListInTab(QStringLiteral("TFrmClientList"), QStringLiteral("客户信息管理"),
                      QStringLiteral("CLIENTSTATE ='意向客户'"));
        break;
    case 3:
        openListInTab(QStringLiteral("TFrmClientList"), QStringLiteral("客户信息管理"),
                      QStringLiteral("CREATEUSER =") + QString::number(operatorId()));
        break;
    case 4:
        openListInTab(QStringLiteral("TFrmThesaurusList"), QStringLiteral("知识宝库"), QString());
        break;
    default:
        break;
    }
}

void Tfrm_Plat::openListInTab(const QString &className, const QString &caption, const QString &customerFilter)
{
    QTabWidget *pages = MainPageControl;
    const QString key = className.toUpper();
    if (pages && ActivateFormTab(key, pages))
        return;  // already open: its filter stays
    if (!FormRegistry::HasTab(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return;
    }
    QWidget *form = FormRegistry::CreateTab(className);
    if (!form)
        return;
    // The filter is set before the form is shown, so the list appears already narrowed. Capturing
    // customerFilter by reference holds because FilterCustomers runs the function before it
    // returns.
    if (!customerFilter.isEmpty())
        FilterCustomers(form, [&customerFilter](data::MemTable *table) {
            // The text is set before filtering is switched on, so that an older filter text is not
            // applied in between.
            table->setFilter(customerFilter);
            table->setFiltered(true);
        });
    // Without the main window's pages the list opens as a window of its own.
    if (pages) {
        ShowFormInTab(key, form, pages, true, -1);
    } else {
        form->show();
        form->raise();
    }
}

} // namespace zelkor::client
