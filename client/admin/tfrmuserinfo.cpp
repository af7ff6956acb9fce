// The employee card.
#include "client/admin/tfrmuserinfo.h"

#include "client/admin/adminform.h"

#include "client/admin/editgrid.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/controls/inputmask.h"
#include "client/framework/layout/inputrefusals.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "common/messagebox.h"
#include "common/pinyin.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/grideditdelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

using widgets::DataBinder;

// One labelled editor of a page: the label "Lbl_" + the editor's name, the
// editor bound to its field, its page index as its tag.
template <typename W>
W *placeEditor(QGridLayout *grid, int row, int column, const QString &caption, const QString &field, int page,
               W *editor, int span = 1)
{
    // The editor's object name is "Edt" plus the field, so USERNAME gives EdtUSERNAME with the
    // label Lbl_EdtUSERNAME. The general page later looks up two of its labels by that name, so
    // the pattern must stay.
    BindEditor(editor, QStringLiteral("Edt") + field, field);
    editor->setProperty("tag", page);
    // The label gets the editor's parent, which is the page. That is what lets findChild() on the
    // page reach it.
    auto *label = new QLabel(caption, editor->parentWidget());
    label->setObjectName(QStringLiteral("Lbl_Edt") + field);
    // Each logical column takes two grid columns, one for the label and one for the editor: column
    // 1 puts its label in 2 and its editor in 3. A span of 3 from column 0 covers 1 to 3, the full
    // width of both pairs.
    grid->addWidget(label, row, column * 2);
    grid->addWidget(editor, row, column * 2 + 1, 1, span);
    return editor;
}

// An editable combo also takes a typed text that its list lacks. The others are marked list-only
// for the binder, and their values come from fixed items or from setValueTexts().
QComboBox *newCombo(QWidget *page, bool editable)
{
    auto *combo = new QComboBox(page);
    combo->setEditable(editable);
    if (!editable)
        DataBinder::setListOnly(combo, true);
    return combo;
}

widgets::DateTimeEditor *newDate(QWidget *page)
{
    return new widgets::DateTimeEditor(widgets::DateTimeEditor::Kind::Date, page);
}

// The spin box clamps to 0 through 99999 and rounds to three decimals, so 1.23456 becomes 1.235. A
// negative measure cannot be entered.
QDoubleSpinBox *newNumber(QWidget *page)
{
    auto *edit = new QDoubleSpinBox(page);
    edit->setDecimals(3);
    edit->setRange(0, 99999);
    return edit;
}

// The add, delete and column-configuration buttons below a sub-grid.
QHBoxLayout *gridButtons(QPushButton *add, QPushButton *del, QPushButton *cfg)
{
    // The row is made without a parent; the addLayout() call in buildDetailGrid() gives it one.
    // The leading stretch pushes the buttons to the right edge.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(add);
    row->addWidget(del);
    row->addWidget(cfg);
    return row;
}

// The cells of the education and work grids: 起止时间 is typed through the
// account's period mask, so "200309200707" reads "2003-09至2007-07", and a
// cell left with no digit is empty rather than the mask's bare literals; the
// other cells are edited as every grid's. It is the grid's own delegate, so
// the view lets go of its editors as of any other.
class PeriodGridDelegate : public widgets::GridEditDelegate
{
public:
    using widgets::GridEditDelegate::GridEditDelegate;

    // Only the period column gets the masked line edit. It must stay a QLineEdit, because
    // setEditorData() and setModelData() cast to that type without a check whenever isPeriod()
    // holds.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!isPeriod(index))
            return widgets::GridEditDelegate::createEditor(parent, option, index);
        auto *editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("PeriodEditor"));
        ApplyStoredMask(editor, QStringLiteral("cxEditRepositoryMaskStartEndDate"));
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (!isPeriod(index)) {
            widgets::GridEditDelegate::setEditorData(editor, index);
            return;
        }
        auto *line = static_cast<QLineEdit *>(editor);
        line->setText(index.data(Qt::EditRole).toString());
        // setText() leaves the cursor behind the last character. Moving it to the start lets the
        // user type over the mask from the first digit.
        line->setCursorPosition(0);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (!isPeriod(index)) {
            widgets::GridEditDelegate::setModelData(editor, model, index);
            return;
        }
        // displayText() keeps the blank positions of the mask, where text() would drop them.
        // IsValidPeriod() counts on these blanks, since it expects every part at its full width.
        const QString shown = static_cast<QLineEdit *>(editor)->displayText();
        static const QRegularExpression digit(QStringLiteral("[0-9]"));
        model->setData(index, shown.contains(digit) ? QVariant(shown) : QVariant());
    }

private:
    // The column is known by the field name its header carries under Qt::UserRole, not by its
    // position, so one delegate serves both grids. The validity test comes first because an
    // invalid index has no model to ask.
    static bool isPeriod(const QModelIndex &index)
    {
        return index.isValid() &&
               index.model()->headerData(index.column(), Qt::Horizontal, Qt::UserRole).toString() ==
                   QLatin1String("STARTSTOPTIME");
    }
};

const QStringList kAbilityItems = {QStringLiteral("一般"), QStringLiteral("良好"), QStringLiteral("熟练"),
                                   QStringLiteral("精通")};

} // namespace

// The tables must exist before the pages are built, since the page builders hand them to the grids
// and capture the pointers in their button handlers.
TFrmUserInfo::TFrmUserInfo(QWidget *parent) : TZKRDataInfo(parent)
{
    setObjectName(QStringLiteral("TFrmUserInfo"));
    setWindowTitle(QStringLiteral("人员信息"));
    setTag(1012);
    setupTables();
    buildUi();
}

