// The Excel import window.
#include "client/admin/tfrmimportexcel.h"

#include "client/admin/editgrid.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/paramboolean.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/dialogs/tfrmaddvalue.h"
#include "common/gbk.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/textfuncs.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/workbook/workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <algorithm>

namespace zelkor::client {

namespace {

// Maps the columns of an Excel sheet to the fields of a target table and keeps that mapping as a
// scheme per form. LoadScheme runs on first show: it reads the scheme, then the target's fields
// and rules, then the mapping rows in DtImportField. OpenWorkbook and OpenSheet copy a sheet into
// the local table AdoExcel and offer its column names for the mapping. CheckFieldMapping settles
// which rows take part, and MappingPairs gives them out as pairs. TargetFormNo, TargetTable and
// SaveOnFinish must be set before the first show.
const QString kResultField = QStringLiteral("ImportResult");

// The comma-delimited list of a string list: entries with a blank, comma or quote in quotes, inner quotes doubled.
QString toDelimited(const QStringList &items)
{
    // fromDelimited reads this form back. The entries a,b and c become "a,b",c and an empty entry
    // becomes nothing between two commas, so the leading blank of SheetColumns survives the round
    // trip.
    QStringList out;
    for (const QString &item : items) {
        const bool quote = item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"')) ||
                           item.contains(QLatin1Char(' '));
        out << (quote ? QLatin1Char('"') + QString(item).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')
                      : item);
    }
    return out.join(QLatin1Char(','));
}

// Walks the text once with one flag for being inside quotes, where commas count as text. The text
// ,"a ""b""",c gives three entries: an empty one, a "b" and c.
QStringList fromDelimited(const QString &text)
{
    QStringList items;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            // A doubled quote has to be tested before the closing quote, or the first of the two
            // would end the entry. The extra step of i skips the second one.
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                current += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            items << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last entry has no comma behind it and is added here. An empty text thus gives a list
    // with one empty entry, not an empty list.
    items << current;
    return items;
}

// A mapping file's text: UTF-8 (with or without its mark) when the bytes are UTF-8, else GB18030.
QString decodeMappingFile(const QByteArray &bytes)
{
    // Stateless makes a multi-byte character that is cut off at the end count as an error.
    // Otherwise the decoder would keep it as waiting for more bytes, and the text would pass as
    // UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // A mark left at the start would become part of the first field name, and that line would then
    // match no mapping row.
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // Reached for bytes that are not valid UTF-8. Plain ASCII text is valid UTF-8 and does not get
    // here.
    return FromGb18030(bytes);
}

// The caption of a target field that the grid configuration does not name:
// what the employee and customer windows call it, so that the mapping reads
// in Chinese (and matches Chinese sheet columns) before anyone configured it.
QString DefaultLabel(const QString &formNo, const QString &field)
{
    // Built on the first call and kept. The keys are in upper case, because the lookup turns the
    // field name to upper case first.
    static const QHash<QString, QString> employees = {
        {"USERNO", "人员编码"}, {"USERNAME", "人员姓名"}, {"USERSEX", "性别"}, {"USERDEPT", "所属部门编号"},
        {"DEPTNAME", "部门名称"}, {"USERDUTY", "职务"}, {"USERNATION", "民族"}, {"GRADUATESCHOOL", "毕业院校"},
        {"PROFESSION", "所学专业"}, {"USERDEGREE", "最高学历"}, {"TECHNICALTITLE", "技术职称"}, {"USERPOST", "用户岗位"},
        {"BIRTHDATE", "出生日期"}, {"BIRTHDAY", "农历生日"}, {"CONTACTPHONE", "联系电话"}, {"HOMEPHONE", "家庭电话"},
        {"USERIDNO", "身份证号"}, {"USERQQ", "QQ"}, {"USEREMAIL", "E-Mail"}, {"HOMEADDRESS", "家庭住址"},
        {"NATIVEPLACE", "籍贯"}, {"COUNTRY", "国家"}, {"PROVINCE", "省"}, {"CITY", "市"}, {"COUNTIES", "区/县"},
        {"MARRIAGESTATUS", "婚姻状况"}, {"POLITICSSTATUS", "政治面貌"}, {"ENTRYDATE", "入职日期"},
        {"DIMISSIONDATE", "离职日期"}, {"HEALTHCONDITION", "健康状况"}, {"HEALTHNOTE", "健康备注"},
        {"LEFTSIGHT", "视力（左）"}, {"RIGHTSIGHT", "视力（右）"}, {"USERHEIGHT", "身高（CM）"}, {"USERWEIGHT", "体重（KG）"},
        {"BUSINESS", "工作职责"}, {"INTEREST", "兴趣爱好"}, {"EVALUATION", "自我评价"}, {"FUTUREWORKPLAN", "工作前景"},
        {"USERSTATE", "状态"}, {"EXFIELD1", "附加文本1"}, {"EXFIELD2", "附加文本2"}, {"EXFIELD3", "附加文本3"},
        {"EXFIELD4", "附加文本4"}, {"EXFIELD5", "附加文本5"}, {"USERNOTE", "备注信息"}, {"USERTYPE", "人员类别"},
        {"USERPARENT", "上级人员"}, {"CREATEDATE", "创建日期"}, {"USERPHOTO", "照片"}, {"WEIXIN", "微信"},
    };
    static const QHash<QString, QString> customers = {
        {"CLIENTNO", "客户编码"}, {"CLIENTNAME", "客户名称"}, {"CABBR", "客户简称"}, {"CTYPE", "客户类型"},
        {"REGION", "地区编码"}, {"CADDRESS", "客户地址"}, {"POSTCODE", "邮政编码"}, {"LINKMAN", "联系人"},
        {"CONTACTPHONE", "手机号码"}, {"CLIENTQQ", "客户QQ"}, {"TELEPHONE", "客户电话"}, {"FAX", "客户传真"},
        {"HOMEPAGE", "公司主页"}, {"EMAIL", "电子邮箱"}, {"BUSIAREA", "业务范围"}, {"CLIENTNOTE", "客户概况"},
        {"CLIENTTYPE", "客户分类"}, {"ECONOMYTYPE", "经济类型"}, {"WORKTYPE", "经营类型"}, {"TRADETYPE", "行业分类"},
        {"CLIENTSOURCE", "客户来源"}, {"WORKERSCOPE", "员工规模"}, {"REQUIREDPRODUCTS", "所需产品"},
        {"YEAROFSALES", "年营业额"}, {"SETTLEDCURRENCY", "结算币种"}, {"PAYMENTTYPE", "付款方式"},
        {"RECEIPTTYPE", "票据类型"}, {"DISPATCHTYPE", "发货方式"}, {"REGISTERMONEY", "注册资金"}, {"CREDITLIMIT", "信用额度"},
        {"ARTIFICIALPERSON", "法人代表"}, {"CORPORATENAME", "公司名称"}, {"CORPORATEADDRESS", "公司地址"},
        {"TAXNO", "公司税号"}, {"BANK", "开户银行"}, {"ACCOUNTNO", "银行账户"}, {"CLIENTSTATE", "客户状态"},
        {"ECONOMYPOWER", "经济实力"}, {"WORKAREA", "经营面积"}, {"TRADEDEGREE", "行业地位"}, {"CREDITLEVEL", "信用等级"},
        {"DEVELOPMENT", "发展潜力"}, {"IMPORTANCEDEGREE", "重要程度"}, {"EXOPTION1", "附加选项1"}, {"EXOPTION2", "附加选项2"},
        {"EXOPTION3", "附加选项3"}, {"EXOPTION4", "附加选项4"}, {"EXTEXT1", "附加文本1"}, {"EXTEXT2", "附加文本2"},
        {"EXTEXT3", "附加文本3"}, {"EXTEXT4", "附加文本4"}, {"EXVALUE1", "附加数值1"}, {"EXVALUE2", "附加数值2"},
        {"EXVALUE3", "附加数值3"}, {"EXVALUE4", "附加数值4"}, {"EXDATE1", "附加日期1"}, {"EXDATE2", "附加日期2"},
        {"CREATEDATE", "创建日期"}, {"CREATEUSER", "创建人"}, {"HANDOVERDATE", "移交日期"}, {"CLIENTDEPT", "隶属部门编号"},
        {"LASTLINKTIME", "最后联系时间"}, {"NEXTLINKTIME", "下次联系时间"}, {"GOSEADELAYDAYS", "归海延期天数"},
        {"OTHERINFO", "其他信息"}, {"CLIENTFINISH", "成交几率"}, {"USERNAME", "隶属员工"}, {"DEPTNAME", "隶属部门"},
        {"REGIONNAME", "地区名称"},
    };
    // Form 2001 takes the customer captions and other forms the employee ones. The tables cannot
    // be merged, since a field may mean different things: USERNAME is 人员姓名 for an employee but
    // 隶属员工 for a customer.
    const QHash<QString, QString> &labels = formNo == QLatin1String("2001") ? customers : employees;
    // An unknown field gives an empty string, and labelOf then falls back to the field name.
    return labels.value(field.toUpper());
}

// The fields the target's card refuses to save empty (its starred editors).
// 成交几率 of the customer card is left out: the card asks for it on the next save,
// and a sheet of customers rarely carries it.
QStringList CardRequiredFields(const QString &formNo)
{
    // Names stay in upper case, as OpenTargetTable compares them with upper case field names. A
    // name that FieldsFilledByRun lists too is not forced on the mapping.
    if (formNo == QLatin1String("2001"))
        return {QStringLiteral("CLIENTNAME"), QStringLiteral("CLIENTNO"), QStringLiteral("CABBR")};
    return {QStringLiteral("USERNAME"), QStringLiteral("USERNO")};
}

// The fields the run fills on every row itself (numbers, pinyin, owner, dates): the sheet need not give them.
QStringList FieldsFilledByRun(const QString &formNo)
{
    // Taken away from the required fields in OpenTargetTable. For form 2001 the card asks for
    // CLIENTNAME, CLIENTNO and CABBR. CLIENTNO is listed here, so CLIENTNAME and CABBR are left
    // for the sheet to supply.
    if (formNo == QLatin1String("2001"))
        return {QStringLiteral("CLIENTNO"), QStringLiteral("CLIENTPYM"), QStringLiteral("CTYPE"), QStringLiteral("CREATEDATE"),
                QStringLiteral("CREATEUSER"), QStringLiteral("USERNAME"), QStringLiteral("CLIENTDEPT"),
                QStringLiteral("DEPTNAME"), QStringLiteral("HANDOVERDATE")};
    return {QStringLiteral("USERNO"), QStringLiteral("USERPYM"), QStringLiteral("USERDEPT"), QStringLiteral("USERSTATE"),
            QStringLiteral("USERTYPE"), QStringLiteral("USERPARENT"), QStringLiteral("CREATEDATE"),
            QStringLiteral("CREATEUSERID")};
}

} // namespace

TFrmImportExcel::TFrmImportExcel(QWidget *parent)
    : AdminForm(QStringLiteral("TFrmImportExcel"), QStringLiteral("数据导入"), Kind::Dialog, 0, parent)
{
    // Makes a table that reads from and writes to the server when DM exists. The dialog is its
    // parent and deletes it.
    const auto remote = [this](const QString &logical) {
        auto *table = new data::MemTable(this);
        if (DM)
            table->setDataSource(&DM->RemoteDataAdapter());
        table->setLogicalName(logical);
        return table;
    };
    dtImportScheme = remote(QStringLiteral("IMPORTSCHEME"));
    DtImportField = remote(QStringLiteral("IMPORTFIELD"));
    // The target differs from form to form, so OpenTargetTable sets the logical name before it
    // opens the table.
    dtData = remote(QString());
    // This table and AdoExcel get no data source: they hold a copy of known rows and the sheet's
    // rows, and edits to them stay in memory.
    ExistingRows = new data::MemTable(this);
    AdoExcel = new data::MemTable(this);
    buildUi();
}

TFrmImportExcel::~TFrmImportExcel() = default;

// ---------------------------------------------------------------- the window

void TFrmImportExcel::buildUi()
{
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    lbCaption = NewNamed<QLabel>("lbCaption", this);
    QFont big = lbCaption->font();
    // Qt reports a point size of -1 for a font set in pixels, so such a font is enlarged by its
    // pixel size. 10 points become 13, and 20 pixels become 26.
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 1.3);
    else
        big.setPixelSize(big.pixelSize() * 13 / 10);
    big.setBold(true);
    lbCaption->setFont(big);
    layout->addWidget(lbCaption);

