/*
 * Runs the window that pops up for a phone call: it finds the call's device line, its CALLLOG row
 * and its customer, and stores the kind and note the user enters. A number comes in by
 * ShowIncomingCall, which passes it to ShowCall; that matches the line, reads the row or looks the
 * caller up, then fills the list, the caption and the customer page. ShownNumber, ShownRowId and
 * ClientId carry the result from step to step, so the order of the steps matters. Switching to
 * another call or closing stores the note of the shown row first.
 */
#include "client/telephony/tfrmcalling.h"

#include "client/framework/controls/readonlybox.h"
#include "client/framework/controls/windowtoolbar.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/reopen.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/telephony/callboxes.h"
#include "client/telephony/callerlookup.h"
#include "client/telephony/callkinds.h"
#include "client/telephony/calllogstore.h"
#include "client/telephony/phoneboxdriver.h"
#include "client/telephony/phoneboxsettings.h"
#include "client/telephony/phonedevice.h"
#include "client/telephony/telephonymodule.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// Stands in for the number when a call comes without one; ShowIncomingCall and ShowCall treat it
// like an empty number.
const QString kNewCall = QStringLiteral("新来电");

// Both an empty text and "0" mean that there is no record, since ShownRowId is set to "0" when a
// call has no row.
bool isBlankId(const QString &id)
{
    const QString t = id.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

// An id text as a number for a where text; 0 when it is none.
qlonglong idNumber(const QString &id)
{
    // The result goes into where texts without quotes, so only a whole number may pass: " 12 "
    // gives 12, while "12a" gives 0 instead of reaching the SQL.
    bool ok = false;
    const qlonglong n = id.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// A read-only box on a page's grid: its caption at (row, column), the box beside it over span columns.
QLineEdit *addReadOnlyField(QGridLayout *grid, QWidget *page, const char *name, const QString &caption, int row,
                            int column, int span = 1)
{
    grid->addWidget(new QLabel(caption, page), row, column);
    QLineEdit *box = ReadOnlyBox(page, name);
    grid->addWidget(box, row, column + 1, 1, span);
    return box;
}

// A null column becomes an empty text, so an id read this way counts as blank for isBlankId.
QString textOf(const data::MemTable &table, const char *field)
{
    const QVariant value = table.value(QLatin1String(field));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The three tables are made before the body runs because buildUi hands two of them to the grids.
TFrmCalling::TFrmCalling(QWidget *parent)
    : TZKRForm(parent), m_calllog(std::make_unique<data::MemTable>()), m_client(std::make_unique<data::MemTable>()),
      m_linkman(std::make_unique<data::MemTable>())
{
    setObjectName(QStringLiteral("TFrmCalling"));
    setWindowTitle(QStringLiteral("来电弹屏"));
    // Qt deletes the window once a close is accepted, so it must be created with new, and a
    // pointer kept elsewhere is dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    FormCreate();
    // Each table is tied to its named source once; the later ReopenWhere and ReopenWithParam calls
    // only change which rows are read.
    UseRemoteSource(*m_calllog, QStringLiteral("CALLLOG"));
    UseRemoteSource(*m_client, QStringLiteral("CLIENTINFO"));
    UseRemoteSource(*m_linkman, QStringLiteral("LINKMAN"));
    // With the 20 steps of shakeStep, 40 ms a step makes one shake last 0.8 seconds.
    m_shake.setInterval(40);
    connect(&m_shake, &QTimer::timeout, this, &TFrmCalling::shakeStep);
    buildUi();
    // The recording of the shown call starts and stops with the device, not with this window.
    connect(&PhoneBox(), &PhoneBoxDriver::RecordingChanged, this, &TFrmCalling::ShowRecordingState);
    if (PhoneBox().Settings().ShakeForm)
        Shake();
}

TFrmCalling::~TFrmCalling() = default;

void TFrmCalling::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    QToolBar *bar = NewWindowToolBar(this);
    const auto button = [bar](const char *name, const QString &caption, const char *icon) {
        QToolButton *b = CallToolButton(bar, name, caption, icon);
        bar->addWidget(b);
        return b;
    };
    btnAddClient = button("btnAddClient", QStringLiteral("新增客户资料"), "contact-new");
    btnSendSms = button("btnSendSms", QStringLiteral("发送短信"), "mail-send");
    // A widget on a QToolBar is shown and hidden through its action, not by its own setVisible.
    // back() is the action of the button added last, so this line has to follow btnSendSms
    // directly.
    bar->actions().back()->setVisible(false);
    btnSearchNumber = button("btnSearchNumber", QStringLiteral("一键搜号码"), "edit-find");
    btnMore = button("btnMore", QStringLiteral("更多操作"), "view-more");
    auto *more = new QMenu(btnMore);
    more->addAction(QStringLiteral("查看客户资料"), this, &TFrmCalling::btnViewClientClick)
        ->setObjectName(QStringLiteral("mnuViewClient"));
    btnMore->setMenu(more);
    // InstantPopup opens the menu on a plain click; the button has no click handler of its own.
    btnMore->setPopupMode(QToolButton::InstantPopup);
    auto *note = new QLabel(QStringLiteral("注意：如果不显示客户资料，则表示该电话对应的客户资料不存在"), bar);
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    bar->addWidget(note);
    connect(btnAddClient, &QToolButton::clicked, this, Guarded(this, &TFrmCalling::btnAddClientClick));
    connect(btnSearchNumber, &QToolButton::clicked, this, Guarded(this, &TFrmCalling::btnSearchNumberClick));
    layout->addWidget(bar);

    auto *header = new QHBoxLayout;
    lbCall_Phone = new QLabel(this);
    lbCall_Phone->setObjectName(QStringLiteral("lbCall_Phone"));
    lbCall_Phone->setFont(LargerBoldFont(lbCall_Phone->font(), 8));
    lbPhone_Area = new QLabel(this);
    lbPhone_Area->setObjectName(QStringLiteral("lbPhone_Area"));
    lbPhone_Area->setFont(LargerBoldFont(lbPhone_Area->font(), 2));
    lbPhone_Area->hide();
    imgStopRec = new QToolButton(this);
    imgStopRec->setObjectName(QStringLiteral("imgStopRec"));
    imgStopRec->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-stop")));
    imgStopRec->setToolTip(QStringLiteral("停止录制通话录音"));
    imgStopRec->hide();
    imgStartRec = new QToolButton(this);
    imgStartRec->setObjectName(QStringLiteral("imgStartRec"));
    imgStartRec->setIcon(QIcon::fromTheme(QStringLiteral("media-record")));
    imgStartRec->setToolTip(QStringLiteral("开始录制通话内容"));
    connect(imgStopRec, &QToolButton::clicked, this, Guarded(this, &TFrmCalling::imgStopRecClick));
    imgClose = CallToolButton(this, "imgClose", QStringLiteral("关闭"), "window-close");
    imgClose->setToolTip(QStringLiteral("关闭"));
    connect(imgClose, &QToolButton::clicked, this, &QWidget::close);
    header->addWidget(lbCall_Phone);
    header->addWidget(lbPhone_Area);
    header->addStretch();
    header->addWidget(imgStartRec);
    header->addWidget(imgStopRec);
    header->addWidget(imgClose);
    layout->addLayout(header);

    cxPageControl = new QTabWidget(this);
    cxPageControl->setObjectName(QStringLiteral("cxPageControl"));
    cxTabSheet1 = buildClientPage();
    cxTabSheet2 = new QWidget(this);
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    cxTabSheet3 = buildNotePage();
    // The order of the tabs is fixed by use: ShowIncomingCall selects page 0, and showCustomer
    // shows page 0 and hides page 1 by index.
    cxPageControl->addTab(cxTabSheet1, QStringLiteral(" 来电客户资料 "));
    cxPageControl->addTab(cxTabSheet2, QStringLiteral(" 来电会员信息 "));
    cxPageControl->addTab(cxTabSheet3, QStringLiteral(" 通话记录备忘 "));
    // The member card's fields have no source: its page stays hidden.
    cxPageControl->setTabVisible(1, false);
    layout->addWidget(cxPageControl, 1);

    StatusPanel1 = AddCallStatusBar(layout, this, QStringLiteral("来电时请及时记录通话内容"), QStringLiteral("未启动录音"));
    resize(760, 520);
}

QWidget *TFrmCalling::buildClientPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("cxTabSheet1"));
    auto *grid = new QGridLayout(page);
    // The caller's customer, two fields a row; the name and the address take a whole row.
    const struct {
        // A reference to the member pointer itself, so the assignment in the loop below sets the
        // window's member and not a copy in this table.
        QLineEdit *&box;
        const char *name;
        QString caption;
        // The column is the caption's; the box starts one to the right. The company name at column
        // 0 with span 3 thus fills columns 1 to 3, and a second field in a row has its caption in
        // column 2.
        int row, column, span;
    } fields[] = {{edtClientName, "edtClientName", QStringLiteral("公司名称："), 0, 0, 3},
                  {edtDeptName, "edtDeptName", QStringLiteral("所属部门："), 1, 0, 1},
                  {edtUserName, "edtUserName", QStringLiteral("业务员："), 1, 2, 1},
                  {edtLinkman, "edtLinkman", QStringLiteral("联系人："), 2, 0, 1},
                  {edtTelephone, "edtTelephone", QStringLiteral("联系电话："), 2, 2, 1},
                  {edtMobile, "edtMobile", QStringLiteral("手机："), 3, 0, 1},
                  {edtFax, "edtFax", QStringLiteral("传真："), 3, 2, 1},
                  {edtAddress, "edtAddress", QStringLiteral("地址："), 4, 0, 3}};
    for (const auto &field : fields)
        field.box = addReadOnlyField(grid, page, field.name, field.caption, field.row, field.column, field.span);
    grid->addWidget(new QLabel(QStringLiteral("其他联系人："), page), 5, 0, 1, 4);
    gridLinkman = new widgets::DataGrid(page);
    gridLinkman->setObjectName(QStringLiteral("gridLinkman"));
    gridLinkman->setTable(m_linkman.get());
    // The columns stand before a caller's contacts are read.
    gridLinkman->showColumns({{QStringLiteral("USERNAME"), QStringLiteral("姓名"), 90},
                              {QStringLiteral("USERDUTY"), QStringLiteral("职务"), 90},
                              {QStringLiteral("CONTACTPHONE"), QStringLiteral("联系电话"), 120},
                              {QStringLiteral("HOMEPHONE"), QStringLiteral("家庭电话"), 120},
                              {QStringLiteral("USEREMAIL"), QStringLiteral("电子邮件"), 150}});
    grid->addWidget(gridLinkman, 6, 0, 1, 4);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget *TFrmCalling::buildNotePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("cxTabSheet3"));
    auto *layout = new QGridLayout(page);
    cxTextEdit1 = addReadOnlyField(layout, page, "cxTextEdit1", QStringLiteral("来电时间："), 0, 0);
    cxTextEdit2 = addReadOnlyField(layout, page, "cxTextEdit2", QStringLiteral("来电号码："), 0, 2);
    cbCall_Kind = new QComboBox(page);
    cbCall_Kind->setObjectName(QStringLiteral("cbCall_Kind"));
    btnCallKind = new QToolButton(page);
    btnCallKind->setObjectName(QStringLiteral("btnCallKind"));
    btnCallKind->setText(QStringLiteral("维护来电类型"));
    connect(btnCallKind, &QToolButton::clicked, this, Guarded(this, &TFrmCalling::btnCallKindClick));
    cxMemo1 = new QPlainTextEdit(page);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxMemo1->setMaximumHeight(90);
    layout->addWidget(new QLabel(QStringLiteral("来电类型："), page), 1, 0);
    auto *kind = new QHBoxLayout;
    kind->addWidget(cbCall_Kind, 1);
    kind->addWidget(btnCallKind);
    layout->addLayout(kind, 1, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("通话内容："), page), 2, 0, Qt::AlignTop);
    layout->addWidget(cxMemo1, 2, 1, 1, 3);
    cxGrid1 = new widgets::DataGrid(page);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setTable(m_calllog.get());
    cxGrid1->setFooterVisible(true);
    cxGrid1->setFooterRowCount(QStringLiteral("CALL_DATE"), QStringLiteral("共有 %1 条"));
    layout->addWidget(cxGrid1, 3, 0, 1, 4);
    layout->setRowStretch(3, 1);
    FillCallKinds(cbCall_Kind);
    // No kind is selected to begin with. SaveCallNote stores whatever the box shows, so a
    // preselected first kind would be written to calls that nobody classified.
    cbCall_Kind->setCurrentIndex(-1);
    return page;
}

