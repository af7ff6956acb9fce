// The customer card.
#include "client/customers/tfrmclientinfo.h"

#include "client/customers/clientlogcard.h"
#include "client/customers/closedclientpush.h"
#include "client/customers/tclientdata.h"
#include "client/customers/tfrmfindclientinfo.h"
#include "client/customers/tfrmlinkmaninfo.h"
#include "client/customers/mobilekeys.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/paramboolean.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/reopen.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/dialogs/datadictlauncher.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/forms/rowcommand.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/pinyin.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datetimeeditor.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace zelkor::client {

namespace {

// Builds the customer card in code and keeps it in step with one row of a customer table, either
// the opener's or one the card reads by key. buildPages creates and names the editors, and the
// other methods find them again by those names. Loading a row fills the classification names and
// the two detail grids; typing updates the pinyin code and the importance and asks for duplicate
// marks after a pause. ValidateClient and BeforeSave prepare the row for a save, and SaveClient
// then hands the stored customer to the push together with the state it was loaded with.
constexpr int kColumnWidth = 250;
constexpr int kLabelWidth = 84;
constexpr int kWeightedLabelWidth = 118; // "经济实力（30%）"
constexpr int kEditWidth = 136;
constexpr int kRowHeight = 30;
// Limit for CLIENTPYM: a long name can give far more letters than this, and fieldEdited cuts them
// off here.
constexpr int kPinyinColumnSize = 20;

// The text is both what the combo offers and the key to the score. EvaluationClass compares it
// exactly, so a customer stored with an older wording would no longer score.
struct EvaluationItem {
    const char *text;
    int score;
};

struct EvaluationColumn {
    const char *field;
    // Weights are whole tenths so that the sum stays an integer: a score of 10 at weight 3 adds
    // 30. The five weights add up to 11, so the highest possible sum is 110.
    int weightTenths;  // 3 for 0.3, 2 for 0.2
    QList<EvaluationItem> items;
};

// The order matters: ComputeEvaluation collects the combo texts in this order and EvaluationClass
// matches them by position.
const QList<EvaluationColumn> &evaluationColumns()
{
    // 可发展性 weighs 0.2 like the three before it, although its label says 10%.
    static const QList<EvaluationColumn> columns = {
        {"ECONOMYPOWER", 3, {{"实力雄厚（10）", 10}, {"实力一般（8）", 8}, {"实力不强（4）", 4}}},
        {"WORKAREA", 2, {{"范围广泛，能提升我们知名度（10）", 10}, {"范围中等（7）", 7}, {"范围狭窄（5）", 5}}},
        {"TRADEDEGREE", 2, {{"龙头老大（10）", 10}, {"零头羊（8）", 8}, {"行业知名（6）", 6}, {"行业新秀（5）", 5}, {"其他（4）", 4}}},
        {"CREDITLEVEL", 2, {{"AAA优秀级（10）", 10}, {"AA良好级（6）", 6}, {"BBB一般级（2）", 2}, {"B差级", 0}}},
        {"DEVELOPMENT", 2, {{"高成长性（10）", 10}, {"行业增长水平（6）", 6}, {"一般水平（5）", 5}, {"衰退阶段（3）", 3}}},
    };
    return columns;
}

// Pairs each combo with the DTTYPE of its dictionary entries. The filling, the maintenance buttons
// and MaintainChoiceList all go through this table, and each field named here needs a combo on the
// card, since the filling does not check for a missing one.
const std::pair<const char *, const char *> kDictionaryCombos[] = {
    {"REQUIREDPRODUCTS", "产品类别"}, {"ECONOMYTYPE", "经济类型"},     {"WORKTYPE", "经营类型"},
    {"WORKERSCOPE", "员工规模"},      {"YEAROFSALES", "年营业额"},     {"SETTLEDCURRENCY", "结算币种"},
    {"PAYMENTTYPE", "付款方式"},      {"RECEIPTTYPE", "票据类型"},     {"DISPATCHTYPE", "发货方式"},
    {"EXOPTION2", "客户[辅助选项2]"}, {"EXOPTION3", "客户[辅助选项3]"}, {"EXOPTION4", "客户[辅助选项4]"},
    {"OTHERINFO", "特殊说明"},        {"EXOPTION1", "客户[辅助选项1]"},
};

// The four classification columns, their kinds and the names of their picker edits.
struct ClassificationEdit {
    const char *field;
    const char *kind;
    const char *edit;
    const char *caption;
};
// The row stores the code in the field, and the picker edit only shows the name that belongs to
// it. The kind selects the entries in the classification table and may differ from the caption:
// 所属地区 is looked up under 地区编码. The order also decides the place on the first page.
const ClassificationEdit kClassifications[] = {
    {"CLIENTSOURCE", "客户来源", "EdtClientSourceName", "客户来源"},
    {"REGION", "地区编码", "EdtRegionName", "所属地区"},
    {"CLIENTTYPE", "客户分类", "EdtClientTypeName", "客户类别"},
    {"TRADETYPE", "行业分类", "EdtTradeTypeName", "行业类别"},
};

// Each of these must be a line edit on the card, because buildPages connects to the editor as a
// QLineEdit.
const char *const kDuplicateMarkFields[] = {"CLIENTNO", "CLIENTNAME", "CABBR", "CONTACTPHONE",
                                            "LINKMAN",  "TELEPHONE",  "CLIENTQQ", "FAX"};

} // namespace

// Only a table whose logical name is CLIENTINFO, in any case, is shared with the opener. For null
// or any other table the card makes its own, and m_readsByKey tells OpenRecord to fetch the
// customer by id.
TFrmClientInfo::TFrmClientInfo(data::MemTable *table, QWidget *parent) : TZKRDataInfo(parent), m_table(table)
{
    if (!m_table || m_table->logicalName().compare(QStringLiteral("CLIENTINFO"), Qt::CaseInsensitive) != 0) {
        m_table = new data::MemTable(this);
        UseRemoteSource(*m_table, QStringLiteral("CLIENTINFO"));
        m_readsByKey = true;
    }
    setObjectName(QStringLiteral("TFrmClientInfo"));
    setTag(2001);
    setWindowTitle(QStringLiteral("客户信息"));
    TZKRParams params;
    m_autoNumber = ReadParamBoolean(params, QStringLiteral("客户编码自动生成"));
    tbAddCopy->setVisible(false);
    buildPages();
    // Can only be done after buildPages, which creates the editor. The number of a new customer is
    // then set by ValidateClient.
    if (m_autoNumber)
        static_cast<QLineEdit *>(Editor(QStringLiteral("CLIENTNO")))->setReadOnly(true);
    resize(800, 600);
}

TFrmClientInfo::~TFrmClientInfo()
{
    // A duplicate question still on its way reads through the data module's channel.
    if (m_marksInFlight > 0)
        WaitForValueChecks();
}