    auto *fileRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("请选择Excel文件："), this);
    edtFile = NewNamed<QLineEdit>("edtFile", this);
    edtFile->setReadOnly(true);
    btnSelect = NewNamed<QPushButton>("btnSelect", QStringLiteral("选择文件"), this);
    Label2 = new QLabel(QStringLiteral("工作表："), this);
    cbExcelSheet = NewNamed<QComboBox>("cbExcelSheet", this);
    cbExcelSheet->setMinimumWidth(140);
    fileRow->addWidget(Label1);
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnSelect);
    fileRow->addWidget(Label2);
    fileRow->addWidget(cbExcelSheet);
    layout->addLayout(fileRow);

    P_Grid1 = new QWidget(this);
    auto *mapping = new QVBoxLayout(P_Grid1);
    mapping->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = NewNamed<EditGrid>("cxGrid1DBTableView1", P_Grid1);
    // Column 3, the Excel column, is the one setPickColumns fills with choices. Moving a column
    // means changing that number and the widths below.
    cxGrid1DBTableView1->setTable(DtImportField, {{QString(), QStringLiteral("序号"), true},
                                                  {QStringLiteral("CHECKNOTNULL"), QStringLiteral("是否必填"), true, true},
                                                  {QStringLiteral("FIELDCNAME"), QStringLiteral("数据项名称"), true},
                                                  {QStringLiteral("EXCELCOLUMN"), QStringLiteral("对应Excel中的数据项")}});
    // The 序号 column numbers the rows: no second numbering beside it.
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->setColumnWidth(0, 50);
    cxGrid1DBTableView1->setColumnWidth(1, 70);
    cxGrid1DBTableView1->setColumnWidth(2, 200);
    cxGrid1DBTableView1->setColumnWidth(3, 260);
    // Leaving an edited row posts it to the table. Sending it to the server is a separate step.
    cxGrid1DBTableView1->gridModel()->postRow = [this] {
        PostIfEditing(DtImportField);
        return true;
    };
    mapping->addWidget(cxGrid1DBTableView1);
    auto *optionsRow = new QHBoxLayout;
    lbParam = NewNamed<QLabel>("lbParam", QStringLiteral("<a href=\"#\">高级选项</a>"), P_Grid1);
    lbFlag = new QLabel(QStringLiteral(">>"), P_Grid1);
    optionsRow->addWidget(lbParam);
    optionsRow->addWidget(lbFlag);
    optionsRow->addStretch();
    mapping->addLayout(optionsRow);
    pnlOptions = new QWidget(P_Grid1);
    auto *options = new QVBoxLayout(pnlOptions);
    cxCheckBox1 = new QCheckBox(QStringLiteral("重复记录不导入(系统根据关键字段自动判断)"), pnlOptions);
    cxCheckBox2 = new QCheckBox(QStringLiteral("必填数据项为空，则该行记录不导入"), pnlOptions);
    options->addWidget(cxCheckBox1);
    options->addWidget(cxCheckBox2);
    pnlOptions->setVisible(false);
    mapping->addWidget(pnlOptions);
    layout->addWidget(P_Grid1, 1);

    P_Grid2 = new QWidget(this);
    auto *preview = new QVBoxLayout(P_Grid2);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(new QLabel(QStringLiteral("可对Excel数据进行临时修改、删除等操作，结果不保存到Excel"), P_Grid2));
    cxGrid2DBTableView1 = NewNamed<widgets::DataGrid>("cxGrid2DBTableView1", P_Grid2);
    cxGrid2DBTableView1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    preview->addWidget(cxGrid2DBTableView1, 1);
    auto *previewButtons = new QHBoxLayout;
    previewButtons->addStretch();
    btnDelete = new QPushButton(QStringLiteral("删除"), P_Grid2);
    btnSave = new QPushButton(QStringLiteral("保存"), P_Grid2);
    btnCloseExcel = new QPushButton(QStringLiteral("关闭预览"), P_Grid2);
    for (QPushButton *button : {btnDelete, btnSave, btnCloseExcel})
        previewButtons->addWidget(button);
    preview->addLayout(previewButtons);
    // Mapping and preview share the same place in the window: the buttons show one and hide the
    // other, starting with the mapping.
    P_Grid2->setVisible(false);
    layout->addWidget(P_Grid2, 1);

    auto *buttons = new QHBoxLayout;
    btnFieldMatch = new QPushButton(QStringLiteral("自动对应"), this);
    btnSaveScheme = new QPushButton(QStringLiteral("保存对应关系设置"), this);
    btnViewExcel = new QPushButton(QStringLiteral("预览Excel数据"), this);
    btnImport = new QPushButton(QStringLiteral("开始导入"), this);
    btnClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    for (QPushButton *button : {btnFieldMatch, btnSaveScheme, btnViewExcel})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnSelect, &QPushButton::clicked, this, Guarded([this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("请选择要导入的Excel文件"), QString(),
                                                          QStringLiteral("Excel文件(*.xls *.xlsx)"));
        if (!path.isEmpty())
            OpenWorkbook(path);
    }));
    // The signal activated comes from a choice by the person, not from setCurrentIndex or
    // addItems. Filling the box in OpenWorkbook therefore opens no sheet by itself, and
    // OpenWorkbook calls OpenSheet directly.
    connect(cbExcelSheet, &QComboBox::activated, this, Guarded([this] { OpenSheet(cbExcelSheet->currentText()); }));
    connect(lbParam, &QLabel::linkActivated, this, [this] {
        pnlOptions->setVisible(!pnlOptions->isVisible());
        lbFlag->setText(pnlOptions->isVisible() ? QStringLiteral("<<") : QStringLiteral(">>"));
    });
    connect(btnViewExcel, &QPushButton::clicked, this, Guarded([this] {
        if (edtFile->text().trimmed().isEmpty()) {
            ShowInfo(QStringLiteral("请先选择要导入的Excel文件！"));
            return;
        }
        P_Grid1->setVisible(false);
        P_Grid2->setVisible(true);
    }));
    connect(btnCloseExcel, &QPushButton::clicked, this, Guarded([this] {
        // A cell still being edited is posted first, so its value is in the table when the preview
        // closes.
        PostIfEditing(AdoExcel);
        P_Grid2->setVisible(false);
        P_Grid1->setVisible(true);
    }));
    connect(btnDelete, &QPushButton::clicked, this, Guarded([this] { btnDeleteClick(); }));
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] {
        try {
            PostIfEditing(AdoExcel);
            ShowMsg(QStringLiteral("对数据的临时修改已保存！"), 1);
        } catch (const std::exception &) {
            ShowMsg(QStringLiteral("对导入数据的修改保存失败！"), 1);
        }
    }));
    connect(btnFieldMatch, &QPushButton::clicked, this, Guarded([this] { btnFieldMatchClick(); }));
    connect(btnSaveScheme, &QPushButton::clicked, this, Guarded([this] { btnSaveSchemeClick(); }));
    connect(btnImport, &QPushButton::clicked, this, Guarded([this] { btnImportClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the mapping grid made above, as the menu is attached to it.
    buildMenu();
}

void TFrmImportExcel::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    // The command is captured by value, because the argument is gone by the time the action is
    // triggered.
    const auto add = [this](const QString &caption, std::function<void()> run) {
        QAction *action = PopupMenu1->addAction(caption);
        connect(action, &QAction::triggered, this, Guarded([this, run] {
            if (fieldRowCount() > 0 || !DtImportField->isOpen())
                run();
        }));
    };
    add(QStringLiteral("设置为必填项"), [this] { SetRequired(true); });
    add(QStringLiteral("取消必填标志"), [this] { SetRequired(false); });
    add(QStringLiteral("修改数据项名称"), [this] {
        TFrmAddValue prompt(this);
        prompt.setPrompt(QStringLiteral("请输入数据项名称"));
        prompt.setValue(QString());
        if (prompt.exec() == QDialog::Accepted)
            RenameField(prompt.value());
    });
    add(QStringLiteral("删除当前数据项"), [this] { DeleteField(); });
    PopupMenu1->addSeparator();
    add(QStringLiteral("上移(&U)"), [this] { MoveField(-1); });
    add(QStringLiteral("下移(&D)"), [this] { MoveField(1); });
    add(QStringLiteral("刷新数据项(&R)"), [this] { RefreshFieldRows(); });
    PopupMenu1->addSeparator();
    add(QStringLiteral("导入数据项配置"), [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("导入数据项配置"), QString(),
                                                          QStringLiteral("数据项配置文件(*.txt)"));
        if (!path.isEmpty())
            ImportMappingFile(path);
    });
    add(QStringLiteral("导出数据项配置"), [this] {
        if (fieldRowCount() == 0) {
            ShowInfo(QStringLiteral("列表中没有数据项配置记录，无法导出！"));
            return;
        }
        QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出数据项配置"), QString(),
                                                    QStringLiteral("数据项配置文件(*.txt)"));
        if (path.isEmpty())
            return;
        // The name map becomes map.txt, while map.TXT stays as typed since case is ignored.
        if (!path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            path += QLatin1String(".txt");
        ExportMappingFile(path);
    });
    cxGrid1DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the click in viewport coordinates. Mapping from the grid itself would
    // shift the menu by the height of the header.
    connect(cxGrid1DBTableView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(cxGrid1DBTableView1->viewport()->mapToGlobal(at)); });
}