// ---------------------------------------------------------------- showing a call

void TFrmCalling::ShowIncomingCall(const QString &number)
{
    // Set before ShowCall, which replaces a shown call only while this is true; it also lifts the
    // refusal that ShowCall recorded when the user declined an earlier call.
    ShownOnce = true;
    cxPageControl->setCurrentIndex(0);
    const QString trimmed = number.trimmed();
    if (!trimmed.isEmpty() && trimmed != kNewCall) {
        lbCall_Phone->setText(trimmed);
        ShowCall(number);
    } else {
        // Without a number there is nothing to match or look up, so ShowCall is left out and only
        // the heading and the title change.
        lbCall_Phone->setText(QStringLiteral("有新来电"));
        setWindowTitle(QStringLiteral("您有新来电"));
    }
    const PhoneBoxSettings &settings = PhoneBox().Settings();
    if (settings.ShakeForm)
        Shake();
    // When incoming calls are recorded automatically, the manual buttons stay hidden;
    // ShowRecordingState follows the same rule on later changes.
    if (settings.AutoRecCallIn) {
        imgStopRec->hide();
        imgStartRec->hide();
    }
}

// Decides first whether the call may take over the window. With no number shown it is taken at
// once; over a shown number, a different number or a call without one needs the user's yes.
// Whatever passes then goes through the same filling steps below.
void TFrmCalling::ShowCall(const QString &number)
{
    // Rings go on while the user is asked about a call: one question at a time.
    if (m_asking)
        return;
    const QString trimmed = number.trimmed();
    const bool newCall = trimmed == kNewCall || trimmed.isEmpty();
    // A call without a number leaves ShownNumber empty, so when its number arrives later it comes
    // through here again and is taken without a question.
    if (ShownNumber.isEmpty()) {
        lbCall_Phone->setText(newCall ? QStringLiteral("有新来电") : number);
        if (!newCall)
            ShownNumber = trimmed;
    } else if (newCall) {
        if (!ShownOnce)
            return;
        // The window leaves the top so that it cannot cover the question box. It goes back on top
        // only after a yes.
        setTopMost(false);
        if (!askToSwitch(QStringLiteral("有新来电是否立即显示新来电？"))) {
            // Remembers the no: until ShowIncomingCall sets it again, further calls return early
            // here instead of asking at every ring.
            ShownOnce = false;
            return;
        }
        setTopMost(true);
        // Has to run before the new call is taken over: it stores the note under the old
        // ShownRowId, which matchLine replaces further down.
        clearShownCall();
        lbCall_Phone->setText(QStringLiteral("有新来电"));
        ShownNumber.clear();
    } else {
        // The device reports the same number again while it rings; returning here keeps the page
        // and a note being typed as they are.
        if (trimmed == ShownNumber || !ShownOnce)
            return;
        setTopMost(false);
        // A no leaves ShownOnce set, so the next report of this other number asks again, unlike
        // the case without a number above.
        if (!askToSwitch(QStringLiteral("有新来电【") + trimmed + QStringLiteral("】，是否显示新来电？")))
            return;
        setTopMost(true);
        clearShownCall();
        lbCall_Phone->setText(number);
        ShownNumber = trimmed;
    }
    if (PhoneBox().Settings().ShowArea && !newCall)
        showArea(trimmed);
    // Sets ShownRowId when the device still has a call of this number; otherwise the id stays as
    // it was, and the next step turns a blank one into "0".
    if (!newCall)
        matchLine(trimmed);
    if (ShownRowId.trimmed().isEmpty())
        ShownRowId = QStringLiteral("0");
    if (ShownRowId != QLatin1String("0")) {
        cxPageControl->setCurrentWidget(cxTabSheet3);
        // The row is read before the list for two reasons: it sets ClientId, which widens the list
        // to the customer's other calls, and both share m_calllog, so the list has to be the last
        // to open it.
        readShownRow();
        loadRecentCalls(trimmed);
    } else {
        loadRecentCalls(trimmed);
        if (!ShownNumber.isEmpty()) {
            // The ids already held go in with the number, and the members are changed only after
            // LookupCaller returns. If it throws, they keep their values, the failure is logged,
            // and the window still shows the number.
            CallerInfo info;
            info.ClientId = ClientId;
            info.LinkmanId = LinkmanId;
            info.MemberId = MemberId;
            try {
                LookupCaller(ShownNumber, info);
                ClientId = info.ClientId;
                LinkmanId = info.LinkmanId;
                MemberId = info.MemberId;
                LinkType = info.LinkType;
                LinkName = info.DisplayName;
            } catch (const std::exception &error) {
                ReportFailure(QStringLiteral("查询来电号码"), error, FailureAudience::Log);
            }
        }
    }
    // Both come last because they use LinkName and ClientId, which either branch above may have
    // set.
    updateCaption();
    showCustomer();
}