TFrmUserInfo::~TFrmUserInfo()
{
    // The card's last focus change comes while its base is being destroyed:
    // the name's follower must not run on the members already gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Creates every table of the card as a child of the form and links the four detail tables to the
// employee row. Nothing is opened here; OpenRecord(), LoadRegionItems() and checkDuplicate() do
// that when they need the data.
void TFrmUserInfo::setupTables()
{
    const auto remote = [this](const QString &logical) {
        auto *table = new data::MemTable(this);
        UseRemoteSource(*table, logical);
        return table;
    };
    dtUserInfo = remote(QStringLiteral("USERINFO"));
    dtUserLinkMan = remote(QStringLiteral("USERLINKMAN"));
    dtForeignLang = remote(QStringLiteral("FOREIGNLANGLEVEL"));
    dtEducationInfo = remote(QStringLiteral("EDUCATIONINFO"));
    dtWorkInfo = remote(QStringLiteral("WORKINFO"));
    const QStringList key{QStringLiteral("USERID")};
    // The relations link by USERPARENT, while the other details repeat USERID. For employee 42 the
    // relations are the rows with USERPARENT 42, and the languages, education and work rows are
    // those with USERID 42.
    dtUserLinkMan->setMaster(dtUserInfo, key, {QStringLiteral("USERPARENT")});
    dtForeignLang->setMaster(dtUserInfo, key, key);
    dtEducationInfo->setMaster(dtUserInfo, key, key);
    dtWorkInfo->setMaster(dtUserInfo, key, key);
    // Four separate tables read the same REGIONDATA source, because each level of the cascade
    // keeps its own condition and rows open at the same time.
    dtCountry = remote(QStringLiteral("REGIONDATA"));
    dtProvince = remote(QStringLiteral("REGIONDATA"));
    dtCITY = remote(QStringLiteral("REGIONDATA"));
    dtCOUNTIES = remote(QStringLiteral("REGIONDATA"));
    // This one gets no remote source; checkDuplicate() gives it a data source and a fresh SQL text
    // at each check.
    dtUser = new data::MemTable(this);
}

// The employee row comes first and its details after it. The region tables and dtUser stay out, as
// they only serve lists and lookups and hold nothing of the record.
QList<data::MemTable *> TFrmUserInfo::CardTables() const
{
    return {dtUserInfo, dtUserLinkMan, dtForeignLang, dtEducationInfo, dtWorkInfo};
}

// ---------------------------------------------------------------- the pages

void TFrmUserInfo::buildUi()
{
    resize(880, 640);
    // The base card's first page is the general page; the others follow.
    // The base card's own first page goes: the layout engine finds a page by its name.
    QWidget *basePage = cxPageCtl->widget(0);
    // removeTab() only takes the page out of the tab widget and does not destroy it, so it is
    // deleted by hand below.
    cxPageCtl->removeTab(0);
    delete basePage;
    // The builders run in the order of this list, which is also the tab order. It has to agree
    // with the page constants passed to placeEditor(): 0 for the general page, 1 for the basic
    // page and 5 for the extra page.
    const std::pair<QWidget *, QString> pages[] = {
        {buildGeneralPage(), QStringLiteral("常规信息")}, {buildBasicPage(), QStringLiteral("基础资料")},
        {buildEducationPage(), QStringLiteral("教育经历")}, {buildWorkPage(), QStringLiteral("工作经历")},
        {buildRelationsPage(), QStringLiteral("社会关系")}, {buildExtraPage(), QStringLiteral("附加信息")},
    };
    for (const auto &[page, caption] : pages)
        cxPageCtl->addTab(page, caption);
    cxNormal = cxPageCtl->widget(0);
    // Leaving the name editor fills the number and the mnemonic from the name.
    connect(qApp, &QApplication::focusChanged, this, Guarded([this](QWidget *old, QWidget *) {
        if (old == EdtUSERNAME)
            EdtUSERNAMEExit();
    }));
    // The department is chosen in a tree instead of being typed; pickDepartment() supplies both
    // the id for the field and the name for the box.
    AttachPicker(EdtUSERDEPT, [this] { return pickDepartment(); });
}

QWidget *TFrmUserInfo::buildGeneralPage()
{
    auto *page = NewNamed<QWidget>("cxNormal");
    auto *grid = new QGridLayout(page);
    constexpr int p = 0;
    EdtUSERNAME = placeEditor(grid, 0, 0, QStringLiteral("人员姓名*"), QStringLiteral("USERNAME"), p, new QLineEdit(page));
    EdtUSERNO = placeEditor(grid, 0, 1, QStringLiteral("人员编码*"), QStringLiteral("USERNO"), p, new QLineEdit(page));
    auto *sex = placeEditor(grid, 1, 0, QStringLiteral("性    别"), QStringLiteral("USERSEX"), p, newCombo(page, false));
    sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    placeEditor(grid, 1, 1, QStringLiteral("出生日期"), QStringLiteral("BIRTHDATE"), p, newDate(page));
    EdtUSERDUTY = placeEditor(grid, 2, 0, QStringLiteral("职    务"), QStringLiteral("USERDUTY"), p, newCombo(page, true));
    EdtUSERPOST = placeEditor(grid, 2, 1, QStringLiteral("用户岗位"), QStringLiteral("USERPOST"), p, newCombo(page, true));
    // The department is shown by name; USERDEPT holds its id.
    EdtUSERDEPT = NewNamed<QLineEdit>("EdtUSERDEPT", page);
    // This box does not go through placeEditor(), because its text is not the value of its field:
    // showDepartment() fills it with a name while the row holds the id.
    EdtUSERDEPT->setProperty("tag", p);
    Btn_EdtUSERDEPT = NewNamed<QPushButton>("Btn_EdtUSERDEPT", QStringLiteral("..."), page);
    Btn_EdtUSERDEPT->setFixedWidth(28);
    auto *dept = new QHBoxLayout;
    dept->addWidget(EdtUSERDEPT);
    dept->addWidget(Btn_EdtUSERDEPT);
    grid->addWidget(new QLabel(QStringLiteral("所属部门"), page), 3, 0);
    grid->addLayout(dept, 3, 1);
    placeEditor(grid, 3, 1, QStringLiteral("联系电话"), QStringLiteral("CONTACTPHONE"), p, new QLineEdit(page));
    placeEditor(grid, 4, 0, QStringLiteral("家庭电话"), QStringLiteral("HOMEPHONE"), p, new QLineEdit(page));
    placeEditor(grid, 4, 1, QStringLiteral("用户 QQ"), QStringLiteral("USERQQ"), p, new QLineEdit(page));
    placeEditor(grid, 5, 0, QStringLiteral("E_Mail"), QStringLiteral("USEREMAIL"), p, new QLineEdit(page));
    placeEditor(grid, 5, 1, QStringLiteral("微 信iD"), QStringLiteral("WEIXIN"), p, new QLineEdit(page));
    placeEditor(grid, 6, 0, QStringLiteral("入职时间"), QStringLiteral("ENTRYDATE"), p, newDate(page));
    placeEditor(grid, 6, 1, QStringLiteral("离职时间"), QStringLiteral("DIMISSIONDATE"), p, newDate(page));
    EdtUSERSTATE = placeEditor(grid, 7, 0, QStringLiteral("职员状态"), QStringLiteral("USERSTATE"), p, newCombo(page, false));
    // The field stores 1 or 2 and the combo shows the matching text. AfterLoadRecord() relies on 1
    // being the employed state when it prepares a new employee.
    DataBinder::setValueTexts(EdtUSERSTATE, {{1, QStringLiteral("在职")}, {2, QStringLiteral("离职")}});
    placeEditor(grid, 7, 1, QStringLiteral("技术职称"), QStringLiteral("TECHNICALTITLE"), p, new QLineEdit(page));
    placeEditor(grid, 8, 0, QStringLiteral("家庭住址"), QStringLiteral("HOMEADDRESS"), p, new QLineEdit(page), 3);
    placeEditor(grid, 9, 0, QStringLiteral("工作职责"), QStringLiteral("BUSINESS"), p, new QPlainTextEdit(page), 3);
    // The hidden editors share the last row, which then takes no room.
    auto *lunar = placeEditor(grid, 10, 0, QStringLiteral("农历生日"), QStringLiteral("BIRTHDAY"), p, newDate(page));
    lunar->setVisible(false);
    // The label is a widget of its own, so hiding the editor alone would leave its caption
    // standing in the row.
    page->findChild<QLabel *>(QStringLiteral("Lbl_EdtBIRTHDAY"))->setVisible(false);
    auto *pym = placeEditor(grid, 10, 1, QStringLiteral("助 记 码"), QStringLiteral("USERPYM"), p, new QLineEdit(page));
    pym->setVisible(false);
    page->findChild<QLabel *>(QStringLiteral("Lbl_EdtUSERPYM"))->setVisible(false);
    return page;
}

QWidget *TFrmUserInfo::buildBasicPage()
{
    auto *page = NewNamed<QWidget>("tsBasic");
    auto *grid = new QGridLayout(page);
    constexpr int p = 1;
    placeEditor(grid, 0, 0, QStringLiteral("毕业院校"), QStringLiteral("GRADUATESCHOOL"), p, new QLineEdit(page));
    placeEditor(grid, 0, 1, QStringLiteral("所学专业"), QStringLiteral("PROFESSION"), p, new QLineEdit(page));
    EdtUSERNATION = placeEditor(grid, 1, 0, QStringLiteral("民   族"), QStringLiteral("USERNATION"), p, newCombo(page, true));
    EdtUSERDEGREE = placeEditor(grid, 1, 1, QStringLiteral("最高学历"), QStringLiteral("USERDEGREE"), p, newCombo(page, true));
    placeEditor(grid, 2, 0, QStringLiteral("身份证号"), QStringLiteral("USERIDNO"), p, new QLineEdit(page));
    EdtPOLITICSSTATUS = placeEditor(grid, 2, 1, QStringLiteral("政治面貌"), QStringLiteral("POLITICSSTATUS"), p, newCombo(page, true));
    EdtMARRIAGESTATUS = placeEditor(grid, 3, 0, QStringLiteral("婚姻状况"), QStringLiteral("MARRIAGESTATUS"), p, newCombo(page, true));
    EdtHEALTHCONDITION = placeEditor(grid, 3, 1, QStringLiteral("健康状况"), QStringLiteral("HEALTHCONDITION"), p, newCombo(page, true));
    placeEditor(grid, 4, 0, QStringLiteral("健康备注"), QStringLiteral("HEALTHNOTE"), p, new QLineEdit(page), 3);
    placeEditor(grid, 5, 0, QStringLiteral("视力（左）"), QStringLiteral("LEFTSIGHT"), p, newNumber(page));
    placeEditor(grid, 5, 1, QStringLiteral("视力（右）"), QStringLiteral("RIGHTSIGHT"), p, newNumber(page));
    placeEditor(grid, 6, 0, QStringLiteral("身高（CM）"), QStringLiteral("USERHEIGHT"), p, newNumber(page));
    placeEditor(grid, 6, 1, QStringLiteral("体重（KG）"), QStringLiteral("USERWEIGHT"), p, newNumber(page));
    // The four region combos start empty. LoadRegionItems() fills each with the ids and names of
    // its level, so the row stores an id while the user sees a name.
    EdtCOUNTRY = placeEditor(grid, 7, 0, QStringLiteral("国   家"), QStringLiteral("COUNTRY"), p, newCombo(page, false));
    EdtPROVINCE = placeEditor(grid, 7, 1, QStringLiteral("省"), QStringLiteral("PROVINCE"), p, newCombo(page, false));
    EdtCITY = placeEditor(grid, 8, 0, QStringLiteral("市"), QStringLiteral("CITY"), p, newCombo(page, false));
    EdtCOUNTIES = placeEditor(grid, 8, 1, QStringLiteral("区/县"), QStringLiteral("COUNTIES"), p, newCombo(page, false));
    placeEditor(grid, 9, 0, QStringLiteral("详细地址"), QStringLiteral("NATIVEPLACE"), p, new QLineEdit(page), 3);
    placeEditor(grid, 10, 0, QStringLiteral("兴趣爱好"), QStringLiteral("INTEREST"), p, new QPlainTextEdit(page), 3);
    placeEditor(grid, 11, 0, QStringLiteral("自我评价"), QStringLiteral("EVALUATION"), p, new QPlainTextEdit(page), 3);
    placeEditor(grid, 12, 0, QStringLiteral("工作前景"), QStringLiteral("FUTUREWORKPLAN"), p, new QPlainTextEdit(page), 3);
    // The photo beside the fields, with its two buttons.
    auto *photo = new QVBoxLayout;
    photo->addWidget(new QLabel(QStringLiteral("照   片"), page));
    EdtUSERPHOTO = NewNamed<QLabel>("EdtUSERPHOTO", page);
    // showPhoto() scales to this size, so the fixed frame also sets the limits of the picture
    // shown.
    EdtUSERPHOTO->setFixedSize(120, 150);
    EdtUSERPHOTO->setFrameShape(QFrame::Box);
    EdtUSERPHOTO->setAlignment(Qt::AlignCenter);
    btnLoadPhoto = NewNamed<QPushButton>("btnLoadPhoto", QStringLiteral("载入照片"), page);
    btnClearPhoto = NewNamed<QPushButton>("btnClearPhoto", QStringLiteral("清除照片"), page);
    photo->addWidget(EdtUSERPHOTO);
    photo->addWidget(btnLoadPhoto);
    photo->addWidget(btnClearPhoto);
    photo->addStretch();
    // Grid column 4 lies just right of the two label and editor pairs, which use 0 to 3. Spanning
    // eight rows keeps the photo from stretching a single row.
    grid->addLayout(photo, 0, 4, 8, 1);
    connect(btnLoadPhoto, &QPushButton::clicked, this, Guarded([this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择照片"), QString(),
                                                          QStringLiteral("JPEG 图片(*.jpg *.jpeg)"));
        // An empty name means the dialog was cancelled, which needs no message.
        if (file.isEmpty())
            return;
        QFile in(file);
        // A file that cannot be opened never reaches TakePhoto(), as the test stops at the first
        // failure; either way the row keeps its photo.
        if (!in.open(QIODevice::ReadOnly) || !TakePhoto(in.readAll()))
            ShowWarning(QStringLiteral("照片文件不是有效的JPEG图片！"));
    }));
    connect(btnClearPhoto, &QPushButton::clicked, this, Guarded([this] {
        if (Mode == ModeBrowse || !hasRow())
            return;
        // The row must be in edit before a value is set. The photo is then cleared with a null
        // value, and showPhoto() reads it back from the row, so the label shows what would be
        // saved.
        editRow();
        dtUserInfo->setValue(QStringLiteral("USERPHOTO"), QVariant());
        showPhoto();
    }));
    // The tab holds the scroll area, not the page itself. PrepareForm() therefore has to reach
    // through it to lay out the fields, and the scroll area owns the page from here on.
    auto *scroll = NewNamed<QScrollArea>("sbBasic");
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    return scroll;
}