void TFrmImportExcel::FirstShow()
{
    // Loading waits for the first show because it uses TargetFormNo, TargetTable and CaptionText,
    // which the opener fills in after construction.
    LoadScheme();
}

int TFrmImportExcel::fieldRowCount() const
{
    // A closed table counts as 0 rows, so callers need no open test of their own before they use
    // the current row.
    return DtImportField->isOpen() ? DtImportField->rowCount() : 0;
}

// ---------------------------------------------------------------- scheme and field rows

// Sends the table's changes; a failed send drops them (and is logged as what).
bool TFrmImportExcel::applyRows(data::MemTable *table, const QString &what)
{
    try {
        // A row still being edited is posted first, so that it belongs to the changes that are
        // sent.
        PostIfEditing(table);
        SaveTablesIn(SaveContext(this), {table});
        return true;
    } catch (const std::exception &error) {
        // Without this the refused changes would stay in the table and go out again with the next
        // unrelated send.
        table->cancelPendingChanges();
        ReportFailure(what, error, FailureAudience::Log);
        return false;
    }
}

bool TFrmImportExcel::applyScheme()
{
    return applyRows(dtImportScheme, QStringLiteral("保存数据项匹配方案"));
}

void TFrmImportExcel::setFieldValue(const QString &field, const QVariant &value)
{
    // Works on the current row, so the caller has to move there first. Nothing is sent yet.
    DtImportField->edit();
    DtImportField->setValue(field, value);
    DtImportField->post();
}