// The question box runs its own event loop, so rings can call ShowCall again while it is open;
// m_asking turns them away. The rollback clears the flag on every way out, an exception included.
bool TFrmCalling::askToSwitch(const QString &question)
{
    const QScopedValueRollback asking(m_asking, true);
    return CallQuestion(question, QStringLiteral("显示新来电？"));
}

// What belonged to the call shown so far: its kind and note are stored,
// and nothing of it stays for the next number.
void TFrmCalling::clearShownCall()
{
    // SaveCallNote reads the kind and the note from the controls, so it must run before they are
    // cleared below.
    if (!isBlankId(ShownRowId))
        SaveCallNote(ShownRowId);
    ShownRowId = QStringLiteral("0");
    ClientId.clear();
    LinkmanId.clear();
    MemberId.clear();
    LinkType.clear();
    LinkName.clear();
    // Cleared so that the next call's row does not get this call's kind.
    cbCall_Kind->setCurrentIndex(-1);
    cxMemo1->clear();
    cxTextEdit1->clear();
    cxTextEdit2->clear();
    lbPhone_Area->clear();
    lbPhone_Area->hide();
    clearCustomer();
}

// An empty answer is shown as it is: the label then stands without text.
void TFrmCalling::showArea(const QString &number)
{
    lbPhone_Area->setText(LookupPhoneArea(number));
    lbPhone_Area->show();
}