// Builds one sub-grid with its buttons from a design and wires them to the shared row methods. The
// layout must already be set on its page, since the page is taken from it as the parent of all the
// widgets. The returned struct only carries pointers.
TFrmUserInfo::DetailGrid TFrmUserInfo::buildDetailGrid(QVBoxLayout *layout, const DetailGridDesign &design)
{
    QWidget *page = layout->parentWidget();
    DetailGrid detail;
    detail.grid = new EditGrid(page);
    detail.grid->setObjectName(QLatin1String(design.gridName));
    detail.grid->setTable(design.table, design.columns);
    detail.add = NewNamed<QPushButton>(design.buttonNames[0], QStringLiteral("添加"), page);
    detail.del = NewNamed<QPushButton>(design.buttonNames[1], QStringLiteral("删除"), page);
    detail.cfg = NewNamed<QPushButton>(design.buttonNames[2], QStringLiteral("列配置"), page);
    if (!design.caption.isEmpty())
        layout->addWidget(new QLabel(design.caption, page));
    layout->addWidget(detail.grid);
    layout->addLayout(gridButtons(detail.add, detail.del, detail.cfg));
    // The handlers below outlive this call, while the design and the local struct do not. They
    // therefore capture copies of the table and grid pointers and of the texts.
    data::MemTable *table = design.table;
    EditGrid *grid = detail.grid;
    // Rows the grid itself posts pass the same rules as those posted by AddRow() and BeforePost(),
    // because all of them go through postDetail().
    detail.grid->gridModel()->postRow = [this, table] { return postDetail(table); };
    connect(detail.add, &QPushButton::clicked, this, Guarded([this, table] { AddRow(table); }));
    connect(detail.del, &QPushButton::clicked, this,
            Guarded([this, table, question = design.deleteQuestion] { DeleteRow(table, question); }));
    connect(detail.cfg, &QPushButton::clicked, this,
            Guarded([this, grid, suffix = design.configSuffix] { GridConfigClick(suffix, grid); }));
    return detail;
}

