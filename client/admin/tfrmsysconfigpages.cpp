// The system configuration dialog's pages: the editors of its parameters
// and of the company row, laid out by page.
#include "client/admin/tfrmsysconfig.h"

#include "client/admin/sysconfigcolorcombo.h"
#include "client/admin/sysconfigshared.h"
#include "client/framework/controls/buttonrow.h"
#include "client/framework/controls/dropdowncombo.h"
#include "client/framework/data/actionguard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <optional>

namespace zelkor::client {

using sysconfig::kSubjectMasks;
using sysconfig::kUnreadText;
using sysconfig::SubjectMask;

namespace {

// The longest text a parameter or a company field holds.
constexpr int kMaxTextLength = 1000;

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

// Setting the range also moves the value into it: a new QSpinBox holds 0, so with 1..365 it starts
// at 1. Later values are clamped as well, so setValue(400) on that box leaves 365 without any
// error.
QSpinBox *spinBox(const char *name, int minimum, int maximum, QWidget *parent)
{
    auto *spin = NewNamed<QSpinBox>(name, parent);
    spin->setRange(minimum, maximum);
    spin->setMinimumWidth(70);
    return spin;
}

QCheckBox *checkBox(const char *name, const QString &caption, QWidget *parent)
{
    auto *check = NewNamed<QCheckBox>(name, caption, parent);
    return check;
}

// QLineEdit applies the limit to text set by code as well as to typed text, so setText with 1200
// characters keeps the first 1000.
QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *edit = NewNamed<QLineEdit>(name, parent);
    edit->setMaxLength(kMaxTextLength);
    return edit;
}

} // namespace

// Creates the widgets, their layouts and the connections. It has to run once per window: a widget
// takes one top-level layout, and buildSubjectPage appends to edSubjectMasks, so a second run
// would double that list. Members stay null until their page is built, so code that uses the
// editors must come after this call.
void TfrmSysConfig::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    auto *headerLayout = new QVBoxLayout(header);
    lblTitle = new QLabel(QStringLiteral("系统参数设置"), header);
    // font() gives a copy, so the changes reach the label only through setFont below.
    QFont bold = lblTitle->font();
    bold.setBold(true);
    // The font may be sized in pixels: grow it by what it measures.
    bold.setPointSizeF(QFontInfo(bold).pointSizeF() + 2);
    lblTitle->setFont(bold);
    lblSubTitle = new QLabel(QStringLiteral("可以设置账套参数和单据配置参数"), header);
    headerLayout->addWidget(lblTitle);
    headerLayout->addWidget(lblSubTitle);
    layout->addWidget(header);

    PageControl = NewNamed<QTabWidget>("PageControl", this);
    // A page of settings: its rows from the top, the room left below them.
    const auto addPage = [this](void (TfrmSysConfig::*build)(QWidget *, QVBoxLayout *), const QString &caption) {
        // The page needs no parent here, because addTab hands it to the tab widget, which then
        // owns it. The inner layout belongs to the page and is not the window's layout of the same
        // name.
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        (this->*build)(page, layout);
        // The stretch must follow the builder's rows. Added before them, it would push the
        // settings to the bottom of the page.
        layout->addStretch(1);
        PageControl->addTab(page, caption);
    };
    // The order of these calls is the order of the tabs.
    addPage(&TfrmSysConfig::buildBasicPage, QStringLiteral("基本参数配置"));
    addPage(&TfrmSysConfig::buildLookPage, QStringLiteral("系统界面设置"));
    addPage(&TfrmSysConfig::buildSubjectPage, QStringLiteral("工作主题格式化"));
    addPage(&TfrmSysConfig::buildInterfacePage, QStringLiteral("接口访问设置"));
    addPage(&TfrmSysConfig::buildOtherPage, QStringLiteral("其他设置"));
    // This page does not go through addPage because it lays itself out in a grid and brings its
    // own stretching row, where addPage supplies a vertical layout.
    PageControl->addTab(buildWeixinPage(), QStringLiteral("微信配置"));
    layout->addWidget(PageControl, 1);
    lblUnread = NewNamed<QLabel>("lblUnread", kUnreadText, this);
    lblUnread->setAlignment(Qt::AlignCenter);
    lblUnread->setWordWrap(true);
    // The notice and the tab widget have the same stretch factor, so whichever of the two is
    // visible fills the room between header and buttons.
    layout->addWidget(lblUnread, 1);

    const QList<QPushButton *> buttons =
        AddButtonRow(layout, this, {{"btnSave", QStringLiteral("保存(&S)")}, {"BtnClose", QStringLiteral("取消(&E)")}});
    // The list is read by position, so these indexes must follow the order of the button captions
    // given above.
    btnSave = buttons[0];
    BtnClose = buttons[1];
    // Push buttons inside a Qt dialog are auto-default, and Enter pressed in an editor would click
    // one of them. With this off, finishing an entry with Enter does not start a save.
    btnSave->setAutoDefault(false);
    BtnClose->setAutoDefault(false);

    connect(btnSave, &QPushButton::clicked, this, Guarded(this, &TfrmSysConfig::btnSaveClick));
    connect(BtnClose, &QPushButton::clicked, this, Guarded(this, &TfrmSysConfig::BtnCloseClick));
    resize(640, 520);
}