// Looks for the number among the calls the driver holds. Without a match it returns false and
// changes nothing; with one it copies the row id, time and number out of the driver's record.
bool TFrmCalling::matchLine(const QString &number)
{
    const TCallInfo *call = PhoneBox().FindCall(number);
    if (!call)
        return false;
    ShownRowId = call->RecordId;
    cxTextEdit1->setText(call->CallDate);
    cxTextEdit2->setText(call->PhoneNumber);
    // Must follow the assignment of ShownRowId, because ShowRecordingState ignores any row but the
    // shown one.
    ShowRecordingState(ShownRowId, call->Recording);
    return true;
}

void TFrmCalling::readShownRow()
{
    try {
        // If no row has this id, the members keep what they had. A failed read is only logged, so
        // the window still opens for the call.
        ReopenWhere(*m_calllog, QStringLiteral("ID = %1").arg(idNumber(ShownRowId)));
        if (m_calllog->isEmpty())
            return;
        m_calllog->first();
        LinkType = textOf(*m_calllog, "LINK_TYPE");
        ClientId = textOf(*m_calllog, "CLIENT_ID");
        LinkmanId = textOf(*m_calllog, "LINKMAN_ID");
        MemberId = textOf(*m_calllog, "MEMBER_ID");
        LinkName = textOf(*m_calllog, "LINKNAME");
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取来电记录"), error, FailureAudience::Log);
    }
}