// Searches all pages, so the caller need not know where an editor sits. The name has to match in
// case, and the result is null for a field without an editor.
QWidget *TFrmClientInfo::Editor(const QString &field) const
{
    return findChild<QWidget *>(QStringLiteral("Edt") + field);
}

// Takes the kind, such as 地区编码, and not the caption; an unknown kind gives null.
QLineEdit *TFrmClientInfo::ClassificationEdit(const QString &kind) const
{
    for (const auto &each : kClassifications)
        if (kind == QString::fromUtf8(each.kind))
            return findChild<QLineEdit *>(QLatin1String(each.edit));
    return nullptr;
}

// ---------------------------------------------------------------- the pages

void TFrmClientInfo::buildPages()
{
    cxPageCtl->setTabText(0, QStringLiteral("常规信息"));
    auto *evaluation = new QWidget;
    auto *chance = new QWidget;
    auto *business = new QWidget;
    auto *extra = new QWidget;
    // Named, so that a stored layout can find an editor's page again.
    evaluation->setObjectName(QStringLiteral("cxEvaluation"));
    chance->setObjectName(QStringLiteral("cxChance"));
    business->setObjectName(QStringLiteral("cxBusiness"));
    extra->setObjectName(QStringLiteral("cxExtra"));
    cxPageCtl->addTab(evaluation, QStringLiteral("客户评价"));
    const int chanceIndex = cxPageCtl->addTab(chance, QStringLiteral("客户成交机率"));
    cxPageCtl->addTab(business, QStringLiteral("商务资料"));
    cxPageCtl->addTab(extra, QStringLiteral("附加信息"));
    // Hidden, not removed: the page keeps its index, so those of the pages behind it do not shift.
    cxPageCtl->setTabVisible(chanceIndex, false);

    // A caption longer than the usual label (the weighted evaluation rows)
    // takes its room from the editor, which keeps its right edge.
    const auto place = [](QWidget *page, QWidget *editor, const QString &caption, int col, int row, int span = 1,
                          int height = 1, int labelWidth = kLabelWidth) {
        // The editors are created without a parent. From here on the page owns them, and Editor
        // can find them.
        editor->setParent(page);
        auto *label = new QLabel(caption, page);
        // refuseOverlongText finds the caption of an editor through this name.
        label->setObjectName(QStringLiteral("Lbl_") + editor->objectName());
        label->setGeometry(10 + col * kColumnWidth, 12 + row * kRowHeight, labelWidth, 22);
        // The extra label width is taken off the editor. For span 2 the usual label gives a left
        // edge of 94 and a width of 386; the weighted one gives 128 and 136 + 250 - 34 = 352. Both
        // end at 480.
        editor->setGeometry(10 + col * kColumnWidth + labelWidth, 10 + row * kRowHeight,
                            kEditWidth + (span - 1) * kColumnWidth - (labelWidth - kLabelWidth),
                            24 + (height - 1) * kRowHeight);
        editor->setProperty("tag", page->property("pageIndex"));
    };
    const auto line = [](const char *field) { return FieldEditor<QLineEdit>(nullptr, QLatin1String(field)); };
    const auto combo = [](const char *field, const QStringList &items = {}) {
        auto *box = FieldEditor<QComboBox>(nullptr, QLatin1String(field));
        box->setEditable(true);
        box->addItems(items);
        widgets::DataBinder::setListOnly(box, true);
        return box;
    };
    const auto number = [](const char *field) {
        auto *spin = FieldEditor<QDoubleSpinBox>(nullptr, QLatin1String(field));
        // A spin box starts with a range of 0 to 99.99 and two decimals, which would cut larger,
        // negative or finer values.
        spin->setRange(-1e12, 1e12);
        spin->setDecimals(4);
        return spin;
    };
    const auto date = [](const char *field, bool withTime) {
        using Kind = widgets::DateTimeEditor::Kind;
        return BoundDateEditor(nullptr, QStringLiteral("Edt") + QLatin1String(field), QLatin1String(field),
                               withTime ? Kind::DateTime : Kind::Date);
    };
    const auto memo = [](const char *field) { return FieldEditor<QPlainTextEdit>(nullptr, QLatin1String(field)); };
    const auto button = [](QWidget *page, QWidget *editor, const QString &caption) {
        auto *b = new QPushButton(caption, page);
        // This name is how the maintenance buttons are found again, both for connecting them and
        // for hiding them.
        b->setObjectName(QStringLiteral("Btn_") + editor->objectName());
        // The button takes its place from the editor, so the editor has to be placed first.
        const QRect at = editor->geometry();
        b->setGeometry(at.right() + 2, at.top(), 24, at.height());
        return b;
    };
    // Has to run before the first editor is placed, because place copies this index into the
    // editor's tag.
    for (int i = 0; i < cxPageCtl->count(); ++i)
        cxPageCtl->widget(i)->setProperty("pageIndex", i);

    // 常规信息
    QWidget *normal = cxNormal;
    // Counts the pickers here, not the rows: three go into row 0 and the fourth to column 0 of row
    // 1, which leaves columns 1 and 2 of that row for the customer name.
    int row = 0;
    for (const auto &each : kClassifications) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QLatin1String(each.edit));
        place(normal, edit, QString::fromUtf8(each.caption), row % 3, row / 3);
        button(normal, edit, QStringLiteral("…"));
        // Copied for the callback, which runs long after this loop has ended.
        const QString kind = QString::fromUtf8(each.kind);
        AttachPicker(edit, [this, kind] { return pickClassification(kind); });
        ++row;
    }
    place(normal, line("CLIENTNAME"), QStringLiteral("客户名称*"), 1, 1, 2);
    place(normal, line("CLIENTNO"), QStringLiteral("客户编码*"), 0, 2);
    auto *abbr = line("CABBR");
    place(normal, abbr, QStringLiteral("简    称*"), 1, 2);
    btnDuplicate = new QToolButton(normal);
    btnDuplicate->setObjectName(QStringLiteral("btnDuplicate"));
    btnDuplicate->setToolTip(QStringLiteral("检测是否重复"));
    btnDuplicate->setText(QStringLiteral("…"));
    btnDuplicate->setGeometry(abbr->geometry().right() + 2, abbr->geometry().top(), 24, 24);
    auto *duplicateMenu = new QMenu(btnDuplicate);
    // The numbers are the view modes that ShowDuplicateView turns back into fields; a new entry
    // needs a line there too.
    const std::pair<const char *, int> views[] = {{"名称检测", 11}, {"编码检测", 12}, {"简称检测", 13}, {"联系人", 14}, {"手机号码", 15}};
    for (const auto &[caption, mode] : views) {
        QAction *action = duplicateMenu->addAction(QString::fromUtf8(caption));
        // The explicit copy is needed because a structured binding cannot be captured by its bare
        // name in C++17.
        ConnectAction(action, this, [this, mode = mode] { ShowDuplicateView(mode); });
    }
    connect(btnDuplicate, &QToolButton::clicked, this, [this, duplicateMenu] {
        duplicateMenu->popup(btnDuplicate->mapToGlobal(btnDuplicate->rect().bottomLeft()));
    });
    auto *kind = combo("CTYPE");
    QList<QPair<QVariant, QString>> kinds;
    const QStringList kindTexts = ClientKindTexts();
    // The row stores the position of the text, so the order of ClientKindTexts decides what a
    // stored CTYPE means.
    for (int i = 0; i < kindTexts.size(); ++i)
        kinds.append({i, kindTexts[i]});
    widgets::DataBinder::setValueTexts(kind, kinds);
    // The combo helper makes its boxes editable; this one takes only the listed kinds.
    kind->setEditable(false);
    place(normal, kind, QStringLiteral("客户类型"), 2, 2);
    place(normal, combo("CLIENTFINISH"), QStringLiteral("成交几率*"), 0, 3);
    place(normal, combo("CLIENTSTATE"), QStringLiteral("客户状态"), 1, 3);
    place(normal, line("CLIENTQQ"), QStringLiteral("客户 Q Q"), 2, 3);
    auto *linkMan = line("LINKMAN");
    place(normal, linkMan, QStringLiteral("联 系 人"), 0, 4);
    btnLinkMan = button(normal, linkMan, QStringLiteral("+"));
    auto *mobile = line("CONTACTPHONE");
    AcceptMobileKeysOnly(mobile);
    place(normal, mobile, QStringLiteral("手机号码"), 1, 4);
    auto *other = combo("OTHERINFO");
    place(normal, other, QStringLiteral("特殊说明"), 2, 4);
    button(normal, other, QStringLiteral("…"));
    place(normal, line("TELEPHONE"), QStringLiteral("客户电话"), 0, 5);
    place(normal, line("FAX"), QStringLiteral("客户传真"), 1, 5);
    place(normal, date("NEXTLINKTIME", true), QStringLiteral("下次联系时间"), 2, 5);
    place(normal, line("CADDRESS"), QStringLiteral("客户地址"), 0, 6, 2);
    auto *option1 = combo("EXOPTION1");
    place(normal, option1, QStringLiteral("成交转客 服"), 2, 6);
    button(normal, option1, QStringLiteral("…"));
    auto *note = new QLabel(QStringLiteral("客户名称、简称、客户编码、手机号码显示红色表示已存在"), normal);
    note->setStyleSheet(QStringLiteral("color: green"));
    note->setGeometry(10, 12 + 7 * kRowHeight, 500, 20);

    // The reminder and follow-up grids.
    dtFollowUp = RemoteTable(this, "dtFollowUp", QStringLiteral("CLIENTOFFICELOG"));
    dtReminder = RemoteTable(this, "dtReminder", QStringLiteral("CLIENTOFFICELOG1"));
    // Row 8 of the page, 12 + 8 * 30 = 252, just below the note in row 7. The captions and buttons
    // stand on this line and the grids start 28 pixels lower, at 280.
    const int gridTop = 12 + 8 * kRowHeight;
    // Each grid has its caption and buttons on one line above it.
    const auto detailButton = [normal, gridTop](const char *name, const QString &caption, int x) {
        auto *button = new QPushButton(caption, normal);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(x, gridTop, 60, 24);
        return button;
    };
    const auto detailGrid = [normal, gridTop](const char *name, data::MemTable *table, int x, int width) {
        auto *grid = new widgets::DataGrid(normal);
        grid->setObjectName(QLatin1String(name));
        grid->setTable(table);
        grid->setGeometry(x, gridTop + 28, width, 200);
        return grid;
    };
    auto *reminderLabel = new QLabel(QStringLiteral("提醒"), normal);
    reminderLabel->setGeometry(10, gridTop, 60, 22);
    btnReminderAdd = detailButton("btnReminderAdd", QStringLiteral("添加"), 70);
    grdReminder = detailGrid("grdReminder", dtReminder, 10, 270);
    grdReminder->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 40},
                              {QStringLiteral("DAYTYPE"), QStringLiteral("提醒类别"), 70},
                              {QStringLiteral("SUBJECT"), QStringLiteral("提醒事件"), 150}});
    grdReminder->setRowNumberColumn(QStringLiteral("ID"));
    auto *followLabel = new QLabel(QStringLiteral("跟进记录"), normal);
    followLabel->setGeometry(290, gridTop, 60, 22);
    btnFollowAdd = detailButton("btnFollowAdd", QStringLiteral("添加"), 350);
    btnFollowModify = detailButton("btnFollowModify", QStringLiteral("修改"), 414);
    btnFollowDelete = detailButton("btnFollowDelete", QStringLiteral("删除"), 478);
    grdFollowUp = detailGrid("grdFollowUp", dtFollowUp, 290, 480);
    grdFollowUp->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 40},
                              {QStringLiteral("USERNAME"), QStringLiteral("跟踪人"), 70},
                              {QStringLiteral("CREATETIME"), QStringLiteral("创建时间"), 120},
                              {QStringLiteral("SUBJECT"), QStringLiteral("联系主题"), 150},
                              {QStringLiteral("LOGTYPENAME"), QStringLiteral("内容"), 80},
                              {QStringLiteral("PROCSTATE"), QStringLiteral("处理状态"), 60},
                              {QStringLiteral("PRIORITYLEVEL"), QStringLiteral("优先级别"), 60}});
    grdFollowUp->setValueTextColumn(QStringLiteral("PROCSTATE"), {{0, QStringLiteral("待办")}, {1, QStringLiteral("处理中")},
                                                                  {2, QStringLiteral("已完成")}});
    grdFollowUp->setSelectionMode(QAbstractItemView::SingleSelection);

    // 客户评价
    row = 0;
    // Paired by position with evaluationColumns(): a column added there without a caption here
    // would read past the end of this array.
    const char *const evaluationCaptions[] = {"经济实力（30%）", "经营范围（20%）", "行业地位（20%）", "信用级别（20%）",
                                              "可发展性（10%）"};
    int index = 0;
    for (const EvaluationColumn &column : evaluationColumns()) {
        QStringList items;
        for (const EvaluationItem &item : column.items)
            items << QString::fromUtf8(item.text);
        place(evaluation, combo(column.field, items), QString::fromUtf8(evaluationCaptions[index++]), 0, row++, 2, 1,
              kWeightedLabelWidth);
    }
    // The fourth entry, two spaces, is what EvaluationClass returns for a low score, so that
    // result is in the list as well.
    auto *importance = combo("IMPORTANCEDEGREE", {QStringLiteral("重点客户"), QStringLiteral("较好客户"),
                                                  QStringLiteral("一般客户"), QStringLiteral("  ")});
    // Not for typing: fieldEdited sets the value from the five combos above.
    importance->setEnabled(false);
    place(evaluation, importance, QStringLiteral("重要程度"), 0, row++);
    place(evaluation, memo("BUSIAREA"), QStringLiteral("业务范围"), 0, row, 2, 2);
    row += 2;
    place(evaluation, memo("CLIENTNOTE"), QStringLiteral("客户概况"), 0, row, 2, 2);
    row += 2;
    place(evaluation, combo("REQUIREDPRODUCTS"), QStringLiteral("所需产品"), 0, row);
    place(evaluation, combo("ECONOMYTYPE"), QStringLiteral("经济类型"), 1, row++);
    place(evaluation, combo("WORKTYPE"), QStringLiteral("经营类型"), 0, row);
    place(evaluation, combo("WORKERSCOPE"), QStringLiteral("员工规模"), 1, row++);
    place(evaluation, combo("YEAROFSALES"), QStringLiteral("年营业额"), 0, row);

    // 商务资料: two fields a row, the company's address across the page.
    enum class Kind { Combo, Number, Line };
    const struct {
        const char *field;
        const char *caption;
        Kind kind;
        int col, row, span;
    } businessFields[] = {
        {"SETTLEDCURRENCY", "结算币种", Kind::Combo, 0, 0, 1},  {"PAYMENTTYPE", "付款方式", Kind::Combo, 1, 0, 1},
        {"RECEIPTTYPE", "票据类型", Kind::Combo, 0, 1, 1},      {"DISPATCHTYPE", "发货方式", Kind::Combo, 1, 1, 1},
        {"REGISTERMONEY", "注册资金", Kind::Number, 0, 2, 1},   {"CREDITLIMIT", "信用额度", Kind::Number, 1, 2, 1},
        {"ARTIFICIALPERSON", "法人代表", Kind::Line, 0, 3, 1},  {"CORPORATENAME", "公司名称", Kind::Line, 1, 3, 1},
        {"CORPORATEADDRESS", "公司地址", Kind::Line, 0, 4, 2},  {"TAXNO", "公司税号", Kind::Line, 0, 5, 1},
        {"BANK", "开户银行", Kind::Line, 1, 5, 1},              {"ACCOUNTNO", "银行账户", Kind::Line, 0, 6, 1},
        {"POSTCODE", "邮政编码", Kind::Line, 1, 6, 1},          {"HOMEPAGE", "公司主页", Kind::Line, 0, 7, 1},
        {"EMAIL", "电子邮箱", Kind::Line, 1, 7, 1}};
    for (const auto &field : businessFields) {
        QWidget *editor = field.kind == Kind::Combo    ? static_cast<QWidget *>(combo(field.field))
                          : field.kind == Kind::Number ? static_cast<QWidget *>(number(field.field))
                                                       : line(field.field);
        place(business, editor, QString::fromUtf8(field.caption), field.col, field.row, field.span);
    }

    // 附加信息
    for (int i = 2; i <= 4; ++i) {
        const QByteArray field = "EXOPTION" + QByteArray::number(i);
        auto *option = combo(field.constData());
        // Options 2 to 4 go into rows 0 to 2; option 1 has its place on the first page.
        place(extra, option, QStringLiteral("辅助选项%1").arg(i), 0, i - 2);
        button(extra, option, QStringLiteral("…"));
    }
    for (int i = 1; i <= 4; ++i) {
        const QByteArray text = "EXTEXT" + QByteArray::number(i);
        const QByteArray value = "EXVALUE" + QByteArray::number(i);
        place(extra, line(text.constData()), QStringLiteral("辅助文本%1").arg(i), 1, i - 1);
        place(extra, number(value.constData()), QStringLiteral("辅助数值%1").arg(i), 2, i - 1);
    }
    place(extra, date("EXDATE1", false), QStringLiteral("辅助日期1"), 0, 4);
    place(extra, date("EXDATE2", false), QStringLiteral("辅助日期2"), 1, 4);
    place(extra, line("CLIENTPYM"), QStringLiteral("助 记 码"), 2, 4);

    // The maintenance buttons of the dictionary lists.
    for (const char *field : {"EXOPTION1", "EXOPTION2", "EXOPTION3", "EXOPTION4", "OTHERINFO"}) {
        // These five combos were given their buttons above. The dictionary type comes from the
        // same table that fills the combo, so the button maintains the very list the combo shows.
        auto *maintain = findChild<QPushButton *>(QStringLiteral("Btn_Edt") + QLatin1String(field));
        QString type;
        for (const auto &[each, dictType] : kDictionaryCombos)
            if (qstrcmp(each, field) == 0)
                type = QString::fromUtf8(dictType);
        connect(maintain, &QPushButton::clicked, this, [this, type] { RunAction([this, type] { MaintainChoiceList(type); }); });
    }

    // The duplicate marks wait for a pause in the typing (or the field being
    // left) and ask the server off the window's thread: a key never waits.
    m_markTimer = new QTimer(this);
    m_markTimer->setSingleShot(true);
    m_markTimer->setInterval(kDuplicateMarkPauseMs);
    connect(m_markTimer, &QTimer::timeout, this, [this] {
        // A copy, because ApplyDuplicateMark takes each field out of m_marksDue while this loop is
        // running.
        const QStringList due(m_marksDue.cbegin(), m_marksDue.cend());
        for (const QString &field : due)
            ApplyDuplicateMark(field);
    });
    for (const char *field : kDuplicateMarkFields) {
        auto *edit = qobject_cast<QLineEdit *>(Editor(QLatin1String(field)));
        const QString name = QLatin1String(field);
        // textChanged also fires for text set by code, so a freshly loaded customer is checked as
        // well. Each change starts the pause again, and one timer serves all the fields.
        connect(edit, &QLineEdit::textChanged, this, [this, name] {
            m_marksDue.insert(name);
            m_markTimer->start();
        });
        // Leaving the field or pressing Enter asks at once, unless the timer has already dealt
        // with the last change.
        connect(edit, &QLineEdit::editingFinished, this, [this, name] {
            if (m_marksDue.contains(name))
                ApplyDuplicateMark(name);
        });
    }
    const std::pair<QPushButton *, void (TFrmClientInfo::*)()> buttons[] = {
        {btnLinkMan, &TFrmClientInfo::AddLinkMan},          {btnFollowAdd, &TFrmClientInfo::AddFollowUp},
        {btnFollowModify, &TFrmClientInfo::ModifyFollowUp}, {btnFollowDelete, &TFrmClientInfo::DeleteFollowUp},
        {btnReminderAdd, &TFrmClientInfo::AddReminder},
    };
    for (const auto &[b, handler] : buttons)
        connect(b, &QPushButton::clicked, this, [this, handler = handler] { RunAction([this, handler] { (this->*handler)(); }); });
    connect(grdFollowUp, &QAbstractItemView::doubleClicked, this, [this] { RunAction([this] { ModifyFollowUp(); }); });
}