bool TFrmImportExcel::locateFieldRow(const QString &name)
{
    // Moves the current row when it finds the field. Callers read or edit that row straight after
    // a true result.
    return DtImportField->locate({QStringLiteral("FIELDNAME")}, {name}, true);
}

bool TFrmImportExcel::applyFieldRows()
{
    return applyRows(DtImportField, QStringLiteral("保存数据项"));
}

// The steps build on each other: the scheme gives SchemeID and the stored columns, OpenTargetTable
// gives fields, captions and required marks, and LoadFieldRows needs both. A scheme that cannot be
// read is reported, and the later steps still run.
void TFrmImportExcel::LoadScheme()
{
    Imported = false;
    lbCaption->setText(CaptionText);
    try {
        dtImportScheme->close();
        dtImportScheme->setParam(QStringLiteral("FORMNO"), TargetFormNo);
        dtImportScheme->open();
        // A form without a scheme gets a default one, which is sent at once. Both options are
        // stored as 0, so both check boxes start checked.
        if (dtImportScheme->isEmpty()) {
            dtImportScheme->insert();
            dtImportScheme->setValue(QStringLiteral("FORMNO"), TargetFormNo);
            dtImportScheme->setValue(QStringLiteral("SCHEMENAME"), QStringLiteral("默认数据项匹配方案"));
            dtImportScheme->setValue(QStringLiteral("IMPORTREPEAT"), 0);
            dtImportScheme->setValue(QStringLiteral("IMPORTNULL"), 0);
            dtImportScheme->setValue(QStringLiteral("ISDEFAULT"), 1);
            dtImportScheme->setValue(QStringLiteral("CREATEDATE"), QDateTime::currentDateTime());
            // Without operator data the creator is stored as 0.
            dtImportScheme->setValue(QStringLiteral("CREATEUSER"), OperData ? OperData->OperID : 0);
            applyScheme();
        } else {
            dtImportScheme->first();
            // The columns of the sheet used when the scheme was saved fill the pick list before a
            // file is chosen. A blank text is skipped, since fromDelimited would turn it into a
            // list with one empty entry.
            const QString columns = dtImportScheme->value(QStringLiteral("IMPORTCOLUMNS")).toString();
            if (!columns.trimmed().isEmpty())
                SheetColumns = fromDelimited(columns);
        }
        SchemeID = dtImportScheme->value(QStringLiteral("SCHEMEID")).toInt();
        // The stored values say whether such rows are imported, the boxes say that they are not: 0
        // is checked and 1 is unchecked. btnSaveSchemeClick writes them back the same way round.
        cxCheckBox1->setChecked(dtImportScheme->value(QStringLiteral("IMPORTREPEAT")).toInt() == 0);
        cxCheckBox2->setChecked(dtImportScheme->value(QStringLiteral("IMPORTNULL")).toInt() == 0);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取数据项匹配方案"), error, FailureAudience::User);
    }
    setPickColumns();
    OpenTargetTable();
    LoadFieldRows();
}

void TFrmImportExcel::setPickColumns()
{
    cxGrid1DBTableView1->setPickList(3, SheetColumns);
}