void TFrmCalling::loadRecentCalls(const QString &number)
{
    // For number 02112345678 and customer 57 the condition becomes (CALL_PHONE = '02112345678' or
    // CLIENT_ID = 57), so calls from the customer's other numbers are listed as well.
    QString where = QStringLiteral("CALL_PHONE = ") + data::QuotedStr(number);
    if (!isBlankId(ClientId))
        where += QStringLiteral(" or CLIENT_ID = %1").arg(idNumber(ClientId));
    try {
        // The brackets keep the "or" together in case the condition is joined to others by "and".
        ReopenWhere(*m_calllog, QLatin1Char('(') + where + QLatin1Char(')'));
        // false sorts descending, which puts the newest call first and lets first() below land on
        // it.
        m_calllog->setSort({{QStringLiteral("CALL_DATE"), false}});
        // The list stands on the call coming in (the note above is its), else on the newest.
        if (isBlankId(ShownRowId) || !m_calllog->locate({QStringLiteral("ID")}, {idNumber(ShownRowId)}))
            m_calllog->first();
        cxGrid1->showColumns({{QStringLiteral("CALL_DATE"), QStringLiteral("来电时间"), 140},
                              {QStringLiteral("CALL_PHONE"), QStringLiteral("来电号码"), 110},
                              {QStringLiteral("LINKNAME"), QStringLiteral("来电单位(联系人)"), 160},
                              {QStringLiteral("CALL_KIND"), QStringLiteral("来电类型"), 80},
                              {QStringLiteral("CALL_NOTE"), QStringLiteral("通话内容"), 200}});
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取来电记录"), error, FailureAudience::Log);
    }
}