QWidget *TFrmUserInfo::buildEducationPage()
{
    auto *page = NewNamed<QWidget>("tsEducation");
    auto *layout = new QVBoxLayout(page);
    const DetailGrid languages = buildDetailGrid(
        layout, {QStringLiteral("外语水平"), dtForeignLang, "cxGridForeignLang",
                 {{QStringLiteral("LANGUAGETYPE"), QStringLiteral("外语类别")},
                  {QStringLiteral("LANGUAGELEVEL"), QStringLiteral("外语等级")},
                  {QStringLiteral("MASTERDEGREE"), QStringLiteral("掌握程度")},
                  {QStringLiteral("READWRITE"), QStringLiteral("读写能力")},
                  {QStringLiteral("LISTENSPEAK"), QStringLiteral("听说能力")},
                  {QStringLiteral("NOTE"), QStringLiteral("备注")}},
                 {"BtnAddFL", "BtnDelFL", "BtnCfgFL"}, QStringLiteral("您确认要删除当前外语语种信息吗？"), QStringLiteral("BF")});
    gridForeignLang = languages.grid;
    BtnAddFL = languages.add;
    BtnDelFL = languages.del;
    BtnCfgFL = languages.cfg;
    const DetailGrid education = buildDetailGrid(
        layout, {QStringLiteral("教育培训经历"), dtEducationInfo, "cxGridEducation",
                 {{QStringLiteral("STARTSTOPTIME"), QStringLiteral("起止时间")},
                  {QStringLiteral("UNITNAME"), QStringLiteral("毕业院校/培训机构")},
                  {QStringLiteral("DEPTFIELD"), QStringLiteral("专业")},
                  {QStringLiteral("JOBDEGREE"), QStringLiteral("学历")},
                  {QStringLiteral("NOTE"), QStringLiteral("专业描述")},
                  {QStringLiteral("ISABROAD"), QStringLiteral("是否海外教育经历"), false, true}},
                 {"BtnAddEdu", "BtnDelEdu", "BtnCfgEdu"}, QStringLiteral("您确认要删除当前教育经历吗？"), QStringLiteral("BE")});
    gridEducation = education.grid;
    // A view does not take ownership of its delegate, so the grid is also made its parent and
    // destroys it. The delegate is set after buildDetailGrid() has created the grid, and replaces
    // the one in use for all columns.
    gridEducation->setItemDelegate(new PeriodGridDelegate(gridEducation));
    TellCellRefusals(gridEducation);
    BtnAddEdu = education.add;
    BtnDelEdu = education.del;
    BtnCfgEdu = education.cfg;
    // Pick lists go by column index, so they depend on the column order given above: 2, 3 and 4
    // are MASTERDEGREE, READWRITE and LISTENSPEAK. Columns 0 and 1 get their lists from the
    // dictionary in LoadDictItems(). A column inserted earlier shifts them all.
    gridForeignLang->setPickList(2, kAbilityItems);
    gridForeignLang->setPickList(3, kAbilityItems);
    gridForeignLang->setPickList(4, kAbilityItems);
    return page;
}

QWidget *TFrmUserInfo::buildWorkPage()
{
    auto *page = NewNamed<QWidget>("tsWork");
    auto *layout = new QVBoxLayout(page);
    // Work and education rows have the same fields under other captions: JOBDEGREE is the post
    // here and the degree there, DEPTFIELD the department here and the subject there. The ISEDU
    // value set in AddRow() tells the two kinds apart.
    const DetailGrid work = buildDetailGrid(
        layout, {QString(), dtWorkInfo, "cxGridWork",
                 {{QStringLiteral("STARTSTOPTIME"), QStringLiteral("起止时间")},
                  {QStringLiteral("UNITNAME"), QStringLiteral("工作（实习）单位")},
                  {QStringLiteral("DEPTFIELD"), QStringLiteral("部门")},
                  {QStringLiteral("JOBDEGREE"), QStringLiteral("职务")},
                  {QStringLiteral("NOTE"), QStringLiteral("职责描述")},
                  {QStringLiteral("ISABROAD"), QStringLiteral("是否海外工作经历"), false, true}},
                 {"BtnAddWork", "BtnDelWork", "BtnCfgWork"}, QStringLiteral("您确认要删除当前工作经历吗？"), QStringLiteral("BW")});
    gridWork = work.grid;
    gridWork->setItemDelegate(new PeriodGridDelegate(gridWork));
    TellCellRefusals(gridWork);
    BtnAddWork = work.add;
    BtnDelWork = work.del;
    BtnCfgWork = work.cfg;
    return page;
}