// ---------------------------------------------------------------- loading

bool TFrmClientInfo::onRow() const
{
    // A new row is not among the table's rows until it is posted: the state tells.
    return m_table->isOpen() && (m_table->state() != data::MemTable::State::Browse || !m_table->isEmpty());
}

// Uses the shared dictionary table and leaves it filtered to this type, so whoever reads the table
// next has to set a filter of its own. The combo's text is remembered before the refill and put
// back after it.
void TFrmClientInfo::fillDictionaryCombo(QComboBox *combo, const QString &dictType)
{
    data::MemTable *dict = DM->dtIniDataDict;
    dict->setFilter(QStringLiteral(" DTTYPE = ") + data::QuotedStr(dictType));
    dict->setFiltered(true);
    const QString kept = combo->currentText();
    FillComboFromTable(combo, dict, QStringLiteral("DTVALUE"));
    combo->setCurrentText(kept);
}

void TFrmClientInfo::FillPickLists()
{
    auto *state = qobject_cast<QComboBox *>(Editor(QStringLiteral("CLIENTSTATE")));
    state->clear();
    state->addItems(ClientStateTexts());
    auto *finish = qobject_cast<QComboBox *>(Editor(QStringLiteral("CLIENTFINISH")));
    finish->clear();
    finish->addItems(ClientFinishTexts());
    data::MemTable *dict = DM->dtIniDataDict;
    // Held through the rereading and all the filter changes below, so that controls on the shared
    // table do not follow each step.
    const data::ControlsDisabled off(dict);
    dict->close();
    dict->open();
    for (const auto &[field, dictType] : kDictionaryCombos)
        fillDictionaryCombo(qobject_cast<QComboBox *>(Editor(QLatin1String(field))), QString::fromUtf8(dictType));
    // Clearing the lists has also cleared what the combos showed; binding again brings back the
    // values of the row. There may be no binder yet when the lists are filled.
    if (Binder())
        Binder()->rebind();
}