void TfrmSysConfig::buildBasicPage(QWidget *page, QVBoxLayout *layout)
{
    auto *menuGroup = new QGroupBox(QStringLiteral("菜单权限控制方式"), page);
    auto *menuLayout = new QHBoxLayout(menuGroup);
    rbMenuHide = NewNamed<QRadioButton>("rbMenuHide", QStringLiteral("可见：无权限菜单不可见"), menuGroup);
    rbMenuDisable = NewNamed<QRadioButton>("rbMenuDisable", QStringLiteral("禁用：无权限菜单可见不可用"), menuGroup);
    auto *menuButtons = NewNamed<QButtonGroup>("rgMenuControl", menuGroup);
    // The ids are the 0 and 1 noted at these members in the header. Without explicit ids
    // QButtonGroup hands out negative ones starting at -2, so checkedId() would no longer match
    // that numbering.
    menuButtons->addButton(rbMenuHide, 0);
    menuButtons->addButton(rbMenuDisable, 1);
    menuLayout->addWidget(rbMenuHide);
    menuLayout->addWidget(rbMenuDisable);
    layout->addWidget(menuGroup);

    auto *checks = new QGridLayout;
    chkClientNoRepeat = checkBox("chkClientNoRepeat", QStringLiteral("允许客户编码重复"), page);
    chkClientNameRepeat = checkBox("chkClientNameRepeat", QStringLiteral("允许客户名称重复"), page);
    chkClientAbbrRepeat = checkBox("chkClientAbbrRepeat", QStringLiteral("允许客户简称重复"), page);
    chkClientNoAuto = checkBox("chkClientNoAuto", QStringLiteral("客户编码自动生成"), page);
    chkLinkmanRepeat = checkBox("chkLinkmanRepeat", QStringLiteral("允许联系人信息重复"), page);
    chkPrinterDialog = checkBox("chkPrinterDialog", QStringLiteral("打印时显示打印机选择对话框"), page);
    const QList<QCheckBox *> checkList{chkClientNoRepeat, chkClientNameRepeat, chkClientAbbrRepeat,
                                       chkClientNoAuto,   chkLinkmanRepeat,    chkPrinterDialog};
    // Fills two columns row by row: index 3 lands in row 1, column 1, and index 4 in row 2, column
    // 0. A new check box appended to the list finds its place by itself, while one inserted
    // earlier shifts those after it.
    for (int i = 0; i < checkList.size(); ++i)
        checks->addWidget(checkList[i], i / 2, i % 2);
    layout->addLayout(checks);

    auto *refresh = new QHBoxLayout;
    // The upper bound is one day in seconds, and the lower bound keeps an interval of zero from
    // being entered.
    seRefresh = spinBox("seRefresh", 1, 86400, page);
    refresh->addWidget(captionLabel(QStringLiteral("每隔"), page));
    refresh->addWidget(seRefresh);
    refresh->addWidget(captionLabel(QStringLiteral("秒系统自动刷新"), page));
    refresh->addStretch(1);
    layout->addLayout(refresh);

    auto *poolGroup = new QGroupBox(QStringLiteral("公海设置"), page);
    auto *poolLayout = new QGridLayout(poolGroup);
    chkAutoGoSea = checkBox("chkAutoGoSea", QStringLiteral("启动客户自动归入公海"), poolGroup);
    // These two have no button group. They exclude each other because radio buttons with the same
    // parent are auto-exclusive, so both must stay children of poolGroup. Their captions are
    // identical, and the label after each spin box tells them apart.
    rbGoSeaCompany = NewNamed<QRadioButton>("rbGoSeaCompany", QStringLiteral("未成交客户超出"), poolGroup);
    rbGoSeaDept = NewNamed<QRadioButton>("rbGoSeaDept", QStringLiteral("未成交客户超出"), poolGroup);
    seCompanyDays = spinBox("seCompanyDays", 1, 365, poolGroup);
    seDeptDays = spinBox("seDeptDays", 1, 365, poolGroup);
    seDeptThenCompanyDays = spinBox("seDeptThenCompanyDays", 1, 365, poolGroup);
    poolLayout->addWidget(chkAutoGoSea, 0, 0, 1, 4);
    poolLayout->addWidget(rbGoSeaCompany, 1, 0);
    poolLayout->addWidget(seCompanyDays, 1, 1);
    poolLayout->addWidget(captionLabel(QStringLiteral("天直接归入公司公海"), poolGroup), 1, 2, 1, 2);
    poolLayout->addWidget(rbGoSeaDept, 2, 0);
    poolLayout->addWidget(seDeptDays, 2, 1);
    poolLayout->addWidget(captionLabel(QStringLiteral("天归入部门公海，此"), poolGroup), 2, 2);
    // Continues the sentence begun in the department row. Read together, the captions say that a
    // customer goes to the department's pool after seDeptDays days, and to the company's pool once
    // a further seDeptThenCompanyDays days have passed.
    auto *then = new QHBoxLayout;
    then->addWidget(captionLabel(QStringLiteral("后超出"), poolGroup));
    then->addWidget(seDeptThenCompanyDays);
    then->addWidget(captionLabel(QStringLiteral("天归入公司公海"), poolGroup));
    then->addStretch(1);
    poolLayout->addLayout(then, 3, 0, 1, 4);
    // The last column takes the spare width, so the spin boxes stay next to their captions when
    // the window is widened.
    poolLayout->setColumnStretch(3, 1);
    layout->addWidget(poolGroup);
}