QWidget *TFrmUserInfo::buildRelationsPage()
{
    auto *page = NewNamed<QWidget>("tsRelation");
    auto *layout = new QVBoxLayout(page);
    // A relation reuses the field names of an employee with other meanings: USERNO holds the
    // relationship and HOMEADDRESS the workplace. Code that reads USERNO from this table must not
    // take it for an employee number.
    const DetailGrid relations = buildDetailGrid(
        layout, {QString(), dtUserLinkMan, "cxGridLinkMan",
                 {{QStringLiteral("USERNAME"), QStringLiteral("姓名")},
                  {QStringLiteral("USERNO"), QStringLiteral("与本人关系")},
                  {QStringLiteral("BIRTHDAY"), QStringLiteral("阴历生日")},
                  {QStringLiteral("HOMEADDRESS"), QStringLiteral("工作单位")},
                  {QStringLiteral("USERDUTY"), QStringLiteral("职务")},
                  {QStringLiteral("CONTACTPHONE"), QStringLiteral("手机")},
                  {QStringLiteral("HOMEPHONE"), QStringLiteral("宅电")},
                  {QStringLiteral("USERNOTE"), QStringLiteral("备注")}},
                 {"btnAddLink", "btnDelLink", "btnCfgLink"}, QStringLiteral("您确认要删除当前联系人员吗？"), QStringLiteral("BL")});
    gridLinkMan = relations.grid;
    btnAddLink = relations.add;
    btnDelLink = relations.del;
    btnCfgLink = relations.cfg;
    // Column 1 is USERNO, the relationship to the employee.
    gridLinkMan->setPickList(1, {QStringLiteral("父子"), QStringLiteral("母子"), QStringLiteral("父女"),
                                 QStringLiteral("母女"), QStringLiteral("配偶")});
    return page;
}

QWidget *TFrmUserInfo::buildExtraPage()
{
    auto *page = NewNamed<QWidget>("tsExtra");
    auto *grid = new QGridLayout(page);
    constexpr int p = 5;
    // The fields count from 1 and the grid rows from 0, so EXFIELD1 stands in row 0 and EXFIELD5
    // in row 4. The note below then takes row 5.
    for (int i = 1; i <= 5; ++i)
        placeEditor(grid, i - 1, 0, QStringLiteral("附加文本%1").arg(i), QStringLiteral("EXFIELD%1").arg(i), p,
                    new QLineEdit(page));
    placeEditor(grid, 5, 0, QStringLiteral("备注信息"), QStringLiteral("USERNOTE"), p, new QPlainTextEdit(page));
    return page;
}

// ---------------------------------------------------------------- preparing and loading

void TFrmUserInfo::PrepareForm()
{
    const std::pair<QString, EditGrid *> grids[] = {{QStringLiteral("BL"), gridLinkMan},
                                                    {QStringLiteral("BF"), gridForeignLang},
                                                    {QStringLiteral("BE"), gridEducation},
                                                    {QStringLiteral("BW"), gridWork}};
    // Each grid's column settings are kept under the form number plus its suffix. The suffixes
    // must match those given to buildDetailGrid(), because GridConfigClick() builds the same key
    // when the user changes the columns.
    for (const auto &[suffix, grid] : grids)
        ApplyGridColumnConfig(FormNo() + suffix, grid, true);
    // The editors stand in their places before the layout engine reads or sets them.
    layout()->activate();
    // A tab page that has not been shown has not been laid out yet, so each one is given the size
    // of the tab widget and its layout is run by hand.
    for (int i = 0; i < cxPageCtl->count(); ++i) {
        QWidget *page = cxPageCtl->widget(i);
        page->resize(cxPageCtl->size());
        if (page->layout())
            page->layout()->activate();
        if (auto *scroll = qobject_cast<QScrollArea *>(page); scroll && scroll->widget() && scroll->widget()->layout()) {
            // The content takes the larger of its own wish and the page in each direction: a wish
            // of 700 by 900 on a page of 880 by 640 gives 880 by 900, and the area scrolls
            // vertically.
            scroll->widget()->resize(scroll->widget()->sizeHint().expandedTo(page->size()));
            scroll->widget()->layout()->activate();
        }
    }
    Initialize();
    // The cascade follows the user's choice of a country, province or city.
    connect(Binder(), &DataBinder::fieldEdited, this, Guarded([this](const QString &field) {
        // While a record is being loaded, edits reported by the binder must not start the cascade,
        // as it would clear the stored regions. OpenRecord() sets the flag and AfterLoadRecord()
        // takes it back.
        if (m_regionsQuiet)
            return;
        // The index is the level of the changed field, or -1 for any field outside the cascade.
        // PROVINCE gives 1, so LoadRegionItems(2) clears the city and the county. COUNTIES is not
        // listed because no level lies below it.
        const int level =
            QStringList{QStringLiteral("COUNTRY"), QStringLiteral("PROVINCE"), QStringLiteral("CITY")}.indexOf(
                field.toUpper());
        if (level >= 0)
            LoadRegionItems(level + 1);
    }));
}

void TFrmUserInfo::FillPickLists()
{
    // The required editors when no stored layout names them.
    if (RequiredEdits.isEmpty()) {
        // The two lists run in parallel: each label names the editor at the same index, so they
        // have to be changed together.
        RequiredEdits = {EdtUSERNAME, EdtUSERNO};
        RequiredLabels = {QStringLiteral("人员姓名*"), QStringLiteral("人员编码*")};
    }
    LoadDictItems();
}

// Fills the combos and grid columns whose choices come from the data dictionary. The dictionary
// table is shared through DM, so its filter is borrowed for one type at a time and put back at the
// end.
void TFrmUserInfo::LoadDictItems()
{
    if (!DM)
        return;
    data::MemTable *dict = DM->dtIniDataDict;
    try {
        // Closing and reopening reads the dictionary as it is now. If that fails, the method
        // leaves before any list is touched, and the combos keep what they had.
        dict->close();
        dict->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取数据字典"), error, FailureAudience::Log);
        return;
    }
    // Keeps controls attached to the dictionary from following the changing filters. It lasts
    // until the method returns, so it also covers the restoring of the filter.
    const data::ControlsDisabled off(dict);
    const QString oldFilter = dict->filter();
    const bool oldFiltered = dict->filtered();
    // Returns the DTVALUE texts of one type by narrowing the table to it and reading the rows
    // left. Each call replaces the filter of the call before, so the result is copied out into a
    // list before the next one runs.
    const auto itemsOf = [dict](const QString &type) {
        dict->setFilter(QStringLiteral(" DTTYPE = ") + data::QuotedStr(type));
        dict->setFiltered(true);
        QStringList items;
        for (int r = 0; r < dict->rowCount(); ++r)
            items << dict->value(r, dict->fieldIndex(QStringLiteral("DTVALUE"))).toString();
        return items;
    };
    const auto fill = [](QComboBox *combo, const QStringList &items) {
        // clear() drops the combo's current text together with its items, so the lists belong in
        // place before a record's values are shown.
        combo->clear();
        combo->addItems(items);
    };
    const QStringList duties = itemsOf(QStringLiteral("职务"));
    fill(EdtUSERDUTY, duties);
    // Column 3 is JOBDEGREE in both grids, but it takes the posts in the work grid and the degrees
    // in the education grid.
    gridWork->setPickList(3, duties);
    fill(EdtUSERPOST, itemsOf(QStringLiteral("工作岗位")));
    const QStringList degrees = itemsOf(QStringLiteral("学历"));
    fill(EdtUSERDEGREE, degrees);
    gridEducation->setPickList(3, degrees);
    fill(EdtPOLITICSSTATUS, itemsOf(QStringLiteral("政治面貌")));
    fill(EdtUSERNATION, itemsOf(QStringLiteral("民族")));
    fill(EdtMARRIAGESTATUS, itemsOf(QStringLiteral("婚姻状况")));
    gridForeignLang->setPickList(0, itemsOf(QStringLiteral("外语语种")));
    gridForeignLang->setPickList(1, itemsOf(QStringLiteral("外语等级")));
    // The health choices are fixed here and do not depend on the dictionary.
    fill(EdtHEALTHCONDITION, {QStringLiteral("健康"), QStringLiteral("亚健康"), QStringLiteral("疾病")});
    dict->setFilter(oldFilter);
    dict->setFiltered(oldFiltered);
}