void TFrmClientInfo::OpenRecord(int id)
{
    if (m_readsByKey) {
        ReopenWhere(*m_table, QStringLiteral("C.CLIENTID = ") + QString::number(id));
    }
    // The card shows the opener's current row; a new row is appended after this.
    if (!m_table->isOpen())
        m_table->open();
    // When adding, the new row does not exist yet; SetDefaults makes this call once it does.
    if (Mode != ModeAdd)
        afterRowLoaded();
}

// Works on the new row, so that row has to be appended first. Type 0 is the first of the kind
// texts.
void TFrmClientInfo::SetDefaults()
{
    m_table->setValue(QStringLiteral("CTYPE"), 0);
    afterRowLoaded();
}

void TFrmClientInfo::afterRowLoaded()
{
    // Remembers the state before the user can change it; SaveClient passes it to the push next to
    // the row that was saved.
    m_loadedState = !onRow() ? QString() : m_table->value(QStringLiteral("CLIENTSTATE")).toString();
    setBrowseExtras(Mode == ModeBrowse);
    showClassificationNames();
    // The right and a mode other than browse are both needed, and the combo and its button follow
    // the same rule. The binder's own browse handling would not know about the right.
    const bool mayChooseOption1 = HoldsRight(QStringLiteral("9026"));
    Editor(QStringLiteral("EXOPTION1"))->setEnabled(mayChooseOption1 && Mode != ModeBrowse);
    if (auto *maintain = findChild<QPushButton *>(QStringLiteral("Btn_EdtEXOPTION1")))
        maintain->setVisible(mayChooseOption1 && Mode != ModeBrowse);
    openDetailTables();
}