void TfrmSysConfig::buildLookPage(QWidget *page, QVBoxLayout *layout)
{
    auto *focusRow = new QHBoxLayout;
    cbFocusColor = NewNamed<SysConfigColorCombo>("cbFocusColor", page);
    btn_SelColor = NewNamed<QToolButton>("btn_SelColor", page);
    // The text is a fallback. A tool button shows its icon by default, and the dots appear when
    // the icon theme has no edit-undo and the icon is null.
    btn_SelColor->setText(QStringLiteral("..."));
    btn_SelColor->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    btn_SelColor->setToolTip(QStringLiteral("恢复默认颜色"));
    focusRow->addWidget(captionLabel(QStringLiteral("编辑框获取输入焦点的颜色"), page));
    focusRow->addWidget(cbFocusColor, 1);
    focusRow->addWidget(btn_SelColor);
    layout->addLayout(focusRow);

    auto *gridGroup = new QGroupBox(QStringLiteral("列表颜色"), page);
    auto *form = new QFormLayout(gridGroup);
    // The table holds the addresses of the member pointers, since the combos do not exist yet. The
    // loop stores each new combo through its address, so one entry sets the member, the object
    // name and the caption, and the entry order is the row order.
    const struct {
        SysConfigColorCombo **combo;
        const char *name;
        const char *caption;
    } combos[] = {
        {&cbOddColor, "cbOddColor", "奇数行颜色"},
        {&cbEvenColor, "cbEvenColor", "偶数行颜色"},
        {&cbSelColor, "cbSelColor", "选中行颜色"},
        {&cbBackColor, "cbBackColor", "背 景  色"},
    };
    for (const auto &c : combos) {
        *c.combo = NewNamed<SysConfigColorCombo>(c.name, gridGroup);
        form->addRow(QString::fromUtf8(c.caption), *c.combo);
    }
    BtnLineColor = NewNamed<QPushButton>("BtnLineColor", QStringLiteral("恢复默认值"), gridGroup);
    BtnLineColor->setAutoDefault(false);
    // The empty label puts the button in the field column, under the combos.
    form->addRow(QString(), BtnLineColor);
    layout->addWidget(gridGroup);

    connect(btn_SelColor, &QToolButton::clicked, this, Guarded(this, &TfrmSysConfig::btn_SelColorClick));
    connect(BtnLineColor, &QPushButton::clicked, this, Guarded(this, &TfrmSysConfig::BtnLineColorClick));
}