// Sets the buttons and grids for the mode, then reads the employee and the details.
// AfterLoadRecord() completes the work: it fills the region lists and ends the quiet phase begun
// here.
void TFrmUserInfo::OpenRecord(int id)
{
    const bool browse = Mode == ModeBrowse;
    // The column-configuration buttons are not in this list, so they stay available while
    // browsing.
    for (QPushButton *button : {btnAddLink, btnDelLink, BtnAddFL, BtnDelFL, BtnAddEdu, BtnDelEdu, BtnAddWork,
                                BtnDelWork, btnLoadPhoto, btnClearPhoto})
        button->setVisible(!browse);
    for (EditGrid *grid : {gridLinkMan, gridForeignLang, gridEducation, gridWork})
        grid->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    // Set before the tables are touched, so that no change reported during loading is taken for a
    // choice of the user.
    m_regionsQuiet = true;
    dtUserInfo->close();
    dtUserInfo->setParam(QStringLiteral("USERID"), id);
    // A record that cannot be read leaves the card empty; the details follow.
    try {
        dtUserInfo->open();
        // The details are reopened only after the master, whose current row decides which of their
        // rows belong to the card. If the master fails to open, this loop is not reached.
        for (data::MemTable *detail : {dtUserLinkMan, dtForeignLang, dtEducationInfo, dtWorkInfo}) {
            detail->close();
            detail->open();
        }
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取人员信息"), error, FailureAudience::Log);
    }
}

// The starting values of a new employee are set in AfterLoadRecord() instead, where those carried
// over by a copy are reset as well.
void TFrmUserInfo::SetDefaults()
{
}

void TFrmUserInfo::AfterLoadRecord()
{
    if (Mode == ModeAdd && dtUserInfo->isOpen()) {
        // A copy keeps neither the department nor the state of its source.
        dtUserInfo->setValue(QStringLiteral("USERSTATE"), 1);
        // USERTYPE 1 marks an employee, and checkDuplicate() searches only that type. The
        // department 0 written below means none, which showDepartment() shows as an empty box.
        dtUserInfo->setValue(QStringLiteral("USERPARENT"), 0);
        dtUserInfo->setValue(QStringLiteral("USERTYPE"), 1);
        dtUserInfo->setValue(QStringLiteral("USERDEPT"), 0);
        dtUserInfo->setValue(QStringLiteral("DEPTNAME"), QVariant());
    }
    // The lock holds only while modifying the stored ADMIN record; in every other case both
    // editors are enabled again, since the card may have shown ADMIN before.
    const bool locked = Mode == ModeModify && isAdminRecord();
    EdtUSERNO->setEnabled(!locked);
    EdtUSERSTATE->setEnabled(!locked);
    // The name as loaded (empty for a new employee; a copy's is its source's).
    m_nameFollowed = hasRow() ? dtUserInfo->value(QStringLiteral("USERNAME")).toString().trimmed() : QString();
    showDepartment();
    showPhoto();
    // Level 0 builds the lists from the stored regions without clearing any. The quiet flag falls
    // only afterwards, because LoadRegionItems() also refreshes the binder.
    LoadRegionItems(0);
    m_regionsQuiet = false;
}

bool TFrmUserInfo::hasRow() const
{
    // A row being inserted is not among the table's rows until it is posted.
    return dtUserInfo->isOpen() && (dtUserInfo->state() == data::MemTable::State::Insert || !dtUserInfo->isEmpty());
}

// Puts a browsed row into edit before a value is set from code. A row already in insert or edit is
// left alone, and an empty table has no row to edit.
void TFrmUserInfo::editRow()
{
    if (dtUserInfo->state() == data::MemTable::State::Browse && !dtUserInfo->isEmpty())
        dtUserInfo->edit();
}

// The number is compared without outer blanks and in upper case, so " admin " counts as ADMIN too.
bool TFrmUserInfo::isAdminRecord() const
{
    return hasRow() &&
           dtUserInfo->value(QStringLiteral("USERNO")).toString().trimmed().toUpper() == QLatin1String("ADMIN");
}

void TFrmUserInfo::showDepartment()
{
    // An unopened table, an empty value and 0 all mean that no department is set, and the box is
    // emptied so that the name of the record shown before does not remain.
    const QString dept = dtUserInfo->isOpen() ? dtUserInfo->value(QStringLiteral("USERDEPT")).toString() : QString();
    if (dept.isEmpty() || dept == QLatin1String("0")) {
        EdtUSERDEPT->setText(QString());
        return;
    }
    // The name of the department stored now (another user's, after a save he got in the way of).
    const QString name = departmentName(dept);
    // When the id is not found in the department list, or the list is not open, the name stored in
    // the row itself is shown. BeforeSave() keeps that name up to date.
    EdtUSERDEPT->setText(name.isEmpty() ? dtUserInfo->value(QStringLiteral("DEPTNAME")).toString() : name);
}

// Looks the id up row by row in the current department list. An empty result covers both an
// unknown id and an unavailable list, so callers need a fallback and cannot tell the two apart.
QString TFrmUserInfo::departmentName(const QVariant &id) const
{
    data::MemTable *departments = CurrentDepartments();
    if (!departments || !departments->isOpen())
        return QString();
    for (int row = 0; row < departments->rowCount(); ++row) {
        if (departments->value(row, departments->fieldIndex(QStringLiteral("DEPTID"))).toInt() == id.toInt())
            return departments->value(row, departments->fieldIndex(QStringLiteral("DEPTNAME"))).toString();
    }
    return QString();
}

// Only a department id above 0 is translated to a name; every other field or value gives an empty
// string.
QString TFrmUserInfo::ShownValue(const QString &field, const QVariant &value) const
{
    return field == QLatin1String("USERDEPT") && value.toInt() > 0 ? departmentName(value) : QString();
}