void TFrmClientInfo::setBrowseExtras(bool browse)
{
    tbAddCopy->setVisible(false);
    // EXOPTION1 is left out because its button depends on a right as well; afterRowLoaded sets
    // that one.
    for (const char *field : {"EXOPTION2", "EXOPTION3", "EXOPTION4", "OTHERINFO"})
        if (auto *maintain = findChild<QPushButton *>(QStringLiteral("Btn_Edt") + QLatin1String(field)))
            maintain->setVisible(!browse);
    btnLinkMan->setVisible(!browse);
    // Read-only in every mode: the edit shows a name, and only picking can supply the code that
    // goes with it.
    for (const auto &each : kClassifications)
        if (auto *edit = findChild<QLineEdit *>(QLatin1String(each.edit)))
            edit->setReadOnly(true);
}

// Turns the four codes of the row into names by filtering the shared classification table once per
// code. The table's own filter is saved first and put back at the end, since other code uses the
// same table.
void TFrmClientInfo::showClassificationNames()
{
    data::MemTable *classify = DM->dtClassifyInfo;
    if (!classify->isOpen())
        classify->open();
    const data::ControlsDisabled off(classify);
    const QString savedFilter = classify->filter();
    const bool savedFiltered = classify->filtered();
    for (const auto &each : kClassifications) {
        auto *edit = findChild<QLineEdit *>(QLatin1String(each.edit));
        const QString code = !onRow() ? QString() : m_table->value(QLatin1String(each.field)).toString();
        // Without a row or a code the edit must be emptied, or it would go on showing the name of
        // the customer before.
        if (code.isEmpty()) {
            edit->clear();
            continue;
        }
        // The kind is part of the condition, so that a code used in two kinds still finds the
        // right name.
        classify->setFilter(QStringLiteral("CODE = ") + data::QuotedStr(code) + QStringLiteral(" And CLASSIFY =") +
                            data::QuotedStr(QString::fromUtf8(each.kind)));
        classify->setFiltered(true);
        // A code that is no longer in the table leaves the edit empty; the code in the row is not
        // touched.
        edit->setText(classify->isEmpty() ? QString() : classify->value(QStringLiteral("NAME")).toString());
    }
    // Filtering is off while the saved condition goes back in, and only then returns to its saved
    // state.
    classify->setFiltered(false);
    classify->setFilter(savedFilter);
    classify->setFiltered(savedFiltered);
}

void TFrmClientInfo::openDetailTables()
{
    // Without a row the id is null and both tables are read for -1, so they are open but show no
    // other customer's records.
    const QVariant id = !onRow() ? QVariant() : m_table->value(QStringLiteral("CLIENTID"));
    const std::pair<data::MemTable *, const char *> details[] = {{dtFollowUp, "ISREMINDER = 0"},
                                                                  {dtReminder, "ISREMINDER = 1"}};
    for (const auto &[table, filter] : details) {
        const data::ControlsDisabled off(table);
        // Both tables are read by the same customer id; the filter on ISREMINDER is what separates
        // follow-ups from reminders.
        ReopenWithParam(*table, QStringLiteral("CLIENTID"), id.isNull() ? QVariant(-1) : id);
        table->setFilter(QLatin1String(filter));
        table->setFiltered(true);
    }
}