void TfrmSysConfig::buildSubjectPage(QWidget *page, QVBoxLayout *layout)
{
    auto *form = new QFormLayout;
    // The editors are appended in table order, so edSubjectMasks[i] belongs to kSubjectMasks[i].
    // Reordering the table moves rows and list together, but the order noted at the member in the
    // header would then no longer hold.
    for (const SubjectMask &mask : kSubjectMasks) {
        QLineEdit *edit = lineEdit(mask.item, page);
        edSubjectMasks << edit;
        form->addRow(QString::fromUtf8(mask.caption), edit);
    }
    layout->addLayout(form);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(captionLabel(QStringLiteral("注意：0和9代表数字，且0表示必填   "), page));
    bottom->addStretch(1);
    BtnWorkSubject = NewNamed<QPushButton>("BtnWorkSubject", QStringLiteral("恢复默认值"), page);
    BtnWorkSubject->setAutoDefault(false);
    bottom->addWidget(BtnWorkSubject);
    layout->addLayout(bottom);
    connect(BtnWorkSubject, &QPushButton::clicked, this, Guarded(this, &TfrmSysConfig::BtnWorkSubjectClick));
}

void TfrmSysConfig::buildInterfacePage(QWidget *page, QVBoxLayout *layout)
{
    auto *form = new QFormLayout;
    E_WebIP = lineEdit("E_WebIP", page);
    E_WebPort = lineEdit("E_WebPort", page);
    // A starting text, which stands until something else fills the field.
    E_WebPort->setText(QStringLiteral("8089"));
    // The port, the agent id and the picture placeholder all send their events to this window's
    // eventFilter, which has to tell them apart by the watched object.
    E_WebPort->installEventFilter(this);
    E_WebAccountName = NewNamed<DropDownCombo>("E_WebAccountName", page);
    // Must come before lineEdit() is used: a Qt combo box has no line edit until it is editable.
    // It also lets an account name be typed when the list cannot be loaded.
    E_WebAccountName->setEditable(true);
    E_WebAccountName->lineEdit()->setMaxLength(kMaxTextLength);
    E_WebAccountName->setToolTip(QStringLiteral("请选择要连接的帐套"));
    // The accounts are fetched when the list is about to open, so building the page does not call
    // the web service. The result of LoadWebAccounts, false on failure, is passed on to the combo.
    E_WebAccountName->setBeforeDropDown([this] { return LoadWebAccounts(); });
    form->addRow(QStringLiteral("WEB服务器IP："), E_WebIP);
    form->addRow(QStringLiteral("Web服务Port："), E_WebPort);
    form->addRow(QStringLiteral("Web访问账套："), E_WebAccountName);
    layout->addLayout(form);
}