void TFrmUserInfo::showPhoto()
{
    QPixmap photo;
    // Without a row, or with an empty or unreadable photo field, the pixmap stays null and the
    // label is cleared below, so no earlier photo is left standing.
    if (hasRow())
        photo.loadFromData(dtUserInfo->value(QStringLiteral("USERPHOTO")).toByteArray(), "JPEG");
    // The picture keeps its proportions inside the frame of 120 by 150: a square of 600 by 600
    // becomes 120 by 120.
    EdtUSERPHOTO->setPixmap(photo.isNull() ? QPixmap()
                                           : photo.scaled(EdtUSERPHOTO->size(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
}

bool TFrmUserInfo::TakePhoto(const QByteArray &jpeg)
{
    if (Mode == ModeBrowse || !hasRow())
        return false;
    QImage image;
    // Decoding serves only as a test that the bytes are a JPEG. The row receives the original
    // bytes, so the stored photo loses no quality and keeps its full size.
    if (!image.loadFromData(jpeg, "JPEG"))
        return false;
    editRow();
    dtUserInfo->setValue(QStringLiteral("USERPHOTO"), jpeg);
    showPhoto();
    return true;
}

// ---------------------------------------------------------------- regions

void TFrmUserInfo::openRegionList(data::MemTable *table, QComboBox *combo, const QString &where)
{
    // The list stays empty if opening fails, and the combo is set from it either way. The choices
    // of a formerly selected parent therefore never remain after a failure.
    QList<QPair<QVariant, QString>> texts;
    try {
        table->close();
        table->setWhere(where);
        table->open();
        // The ids are kept as texts, the same form in which LoadRegionItems() reads the stored
        // values.
        for (int r = 0; r < table->rowCount(); ++r)
            texts.append({table->value(r, table->fieldIndex(QStringLiteral("ID"))).toString(),
                          table->value(r, table->fieldIndex(QStringLiteral("REGNAME"))).toString()});
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取地区列表"), error, FailureAudience::Log);
    }
    DataBinder::setValueTexts(combo, texts);
}

// Rebuilds the four region lists from the row. The level is the first field to clear: 0 clears
// nothing and serves loading, while 1, after a new country, clears province, city and county
// before the lists are read again.
void TFrmUserInfo::LoadRegionItems(int level)
{
    const QStringList fields = {QStringLiteral("COUNTRY"), QStringLiteral("PROVINCE"), QStringLiteral("CITY"),
                                QStringLiteral("COUNTIES")};
    const bool rowShown = hasRow();
    // Clearing comes before the conditions below are formed, since they read the same fields: a
    // cleared province at once gives an empty city list.
    if (Mode != ModeBrowse && rowShown && level > 0) {
        editRow();
        for (int i = level; i < fields.size(); ++i)
            dtUserInfo->setValue(fields[i], QVariant());
    }
    // Each level lists the children of the level above; a stored value that is
    // no region id (a text from an import) gives an empty list.
    const QString none = QStringLiteral("And 1 < 0");
    // Turns the value of the upper level into the condition for the level below it. COUNTRY 5
    // gives "And ParentID = 5" for the provinces; an empty country gives "And 1 < 0", which
    // matches no row. Passing the previous condition along makes every level under an empty one
    // empty too.
    const auto conditionFrom = [&](const QString &field, const QString &previous) {
        if (!rowShown || previous == none)
            return none;
        bool isId = false;
        const qlonglong id = dtUserInfo->value(field).toString().trimmed().toLongLong(&isId);
        return isId ? QStringLiteral("And ParentID = %1").arg(id) : none;
    };
    // Countries have no parent, so this list does not depend on the row. The three lists below end
    // their fixed part with a blank because the parent condition is joined directly to it.
    openRegionList(dtCountry, EdtCOUNTRY, QStringLiteral(" REGLEVEL = 0 And AGENCYID = 0"));
    const QString byCountry = conditionFrom(fields[0], QString());
    openRegionList(dtProvince, EdtPROVINCE, QStringLiteral(" REGLEVEL = 1 AND AGENCYID = 0 ") + byCountry);
    const QString byProvince = conditionFrom(fields[1], byCountry);
    openRegionList(dtCITY, EdtCITY, QStringLiteral(" REGLEVEL = 2 AND AGENCYID = 0 ") + byProvince);
    const QString byCity = conditionFrom(fields[2], byProvince);
    openRegionList(dtCOUNTIES, EdtCOUNTIES, QStringLiteral(" REGLEVEL = 3 AND AGENCYID = 0 ") + byCity);
    // The lists have changed and fields may have been cleared behind the editors' backs, so the
    // combos must look up their texts again. The test covers a call made while there is no binder.
    if (Binder())
        Binder()->refresh();
}

// ---------------------------------------------------------------- checks and saving

bool TFrmUserInfo::checkDuplicate(const QString &field, const QString &value, const QString &what, QWidget *editor)
{
    // With no data module there is nothing to compare against, and the value is accepted.
    if (!DM)
        return true;
    // Against the employees stored now, not a copy taken when the card opened:
    // those this card saved a moment ago (保存并新增, 复制并新增) count as well.
    try {
        dtUser->close();
        dtUser->setDataSource(&DM->DADataAdapter());
        // The record itself is excluded by its id, and one hit is enough to refuse. For record 7
        // and the name 张三 the condition ends in USERID <> 7 AND USERNAME = '张三'. Field and value
        // go in with one arg() call, so a typed "%3" is not taken for a placeholder.
        dtUser->openBySql(QStringLiteral("SELECT FIRST 1 USERID FROM USERINFO WHERE USERTYPE = 1 AND USERID <> %1 AND %2 = %3")
                              .arg(RecordID)
                              .arg(field, data::QuotedStr(value)));
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("检查") + what + QStringLiteral("是否重复"), error, FailureAudience::User);
        // A check that could not be carried out counts as failed, so an unverified name or number
        // does not pass.
        return false;
    }
    if (dtUser->isEmpty())
        return true;
    // Both checked editors stand on the first page, which must be in front before one of them can
    // take the focus.
    cxPageCtl->setCurrentIndex(0);
    editor->setFocus();
    ShowWarning(QStringLiteral("当前输入的%1[%2]已存在").arg(what, value));
    return false;
}

bool TFrmUserInfo::CheckModule()
{
    // Posting first brings the values typed last into the row, from which the name and number are
    // then read. The name is checked before the number, and the first duplicate ends the check, so
    // the user gets one message at a time.
    PostIfEditing(dtUserInfo);
    const QString name = dtUserInfo->value(QStringLiteral("USERNAME")).toString().trimmed();
    const QString number = dtUserInfo->value(QStringLiteral("USERNO")).toString().trimmed();
    return checkDuplicate(QStringLiteral("USERNAME"), name, QStringLiteral("人员姓名"), EdtUSERNAME) &&
           checkDuplicate(QStringLiteral("USERNO"), number, QStringLiteral("人员编码"), EdtUSERNO);
}

bool TFrmUserInfo::CheckDuplicates()
{
    return CheckInput();
}

bool TFrmUserInfo::IsValidPeriod(const QString &text)
{
    // Checks the shape and not the calendar: each position may be a digit or a blank, so
    // "2003-09至2007-07" passes, as does an open end with its blanks, while "2003-9至2007-07" fails.
    static const QRegularExpression period(QStringLiteral("^[0-9 ]{4}-[0-9 ]{2}至[0-9 ]{4}-[0-9 ]{2}$"));
    const QString trimmed = text.trimmed();
    // The pattern is matched against the untrimmed text, because trailing blanks stand for the
    // open positions of the end date. Trimming only decides whether the cell is empty, which is
    // allowed.
    return trimmed.isEmpty() || period.match(text).hasMatch();
}

// A row's own rule, told to the user: false keeps the row in edit.
bool TFrmUserInfo::postDetail(data::MemTable *table)
{
    // A table that is closed or merely browsed has no pending row, which counts as success, so
    // callers may ask without testing the state first.
    if (!table->isOpen() || table->state() == data::MemTable::State::Browse)
        return true;
    if (table == dtUserLinkMan && table->value(QStringLiteral("USERNAME")).toString().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("姓名不能为空！"));
        return false;
    }
    if (table == dtForeignLang && table->value(QStringLiteral("LANGUAGETYPE")).toString().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("语种类型不能为空！"));
        return false;
    }
    if ((table == dtEducationInfo || table == dtWorkInfo) &&
        !IsValidPeriod(table->value(QStringLiteral("STARTSTOPTIME")).toString())) {
        ShowWarning(QStringLiteral("输入格式不对！"));
        return false;
    }
    try {
        // The rules above run before the post, so a refused row never reaches the table's rows. A
        // failure of the post itself is logged and its reason shown, and the caller is told to
        // stop.
        table->post();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("录入明细"), error, FailureAudience::Log);
        ShowWarning(QStringLiteral("输入的数据无效：") + UserReason(error));
        return false;
    }
    return true;
}