// Without a number the title stays as it is. A caller with a name is titled by it, any other by
// the number.
void TFrmCalling::updateCaption()
{
    if (ShownNumber.isEmpty())
        return;
    const QString name = LinkName.trimmed();
    setWindowTitle(name.isEmpty() ? QStringLiteral("您有新来电【") + ShownNumber + QStringLiteral("】")
                                  : QStringLiteral("来电弹屏 - ") + name);
}

void TFrmCalling::showCustomer()
{
    // Without a customer the page is left alone; on a switch between calls clearShownCall has
    // already emptied it.
    if (isBlankId(ClientId))
        return;
    cxPageControl->setTabVisible(0, true);
    cxPageControl->setTabVisible(1, false);
    try {
        ReopenWhere(*m_client, QStringLiteral(" C.CLIENTID = %1").arg(idNumber(ClientId)));
        // When no customer is found, empty texts are written to all eight boxes, so nothing of an
        // earlier caller stays on the page.
        const bool found = !m_client->isEmpty();
        if (found)
            m_client->first();
        edtClientName->setText(found ? textOf(*m_client, "CLIENTNAME") : QString());
        edtLinkman->setText(found ? textOf(*m_client, "LINKMAN") : QString());
        edtTelephone->setText(found ? textOf(*m_client, "TELEPHONE") : QString());
        edtMobile->setText(found ? textOf(*m_client, "CONTACTPHONE") : QString());
        edtFax->setText(found ? textOf(*m_client, "FAX") : QString());
        edtAddress->setText(found ? textOf(*m_client, "CADDRESS") : QString());
        edtUserName->setText(found ? textOf(*m_client, "USERNAME") : QString());
        edtDeptName->setText(found ? textOf(*m_client, "DEPTNAME") : QString());
        // Shares the try block with the customer: if that read throws, the contacts are not read
        // either, and one log entry covers both.
        ReopenWithParam(*m_linkman, QStringLiteral("USERPARENT"), idNumber(ClientId));
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取来电客户资料"), error, FailureAudience::Log);
    }
}