void TFrmClientInfo::RecordSaved()
{
    // A customer added on this card has its id only now: its follow-ups and
    // reminders, added from here later, are read by it.
    try {
        openDetailTables();
    } catch (const std::exception &error) {
        // The customer is already stored at this point, so a failed reading of the grids goes to
        // the log and does not make the save look failed.
        ReportFailure(QStringLiteral("读取客户的跟进记录和提醒"), error, FailureAudience::Log);
    }
}

void TFrmClientInfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    // The name editor sits on this page, and an editor on a hidden page could not take the focus.
    cxPageCtl->setCurrentIndex(0);
    Editor(QStringLiteral("CLIENTNAME"))->setFocus(Qt::OtherFocusReason);
    // A window can be shown more than once, and a second connection would run fieldEdited twice
    // for each edit. The property marks that it is done, as Qt cannot recognise a repeated
    // connection to a lambda.
    if (Binder() && !property("clientFieldsWatched").toBool()) {
        setProperty("clientFieldsWatched", true);
        connect(Binder(), &widgets::DataBinder::fieldEdited, this, Guarded([this](const QString &field) { fieldEdited(field); }));
    }
}

// ---------------------------------------------------------------- live changes

QString TFrmClientInfo::EvaluationClass(const QStringList &values)
{
    // Whole tenths: a sum of exactly 8 is 8, never 7.999….
    int tenths = 0;
    // Values are matched to columns by position; a missing value or an unknown text adds nothing.
    // 实力一般, 范围中等, 零头羊, AA良好级 and 一般水平 give 3 * 8 + 2 * 7 + 2 * 8 + 2 * 6 + 2 * 5 = 76 tenths,
    // which makes 较好客户.
    const QList<EvaluationColumn> &columns = evaluationColumns();
    for (int i = 0; i < columns.size() && i < values.size(); ++i)
        for (const EvaluationItem &item : columns[i].items)
            if (values[i] == QString::fromUtf8(item.text))
                tenths += columns[i].weightTenths * item.score;
    // The limits are tenths too, tested from the top down, and a sum exactly on a limit belongs to
    // the higher class. The first four columns at their best already give 90, so the top class can
    // be reached with the fifth left empty.
    if (tenths >= 80)
        return QStringLiteral("重点客户");
    if (tenths >= 60)
        return QStringLiteral("较好客户");
    if (tenths >= 40)
        return QStringLiteral("一般客户");
    return QStringLiteral("  ");
}

QString TFrmClientInfo::ComputeEvaluation() const
{
    // Read from the combos and not from the row, in the column order that EvaluationClass expects.
    QStringList values;
    for (const EvaluationColumn &column : evaluationColumns())
        values << qobject_cast<QComboBox *>(Editor(QLatin1String(column.field)))->currentText();
    return EvaluationClass(values);
}

// Updates the values that depend on another field: the pinyin code follows the name, and the
// importance follows the five evaluation combos. Edits of other fields leave the row alone.
void TFrmClientInfo::fieldEdited(const QString &field)
{
    if (Mode == ModeBrowse || m_inFieldChange || !onRow())
        return;
    // Setting a value below can report an edit again; the flag keeps that from coming back into
    // this method.
    m_inFieldChange = true;
    // The destructor clears the flag on each way out, an exception included. A flag left set would
    // silence all later edits.
    struct Reattach {
        bool &flag;
        ~Reattach() { flag = false; }
    } reattach{m_inFieldChange};
    const QString upper = field.toUpper();
    if (upper == QStringLiteral("CLIENTNAME")) {
        // Setting a value needs a row in edit. A new row is already past the browse state and must
        // not be switched.
        if (m_table->state() == data::MemTable::State::Browse)
            m_table->edit();
        const QString name = qobject_cast<QLineEdit *>(Editor(QStringLiteral("CLIENTNAME")))->text();
        // Up to 255 letters are asked for and then cut to the column's 20, so a long name cannot
        // make the save fail.
        m_table->setValue(QStringLiteral("CLIENTPYM"), GetPYCode(name, 0, 255).toUpper().left(kPinyinColumnSize));
    } else {
        bool evaluation = false;
        for (const EvaluationColumn &column : evaluationColumns())
            evaluation |= upper == QLatin1String(column.field);
        if (!evaluation)
            return;
        if (m_table->state() == data::MemTable::State::Browse)
            m_table->edit();
        m_table->setValue(QStringLiteral("IMPORTANCEDEGREE"), ComputeEvaluation());
    }
}

// Asks the server whether the field's text is already used and colours the text when the answer
// comes. It returns at once; the colour is set later in the callback.
void TFrmClientInfo::ApplyDuplicateMark(const QString &field)
{
    // The field is no longer due from here on, whether the timer or leaving the field led here.
    // The timer goes on only for other fields that still wait.
    m_marksDue.remove(field);
    if (m_marksDue.isEmpty())
        m_markTimer->stop();
    auto *edit = qobject_cast<QLineEdit *>(Editor(field));
    const QString text = edit ? edit->text().trimmed() : QString();
    // Whatever is still on its way for an older text of the field is stale now.
    const quint64 asked = ++m_markAsked[field];
    // Nothing is asked for an empty text, but the count was raised just before, so an answer still
    // under way is dropped.
    if (text.isEmpty())
        return;
    // Raised before the question goes out and lowered first thing in the callback, stale answers
    // included, because the destructor relies on this count to decide whether to wait.
    ++m_marksInFlight;
    ValueExistsInTableLater(this, QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID"), field, text, RecordID, true,
                            [this, field, text, asked](bool exists) {
                                --m_marksInFlight;
                                auto *shown = qobject_cast<QLineEdit *>(Editor(field));
                                // Only the newest question may colour the field. If 华信 was asked
                                // as number 1 and 华信通 as number 2, the answer to number 1 finds 2
                                // in the map and is dropped. The text is compared too, since it
                                // may have changed without a new question so far.
                                if (!shown || asked != m_markAsked.value(field) || shown->text().trimmed() != text)
                                    return;
                                QPalette palette = shown->palette();
                                palette.setColor(QPalette::Text, exists ? Qt::red : Qt::black);
                                shown->setPalette(palette);
                            });
}

// Lets the user choose from the tree of one kind and returns the code for the row together with
// the name for the edit. A null result means that nothing was picked.
std::optional<TZKRDataInfo::Picked> TFrmClientInfo::pickClassification(const QString &kind)
{
    QString field;
    for (const auto &each : kClassifications)
        if (kind == QString::fromUtf8(each.kind))
            field = QLatin1String(each.field);
    QString names, codes;
    // A choice without a code counts as no choice, just like a cancelled dialog.
    const bool picked = SelectFromTree(kind, names, codes) && !codes.isEmpty();
    // After a cancelled dialog the source already in the row decides, so the hint also appears for
    // a customer that came from the Internet before.
    const QString source = picked ? codes : m_table->value(QStringLiteral("CLIENTSOURCE")).toString();
    // Only the first three characters count, so a code such as 001002 below that branch brings the
    // hint too.
    if (kind == QStringLiteral("客户来源") && source.left(3) == QStringLiteral("001"))
        ShowInfo(QStringLiteral("当客户来源是互联网时，客户名称简称自动匹配为QQ,输入QQ后直接保存即可"));
    if (!picked)
        return std::nullopt;
    return Picked{{{field, codes}}, names};
}

