// The birthday list.
#include "client/customers/tfrmshowbirthinfo.h"

#include "client/customers/clientvisibility.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QDate>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelkor::client {

// Fills a grid with the contacts whose birthdays fall in a chosen window of days. The constructor
// builds the form and ties the grid to an empty table; LoadBirthdays turns the window number into
// a query, counted from m_today and narrowed by the visibility clause, and opens the table with
// it. The clause prefixes its columns with C., so it fits only a query where C is the alias of
// their table. SetToday has to come before LoadBirthdays, which reads the date.
QString BirthdayVisibilityClause()
{
    return BuildClientVisibilityFilter(ClientFilterShape::LeadingAndWithoutGrants, QStringLiteral("C.")).filter;
}

// The current date is taken once here, so a form kept open past midnight still counts from the day
// it was made.
TFrmShowBirthInfo::TFrmShowBirthInfo(QWidget *parent) : TZKRForm(parent), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("FrmShowBirthInfo"));
    setWindowTitle(QStringLiteral("生日提醒详情"));
    setBorderStyle(BorderStyle::Dialog);
    resize(760, 360);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    imgClose = new QToolButton(this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    imgClose->setToolTip(QStringLiteral("关闭窗口"));
    imgClose->setAutoRaise(true);
    top->addWidget(imgClose);
    layout->addLayout(top);
    dtBirthInfo = new data::MemTable(this);
    dtBirthInfo->setObjectName(QStringLiteral("dtBirthInfo"));
    cxGrid1DBTableView1 = new widgets::DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setTable(dtBirthInfo);
    layout->addWidget(cxGrid1DBTableView1, 1);
    connect(imgClose, &QToolButton::clicked, this, &QDialog::reject);
}

TFrmShowBirthInfo::~TFrmShowBirthInfo() = default;

void TFrmShowBirthInfo::SetToday(const QDate &today)
{
    m_today = today;
}

void TFrmShowBirthInfo::LoadBirthdays(int window)
{
    // Only 0 and 1 are tested, so 2 and also a value such as 5 or -1 select the seven-day window.
    const BirthdayWindow which = window == 0 ? BirthdayWindow::Today
                                 : window == 1 ? BirthdayWindow::Tomorrow
                                               : BirthdayWindow::NextSevenDays;
    // DM is dereferenced here, so the data module has to exist before a list is loaded.
    dtBirthInfo->setDataSource(&DM->DADataAdapter());
    // A failed read is logged by the read path and leaves the list empty.
    OpenTableBySQL(BuildBirthdayListQuery(which, m_today, BirthdayVisibilityClause()), dtBirthInfo);
    cxGrid1DBTableView1->setTable(dtBirthInfo);
    // BIRTHDATE is captioned as the date of birth and BIRTHDAY as the lunar birthday, so the two
    // fields are not interchangeable.
    cxGrid1DBTableView1->showColumns({{QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称"), 160},
                                      {QStringLiteral("USERNAME"), QStringLiteral("姓名"), 80},
                                      {QStringLiteral("USERNO"), QStringLiteral("昵称"), 70},
                                      {QStringLiteral("USERSEX"), QStringLiteral("性别"), 40},
                                      {QStringLiteral("USERDUTY"), QStringLiteral("职位"), 70},
                                      {QStringLiteral("BIRTHDATE"), QStringLiteral("出生日期"), 140},
                                      {QStringLiteral("BIRTHDAY"), QStringLiteral("农历生日"), 140},
                                      {QStringLiteral("USERQQ"), QStringLiteral("QQ"), 90},
                                      {QStringLiteral("CONTACTPHONE"), QStringLiteral("手机号码"), 100},
                                      {QStringLiteral("HOMEPHONE"), QStringLiteral("办公电话"), 100}});
}

} // namespace zelkor::client