// The tables are closed along with the boxes, otherwise the grid would go on listing the last
// caller's contacts.
void TFrmCalling::clearCustomer()
{
    for (QLineEdit *box : {edtClientName, edtDeptName, edtUserName, edtLinkman, edtTelephone, edtMobile, edtFax, edtAddress})
        box->clear();
    m_client->close();
    m_linkman->close();
}

// ---------------------------------------------------------------- the call note and the recording

bool TFrmCalling::SaveCallNote(const QString &rowId)
{
    // Nothing can be stored without the data module or for a call that has no row; the caller
    // learns this from false.
    if (!DM || isBlankId(rowId))
        return false;
    CallLogStore store(DM->dtcalllog);
    const QString kind = cbCall_Kind->currentText().trimmed();
    const QString note = cxMemo1->toPlainText().trimmed();
    return store.Update(rowId, [&](CallLogStore &row) {
        row.SetText(QStringLiteral("CALL_KIND"), kind);
        row.SetText(QStringLiteral("CALL_NOTE"), note);
    });
}

// The signal comes for the recordings of either line, so a change that belongs to another row than
// the shown one is dropped. Of the two buttons exactly one shows, Stop while recording and Start
// otherwise, or neither when incoming calls are recorded automatically.
void TFrmCalling::ShowRecordingState(const QString &rowId, bool recording)
{
    if (rowId != ShownRowId)
        return;
    const bool buttons = !PhoneBox().Settings().AutoRecCallIn;
    imgStopRec->setVisible(buttons && recording);
    imgStartRec->setVisible(buttons && !recording);
    StatusPanel1->setText(recording ? QStringLiteral("正在录音") : QStringLiteral("未录音"));
    StatusPanel1->setToolTip(StatusPanel1->text());
}

void TFrmCalling::imgStopRecClick()
{
    PhoneBoxDriver &box = PhoneBox();
    const QString now = QDateTime::currentDateTime().toString(CallTimeFormat);
    // Both lines are tried, since the window knows its call only by row id. A line counts only if
    // it has that row and is recording, so a second click stops nothing.
    for (TCallInfo *line : {&box.CallInfoLine1(), &box.CallInfoLine2()}) {
        if (ShownRowId != line->RecordId || !line->Recording)
            continue;
        // The driver's own record is changed through the pointer, so the line no longer counts as
        // recording and has its end time.
        line->Recording = false;
        line->RecEnd = now;
        // The address tells which of the two lines matched, and with it which handle the device
        // needs.
        box.Device().StopRecord(line == &box.CallInfoLine1() ? box.LineHandle1() : box.LineHandle2());
        break;
    }
    // Runs whether or not a line matched, so the window shows "not recording" after the click in
    // both cases.
    ShowRecordingState(ShownRowId, false);
}

// ---------------------------------------------------------------- shaking

void TFrmCalling::Shake()
{
    // The resting place is taken only when no shake is running. A ring in the middle of one would
    // otherwise record the shifted position, and the window would creep by up to 3 pixels each
    // time.
    if (!m_shake.isActive())
        m_shakeOrigin = pos();
    m_shakeStep = 0;
    m_shake.start();
}

void TFrmCalling::shakeStep()
{
    // Five rounds of up, left, down, right by 3 pixels.
    static const QPoint moves[4] = {{0, -3}, {-3, 0}, {0, 3}, {3, 0}};
    // The offset is counted from the resting place, not from the last step, so nothing adds up.
    // Steps 0 to 3 of a round give (0,-3), (-3,-3), (-3,0) and (0,0).
    const QPoint offset = m_shakeStep % 4 == 0 ? moves[0] : m_shakeStep % 4 == 1 ? moves[0] + moves[1]
                                           : m_shakeStep % 4 == 2                  ? moves[1]
                                                                                   : QPoint();
    move(m_shakeOrigin + offset);
    // Twenty steps are five rounds of four; the window is then put exactly back where it stood.
    if (++m_shakeStep >= 20) {
        m_shake.stop();
        move(m_shakeOrigin);
    }
}