void TFrmImportExcel::OpenTargetTable()
{
    if (!DM)
        return;
    // The target is opened only for a run that saves its rows and names a table. If dtData stays
    // closed, the steps below that need its fields are skipped.
    if (SaveOnFinish && !TargetTable.isEmpty()) {
        try {
            // Only appended rows are ever sent: the target's stored rows are not read (a list of
            // 100,000 customers would make every append and the save slow).
            dtData->close();
            dtData->setLogicalName(TargetTable);
            // A condition that is never true brings the field definitions without a row. The
            // mapping is built from those definitions.
            dtData->setWhere(QStringLiteral("1 = 0"));
            dtData->open();
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("打开导入的目标数据"), error, FailureAudience::User);
        }
    }
    m_forced.clear();
    if (dtData->isOpen()) {
        const QStringList card = CardRequiredFields(TargetFormNo);
        const QStringList filled = FieldsFilledByRun(TargetFormNo);
        for (const data::FieldDef &field : dtData->fields()) {
            const QString upper = field.name.toUpper();
            // A column the table insists on counts as needed if the program may write it and it is
            // neither generated nor a key, as a sheet cannot sensibly supply those.
            const bool tableNeeds = field.has(data::FieldRequired) && field.writable() &&
                                    !field.has(data::FieldGenerated) && !field.has(data::FieldKey);
            // Either the table or the card can demand a field, but one that the run fills is left
            // out. For employees USERNAME is forced, while USERNO is demanded by the card and
            // still not forced.
            if ((tableNeeds || card.contains(upper)) && !filled.contains(upper))
                m_forced.insert(upper);
        }
    }
    // The rows to compare with come from the list DM already holds, customers for form 2001 and
    // users for other forms. A list that is not open is not read for this.
    data::MemTable *cached = TargetFormNo == QLatin1String("2001") ? DM->dtClientInfo : DM->dtUserList;
    if (cached->isOpen())
        CloneMemTable(cached, ExistingRows);
    // The duplicate test looks keys up in a set made once, never row by row.
    m_existingKeys.clear();
    if (ExistingRows->isOpen()) {
        for (int r = 0; r < ExistingRows->rowCount(); ++r)
            m_existingKeys.insert(duplicateKey(ExistingRows, r));
    }
    // Cleared before the configuration is read. If that read fails, captions come from
    // DefaultLabel and nothing is left over from an earlier target.
    m_labels.clear();
    m_hidden.clear();
    m_required.clear();
    data::MemTable *config = DM->dtBillCfg;
    try {
        if (!config->isOpen())
            config->open();
        // Narrows the shared configuration table to this form, so the loop below meets just its
        // rows.
        config->setFilter(QStringLiteral("FORMNO = ") + data::QuotedStr(TargetFormNo));
        config->setFiltered(true);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取数据列配置"), error, FailureAudience::Log);
        return;
    }
    // Without configuration rows or target fields there is nothing to match. The built-in captions
    // and the forced fields still apply.
    if (config->isEmpty() || !dtData->isOpen())
        return;
    const auto at = [config](int row, const char *field) {
        return config->value(row, config->fieldIndex(QLatin1String(field)));
    };
    for (int r = 0; r < config->rowCount(); ++r) {
        const QString field = at(r, "COLUMNNAME").toString().toUpper();
        // A configured column that the target table does not have cannot be imported, so it gets
        // no caption or mark.
        if (dtData->fieldIndex(field) < 0)
            continue;
        // Grid captions may carry a star. With it, *客户名称 would not match a sheet column named 客户名称
        // in the automatic mapping.
        m_labels.insert(field, at(r, "COLUMNCNAME").toString().remove(QLatin1Char('*')).trimmed());
        // An empty ISDISPLAY reads as 0 and hides the field. A field the configuration does not
        // name is not in this set and so counts as visible.
        if (at(r, "ISDISPLAY").toInt() != 1)
            m_hidden.insert(field);
        m_required.insert(field, at(r, "ISNOTNULL").toInt() == 1 ? 1 : 0);
    }
}

QString TFrmImportExcel::labelOf(const QString &field) const
{
    // The configured caption comes first, then the built-in one, then the field name itself. The
    // result is empty only if the field name is.
    QString label = m_labels.value(field.toUpper());
    if (label.isEmpty())
        label = DefaultLabel(TargetFormNo, field);
    return label.isEmpty() ? field : label;
}

bool TFrmImportExcel::isVisibleField(const QString &field) const
{
    return !m_hidden.contains(field.toUpper());
}

int TFrmImportExcel::requiredMark(const QString &field) const
{
    // A forced field is required whatever the configuration says. An unconfigured field that is
    // not forced gives 0.
    return isForcedRequired(field) ? 1 : m_required.value(field.toUpper(), 0);
}

bool TFrmImportExcel::isForcedRequired(const QString &field) const
{
    return m_forced.contains(field.toUpper());
}

void TFrmImportExcel::markForcedRows()
{
    // Both tables are needed: the target's fields are walked and the mapping rows are corrected.
    if (!DtImportField->isOpen() || !dtData->isOpen())
        return;
    const data::ControlsDisabled off(DtImportField);
    for (const data::FieldDef &field : dtData->fields()) {
        if (!isForcedRequired(field.name))
            continue;
        // A forced field without a row gets one with no Excel column, so CheckFieldMapping reports
        // it until a column is chosen.
        if (!locateFieldRow(field.name)) {
            DtImportField->insert();
            DtImportField->setValue(QStringLiteral("SCHEMEID"), SchemeID);
            DtImportField->setValue(QStringLiteral("FIELDNAME"), field.name);
            DtImportField->setValue(QStringLiteral("FIELDCNAME"), labelOf(field.name));
            DtImportField->setValue(QStringLiteral("EXCELCOLUMN"), QString());
            DtImportField->setValue(QStringLiteral("ISIMPORT"), 1);
            DtImportField->setValue(QStringLiteral("CHECKREPEAT"), 0);
            DtImportField->setValue(QStringLiteral("TAG"), DtImportField->rowCount());
            DtImportField->setValue(QStringLiteral("CHECKNOTNULL"), 1);
            DtImportField->post();
        } else if (DtImportField->value(QStringLiteral("CHECKNOTNULL")).toInt() != 1) {
            // Posted but not sent here. The change goes out with the next send of the mapping
            // rows.
            setFieldValue(QStringLiteral("CHECKNOTNULL"), 1);
        }
    }
}

bool TFrmImportExcel::currentRowForced(const QString &action)
{
    // True means that the action is refused and the person has been told, so the caller just
    // returns.
    if (!isForcedRequired(DtImportField->value(QStringLiteral("FIELDNAME")).toString()))
        return false;
    ShowInfo(QStringLiteral("【%1】为必填数据项，不能%2！")
                 .arg(DtImportField->value(QStringLiteral("FIELDCNAME")).toString().trimmed(), action));
    return true;
}

void TFrmImportExcel::LoadFieldRows()
{
    try {
        DtImportField->close();
        // The rows belong to one scheme, so SchemeID has to be known by now. LoadScheme sets it
        // before calling this method.
        DtImportField->setParam(QStringLiteral("SCHEMEID"), SchemeID);
        DtImportField->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取数据项"), error, FailureAudience::User);
        return;
    }
    // A new scheme has no rows yet, so they are made from the target's fields.
    if (DtImportField->isEmpty())
        RefreshFieldRows();
    if (dtData->isOpen()) {
        const data::ControlsDisabled off(DtImportField);
        for (const auto &field : dtData->fields()) {
            if (!locateFieldRow(field.name))
                continue;
            const QString label = labelOf(field.name);
            // labelOf gives the bare field name when it knows no caption. Such a label does not
            // replace what the row has, and an equal caption is not written, so the row does not
            // count as changed.
            if (!label.trimmed().isEmpty() && label.toUpper() != field.name.toUpper() &&
                DtImportField->value(QStringLiteral("FIELDCNAME")).toString() != label) {
                setFieldValue(QStringLiteral("FIELDCNAME"), label);
            }
        }
    }
    // The scheme may predate the rule or have lost the mark: the table and the card decide, not the scheme.
    markForcedRows();
    if (!DtImportField->isEmpty())
        DtImportField->first();
}