void TFrmClientInfo::MaintainChoiceList(const QString &dictType)
{
    // The entries may have been changed in this dialog, so the dictionary is read again before the
    // combo is refilled.
    ShowDataDictInfo(dictType);
    data::MemTable *dict = DM->dtIniDataDict;
    {
        // The inner block ends this guard before the combo is filled from the table.
        const data::ControlsDisabled off(dict);
        dict->close();
        dict->open();
    }
    for (const auto &[field, type] : kDictionaryCombos) {
        if (dictType != QString::fromUtf8(type))
            continue;
        auto *combo = qobject_cast<QComboBox *>(Editor(QLatin1String(field)));
        fillDictionaryCombo(combo, dictType);
        // Drops the refreshed list down, so that a new entry can be picked straight away.
        combo->showPopup();
    }
}

void TFrmClientInfo::ShowDuplicateView(int mode)
{
    // The keys are the modes of the duplicate menu. An unknown mode gives an empty field name,
    // finds no editor and ends at the empty text below.
    static const QHash<int, QString> fields = {{11, QStringLiteral("CLIENTNAME")}, {12, QStringLiteral("CLIENTNO")},
                                               {13, QStringLiteral("CABBR")},      {14, QStringLiteral("LINKMAN")},
                                               {15, QStringLiteral("CONTACTPHONE")}};
    const auto *edit = qobject_cast<QLineEdit *>(Editor(fields.value(mode)));
    const QString text = edit ? edit->text().trimmed() : QString();
    if (text.isEmpty())
        return;
    TClientData picked;
    const QPoint at = btnDuplicate->mapToGlobal(btnDuplicate->rect().bottomLeft());
    // What is picked in a duplicate view is only looked at.
    TFrmFindClientInfo::FindClient(at.x(), at.y(), mode, text, picked);
}

void TFrmClientInfo::AddLinkMan()
{
    // A contact belongs to a stored customer: a new one is saved first, if the user agrees.
    if (Mode == ModeAdd) {
        if (!ShowQuestion(QStringLiteral("当前客户信息还未保存，保存后才能添加联系人，是否现在保存？")))
            return;
        // The input is checked before anything is stored; if the check or the save fails, no
        // contact card opens.
        if (!CheckInput() || !SaveData(false))
            return;
    }
    // Read after the save above, since only then does a new customer have its id. Zero or less
    // means there is no stored customer that a contact could belong to.
    const int clientId = onRow() ? m_table->value(QStringLiteral("CLIENTID")).toInt() : 0;
    if (clientId <= 0) {
        ShowWarning(QStringLiteral("请先保存客户信息，再添加联系人！"));
        return;
    }
    // The card's own contact table, read for this customer: the card opens the
    // same way from the customer list, a query or the incoming-call window.
    if (!m_linkMen)
        m_linkMen = RemoteTable(this, "dtLinkMan", QStringLiteral("LINKMAN"));
    {
        const data::ControlsDisabled off(m_linkMen);
        // Closed first because the new customer id takes effect when the table is opened again.
        m_linkMen->close();
        m_linkMen->setParam(QStringLiteral("USERPARENT"), clientId);
        m_linkMen->open();
    }
    TFrmLinkManInfo::Run(this, m_linkMen, TFrmLinkManInfo::ModeAdd, 0, nullptr);
}

// ---------------------------------------------------------------- follow-ups and reminders

void TFrmClientInfo::AddFollowUp()
{
    // The lists are read again only if the card reports a change. A new entry has no id to pass
    // on, hence the empty value.
    if (RunClientLogCard(this, dtFollowUp, 1, clientRow(), QStringLiteral("跟踪记录")))
        RefreshClientLogs(dtFollowUp, QVariant());
}

void TFrmClientInfo::ModifyFollowUp()
{
    // The missing row is dealt with first, then the right to change this customer's records;
    // nothing opens unless both tests pass.
    if (!HasRowFor(dtFollowUp, QStringLiteral("修改")))
        return;
    if (!MayChangeClientRecords(m_table))
        return;
    // Taken before the card runs, while the table still stands on the record being changed.
    const QVariant id = dtFollowUp->value(QStringLiteral("ID"));
    if (RunClientLogCard(this, dtFollowUp, 2, clientRow(), QStringLiteral("跟踪记录")))
        RefreshClientLogs(dtFollowUp, id);
}

void TFrmClientInfo::DeleteFollowUp()
{
    DeleteOwnClientLog(SaveContext(this), dtFollowUp, QStringLiteral("删除跟进记录"));
}

void TFrmClientInfo::AddReminder()
{
    // The reminder goes through the follow-up table with its own card and title. The follow-up
    // grid filters reminders out, so the list read again below is the one of the reminders.
    if (!RunClientLogCard(this, dtFollowUp, 1, clientRow(), QStringLiteral("提醒记录"), QStringLiteral("Tfmreminder"),
                          QStringLiteral("设置提醒")))
        return;
    RefreshCachedTable(QStringLiteral("OFFICELOGINFO"));
    RefreshClientLogs(dtReminder, QVariant());
}

// ---------------------------------------------------------------- checks