// ---------------------------------------------------------------- top-most

bool TFrmCalling::TopMost() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TFrmCalling::setTopMost(bool on)
{
    // Changing a window flag makes Qt hide the window, so an unchanged state returns before that
    // happens.
    if (TopMost() == on)
        return;
    // Read before the flag changes, since afterwards the window counts as hidden. Only a window
    // that was visible is shown again, and one that was not stays so.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

// ---------------------------------------------------------------- tool bar

void TFrmCalling::btnAddClientClick()
{
    WindowRequest request;
    request.recordId = 0;
    request.mode = 1;
    request.table = DM ? DM->dtClientInfo : nullptr;
    // The card starts from the customer table's current row, when the table is open.
    qlonglong current = 0;
    // A null, closed or empty table leaves current at 0.
    if (request.table && request.table->isOpen() && !request.table->isEmpty())
        current = request.table->value(QStringLiteral("CLIENTID")).toLongLong();
    request.extra.insert(QStringLiteral("ClientId"), current);
    // Unless the card returns true, the table keeps its current row.
    if (!FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmClientInfo"), QStringLiteral("客户资料"), this, request))
        return;
    // The table is checked again because the card was given it and may have closed or reopened it
    // meanwhile.
    if (request.table && request.table->isOpen() && !request.table->isEmpty())
        request.table->last();
}

void TFrmCalling::btnViewClientClick()
{
    // The menu entry can be chosen for any call, also one whose lookup found no customer, so the
    // id is checked here.
    if (isBlankId(ClientId)) {
        CallInfoBox(QStringLiteral("当前来电没有对应的客户资料！"));
        return;
    }
    WindowRequest request;
    request.recordId = int(idNumber(ClientId));
    request.mode = 3;
    // The card shows the caller alone: no list stands behind it to walk.
    request.table = nullptr;
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmClientInfo"), QStringLiteral("客户资料"), this, request);
}

QUrl TFrmCalling::SearchUrl(const QString &number)
{
    const QHash<QString, QString> values = ReadIniSection(ClientHome() + QStringLiteral("PhoneBoxParm.ini"),
                                                          QStringLiteral("CallWindow"));
    QUrl url(values.value(QStringLiteral("searchurl"), QStringLiteral("https://www.baidu.com/s")).trimmed());
    QUrlQuery query(url);
    // A "word" already in the configured address would otherwise be sent twice; its other
    // parameters stay. With the default address and number 02112345678 the result ends in
    // s?word=02112345678.
    query.removeAllQueryItems(QStringLiteral("word"));
    query.addQueryItem(QStringLiteral("word"), number);
    url.setQuery(query);
    return url;
}

void TFrmCalling::btnSearchNumberClick()
{
    // openUrl returns false when the address could not be handed to a browser, and the user is
    // then told to check the default one.
    if (!QDesktopServices::openUrl(SearchUrl(ShownNumber)))
        CallInfoBox(QStringLiteral("无法打开网页浏览器搜索号码，请检查本机的默认浏览器设置！"));
}

void TFrmCalling::btnCallKindClick()
{
    MaintainCallKinds(cbCall_Kind);
}

// The last chance to keep the kind and note: once the base class accepts the close, the window is
// deleted with its controls, so storing comes first. The shake is stopped so that no further step
// moves a closing window.
void TFrmCalling::closeEvent(QCloseEvent *event)
{
    m_shake.stop();
    if (!isBlankId(ShownRowId))
        SaveCallNote(ShownRowId);
    TZKRForm::closeEvent(event);
}

} // namespace zelkor::client