void TFrmImportExcel::RefreshFieldRows()
{
    // Without the target's fields it is unknown which rows belong here, so the rows stay as they
    // are.
    if (!DtImportField->isOpen() || !dtData->isOpen())
        return;
    {
        const data::ControlsDisabled off(DtImportField);
        // Sorted by TAG first, because the renumbering below takes the row order as the new order.
        DtImportField->setSort({{QStringLiteral("TAG"), true}});
        QList<QVariant> order;  // the keys in their new order: old rows by TAG, new rows after them
        for (const auto &field : dtData->fields()) {
            const QString upper = field.name.toUpper();
            const QString label = labelOf(field.name);
            // A row that exists gets a fresh caption and required mark. Its Excel column and its
            // place in the order are kept.
            if (locateFieldRow(field.name)) {
                DtImportField->edit();
                if (label.toUpper() != upper)
                    DtImportField->setValue(QStringLiteral("FIELDCNAME"), label);
                DtImportField->setValue(QStringLiteral("CHECKNOTNULL"), requiredMark(field.name));
                DtImportField->post();
            } else if (isForcedRequired(field.name) ||
                       (isVisibleField(field.name) && !upper.contains(QLatin1String("ID")) &&
                        !upper.contains(QLatin1String("PYM")) && upper != kResultField.toUpper())) {
                // A new row is made for a forced field, or for a visible one whose name contains
                // neither ID nor PYM. CLIENTPYM, for instance, gets no row because the run fills
                // it.
                DtImportField->insert();
                DtImportField->setValue(QStringLiteral("SCHEMEID"), SchemeID);
                DtImportField->setValue(QStringLiteral("FIELDNAME"), field.name);
                DtImportField->setValue(QStringLiteral("FIELDCNAME"), label);
                DtImportField->setValue(QStringLiteral("EXCELCOLUMN"), QString());
                DtImportField->setValue(QStringLiteral("ISIMPORT"), 1);
                DtImportField->setValue(QStringLiteral("CHECKREPEAT"), 0);
                DtImportField->setValue(QStringLiteral("CHECKNOTNULL"), requiredMark(field.name));
                // A high temporary TAG sorts new rows behind the old ones. The loop below replaces
                // it with the final number.
                DtImportField->setValue(QStringLiteral("TAG"), 1000000 + DtImportField->rowCount());
                DtImportField->post();
            }
        }
        // Closes the gaps, so that TAG equals the row number: 0, 2, 5 and 1000003 become 0, 1, 2
        // and 3. Rows that already have the right number are not edited and add nothing to the
        // send.
        for (int r = 0; r < DtImportField->rowCount(); ++r) {
            DtImportField->setCurrentRow(r);
            if (DtImportField->value(QStringLiteral("TAG")).toInt() != r) {
                setFieldValue(QStringLiteral("TAG"), r);
            }
        }
    }
    // Sent after the block above has ended, so the grid is connected again by then.
    applyFieldRows();
    if (!DtImportField->isEmpty())
        DtImportField->first();
}

// ---------------------------------------------------------------- workbook and sheet

bool TFrmImportExcel::OpenWorkbook(const QString &path)
{
    edtFile->setText(path);
    edtFile->setToolTip(path);
    // The old workbook and its sheet names go before the new file is opened. After a failure no
    // book is left, and OpenSheet refuses to work instead of showing data from the earlier file.
    m_book.reset();
    m_sheetOpen = false;
    cbExcelSheet->clear();
    try {
        m_book = workbook::Workbook::open(path.trimmed());
        cbExcelSheet->addItems(m_book->sheetNames());
    } catch (const workbook::WorkbookError &error) {
        ShowInfo(QStringLiteral("加载Excel文件数据出错，请检查Excel文件中数据格式是否正确！\r  ") + error.text());
        return false;
    }
    if (cbExcelSheet->count() == 0)
        return false;
    // The first sheet is opened at once, so the person uses the box just to change to another.
    cbExcelSheet->setCurrentIndex(0);
    return OpenSheet(cbExcelSheet->currentText());
}

bool TFrmImportExcel::OpenSheet(const QString &name)
{
    if (!m_book)
        return false;
    // Stays false until the whole sheet is loaded. Automatic mapping and the column check rely on
    // this flag and must not use a half-loaded sheet.
    m_sheetOpen = false;
    try {
        const workbook::Sheet sheet = m_book->sheet(name);
        // keyColumn is the text column whose value is put in the result field below. A sheet
        // without one is refused.
        if (sheet.keyColumn < 0)
            throw workbook::WorkbookError(QStringLiteral("工作表中没有文本列。"));
        // Field names of the sheet's columns: a blank name becomes F<n> and a repeated one gets its position.
        data::FieldList fields{{kResultField, data::FieldType::Memo, 0, 0}};
        QStringList names;
        for (int c = 0; c < sheet.columns.size(); ++c) {
            // Positions count from 1. A blank third column becomes F3, and a second 电话 in fourth
            // place becomes 电话_4. A column called ImportResult also gets its position added, so it
            // does not clash with the result field.
            QString column = sheet.columns[c].isEmpty() ? QStringLiteral("F%1").arg(c + 1) : sheet.columns[c];
            if (names.contains(column, Qt::CaseInsensitive) || column.compare(kResultField, Qt::CaseInsensitive) == 0)
                column += QStringLiteral("_%1").arg(c + 1);
            names << column;
            // Numbers and dates keep their type, other columns are held as Memo text.
            const data::FieldType type = sheet.types[c] == workbook::ColumnType::Number ? data::FieldType::Float
                                         : sheet.types[c] == workbook::ColumnType::Date ? data::FieldType::DateTime
                                                                                        : data::FieldType::Memo;
            fields.append({column, type, 0, 0});
        }
        const data::ControlsDisabled off(AdoExcel);
        AdoExcel->close();
        // These rows are working data for the preview and the run, so no change log is kept for
        // them.
        AdoExcel->setLogChanges(false);
        AdoExcel->setFields(fields);
        for (const QVariantList &row : sheet.rows) {
            AdoExcel->insert();
            // Until the run writes its outcome there, the result field shows the value of the key
            // column.
            AdoExcel->setValue(0, row.value(sheet.keyColumn));
            // Field 0 is the result, so sheet column c goes to field c + 1. A short row leaves its
            // last fields empty.
            for (int c = 0; c < row.size(); ++c)
                AdoExcel->setValue(c + 1, row[c]);
            AdoExcel->post();
        }
        if (!AdoExcel->isEmpty())
            AdoExcel->first();
        // The blank entry in front lets the person pick nothing and so clear a mapping.
        SheetColumns = QStringList{QString()} + names;
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("打开Excel工作表"), error, FailureAudience::Log);
        ShowInfo(QStringLiteral("打开Excel文件错误，请检查Excel文件是否可以正常打开！"));
        return false;
    }
    m_sheetOpen = true;
    setPickColumns();
    // The table is set again for each sheet, because its fields have changed. Caption and widths
    // follow, as they apply to the new columns.
    cxGrid2DBTableView1->setTable(AdoExcel);
    cxGrid2DBTableView1->setColumnCaption(kResultField, QStringLiteral("导入情况"));
    fitPreviewColumns(300);
    ShowMsg(QStringLiteral("Excle文件中共有 %1 条记录\r\n点击“预览数据”按钮可以查看和临时修改删除数据。").arg(sheetRecordCount()), 1);
    return true;
}