bool TFrmClientInfo::refuseDuplicate(const QString &field, const QString &caption)
{
    auto *edit = qobject_cast<QLineEdit *>(Editor(field));
    const QString text = edit->text().trimmed();
    // An empty fax or phone is no duplicate, or two customers without one would block each other.
    // Number, name and short name are asked about even when empty.
    if (text.isEmpty() && field != QStringLiteral("CLIENTNO") && field != QStringLiteral("CLIENTNAME") &&
        field != QStringLiteral("CABBR"))
        return false;
    // A new customer has no record of its own yet and asks with 0.
    const int recordId = Mode == ModeAdd ? 0 : RecordID;
    if (!ValueExistsInTable(QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID"), field, text, recordId, true))
        return false;
    // True means refused: the user has been told and the cursor stands in the field, so the caller
    // only has to stop.
    ShowWarning(QStringLiteral("%1 已存在！").arg(caption));
    edit->setFocus();
    return true;
}

// Returns true when the customer may be saved and stops at the first problem, which it has then
// shown to the user. Missing values are filled in first, because the checks after that read the
// completed card.
bool TFrmClientInfo::ValidateClient()
{
    auto *nameEdit = qobject_cast<QLineEdit *>(Editor(QStringLiteral("CLIENTNAME")));
    // The automatic number of a new customer, drawn afresh for every save.
    if (Mode == ModeAdd && m_autoNumber) {
        const QString next = NextClientNumber();
        // Without the server the number and every check below mean nothing: after 否 nothing more is said.
        StopIfLostConnection();
        if (m_table->state() == data::MemTable::State::Browse)
            m_table->edit();
        // If no number came back, the pinyin letters of the name in lower case take its place.
        m_table->setValue(QStringLiteral("CLIENTNO"),
                          next.isEmpty() ? GetPYCode(nameEdit->text().trimmed(), 0, 255).toLower() : next);
    }
    // An Internet customer is named by its QQ number. The row is edited only
    // for a value it does not hold yet: a check alone leaves nothing unsaved.
    const QString qq = qobject_cast<QLineEdit *>(Editor(QStringLiteral("CLIENTQQ")))->text();
    for (const char *field : {"CLIENTNAME", "CABBR"}) {
        // A field is filled only if its editor is empty and the row does not hold the QQ number
        // already. With no QQ number either, the empty value in the row equals the empty number,
        // and the row is not put into edit.
        if (!qobject_cast<QLineEdit *>(Editor(QLatin1String(field)))->text().isEmpty() ||
            (onRow() && m_table->value(QLatin1String(field)).toString() == qq))
            continue;
        if (m_table->state() == data::MemTable::State::Browse)
            m_table->edit();
        m_table->setValue(QLatin1String(field), qq);
    }
    // The deal probability first: nothing else is checked without it.
    auto *finish = qobject_cast<QComboBox *>(Editor(QStringLiteral("CLIENTFINISH")));
    if (finish->currentText().isEmpty()) {
        ShowWarning(QStringLiteral("%1 不能为空！").arg(QStringLiteral("成交几率")));
        // The page comes to the front first, so that the combo can take the focus.
        cxPageCtl->setCurrentIndex(0);
        finish->setFocus();
        return false;
    }
    // True means that a required field is empty, hence the reversed result.
    if (CheckRequiredFields(RequiredEdits, RequiredLabels, cxPageCtl))
        return false;
    // The duplicates, each unless its switch allows them.
    TZKRParams params;
    const bool numbersMayRepeat = ReadParamBoolean(params, QStringLiteral("允许客户编码重复"));
    const bool namesMayRepeat = ReadParamBoolean(params, QStringLiteral("允许客户名称重复"));
    const bool abbrsMayRepeat = ReadParamBoolean(params, QStringLiteral("允许客户简称重复"));
    const bool contactsMayRepeat = ReadParamBoolean(params, QStringLiteral("允许联系人信息重复"));
    // The switch is tested first, so an allowed repeat costs no question to the server. The checks
    // run one after another and the first duplicate ends the save with a single warning.
    if (!numbersMayRepeat && refuseDuplicate(QStringLiteral("CLIENTNO"), QStringLiteral("客户编码")))
        return false;
    if (!namesMayRepeat && refuseDuplicate(QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称")))
        return false;
    if (!abbrsMayRepeat && refuseDuplicate(QStringLiteral("CABBR"), QStringLiteral("客户简称")))
        return false;
    if (!contactsMayRepeat) {
        // LINKMAN is marked while typing but is not in this list, so two customers may share a
        // contact's name.
        const std::pair<const char *, const char *> contacts[] = {
            {"FAX", "传真"}, {"TELEPHONE", "客户电话"}, {"CONTACTPHONE", "手机号"}, {"CLIENTQQ", "QQ"}};
        for (const auto &[field, caption] : contacts)
            if (refuseDuplicate(QLatin1String(field), QString::fromUtf8(caption)))
                return false;
    }
    return refuseOverlongText();
}

bool TFrmClientInfo::refuseOverlongText()
{
    // A text longer than its column would only fail the save; the card names the field instead.
    if (!Binder())
        return true;
    // Goes through the bound editors and not the columns, so that each text found too long has a
    // field the user can be sent to.
    const data::FieldList &fields = m_table->fields();
    for (QWidget *editor : Binder()->editors()) {
        const int index = m_table->fieldIndex(editor->property("DataField").toString());
        // Editors without a column, columns that hold no text and those without a declared size
        // have no limit to test.
        if (index < 0 || !data::isTextType(fields[index].type) || fields[index].size == 0)
            continue;
        // The value comes from the row, as that is what gets saved. Ten emoji take 20 units in a
        // QString but count as 10 here, so they fit a column of 10.
        const QString text = m_table->value(fields[index].name).toString();
        // The database counts characters, so a character beyond the BMP (an emoji) counts once.
        if (text.toUcs4().size() <= qsizetype(fields[index].size))
            continue;
        // The label carries the caption the user knows; without one the column's name is shown.
        const auto *label = findChild<QLabel *>(QStringLiteral("Lbl_") + editor->objectName());
        QString caption = label ? label->text() : fields[index].name;
        // Removes what is there only for the layout: "简    称*" becomes "简称" in the message.
        caption.remove(u'*').remove(u' ').remove(u'：').remove(u':');
        ShowWarning(QStringLiteral("%1 的长度不能超过%2个字符！").arg(caption).arg(fields[index].size));
        // Brings the editor's page to the front before the focus is set; a parent that is no page
        // of the card leaves the pages as they are.
        if (QWidget *page = editor->parentWidget(); page && cxPageCtl->indexOf(page) >= 0)
            cxPageCtl->setCurrentWidget(page);
        editor->setFocus();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- save and push

void TFrmClientInfo::BeforeSave()
{
    // An existing customer keeps its hand-over date and department; both are set here for new ones
    // only.
    if (Mode != ModeAdd || !OperData)
        return;
    // The server's time is used, so a wrong clock on this computer does not get into the record.
    const QDateTime handover = QDateTime::fromString(GetServerTimeText(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Relabels the same clock time as UTC without converting it: 10:00 from the server is stored
    // as 10:00, whatever the local zone.
    m_table->setValue(QStringLiteral("HANDOVERDATE"), QDateTime(handover.date(), handover.time(), Qt::UTC));
    m_table->setValue(QStringLiteral("CLIENTDEPT"), OperData->DeptID);
    m_table->setValue(QStringLiteral("USERNAME"), OperData->OperName);
    m_table->setValue(QStringLiteral("DEPTNAME"), OperData->DeptName);
}

// False means that nothing was stored and nothing was pushed. Once the base class has saved, the
// result is true whatever the push does.
bool TFrmClientInfo::SaveClient(bool announce)
{
    if (!TZKRDataInfo::SaveData(false))
        return false;
    // Comes after the save because a new customer has no id before it.
    PushClosedClient(m_table, m_table->value(QStringLiteral("CLIENTID")).toInt(), m_loadedState);
    if (announce)
        ShowMsg(QStringLiteral("保存成功"), 1);
    return true;
}

} // namespace zelkor::client