// Posts the rows still being edited and then tests every period, so that the save starts only with
// complete details. The first refusal ends it.
bool TFrmUserInfo::BeforePost()
{
    for (data::MemTable *table : {dtUserLinkMan, dtForeignLang}) {
        if (!postDetail(table))
            return false;
    }
    // A period typed wrongly in any education or work row (not only the row being edited) stops the save.
    for (data::MemTable *table : {dtEducationInfo, dtWorkInfo}) {
        // A pending row is posted first so that the loop below finds it among the table's rows.
        // The loop also covers rows loaded from storage, which have not passed postDetail() in
        // this session, and stops at the first bad one.
        bool valid = table->state() == data::MemTable::State::Browse || postDetail(table);
        for (int r = 0; valid && r < table->rowCount(); ++r)
            valid = IsValidPeriod(table->value(r, table->fieldIndex(QStringLiteral("STARTSTOPTIME"))).toString());
        if (!valid) {
            ShowWarning(QStringLiteral("保存失败，请检查教育经历或工作经历中起止时间是否格式不对再重试！"));
            return false;
        }
    }
    return true;
}

void TFrmUserInfo::BeforeSave()
{
    // The picker sets the id, while the name beside it is taken from the box just before saving.
    // showDepartment() falls back on this stored name.
    dtUserInfo->setValue(QStringLiteral("DEPTNAME"), EdtUSERDEPT->text());
}

bool TFrmUserInfo::SaveUser(bool announce)
{
    return SaveData(announce);
}

// ---------------------------------------------------------------- editors and grids

void TFrmUserInfo::EdtUSERNAMEExit()
{
    if (Mode == ModeBrowse || !hasRow())
        return;
    const QString name = dtUserInfo->value(QStringLiteral("USERNAME")).toString().trimmed();
    // Only a name changed in this edit gives a new number: passing through the
    // name box of an employee leaves the number he has (or the one just typed).
    if (name == m_nameFollowed)
        return;
    // Remembered before the values are written, so leaving the box again with the same name
    // changes nothing and a number corrected by hand survives.
    m_nameFollowed = name;
    const QString initials = GetPYCode(name, 0, 255).toLower();
    editRow();
    // The number of "ADMIN" is what protects that record; it is never replaced.
    if (!name.isEmpty() && !isAdminRecord())
        dtUserInfo->setValue(QStringLiteral("USERNO"), initials);
    // The mnemonic follows the name in every case, even where the number is kept because the name
    // was emptied or the record is ADMIN.
    dtUserInfo->setValue(QStringLiteral("USERPYM"), initials);
}

std::optional<TZKRDataInfo::Picked> TFrmUserInfo::pickDepartment()
{
    QString names, codes;
    // A cancelled dialog and a confirmed one without a choice are treated alike: nothing is
    // returned and the department stays as it was.
    if (!SelectFromTree(QStringLiteral("部门信息"), names, codes) || codes.isEmpty())
        return std::nullopt;
    return Picked{{{QStringLiteral("USERDEPT"), codes.toInt()}}, names};
}

void TFrmUserInfo::AddRow(data::MemTable *table)
{
    // The row still being edited in the same table is posted first. If its own rule refuses it, no
    // new row is started and the user can correct it.
    if (Mode == ModeBrowse || !hasRow() || !postDetail(table))
        return;
    // A detail row takes the key of a posted master (a new employee's key is temporary until saved).
    if (dtUserInfo->state() == data::MemTable::State::Insert)
        dtUserInfo->post();
    // A detail table can still be closed here, for instance when OpenRecord() failed before
    // reaching it.
    if (!table->isOpen())
        table->open();
    table->insert();
    if (table == dtUserLinkMan) {
        // Type 2 keeps relations apart from employees, which carry type 1, the only type the
        // duplicate check counts. Without operator data the creator is entered as 0.
        table->setValue(QStringLiteral("USERSTATE"), 0);
        table->setValue(QStringLiteral("USERTYPE"), 2);
        table->setValue(QStringLiteral("CREATEUSERID"), OperData ? OperData->OperID : 0);
        table->setValue(QStringLiteral("CREATEDATE"), GetServerTimeText());
    } else if (table == dtEducationInfo || table == dtWorkInfo) {
        // ISEDU is 1 for an education row and 0 for a work row. Language rows match neither branch
        // and start without preset values.
        table->setValue(QStringLiteral("ISEDU"), table == dtEducationInfo ? 1 : 0);
        table->setValue(QStringLiteral("ISABROAD"), 0);
    }
    // The grid is found through its table, so callers need to pass only the table. Editing starts
    // at once in the new row, after its defaults are set.
    for (EditGrid *grid : {gridLinkMan, gridForeignLang, gridEducation, gridWork}) {
        if (grid->gridModel()->table() == table)
            grid->editCurrentRow();
    }
}

void TFrmUserInfo::DeleteRow(data::MemTable *table, const QString &question)
{
    // The question is handed over as a callback, so DeleteGridRow() decides whether and when the
    // user is asked.
    if (Mode != ModeBrowse)
        DeleteGridRow(table, [&question] { return ShowQuestion(question); });
}

void TFrmUserInfo::GridConfigClick(const QString &suffix, EditGrid *grid)
{
    // Without this right the click has no further effect; the dialog is not opened.
    if (!CheckRight(QStringLiteral("9008")))
        return;
    ShowGridColumnConfig(FormNo() + suffix, grid);
}

// ---------------------------------------------------------------- life

void TFrmUserInfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    // The first page must be in front before the focus is set, because the name editor stands on
    // it and a hidden page cannot take the focus.
    cxPageCtl->setCurrentIndex(0);
    EdtUSERNAME->setFocus();
}

} // namespace zelkor::client