void TFrmImportExcel::fitPreviewColumns(int resultMost)
{
    // At least 100 (150 for the result), wider where the first rows' texts (a date with its
    // time, a long phone number) would be cut, never wider than 300; the result up to resultMost.
    cxGrid2DBTableView1->horizontalHeader()->setResizeContentsPrecision(50);
    const QAbstractItemView *preview = cxGrid2DBTableView1;  // the view's measure is public here
    for (int c = 0; c < AdoExcel->fields().size(); ++c) {
        // Column 0 is the result field that OpenSheet puts first. std::clamp needs the lower bound
        // not to exceed the upper one, so resultMost must be at least 150; the callers pass 300
        // and 600.
        const int least = c == 0 ? 150 : 100;
        // A sheet column measured at 40 becomes 100, one at 240 stays 240, and one at 900 is cut
        // to 300.
        cxGrid2DBTableView1->setColumnWidth(c, std::clamp(preview->sizeHintForColumn(c), least, c == 0 ? resultMost : 300));
    }
}

void TFrmImportExcel::btnDeleteClick()
{
    // Removes the row from the loaded copy, so the run does not see it. The Excel file keeps it.
    if (AdoExcel->isOpen() && !AdoExcel->isEmpty())
        AdoExcel->deleteCurrent();
}

// ---------------------------------------------------------------- mapping

void TFrmImportExcel::btnFieldMatchClick()
{
    // SheetColumns alone does not prove that a sheet is open, as LoadScheme may have filled it
    // from the saved scheme.
    if (!m_sheetOpen) {
        ShowInfo(QStringLiteral("请先选择要导入的Excel数据文件！"));
        return;
    }
    if (fieldRowCount() == 0) {
        ShowInfo(QStringLiteral("请在数据项列表中右键点击“刷新数据项”获取最新数据项！"));
        return;
    }
    {
        const data::ControlsDisabled off(DtImportField);
        for (int r = 0; r < DtImportField->rowCount(); ++r) {
            DtImportField->setCurrentRow(r);
            const QString caption = DtImportField->value(QStringLiteral("FIELDCNAME")).toString();
            // The whole caption has to match, with case ignored: e-mail finds E-Mail. A blank
            // caption is ruled out first, since it would match the blank entry at the front of
            // SheetColumns.
            const bool found = !caption.isEmpty() && SheetColumns.contains(caption, Qt::CaseInsensitive);
            QString column;
            // Takes the name in the sheet's own spelling, not in that of the caption.
            for (const QString &each : SheetColumns)
                if (found && each.compare(caption, Qt::CaseInsensitive) == 0)
                    column = each;
            DtImportField->edit();
            // A row without a match loses its earlier column and is switched off, so this replaces
            // a mapping that was set by hand.
            DtImportField->setValue(QStringLiteral("EXCELCOLUMN"), column);
            DtImportField->setValue(QStringLiteral("ISIMPORT"), found ? 1 : 0);
            DtImportField->post();
        }
        DtImportField->first();
    }
    ShowMsg(QStringLiteral("数据项已自动匹配，请检查设置！"), 1);
}

QString TFrmImportExcel::CheckFieldMapping()
{
    // Gathers the problems as one text for the person, empty when there are none. It also changes
    // the rows, as it sets ISIMPORT from the chosen column.
    QString problems;
    if (!DtImportField->isOpen())
        return problems;
    // The loop moves the current row, so an edit in progress has to be posted before it.
    PostIfEditing(DtImportField);
    const data::ControlsDisabled off(DtImportField);
    const int current = DtImportField->currentRow();
    for (int r = 0; r < DtImportField->rowCount(); ++r) {
        DtImportField->setCurrentRow(r);
        const QString column = DtImportField->value(QStringLiteral("EXCELCOLUMN")).toString().trimmed();
        const QString caption = DtImportField->value(QStringLiteral("FIELDCNAME")).toString().trimmed();
        // Row numbers in the messages start at 1, like the numbering the person sees in the grid.
        if (DtImportField->value(QStringLiteral("CHECKNOTNULL")).toInt() == 1 && column.isEmpty())
            problems += QStringLiteral("第%1行【%2】为必填数据项，请设置对应的Excel数据项\r\n\r\n").arg(r + 1).arg(caption);
        DtImportField->edit();
        // The chosen column decides whether a row takes part. MappingPairs reads ISIMPORT, so this
        // has to run after columns were changed by hand or by a mapping file.
        if (!column.isEmpty()) {
            DtImportField->setValue(QStringLiteral("ISIMPORT"), 1);
            // Checked just while a sheet is open, so a mapping can be corrected and saved without
            // the Excel file at hand.
            if (m_sheetOpen && AdoExcel->fieldIndex(column) < 0)
                problems += QStringLiteral("第%1行【%2】对应的Excel数据项在当前Excel中不存在\r\n\r\n").arg(r + 1).arg(caption);
        } else {
            DtImportField->setValue(QStringLiteral("ISIMPORT"), 0);
            // A row that is not imported cannot take part in the duplicate test either.
            DtImportField->setValue(QStringLiteral("CHECKREPEAT"), 0);
        }
        DtImportField->post();
    }
    // Puts the person back on the row they were on.
    if (current >= 0 && current < DtImportField->rowCount())
        DtImportField->setCurrentRow(current);
    return problems;
}

bool TFrmImportExcel::btnSaveSchemeClick()
{
    if (fieldRowCount() == 0)
        return false;
    // Also settles ISIMPORT, so the rows are saved with the right marks. A mapping with problems
    // is not saved.
    const QString problems = CheckFieldMapping();
    if (!problems.isEmpty()) {
        ShowInfo(QStringLiteral("数据项对应关系存在问题，请检查后再保存！存在的问题如下：\r\n\r\n") + problems);
        return false;
    }
    try {
        // A table that is already inserting or editing keeps that state, and edit is called just
        // from Browse.
        if (dtImportScheme->state() == data::MemTable::State::Browse)
            dtImportScheme->edit();
        dtImportScheme->setValue(QStringLiteral("IMPORTREPEAT"), cxCheckBox1->isChecked() ? 0 : 1);
        dtImportScheme->setValue(QStringLiteral("IMPORTNULL"), cxCheckBox2->isChecked() ? 0 : 1);
        const QString columns = toDelimited(SheetColumns);
        // Without sheet columns the list stored earlier is kept, so the next start can still offer
        // it.
        if (!columns.trimmed().isEmpty())
            dtImportScheme->setValue(QStringLiteral("IMPORTCOLUMNS"), columns);
        dtImportScheme->post();
        // The scheme is sent before its rows, which carry its SCHEMEID.
        SaveTablesIn(SaveContext(this), {dtImportScheme});
        PostIfEditing(DtImportField);
        SaveTablesIn(SaveContext(this), {DtImportField});
    } catch (const std::exception &error) {
        // Both tables drop their changes, whichever of the two sends failed.
        dtImportScheme->cancelPendingChanges();
        DtImportField->cancelPendingChanges();
        ReportFailure(QStringLiteral("保存数据项匹配方案"), error, FailureAudience::Log);
        ShowInfo(QStringLiteral("数据项匹配方案保存失败"));
        return false;
    }
    ShowMsg(QStringLiteral("数据项匹配方案已保存！"), 1);
    return true;
}

void TFrmImportExcel::SetRequired(bool required)
{
    // Setting the mark is allowed on any row. Taking it away is refused for a forced field, which
    // markForcedRows would mark again on the next load.
    if (fieldRowCount() == 0 || (!required && currentRowForced(QStringLiteral("取消必填标志"))))
        return;
    setFieldValue(QStringLiteral("CHECKNOTNULL"), required ? 1 : 0);
    applyFieldRows();
}