void TfrmSysConfig::buildOtherPage(QWidget *page, QVBoxLayout *layout)
{
    chkLoginTaskAlarm = checkBox("chkLoginTaskAlarm", QStringLiteral("开启登录任务提醒"), page);
    chkLoginNotice = checkBox("chkLoginNotice", QStringLiteral("登录显示告示栏"), page);
    layout->addWidget(chkLoginTaskAlarm);
    layout->addWidget(chkLoginNotice);
}

// Returns a page without a parent, which the caller must put into the tab widget to give it an
// owner. The three text fields are connected by textEdited rather than textChanged: it fires for
// the user's typing and not for setText, so filling the fields from code does not create a company
// row.
QWidget *TfrmSysConfig::buildWeixinPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    E_AgentID = lineEdit("E_AgentID", page);
    E_AgentID->installEventFilter(this);
    E_CorpID = lineEdit("E_CorpID", page);
    E_Secret = lineEdit("E_Secret", page);
    layout->addWidget(captionLabel(QStringLiteral("应用agentid："), page), 0, 0);
    layout->addWidget(E_AgentID, 0, 1, 1, 2);
    layout->addWidget(captionLabel(QStringLiteral("企  业 ID："), page), 1, 0);
    layout->addWidget(E_CorpID, 1, 1, 1, 2);
    layout->addWidget(captionLabel(QStringLiteral("管理组密钥："), page), 2, 0);
    layout->addWidget(E_Secret, 2, 1, 1, 2);
    layout->addWidget(captionLabel(QStringLiteral("企业二维码："), page), 3, 0, Qt::AlignTop);

    // The picture and the placeholder behind it share one place.
    imgPlaceholder = NewNamed<QLabel>("imgPlaceholder", QStringLiteral("双击设置公司标志"), page);
    imgPlaceholder->setToolTip(QStringLiteral("双击设置公司标志"));
    imgPlaceholder->setAlignment(Qt::AlignCenter);
    imgPlaceholder->setFrameShape(QFrame::Box);
    imgPlaceholder->setFixedSize(180, 180);
    imgPlaceholder->installEventFilter(this);
    // Has the same grid cell and fixed size as the placeholder, so switching between the two does
    // not move the layout. Being created later, it lies on top when both are visible.
    imgWeixin = NewNamed<QLabel>("imgWeixin", page);
    imgWeixin->setAlignment(Qt::AlignCenter);
    imgWeixin->setFrameShape(QFrame::Box);
    imgWeixin->setFixedSize(180, 180);
    // Hidden at first, so the placeholder shows until there is a picture.
    imgWeixin->setVisible(false);
    layout->addWidget(imgPlaceholder, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(imgWeixin, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    auto *pictureButtons = new QVBoxLayout;
    sbSelectLogo = NewNamed<QPushButton>("sbSelectLogo", QStringLiteral("选择"), page);
    sbDeleteLogo = NewNamed<QPushButton>("sbDeleteLogo", QStringLiteral("删除"), page);
    for (QPushButton *button : {sbSelectLogo, sbDeleteLogo}) {
        button->setAutoDefault(false);
        pictureButtons->addWidget(button);
    }
    pictureButtons->addStretch(1);
    layout->addLayout(pictureButtons, 3, 2);
    // The text fields span columns 1 and 2, so they grow with the window, while the picture in
    // column 1 stays at the left with its buttons beside it.
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(4, 1);

    // Typing into a company field makes the company's row when there is none.
    for (QLineEdit *edit : {E_AgentID, E_CorpID, E_Secret})
        connect(edit, &QLineEdit::textEdited, this, Guarded([this] { ensureCompanyRow(); }));
    connect(sbSelectLogo, &QPushButton::clicked, this, Guarded(this, &TfrmSysConfig::sbSelectLogoClick));
    connect(sbDeleteLogo, &QPushButton::clicked, this, Guarded(this, &TfrmSysConfig::sbDeleteLogoClick));
    return page;
}

} // namespace zelkor::client