void TFrmImportExcel::RenameField(const QString &caption)
{
    if (fieldRowCount() == 0)
        return;
    // Surrounding blanks are cut, because the automatic mapping compares the whole caption with
    // the sheet's column names.
    setFieldValue(QStringLiteral("FIELDCNAME"), caption.trimmed());
    applyFieldRows();
}

void TFrmImportExcel::DeleteField()
{
    // currentRowForced has already told the person why a forced row cannot go.
    if (fieldRowCount() == 0 || currentRowForced(QStringLiteral("删除")))
        return;
    DtImportField->deleteCurrent();
    applyFieldRows();
}

void TFrmImportExcel::MoveField(int step)
{
    const int row = DtImportField->currentRow();
    // The step is -1 for up and 1 for down. The first row cannot go up nor the last one down.
    const int other = row + step;
    if (fieldRowCount() == 0 || other < 0 || other >= DtImportField->rowCount())
        return;
    const data::ControlsDisabled off(DtImportField);
    const int tag = DtImportField->value(QStringLiteral("TAG")).toInt();
    // The row is found again by ID, because posting a new TAG may move rows in the sorted table
    // and make row numbers useless.
    const QVariant key = DtImportField->value(QStringLiteral("ID"));
    DtImportField->setCurrentRow(other);
    const int otherTag = DtImportField->value(QStringLiteral("TAG")).toInt();
    // The two rows exchange their TAG. Moving the row with TAG 2 up gives 2 to the row above,
    // which had 1, and 1 to the moved row.
    setFieldValue(QStringLiteral("TAG"), tag);
    DtImportField->locate({QStringLiteral("ID")}, {key});
    setFieldValue(QStringLiteral("TAG"), otherTag);
    DtImportField->setSort({{QStringLiteral("TAG"), true}});
    // The current row follows the moved one, so the command can be repeated to move it further.
    DtImportField->locate({QStringLiteral("ID")}, {key});
}

bool TFrmImportExcel::ImportMappingFile(const QString &path)
{
    QFile file(path);
    // The file changes existing rows and adds none, so without rows there is nothing to do.
    if (!file.open(QIODevice::ReadOnly) || fieldRowCount() == 0)
        return false;
    const QString text = decodeMappingFile(file.readAll());
    {
        const data::ControlsDisabled off(DtImportField);
        // The pair \r\n stands first in the pattern, so a Windows line end is one break and not
        // two.
        for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
            const qsizetype first = line.indexOf(QLatin1Char('='));
            if (first < 0)
                continue;
            // A line has the form field=caption=column. USERNAME=人员姓名=姓名 gives these three parts,
            // while USERNAME=人员姓名 has no second sign and so names no column.
            const qsizetype second = line.indexOf(QLatin1Char('='), first + 1);
            const QString field = line.left(first).trimmed();
            const QString caption = (second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1)).trimmed();
            const QString column = second < 0 ? QString() : line.mid(second + 1).trimmed();
            // Fields this form does not have are skipped, so a file from another form does little
            // harm to the rows here.
            if (!DtImportField->locate({QStringLiteral("FIELDNAME")}, {field}))
                continue;
            DtImportField->edit();
            DtImportField->setValue(QStringLiteral("FIELDCNAME"), caption);
            // A named column is taken when the sheet open now has it; "0" and "1" leave the mapping.
            if (!column.isEmpty() && column != QLatin1String("0") && column != QLatin1String("1") &&
                SheetColumns.contains(column))
                DtImportField->setValue(QStringLiteral("EXCELCOLUMN"), column);
            // ISIMPORT is not changed here. CheckFieldMapping sets it from the column later.
            DtImportField->post();
        }
    }
    applyFieldRows();
    ShowInfo(QStringLiteral("数据项对应关系配置已成功导入！"));
    return true;
}

bool TFrmImportExcel::ExportMappingFile(const QString &path)
{
    if (fieldRowCount() == 0) {
        ShowInfo(QStringLiteral("列表中没有数据项配置记录，无法导出！"));
        return false;
    }
    QString text;
    for (int r = 0; r < DtImportField->rowCount(); ++r) {
        // Reads by row number, so the current row in the grid does not move.
        const auto at = [this, r](const char *field) {
            return DtImportField->value(r, DtImportField->fieldIndex(QLatin1String(field))).toString();
        };
        const QString column = at("EXCELCOLUMN").trimmed();
        // An unmapped field is written as 0, for example USERNAME=人员姓名=0. ImportMappingFile reads
        // that as leaving the mapping alone.
        text += at("FIELDNAME") + QLatin1Char('=') + at("FIELDCNAME") + QLatin1Char('=') +
                (column.isEmpty() ? QStringLiteral("0") : column) + QStringLiteral("\r\n");
    }
    QFile file(path);
    // Written as UTF-8, which decodeMappingFile tries first when the file is read back.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        ShowWarning(QStringLiteral("数据项配置文件无法写入：") + file.errorString());
        return false;
    }
    ShowInfo(QStringLiteral("数据项对应关系配置导出成功！"));
    return true;
}

// ---------------------------------------------------------------- the run

QList<std::pair<QString, QString>> TFrmImportExcel::MappingPairs() const
{
    // Each pair is the target field followed by the sheet column, in the order of the rows. A
    // closed table gives an empty list.
    QList<std::pair<QString, QString>> pairs;
    for (int r = 0; r < fieldRowCount(); ++r) {
        const auto at = [this, r](const char *field) {
            return DtImportField->value(r, DtImportField->fieldIndex(QLatin1String(field)));
        };
        // Both tests are needed: ISIMPORT may still be 1 from an earlier column, and a new row
        // starts with 1 and no column at all.
        if (at("ISIMPORT").toInt() == 1 && !at("EXCELCOLUMN").toString().trimmed().isEmpty())
            pairs.append({at("FIELDNAME").toString(), at("EXCELCOLUMN").toString().trimmed()});
    }
    return pairs;
}

void TFrmImportExcel::showResultView()
{
    // Turns the window into a report on the finished run. The choice of file and sheet, the
    // preview buttons and the import button are taken away, so the same rows are not run twice.
    P_Grid1->setVisible(false);
    P_Grid2->setVisible(true);
    // The list type is spelled out because the pointers are of different classes, and the compiler
    // cannot find a common type for them.
    for (QWidget *widget : std::initializer_list<QWidget *>{btnDelete, btnSave, btnCloseExcel, edtFile, btnSelect, Label2,
                                                            cbExcelSheet})
        widget->setVisible(false);
    btnImport->setEnabled(false);
    Label1->setText(QStringLiteral("请查看数据导入情况："));
    // Setting the table again rebuilds the view on the rows as the run left them, so caption and
    // widths are applied once more.
    cxGrid2DBTableView1->setTable(AdoExcel);
    cxGrid2DBTableView1->setColumnCaption(kResultField, QStringLiteral("导入情况"));
    // The run's words (a number replaced, a value cut) are read whole.
    fitPreviewColumns(600);
}

} // namespace zelkor::client
