// The Excel import against the real server, for employees and customers:
// workbooks from the committed .xls fixtures and .xlsx written here with
// libxlsxwriter, the mapping, the run with its result column, the scheme
// saved and read again, and the mapping file in UTF-8 and GB18030.
#include "client/admin/editgrid.h"
#include "client/admin/employeewindows.h"
#include "client/admin/tests/employeetesting.h"
#include "client/admin/tfrmimportexcel.h"
#include "client/admin/tfrmprogressbar.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "common/gbk.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QProgressBar>
#include <QTimer>

#include <xlsxwriter.h>

#include <functional>
#include <memory>

namespace importexcel_test {

using admin_testing::Rows;
using employee_testing::LogInAdmin;
using employee_testing::SeedEmployees;
using zelkor::client::DM;
using zelkor::client::TFrmImportExcel;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoticeShown;
using zelkor::data::MemTable;

// Drives the import window as a person would and compares what it tells with what the account then
// holds. A typical test seeds an account, logs the administrator in, opens a window on the
// employee or customer target, loads a workbook, lets the columns be matched and runs the import.
// Helpers answer the confirming question and return the boxes that followed, and the result texts
// are read from column 0 of the sheet table. Seeding comes before the login because the login
// opens the shared tables. Where the connection is cut on purpose, the database is read over a
// direct attachment instead.
QString fixture(const char *name)
{
    return QStringLiteral(ZELKOR_IMPORT_FIXTURES "/") + QLatin1String(name);
}

// The grid configuration's labels and required marks of a target.
void seedLabels(ClientFixture &f, const QString &formNo, const QList<std::tuple<QString, QString, int>> &columns)
{
    // Ids are raised before use, so five labels take 9001 to 9005. A second call on the same
    // account would start from 9001 again, so a test seeds one target per account.
    int id = 9000;
    for (const auto &[field, caption, required] : columns)
        f.execOnAccount(QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, COLUMNCNAME, ISNOTNULL, ISDISPLAY) "
                                       "VALUES (%1, 0, '%2', '%3', '%4', %5, 1)")
                            .arg(++id)
                            .arg(formNo, field, caption)
                            .arg(required));
}

// The name's label ends in an asterisk, but the tests expect the caption 人员姓名 without it, both in
// messages and when matched with the sheet's heading. The label therefore also covers the removal
// of the mark.
void seedEmployeeLabels(ClientFixture &f)
{
    seedLabels(f, QStringLiteral("1012"),
               {{QStringLiteral("USERNAME"), QStringLiteral("人员姓名*"), 1}, {QStringLiteral("USERNO"), QStringLiteral("人员编码"), 0},
                {QStringLiteral("DEPTNAME"), QStringLiteral("部门名称"), 0}, {QStringLiteral("CONTACTPHONE"), QStringLiteral("联系电话"), 0},
                {QStringLiteral("BIRTHDATE"), QStringLiteral("出生日期"), 0}});
}

// The required label is 客户名称, while 客户简称 is optional here. One of the tests relies on a shorter
// sheet heading being contained in the required label.
void seedCustomerLabels(ClientFixture &f)
{
    seedLabels(f, QStringLiteral("2001"),
               {{QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称"), 1}, {QStringLiteral("CABBR"), QStringLiteral("客户简称"), 0},
                {QStringLiteral("CONTACTPHONE"), QStringLiteral("联系电话"), 0}});
}

// The target's form number, table and caption are set before the window is shown. After the show
// and one pass of events, the tests expect the caption label and the mapping rows to be filled.
std::unique_ptr<TFrmImportExcel> openWindow(bool customers)
{
    auto window = std::make_unique<TFrmImportExcel>();
    window->TargetFormNo = customers ? QStringLiteral("2001") : QStringLiteral("1012");
    window->TargetTable = customers ? QStringLiteral("CLIENTINFO") : QStringLiteral("USERINFO");
    window->CaptionText = customers ? QStringLiteral("从Excle文件导入客户信息资料") : QStringLiteral("从Excle文件导入人员信息资料");
    // The registry test expects the same setting in windows opened from either list, so windows
    // made directly here behave like those.
    window->SaveOnFinish = true;
    window->show();
    QApplication::processEvents();
    return window;
}

// The run, answering its question; the boxes it showed.
QStringList runImport(TFrmImportExcel *window)
{
    // The driver must be alive while the slot runs, since the question box blocks until it is
    // answered. Calling the slot directly also works when the button is disabled, whereas
    // pressImport goes through the button.
    ModalDriver<QWidget> driver;
    window->btnImportClick();
    EXPECT_EQ(driver.questions, QStringList{QStringLiteral("确认开始导入EXCEL数据吗？")});
    return driver.warnings;
}

// Gives one text per sheet row, in sheet order and without the heading line. In the expected lists
// an imported row shows its name, a refused row the reason, a row imported with a change a note,
// and a blank line its own first cell.
QStringList results(TFrmImportExcel *window)
{
    QStringList texts;
    for (int r = 0; r < window->AdoExcel->rowCount(); ++r)
        texts << window->AdoExcel->value(r, 0).toString();
    return texts;
}

// Row 0 of the list becomes the heading line. An empty text writes no cell, so {} leaves a gap in
// the sheet, while a text of one blank does write a cell. Everything is written as text, dates
// included, so the import has to convert the values itself. A second call with the same directory
// replaces the file.
QString writeXlsx(const QTemporaryDir &dir, const QList<QStringList> &rows)
{
    const QByteArray path = dir.filePath(QStringLiteral("sheet.xlsx")).toUtf8();
    lxw_workbook *book = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
    // Closing is what writes the file to disk, and it also frees the book with its sheet, so
    // neither pointer may be used afterwards.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return QString::fromUtf8(path);
}

// Only 销售部 is seeded, so the 研发部 named by 张小明's row has to come from the run itself.
TEST(ImportExcel, ImportsTheEmployeesOfAnXlsWithADepartmentCreatedAtWork)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    employee_testing::SeedDept(f, 30, QStringLiteral("销售部"), 0);
    // The auto-numbering parameter is missing: it reads as no and the run goes on.
    f.execOnAccount(QStringLiteral("DELETE FROM SYSPARAMINFO WHERE SYSPARAMNAME = '客户编码自动生成'"));
    ASSERT_TRUE(LogInAdmin(f));
    auto window = openWindow(false);
    EXPECT_EQ(window->lbCaption->text(), QStringLiteral("从Excle文件导入人员信息资料"));
    ASSERT_TRUE(window->OpenWorkbook(fixture("employees.xls")));
    // The list of sheet columns starts with an empty entry, so the first heading is at index 1.
    // Only the first four entries are compared; the sheet has further columns, such as 联系电话.
    EXPECT_EQ(window->SheetColumns.mid(0, 4),
              (QStringList{QString(), QStringLiteral("人员姓名"), QStringLiteral("人员编码"), QStringLiteral("部门名称")}));
    window->btnFieldMatchClick();
    EXPECT_TRUE(NoticeShown(QStringLiteral("数据项已自动匹配，请检查设置！")));
    EXPECT_TRUE(window->MappingPairs().contains({QStringLiteral("USERNAME"), QStringLiteral("人员姓名")}));
    EXPECT_TRUE(window->MappingPairs().contains({QStringLiteral("CONTACTPHONE"), QStringLiteral("联系电话")}));
    const QStringList boxes = runImport(window.get());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("数据导入成功！共成功导入数据 3条。")});
    EXPECT_TRUE(window->Imported);
    // Two of the names contain a double or a single quotation mark. They must come through the
    // duplicate test and the insert unchanged, which fails if a name is put into SQL without its
    // quotes doubled.
    EXPECT_EQ(results(window.get()), (QStringList{QStringLiteral("张小明"), QStringLiteral("李\"引号\""),
                                                 QStringLiteral("王'单引号'")}));
    // A finished run leaves the button disabled, so a second press cannot send the same rows
    // again.
    EXPECT_FALSE(window->btnImport->isEnabled());
    EXPECT_EQ(window->Label1->text(), QStringLiteral("请查看数据导入情况："));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DEPTINFO WHERE DEPTNAME = '研发部'")), QStringList{QStringLiteral("1")});
    // Rows joins the columns of a record with a bar, so one text checks six values at once. The
    // cast drops the time part of the birth date.
    EXPECT_EQ(Rows(QStringLiteral("SELECT U.USERNO, U.USERSTATE, U.USERTYPE, D.DEPTNAME, U.CONTACTPHONE, "
                                  "CAST(U.BIRTHDATE AS DATE) FROM USERINFO U LEFT JOIN DEPTINFO D ON D.DEPTID = U.USERDEPT "
                                  "WHERE U.USERNAME = '张小明'")),
              QStringList{QStringLiteral("zxm|1|1|研发部|13800000001|1990-05-17")});
    // The initials come from the characters alone: 李, 引 and 号 give L, Y and H, and the quotation
    // marks add nothing.
    EXPECT_EQ(Rows(QStringLiteral("SELECT USERNO, USERPYM FROM USERINFO WHERE USERNAME = '李\"引号\"'")),
              QStringList{QStringLiteral("lyh|LYH")});
    EXPECT_EQ(zelkor::client::TFrmProgressBar::Instance(), nullptr) << "the progress window is closed";
}

// Six records give three imports. 甲一, the first 丙三 and 管理者 go in; the row without a name, the
// second 丙三 and the already stored 重复者 are refused. One refused row must not stop the rows after
// it.
TEST(ImportExcel, ARowWithoutItsRequiredColumnFailsAndTheOthersAreImported)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    // This employee is in the table before the login, with the same name and number as the fifth
    // record, so that record repeats stored data and not another sheet row.
    SeedEmployees(f, {{10, QStringLiteral("cf"), QStringLiteral("重复者")}});
    ASSERT_TRUE(LogInAdmin(f));
    QTemporaryDir dir;
    const QString path = writeXlsx(dir, {{QStringLiteral("人员姓名"), QStringLiteral("人员编码"), QStringLiteral("部门名称")},
                                         {QStringLiteral("甲一"), QStringLiteral("j1"), QString()},
                                         {QString(), QStringLiteral("j2"), QString()},
                                         {QStringLiteral("丙三"), QStringLiteral("j3"), QString()},
                                         {QStringLiteral("丙三"), QStringLiteral("j3"), QString()},
                                         {QStringLiteral("重复者"), QStringLiteral("cf"), QString()},
                                         {QStringLiteral("管理者"), QStringLiteral("admin"), QString()}});
    auto window = openWindow(false);
    // With no scheme saved, both options start ticked: the first keeps repeated records out, the
    // second rows with an empty required field. The refusals expected below rest on these
    // defaults.
    EXPECT_TRUE(window->cxCheckBox1->isChecked());
    EXPECT_TRUE(window->cxCheckBox2->isChecked());
    ASSERT_TRUE(window->OpenWorkbook(path));
    window->btnFieldMatchClick();
    const QStringList boxes = runImport(window.get());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("数据导入成功！共成功导入数据 3条。")});
    EXPECT_EQ(results(window.get()),
              (QStringList{QStringLiteral("甲一"), QStringLiteral("导入失败，必填字段为空！"), QStringLiteral("丙三"),
                           QStringLiteral("导入失败，数据内容重复"), QStringLiteral("导入失败，数据内容重复"),
                           QStringLiteral("管理者")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERNAME = '丙三'")), QStringList{QStringLiteral("1")})
        << "the second of two equal sheet rows repeats the first";
    // The brackets make an empty number visible, and COALESCE turns NULL into the same empty text.
    // Without it the whole expression would be NULL.
    EXPECT_EQ(Rows(QStringLiteral("SELECT '[' || COALESCE(USERNO, '') || ']' FROM USERINFO WHERE USERNAME = '管理者'")),
              QStringList{QStringLiteral("[]")})
        << "no imported employee takes the number ADMIN";
}

// The remark in each row matters: with it the rows are records that lack a name. Rows with nothing
// in them would count as blank lines and get no failure text.
TEST(ImportExcel, ARunWhereEveryRowFailsSaysNothingWasImported)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    ASSERT_TRUE(LogInAdmin(f));
    QTemporaryDir dir;
    const QString path = writeXlsx(dir, {{QStringLiteral("人员姓名"), QStringLiteral("备注")},
                                         {QString(), QStringLiteral("无名")},
                                         {QString(), QStringLiteral("也无名")}});
    auto window = openWindow(false);
    ASSERT_TRUE(window->OpenWorkbook(path));
    window->btnFieldMatchClick();
    EXPECT_EQ(runImport(window.get()), QStringList{QStringLiteral("数据导入失败：没有导入任何数据，每一行的原因见“导入情况”。")});
    EXPECT_FALSE(window->Imported);
    EXPECT_EQ(results(window.get()),
              (QStringList{QStringLiteral("导入失败，必填字段为空！"), QStringLiteral("导入失败，必填字段为空！")}));
}

// The second customer is refused for its missing name and must not use up a number, so the two
// imported ones get 1 and 2 without a gap.
TEST(ImportExcel, CustomersGetNumbersFromTheFirstAndTheRequiredTestIsASubstringTest)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedCustomerLabels(f);
    // Automatic numbering is switched on in the account before the login, so the client reads the
    // parameter with its new value.
    f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = 'true' WHERE SYSPARAMNAME = '客户编码自动生成'"));
    ASSERT_TRUE(LogInAdmin(f));
    DM->dtClientInfo->close();
    DM->dtClientInfo->open();
    auto window = openWindow(true);
    ASSERT_TRUE(window->OpenWorkbook(fixture("customers.xls")));
    window->btnFieldMatchClick();
    // The whole list is compared, order included. Fields of the target that found no sheet column
    // leave no pair, so three headings give exactly three pairs.
    EXPECT_EQ(window->MappingPairs(), (QList<std::pair<QString, QString>>{{QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称")},
                                                                          {QStringLiteral("CABBR"), QStringLiteral("客户简称")},
                                                                          {QStringLiteral("CONTACTPHONE"), QStringLiteral("联系电话")}}));
    const QStringList boxes = runImport(window.get());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("数据导入成功！共成功导入数据 2条。")});
    // "名称" is part of the required "客户名称": the row without a 名称 fails.
    EXPECT_EQ(results(window.get()),
              (QStringList{QStringLiteral("甲公司"), QStringLiteral("导入失败，必填字段为空！"), QStringLiteral("丙公司")}));
    // The numbers are padded to twelve digits. The initials are made from the name, since no sheet
    // column is mapped to them: 甲公司 gives JGS and 丙公司 gives BGS. The last value is the id of the
    // logged-in administrator.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CLIENTNO, CLIENTNAME, CLIENTPYM, CTYPE, CREATEUSER FROM CLIENTINFO ORDER BY CLIENTNO")),
              (QStringList{QStringLiteral("000000000001|甲公司|JGS|0|1"), QStringLiteral("000000000002|丙公司|BGS|0|1")}));
}

// Two windows are used one after the other on the same account. The first is destroyed at the end
// of its block, so what the second shows can come only from what was stored.
TEST(ImportExcel, TheSchemeIsSavedAndReadAgainAndItsProblemsAreNamed)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    ASSERT_TRUE(LogInAdmin(f));
    {
        auto window = openWindow(false);
        // The mapping rows are there before a workbook is chosen, because they describe the fields
        // of the target and not the sheet.
        ASSERT_GT(window->DtImportField->rowCount(), 0);
        {
            // Before matching the required name has no column.
            ModalDriver<QWidget> driver;
            // A refused save returns false and puts the problems in a single box: a fixed heading
            // followed by a line for the field. The test therefore checks the start and the
            // contents separately.
            EXPECT_FALSE(window->btnSaveSchemeClick());
            ASSERT_EQ(driver.warnings.size(), 1);
            EXPECT_TRUE(driver.warnings[0].startsWith(QStringLiteral("数据项对应关系存在问题，请检查后再保存！存在的问题如下：")));
            EXPECT_TRUE(driver.warnings[0].contains(QStringLiteral("【人员姓名】为必填数据项，请设置对应的Excel数据项")));
        }
        ASSERT_TRUE(window->OpenWorkbook(fixture("employees.xls")));
        window->btnFieldMatchClick();
        // The option is ticked by default, so it is unticked before saving. A window that ignored
        // the stored scheme would come up ticked and fail the check below.
        window->cxCheckBox1->setChecked(false);
        EXPECT_TRUE(window->btnSaveSchemeClick());
        EXPECT_TRUE(NoticeShown(QStringLiteral("数据项匹配方案已保存！")));
    }
    auto again = openWindow(false);
    EXPECT_FALSE(again->cxCheckBox1->isChecked());
    EXPECT_TRUE(again->cxCheckBox2->isChecked());
    // No workbook has been opened in this second window; its column names come from the saved
    // scheme, again after an empty first entry.
    EXPECT_EQ(again->SheetColumns.mid(0, 3), (QStringList{QString(), QStringLiteral("人员姓名"), QStringLiteral("人员编码")}));
    EXPECT_TRUE(again->MappingPairs().contains({QStringLiteral("USERNAME"), QStringLiteral("人员姓名")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM IMPORTSCHEME WHERE FORMNO = '1012'")), QStringList{QStringLiteral("1")});
}

// The mapping grid shows "是否必填" as a check box the user cannot tick there
// (the context menu sets and clears the mark); an older workbook whose texts
// are GBK maps by its Chinese column names and imports them as written.
TEST(ImportExcel, TheRequiredMarkIsACheckBoxAndAnOlderGbkWorkbookMapsAndImports)
{
    // The order of the steps matters: marks are changed and put back first, and the import runs at
    // the end in the same window with the marks as they then stand.
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    ASSERT_TRUE(LogInAdmin(f));
    auto window = openWindow(false);
    zelkor::client::EditGrid *grid = window->cxGrid1DBTableView1;
    QAbstractItemModel *model = grid->model();
    ASSERT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("是否必填"));
    // Finds a row by its caption in column 2; column 1 holds the required mark. It gives -1 when
    // no row has the caption, so the results are checked before they are used as row numbers.
    const auto rowOf = [&](const QString &caption) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 2).data().toString() == caption)
                return r;
        return -1;
    };
    const int name = rowOf(QStringLiteral("人员姓名"));
    const int phone = rowOf(QStringLiteral("联系电话"));
    ASSERT_GE(name, 0);
    ASSERT_GE(phone, 0);
    // 毕业院校 is not among the five labels seeded above, so its caption has to come from another
    // source than the grid configuration.
    EXPECT_GE(rowOf(QStringLiteral("毕业院校")), 0) << "a field the configuration does not name reads in Chinese";
    // The mark is read from the model at each call, so later checks see the present state and not
    // a copy taken here.
    const auto mark = [&](int row) { return model->index(row, 1).data(Qt::CheckStateRole); };
    EXPECT_EQ(mark(name), QVariant(Qt::Checked));
    EXPECT_EQ(mark(phone), QVariant(Qt::Unchecked));
    EXPECT_EQ(model->index(name, 1).data(Qt::DisplayRole).toString(), QString()) << "no 0 or 1 beside the box";

    // A click on the box changes nothing: the grid's column is read-only.
    EXPECT_FALSE(model->flags(model->index(phone, 1)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
    // The row may be outside the visible part of the grid. It is scrolled into view first, because
    // the clicks are sent to viewport coordinates taken from the cell's rectangle.
    grid->scrollTo(model->index(phone, 1));
    const QRect cell = grid->visualRect(model->index(phone, 1));
    // Two places are clicked, the middle of the cell and ten pixels from its left edge, so the
    // test does not depend on where in the cell the box is drawn.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    EXPECT_EQ(mark(phone), QVariant(Qt::Unchecked));

    // The context menu's mark shows at once and is stored.
    ASSERT_TRUE(grid->gridModel()->moveTo(phone));
    // SetRequired takes no row: it works on the current one, which the moveTo above has set to the
    // phone's row.
    window->SetRequired(true);
    EXPECT_EQ(mark(phone), QVariant(Qt::Checked));
    // The mark is read back from the account although no scheme was saved, so the change of the
    // mark itself has to store it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CHECKNOTNULL FROM IMPORTFIELD WHERE FIELDNAME = 'CONTACTPHONE'")),
              QStringList{QStringLiteral("1")});
    // The mark is taken off again before the run, since a required phone would make any row
    // without one fail.
    window->SetRequired(false);
    EXPECT_EQ(mark(phone), QVariant(Qt::Unchecked));

    // Excel 95, GBK: the sheet's names match the captions; the rows import as Chinese.
    ASSERT_TRUE(window->OpenWorkbook(fixture("biff5-gbk.xls")));
    // The sheet's own name also has to be decoded from GBK, as it appears in the sheet list.
    EXPECT_EQ(window->cbExcelSheet->currentText(), QStringLiteral("员工"));
    EXPECT_EQ(window->SheetColumns,
              (QStringList{QString(), QStringLiteral("人员姓名"), QStringLiteral("部门名称"), QStringLiteral("联系电话")}));
    window->btnFieldMatchClick();
    EXPECT_TRUE(window->MappingPairs().contains({QStringLiteral("USERNAME"), QStringLiteral("人员姓名")}));
    EXPECT_TRUE(window->MappingPairs().contains({QStringLiteral("DEPTNAME"), QStringLiteral("部门名称")}));
    EXPECT_EQ(runImport(window.get()), QStringList{QStringLiteral("数据导入成功！共成功导入数据 2条。")});
    // The inner join drops an employee without a valid department, so a lost department shows up
    // as a missing row. Ordering by id gives the order in which the rows were imported.
    EXPECT_EQ(Rows(QStringLiteral("SELECT U.USERNAME, D.DEPTNAME FROM USERINFO U JOIN DEPTINFO D ON D.DEPTID = U.USERDEPT "
                                  "WHERE U.USERNAME IN ('张小明', '欧阳锋') ORDER BY U.USERID")),
              (QStringList{QStringLiteral("张小明|研发部"), QStringLiteral("欧阳锋|销售部")}));
}

// Both openers reach the import through the form registry, each with its
// own request: the window opens on that target.
TEST(ImportExcel, TheRegistryOpensTheImportForTheEmployeeAndTheCustomerList)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(LogInAdmin(f));
    // The registration has to come before RunModal, which finds the window by its class name.
    zelkor::client::RegisterEmployeeWindows();
    // The two lists name the same things differently. The employee list passes the form number as
    // the kind, with TargetTable and CaptionText; the customer list leaves the kind empty and
    // passes formNo, tableName and title. Both forms must end in the same fields of the window.
    const struct {
        const char *name;
        QString kind;
        QVariantMap extra;
        QString formNo, table, caption;
    } cases[] = {
        {"employee list", QStringLiteral("1012"),
         {{QStringLiteral("TargetTable"), QStringLiteral("USERINFO")},
          {QStringLiteral("CaptionText"), QStringLiteral("从Excle文件导入人员信息资料")}},
         QStringLiteral("1012"), QStringLiteral("USERINFO"), QStringLiteral("从Excle文件导入人员信息资料")},
        {"customer list", QString(),
         {{QStringLiteral("formNo"), QStringLiteral("2001")}, {QStringLiteral("tableName"), QStringLiteral("CLIENTINFO")},
          {QStringLiteral("title"), QStringLiteral("从Excle文件导入客户信息资料")}, {QStringLiteral("openTable"), true}},
         QStringLiteral("2001"), QStringLiteral("CLIENTINFO"), QStringLiteral("从Excle文件导入客户信息资料")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zelkor::client::WindowRequest request;
        request.kind = c.kind;
        request.extra = c.extra;
        // These copies are taken inside the callback because the window exists only while RunModal
        // is running.
        QString formNo, table, caption;
        bool saves = false;
        ModalDriver<TFrmImportExcel> driver([&](TFrmImportExcel *window) {
            formNo = window->TargetFormNo;
            table = window->TargetTable;
            caption = window->lbCaption->text();
            saves = window->SaveOnFinish;
            window->btnClose->click();
        });
        // The call returns once the callback has pressed the close button. The result is optional,
        // so it is checked before it is dereferenced.
        const auto result = zelkor::client::FormRegistry::RunModal(QStringLiteral("TFrmImportExcel"), nullptr, request);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, int(QDialog::Rejected)) << "nothing imported";
        EXPECT_EQ(formNo, c.formNo);
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(caption, c.caption);
        EXPECT_TRUE(saves);
    }
}

// The file is exported once and its lines examined, then four files are read into the same window
// in turn. Reading must recognise the encoding by itself, as no call names one.
TEST(ImportExcel, TheMappingFileIsWrittenInUtf8AndReadInUtf8OrGb18030)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    ASSERT_TRUE(LogInAdmin(f));
    auto window = openWindow(false);
    ASSERT_TRUE(window->OpenWorkbook(fixture("employees.xls")));
    window->btnFieldMatchClick();
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("map.txt"));
    {
        ModalDriver<QWidget> driver;
        ASSERT_TRUE(window->ExportMappingFile(exported));
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("数据项对应关系配置导出成功！")});
    }
    QFile in(exported);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The file was opened without text mode, so the line ends arrive as they were written and the
    // \r\n in the checks below is really tested.
    const QString text = QString::fromUtf8(in.readAll());
    // A line holds the field, its caption and its sheet column, separated by equals signs. A field
    // without a sheet column has 0 in the third place, as the USERQQ line shows.
    EXPECT_TRUE(text.contains(QStringLiteral("USERNAME=人员姓名=人员姓名\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("USERQQ=QQ=0\r\n"))) << "an unconfigured field carries the caption the windows give it";

    // The order of the cases counts, because the window keeps what it has read: the last file
    // holds no usable line, so the caption 姓名丙 of the third must still stand. That last file
    // contains a zero byte and needs its length given: 26 bytes are spelled out, and the 27th is
    // the literal's closing zero.
    const struct {
        const char *name;
        QByteArray bytes;
        QString caption;
    } cases[] = {
        {"UTF-8", QStringLiteral("USERNAME=姓名甲=人员姓名\r\n").toUtf8(), QStringLiteral("姓名甲")},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + QStringLiteral("USERNAME=姓名乙=0\n").toUtf8(), QStringLiteral("姓名乙")},
        {"GB18030", zelkor::ToGb18030(QStringLiteral("USERNAME=姓名丙=1\r\n")), QStringLiteral("姓名丙")},
        {"garbage", QByteArray("\xFF\xFE\x00garbage without equals\n", 27), QStringLiteral("姓名丙")},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        QFile out(dir.filePath(QStringLiteral("in.txt")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(each.bytes);
        // Closing flushes the bytes to disk before the window opens the same file by name.
        out.close();
        ModalDriver<QWidget> driver;
        // Reading reports success for the unusable file too; its lines are passed over and the
        // mapping stays as it was.
        EXPECT_TRUE(window->ImportMappingFile(out.fileName()));
        ASSERT_TRUE(window->DtImportField->locate({QStringLiteral("FIELDNAME")}, {QStringLiteral("USERNAME")}));
        EXPECT_EQ(window->DtImportField->value(QStringLiteral("FIELDCNAME")).toString(), each.caption);
        // The third part of the lines is 人员姓名, 0 and 1 in turn, yet the sheet column stays the one
        // matched earlier. Reading a file changes the caption and leaves the column alone.
        EXPECT_EQ(window->DtImportField->value(QStringLiteral("EXCELCOLUMN")).toString(), QStringLiteral("人员姓名"));
    }
    // The caption is in the account without a press on the save button, so reading the file stores
    // it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT FIELDCNAME FROM IMPORTFIELD WHERE FIELDNAME = 'USERNAME'")),
              QStringList{QStringLiteral("姓名丙")});
}

// The deletion is made in the preview's table, and the run then works from that same table. Of
// three records two are left to import.
TEST(ImportExcel, ThePreviewEditsAndDeletesSheetRowsInMemoryOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    ASSERT_TRUE(LogInAdmin(f));
    auto window = openWindow(false);
    {
        ModalDriver<QWidget> driver;
        // With no workbook loaded there is nothing to preview, so the button answers with a box
        // that the driver has to close.
        window->btnViewExcel->click();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("请先选择要导入的Excel文件！")});
    }
    ASSERT_TRUE(window->OpenWorkbook(fixture("employees.xls")));
    EXPECT_TRUE(NoticeShown(QStringLiteral("Excle文件中共有 3 条记录\r\n点击“预览数据”按钮可以查看和临时修改删除数据。")));
    window->btnViewExcel->click();
    EXPECT_TRUE(window->P_Grid2->isVisible());
    EXPECT_FALSE(window->P_Grid1->isVisible());
    // Rows are counted from 0 without the heading, so row 1 is the second record, the one whose
    // name begins with 李. The delete button works on the current row.
    window->AdoExcel->setCurrentRow(1);
    window->btnDelete->click();
    // Leaving the preview brings the mapping panel back, where the matching and the run go on.
    window->btnCloseExcel->click();
    EXPECT_TRUE(window->P_Grid1->isVisible());
    window->btnFieldMatchClick();
    EXPECT_EQ(runImport(window.get()), QStringList{QStringLiteral("数据导入成功！共成功导入数据 2条。")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERNAME LIKE '李%'")), QStringList{QStringLiteral("0")});
    QFile workbook(fixture("employees.xls"));
    EXPECT_TRUE(workbook.exists()) << "the workbook itself is never written";
}

// Goes through the ways to have nothing to import: no file chosen, a file that is no workbook, a
// workbook without text, and an empty sheet in a good workbook. They differ in the box shown, and
// none may reach the confirming question.
TEST(ImportExcel, BadWorkbooksAndSheetsAreToldAndNothingRuns)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    ASSERT_TRUE(LogInAdmin(f));
    QTemporaryDir dir;
    QFile garbage(dir.filePath(QStringLiteral("bad.xls")));
    garbage.open(QIODevice::WriteOnly);
    garbage.write("not a workbook");
    garbage.close();
    auto window = openWindow(false);
    {
        ModalDriver<QWidget> driver;
        window->btnImportClick();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("请先选择要导入的Excel数据文件！")});
    }
    {
        ModalDriver<QWidget> driver;
        // The box starts with a fixed sentence followed by details of the failure, so the check
        // below covers the beginning alone.
        EXPECT_FALSE(window->OpenWorkbook(garbage.fileName()));
        ASSERT_EQ(driver.warnings.size(), 1);
        EXPECT_TRUE(driver.warnings[0].startsWith(QStringLiteral("加载Excel文件数据出错，请检查Excel文件中数据格式是否正确！\r  ")));
    }
    const QString numbersOnly = dir.filePath(QStringLiteral("numbers.xlsx"));
    {
        lxw_workbook *book = workbook_new(numbersOnly.toUtf8().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        // The sheet's single cell is a number in the second line, with no text above it. The file
        // opens as a workbook but offers no column name, and so gets another message than the
        // unreadable file.
        worksheet_write_number(sheet, 1, 0, 1, nullptr);
        workbook_close(book);
    }
    {
        ModalDriver<QWidget> driver;
        EXPECT_FALSE(window->OpenWorkbook(numbersOnly));
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("打开Excel文件错误，请检查Excel文件是否可以正常打开！")});
    }
    {
        ModalDriver<QWidget> driver;
        ASSERT_TRUE(window->OpenWorkbook(fixture("employees.xls")));
        // The workbook was accepted just before, but choosing this sheet fails and leaves nothing
        // ready to import. The press that follows is therefore answered as if no file had been
        // chosen.
        EXPECT_FALSE(window->OpenSheet(QStringLiteral("空表"))) << "a sheet without a text column";
        window->btnImportClick();
        EXPECT_TRUE(driver.questions.isEmpty());
        // The two boxes come in the order of the calls: the sheet that could not be used, then the
        // refused run. Opening the good workbook adds none.
        EXPECT_EQ(driver.warnings, (QStringList{QStringLiteral("打开Excel文件错误，请检查Excel文件是否可以正常打开！"),
                                                QStringLiteral("请先选择要导入的Excel数据文件！")}));
    }
}

// Chooses the workbook in the window's file dialog, as a person types its path there.
void chooseWorkbook(TFrmImportExcel *window, const QString &path)
{
    // The name field is looked up by the object name Qt gives it in its own file dialog, so that
    // dialog must be in use and not the system's. Accept is protected in QFileDialog, hence the
    // call by name through the meta-object.
    ModalDriver<QFileDialog> driver([path](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The click returns after the dialog has been accepted, so the workbook is already loaded when
    // the helper ends.
    window->btnSelect->click();
    EXPECT_EQ(driver.windows, 1);
}

// 开始导入 pressed and its question answered; the boxes that followed.
QStringList pressImport(TFrmImportExcel *window)
{
    // The run is started through the button itself. If the button were disabled, the click would
    // do nothing, no question would be recorded and the expectation would fail.
    ModalDriver<QWidget> driver;
    window->btnImport->click();
    EXPECT_EQ(driver.questions, QStringList{QStringLiteral("确认开始导入EXCEL数据吗？")});
    return driver.warnings;
}

// The mapping row of a caption: the grid's row chosen with a click on its 数据项名称.
int chooseMappingRow(TFrmImportExcel *window, const QString &caption)
{
    // The first row with the caption is scrolled into view and then clicked, which makes it the
    // current row that the context menu works on. Without such a row the result is -1 and nothing
    // is clicked.
    zelkor::client::EditGrid *grid = window->cxGrid1DBTableView1;
    QAbstractItemModel *model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 2).data().toString() != caption)
            continue;
        grid->scrollTo(model->index(r, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(r, 2)).center());
        return r;
    }
    return -1;
}

// The caption must match the action's text exactly. When no action has it the result is null, so
// callers that trigger the result directly need the exact text.
QAction *menuItem(TFrmImportExcel *window, const QString &caption)
{
    for (QAction *action : window->PopupMenu1->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// On a fresh account nothing configures the employee columns: the name is
// still required, since USERINFO.USERNAME is NOT NULL and the employee card
// requires it, whatever the scheme or the options say. A blank line of the
// sheet is no record, and a value cut to its column's size says so.
TEST(ImportExcel, TheNameTheTableAndTheCardRequireIsRequiredBlankLinesAreSkippedAndCutsAreSaid)
{
    const QString longName = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑");  // 22 characters
    // Both cases expect the same outcome. Unticking the option must not let a nameless row in,
    // because the name is required by the table and not by a choice of the user.
    const struct {
        const char *name;
        bool untickOption;  // "必填数据项为空，则该行记录不导入" unticked before the run
    } cases[] = {{"the options as the scheme has them", false}, {"the required-empty option unticked", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The account is new for each case and gets no labels, so neither a stored scheme nor a
        // configured mark can be the reason the name is required.
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(LogInAdmin(f));
        QTemporaryDir dir;
        // Seven lines follow the heading. The first, sixth and seventh are imported, the second
        // and third are blank, and the fourth and fifth have a number but no name. That gives
        // three imports and two refusals.
        const QString path = writeXlsx(dir, {{QStringLiteral("人员姓名"), QStringLiteral("人员编码"), QStringLiteral("联系电话")},
                                             {QStringLiteral("甲一"), QStringLiteral("j1"), QStringLiteral("1301")},
                                             {},  // an empty line
                                             {QStringLiteral("  "), QString(), QStringLiteral(" ")},
                                             {QString(), QStringLiteral("n4"), QStringLiteral("1304")},
                                             {QStringLiteral(" "), QStringLiteral("n5"), QString()},
                                             {longName, QStringLiteral("c6"), QString()},
                                             {QStringLiteral("乙七"), QString(), QString()}});
        auto window = openWindow(false);
        QAbstractItemModel *model = window->cxGrid1DBTableView1->model();
        // The click also makes the name's row current, and both menu commands below work on that
        // row.
        const int nameRow = chooseMappingRow(window.get(), QStringLiteral("人员姓名"));
        ASSERT_GE(nameRow, 0);
        EXPECT_EQ(model->index(nameRow, 1).data(Qt::CheckStateRole), QVariant(Qt::Checked)) << "shown required";
        {
            // The person cannot take the mark away, nor the row.
            ModalDriver<QWidget> driver;
            menuItem(window.get(), QStringLiteral("取消必填标志"))->trigger();
            menuItem(window.get(), QStringLiteral("删除当前数据项"))->trigger();
            EXPECT_EQ(driver.warnings, (QStringList{QStringLiteral("【人员姓名】为必填数据项，不能取消必填标志！"),
                                                    QStringLiteral("【人员姓名】为必填数据项，不能删除！")}));
        }
        EXPECT_EQ(model->index(nameRow, 1).data(Qt::CheckStateRole), QVariant(Qt::Checked));
        // The refusal is checked in the account as well as in the grid, since the menu normally
        // stores a changed mark at once.
        EXPECT_EQ(Rows(QStringLiteral("SELECT CHECKNOTNULL FROM IMPORTFIELD WHERE FIELDNAME = 'USERNAME'")),
                  QStringList{QStringLiteral("1")});

        chooseWorkbook(window.get(), path);
        ASSERT_EQ(window->edtFile->text(), path);
        window->btnFieldMatch->click();
        if (c.untickOption) {
            // The options are out of sight until the link label is clicked. The click lands eight
            // pixels from its left edge at half its height, and the check box must then be visible
            // before it can be used.
            const QLabel *link = window->lbParam;
            QTest::mouseClick(const_cast<QLabel *>(link), Qt::LeftButton, {}, QPoint(8, link->height() / 2));
            ASSERT_TRUE(window->cxCheckBox2->isVisible());
            window->cxCheckBox2->click();
            ASSERT_FALSE(window->cxCheckBox2->isChecked());
        }
        EXPECT_EQ(pressImport(window.get()), QStringList{QStringLiteral("数据导入成功！共成功导入数据 3条。")});
        // A blank line keeps its first cell as it was: nothing for the missing line and two blanks
        // for the line of blanks. In the fifth line a name of one blank counts as empty, but the
        // number beside it makes the line a record.
        EXPECT_EQ(results(window.get()),
                  (QStringList{QStringLiteral("甲一"), QString(), QStringLiteral("  "),
                               QStringLiteral("导入失败，必填字段为空！"), QStringLiteral("导入失败，必填字段为空！"),
                               QStringLiteral("已导入，【人员姓名】超过20个字符，只导入了前20个字符"), QStringLiteral("乙七")}));
        // The creator's id picks out the rows the logged-in administrator added. The name of 22
        // characters is stored as its first 20, so the last two, 子 and 丑, are lost.
        EXPECT_EQ(Rows(QStringLiteral("SELECT USERNAME FROM USERINFO WHERE CREATEUSERID = 1 ORDER BY USERID")),
                  (QStringList{QStringLiteral("甲一"), longName.left(20), QStringLiteral("乙七")}));
        // NULL, an empty text and a text of blanks all become the same here, so any form of a
        // missing name would be counted.
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE TRIM(COALESCE(USERNAME, '')) = ''")),
                  QStringList{QStringLiteral("0")})
            << "no employee without a name";
    }
}

// The customers' table requires a short name as well: a sheet without one is
// refused before anything runs, whatever the scheme says.
TEST(ImportExcel, ACustomerSheetWithoutTheShortNameTheTableRequiresIsRefused)
{
    // No labels are seeded, so the requirement for the short name cannot come from the grid
    // configuration.
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(LogInAdmin(f));
    QTemporaryDir dir;
    const QString path = writeXlsx(dir, {{QStringLiteral("客户名称"), QStringLiteral("联系电话")},
                                         {QStringLiteral("甲公司"), QStringLiteral("1301")}});
    auto window = openWindow(true);
    chooseWorkbook(window.get(), path);
    window->btnFieldMatch->click();
    // The button is pressed here without pressImport, because that helper expects the confirming
    // question, and the run has to be refused before it is asked.
    ModalDriver<QWidget> driver;
    window->btnImport->click();
    EXPECT_TRUE(driver.questions.isEmpty());
    ASSERT_EQ(driver.warnings.size(), 1);
    EXPECT_TRUE(driver.warnings[0].startsWith(QStringLiteral("数据项对应关系存在问题，请检查后再保存！")));
    EXPECT_TRUE(driver.warnings[0].contains(QStringLiteral("【客户简称】为必填数据项，请设置对应的Excel数据项")))
        << driver.warnings[0].toStdString();
    // The box may list only what is missing. 客户名称 is required too, but the sheet has a column for
    // it.
    EXPECT_FALSE(driver.warnings[0].contains(QStringLiteral("客户名称】为必填"))) << "the name has its column";
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO")), QStringList{QStringLiteral("0")});
}

// A sheet as people keep it: blank lines between the records, one record
// typed twice, some already stored. The count leaves the blank lines out,
// the second of two equal records repeats the first, the imported employees
// are at work; a run that imports nothing says so.
TEST(ImportExcel, BlankLinesAreNoRecordsRepeatsInTheSheetAreRepeatsAndNothingImportedIsNoSuccess)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // The ids 10 and 11 lie below 20000, where the login helper restarts the key sequence. Seeded
    // and imported employees can thus be told apart by id.
    SeedEmployees(f, {{10, QStringLiteral("zw"), QStringLiteral("张伟")}, {11, QStringLiteral("ln"), QStringLiteral("李娜")}});
    ASSERT_TRUE(LogInAdmin(f));
    const QStringList header{QStringLiteral("人员姓名"), QStringLiteral("人员编码"), QStringLiteral("联系电话")};
    // In the first case nine lines less two blank ones make seven records. The second 甲一 has the
    // same name and number as the first and is refused although its phone differs, and 张伟 is
    // stored already, which leaves five. The second 乙二 has the number y2x instead of y2, so it is
    // no repeat and is imported.
    const struct {
        const char *name;
        QList<QStringList> rows;
        QString count, box;
        QStringList results, stored;
    } cases[] = {
        {"seven records, two blank lines",
         {header,
          {QStringLiteral("甲一"), QStringLiteral("j1"), QStringLiteral("1301")},
          {},
          {QStringLiteral("乙二"), QStringLiteral("y2"), QString()},
          {QStringLiteral("甲一"), QStringLiteral("j1"), QStringLiteral("1309")},
          {QStringLiteral("张伟"), QStringLiteral("zw"), QString()},
          {QStringLiteral(" "), QString(), QString()},
          {QStringLiteral("丙三"), QStringLiteral("b3"), QString()},
          {QStringLiteral("丁四"), QStringLiteral("d4"), QString()},
          {QStringLiteral("乙二"), QStringLiteral("y2x"), QString()}},
         QStringLiteral("7"),
         QStringLiteral("数据导入成功！共成功导入数据 5条。"),
         {QStringLiteral("甲一"), QString(), QStringLiteral("乙二"), QStringLiteral("导入失败，数据内容重复"),
          QStringLiteral("导入失败，数据内容重复"), QStringLiteral(" "), QStringLiteral("丙三"), QStringLiteral("丁四"),
          QStringLiteral("乙二")},
         {QStringLiteral("甲一|j1|1"), QStringLiteral("乙二|y2|1"), QStringLiteral("丙三|b3|1"), QStringLiteral("丁四|d4|1"),
          QStringLiteral("乙二|y2x|1")}},
        {"every record stored already",
         {header, {QStringLiteral("张伟"), QStringLiteral("zw"), QString()}, {}, {QStringLiteral("李娜"), QStringLiteral("ln"), QString()}},
         QStringLiteral("2"),
         QStringLiteral("数据导入失败：没有导入任何数据，每一行的原因见“导入情况”。"),
         {QStringLiteral("导入失败，数据内容重复"), QString(), QStringLiteral("导入失败，数据内容重复")},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one account. The delete removes what the previous case imported and
        // keeps the two seeded employees, which the second case needs as its repeats.
        f.execOnAccount(QStringLiteral("DELETE FROM USERINFO WHERE USERID >= 20000"));
        QTemporaryDir dir;
        const QString path = writeXlsx(dir, c.rows);
        auto window = openWindow(false);
        ASSERT_TRUE(window->cxCheckBox1->isChecked()) << "重复记录不导入";
        chooseWorkbook(window.get(), path);
        EXPECT_TRUE(NoticeShown(QStringLiteral("Excle文件中共有 %1 条记录\r\n点击“预览数据”按钮可以查看和临时修改删除数据。").arg(c.count)));
        window->btnFieldMatch->click();
        EXPECT_EQ(pressImport(window.get()), QStringList{c.box});
        // The window reports an import exactly when the case expects stored rows, so the second
        // case must leave the flag false.
        EXPECT_EQ(window->Imported, !c.stored.isEmpty());
        EXPECT_EQ(results(window.get()), c.results);
        EXPECT_EQ(Rows(QStringLiteral("SELECT USERNAME, USERNO, USERSTATE FROM USERINFO WHERE USERID >= 20000 ORDER BY USERID")),
                  c.stored);
    }
}

// A customer sheet that carries its own 客户编码: with automatic numbering the
// numbers are the system's, and the result says which sheet numbers were not
// kept (in the box and in each row's 导入情况); without it the sheet's stand.
TEST(ImportExcel, AutomaticNumberingThatReplacesTheSheetsCustomerNumbersSaysSo)
{
    // The third customer's number is the very one automatic numbering gives to the third record,
    // and the second customer has none. Neither loses a number of its own, so neither should be
    // reported as changed.
    const QList<QStringList> sheet = {
        {QStringLiteral("客户名称"), QStringLiteral("客户简称"), QStringLiteral("客户编码")},
        {QStringLiteral("甲公司"), QStringLiteral("甲"), QStringLiteral("A001")},
        {QStringLiteral("乙公司"), QStringLiteral("乙"), QString()},
        {QStringLiteral("丙公司"), QStringLiteral("丙"), QStringLiteral("000000000003")},
        {QStringLiteral("丁公司"), QStringLiteral("丁"), QStringLiteral("A004")}};
    // With automatic numbering A001 becomes 1 and A004 becomes 4, padded to twelve digits, which
    // are the two changes the box counts. With it off the sheet's numbers are stored as they are,
    // and 乙公司, which has none, gets ygs, the initials of its name.
    const struct {
        const char *name;
        const char *autoNumber;
        QString box;
        QStringList results, stored;
    } cases[] = {
        {"numbered automatically", "true",
         QStringLiteral("数据导入成功！共成功导入数据 4条。\n\n系统参数“客户编码自动生成”已开启，\n其中2条记录的客户编码已改为系统自动编号，\n"
                        "Excel中的原编码见“导入情况”。"),
         {QStringLiteral("已导入，【客户编码】“A001”已按自动编号改为“000000000001”"), QStringLiteral("乙公司"),
          QStringLiteral("丙公司"), QStringLiteral("已导入，【客户编码】“A004”已按自动编号改为“000000000004”")},
         {QStringLiteral("000000000001|甲公司"), QStringLiteral("000000000002|乙公司"), QStringLiteral("000000000003|丙公司"),
          QStringLiteral("000000000004|丁公司")}},
        {"the sheet's numbers", "false", QStringLiteral("数据导入成功！共成功导入数据 4条。"),
         {QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("丙公司"), QStringLiteral("丁公司")},
         {QStringLiteral("000000000003|丙公司"), QStringLiteral("A001|甲公司"), QStringLiteral("A004|丁公司"),
          QStringLiteral("ygs|乙公司")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        // The parameter is written before the login, so the client works with the value of this
        // case.
        f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '%1' WHERE SYSPARAMNAME = '客户编码自动生成'")
                            .arg(QLatin1String(c.autoNumber)));
        ASSERT_TRUE(LogInAdmin(f));
        QTemporaryDir dir;
        const QString path = writeXlsx(dir, sheet);
        auto window = openWindow(true);
        chooseWorkbook(window.get(), path);
        window->btnFieldMatch->click();
        // This makes sure the sheet's number column takes part in the import. Without that pair no
        // sheet number would be there to replace or to keep.
        ASSERT_TRUE(window->MappingPairs().contains({QStringLiteral("CLIENTNO"), QStringLiteral("客户编码")}));
        EXPECT_EQ(pressImport(window.get()), QStringList{c.box});
        EXPECT_EQ(results(window.get()), c.results);
        // The result column shows its words whole.
        const QFontMetrics metrics(window->cxGrid2DBTableView1->font());
        // The column must be wider than the longest text drawn in the grid's font. The notes on
        // changed numbers are much longer than a plain name, so a fixed width would cut them.
        for (const QString &result : c.results)
            EXPECT_GT(window->cxGrid2DBTableView1->columnWidth(0), metrics.horizontalAdvance(result)) << result.toStdString();
        // The numbers are sorted as text: digits come before capital letters and capitals before
        // small ones, so 丙公司 is first and 乙公司 last in the second case.
        EXPECT_EQ(Rows(QStringLiteral("SELECT CLIENTNO, CLIENTNAME FROM CLIENTINFO ORDER BY CLIENTNO")), c.stored);
    }
}

// The connection lost before 开始导入: nothing is saved, and every record
// headed for the table says in 导入情况 that it was not imported, and why.
TEST(ImportExcel, AnImportAfterTheConnectionWasLostSaysForEachRowThatItWasNotImported)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(LogInAdmin(f));
    QTemporaryDir dir;
    const QString path = writeXlsx(dir, {{QStringLiteral("人员姓名"), QStringLiteral("人员编码")},
                                         {QStringLiteral("甲一"), QStringLiteral("j1")},
                                         {QString(), QStringLiteral("j2")},
                                         {QStringLiteral("丙三"), QStringLiteral("b3")}});
    auto window = openWindow(false);
    chooseWorkbook(window.get(), path);
    window->btnFieldMatch->click();
    // The workbook is loaded and matched while the connection still stands, so the loss meets the
    // run itself and not the preparation.
    f.server().core().stopPorts();
    // The client notices the loss a little later than the server stops. Without the wait the run
    // could start while the connection still counted as alive.
    ASSERT_TRUE(ClientFixture::waitFor([] { return DM->Disconnected(); }));
    const QStringList boxes = pressImport(window.get());
    for (const QString &box : boxes)
        EXPECT_FALSE(box.startsWith(QStringLiteral("数据导入成功"))) << box.toStdString();
    EXPECT_FALSE(window->Imported);
    const QStringList shown = results(window.get());
    ASSERT_EQ(shown.size(), 3);
    // Rows 0 and 2 are complete and fail because of the connection. Row 1 has no name, so it keeps
    // the reason it would have had anyway.
    for (int row : {0, 2}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(shown[row].startsWith(QStringLiteral("导入失败，"))) << shown[row].toStdString();
        // A text longer than the fixed beginning proves that a reason follows it, without tying
        // the test to the wording.
        EXPECT_GT(shown[row].size(), QStringLiteral("导入失败，").size()) << "the reason follows";
        // A Latin letter would point to an untranslated error text from a lower layer.
        EXPECT_FALSE(shown[row].contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << "in Chinese: " << shown[row].toStdString();
    }
    EXPECT_EQ(shown[1], QStringLiteral("导入失败，必填字段为空！"));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("请查看数据导入情况："));
    // The client's channel is gone: the database is read directly.
    zelkor::db::Attachment direct = zelkor::db::Attachment::open(f.accountParams());
    // Reading needs a transaction of its own on the direct attachment; the statement is prepared
    // and the cursor opened within it.
    zelkor::db::Transaction read = direct.begin();
    zelkor::db::Statement count = direct.prepare(
        read, QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERNAME IN ('甲一', '丙三')"), QStringLiteral("count"));
    zelkor::db::ResultSet rows = count.openCursor(read);
    // The row can be read only after a fetch. A COUNT query gives one row even when nothing
    // matches, so a failed fetch means the query itself did not work.
    ASSERT_TRUE(rows.fetch());
    EXPECT_EQ(rows.row().integer(0), 0) << "nothing saved";
    // The cursor is closed before the commit that ends its transaction.
    rows.close();
    read.commit();
}

// Every row of the mapping grid reads as the windows call its field, for
// employees and for customers: no row shows the field's own name.
TEST(ImportExcel, EveryMappingRowHasItsCaption)
{
    // No labels are seeded, so the captions have to come from what the window knows about the
    // fields without any configuration.
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(LogInAdmin(f));
    for (const bool customers : {false, true}) {
        SCOPED_TRACE(customers ? "customers" : "employees");
        auto window = openWindow(customers);
        QAbstractItemModel *model = window->cxGrid1DBTableView1->model();
        MemTable *rows = window->DtImportField;
        ASSERT_GT(model->rowCount(), 0);
        QHash<QString, QString> captions;  // by field
        for (int r = 0; r < model->rowCount(); ++r) {
            // Moving the grid to row r also moves the current record of the table below it. The
            // field name read from the table and the caption read from the grid then belong to the
            // same row.
            ASSERT_TRUE(window->cxGrid1DBTableView1->gridModel()->moveTo(r));
            captions.insert(rows->value(QStringLiteral("FIELDNAME")).toString(), model->index(r, 2).data().toString());
        }
        for (auto at = captions.cbegin(); at != captions.cend(); ++at) {
            EXPECT_FALSE(at.value().isEmpty()) << at.key().toStdString();
            // Upper and lower case are ignored, so a field name merely written in another case
            // does not pass as a caption.
            EXPECT_NE(at.value().toUpper(), at.key().toUpper()) << "a caption of its own";
        }
        if (customers)
            EXPECT_EQ(captions.value(QStringLiteral("REGIONNAME")), QStringLiteral("地区名称"));
    }
}

// The departments a run names are saved with its rows: a run cut off by the
// server going away half-way stores neither, not even the department its
// first row made.
TEST(ImportExcel, ARunCutOffHalfWayLeavesNoDepartmentBehind)
{
    // The import and the cut share one thread. The run has to let events through for its progress
    // window, and the timer uses those moments to stop the server.
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    ASSERT_TRUE(LogInAdmin(f));
    QTemporaryDir dir;
    // All three rows name the same new department, so it is already made for the first row when
    // the cut comes.
    const QString path = writeXlsx(dir, {{QStringLiteral("人员姓名"), QStringLiteral("部门名称")},
                                         {QStringLiteral("甲一"), QStringLiteral("杀测部")},
                                         {QStringLiteral("乙二"), QStringLiteral("杀测部")},
                                         {QStringLiteral("丙三"), QStringLiteral("杀测部")}});
    auto window = openWindow(false);
    chooseWorkbook(window.get(), path);
    window->btnFieldMatch->click();
    // The server goes away once the first row is through.
    bool stopped = false;
    QTimer cut;
    // The lambda refers to local variables, so the timer must not fire after they are gone. Before
    // the run starts there is no progress window, hence the test for null.
    QObject::connect(&cut, &QTimer::timeout, [&] {
        const auto *bar = zelkor::client::TFrmProgressBar::Instance();
        // A value of 1 means the first row has been dealt with. The flag makes sure the ports are
        // stopped once, although the timer goes on firing.
        if (!stopped && bar && bar->cxProgressBar1->value() >= 1) {
            stopped = true;
            f.server().core().stopPorts();
        }
    });
    // An interval of 0 makes the timer fire whenever the event loop has nothing else to do, so the
    // cut follows the first row as closely as possible.
    cut.start(0);
    const QStringList boxes = pressImport(window.get());
    cut.stop();
    // If the run were through before the timer saw the first row, the checks below would be about
    // an uninterrupted import, so the test ends here.
    ASSERT_TRUE(stopped) << "the run ended before the server went away";
    for (const QString &box : boxes)
        EXPECT_FALSE(box.startsWith(QStringLiteral("数据导入成功"))) << box.toStdString();
    EXPECT_FALSE(window->Imported);
    // The client's channel is gone: the database is read directly.
    zelkor::db::Attachment direct = zelkor::db::Attachment::open(f.accountParams());
    zelkor::db::Transaction read = direct.begin();
    // Both counts are read in one transaction, and each cursor is closed before the next statement
    // is prepared.
    for (const char *sql : {"SELECT COUNT(*) FROM DEPTINFO WHERE DEPTNAME = '杀测部'",
                            "SELECT COUNT(*) FROM USERINFO WHERE USERNAME IN ('甲一', '乙二', '丙三')"}) {
        SCOPED_TRACE(sql);
        zelkor::db::Statement count = direct.prepare(read, QString::fromUtf8(sql), QStringLiteral("count"));
        zelkor::db::ResultSet rows = count.openCursor(read);
        ASSERT_TRUE(rows.fetch());
        EXPECT_EQ(rows.row().integer(0), 0) << "nothing of the run is stored";
        rows.close();
    }
    read.commit();
}

// A row without a department stores 0, as the employee card does; a cell
// whose value its field does not take is named in the row's 导入情况 and the
// rest of the row is imported; a row not imported makes no department.
TEST(ImportExcel, NoDepartmentIsZeroAndAValueTheFieldDoesNotTakeIsNamed)
{
    // Of four rows three are imported. The first loses its impossible birth date but keeps the
    // rest, the second has no department, the third shares the first one's department, and the
    // fourth repeats the seeded employee.
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedEmployeeLabels(f);
    SeedEmployees(f, {{10, QStringLiteral("cf"), QStringLiteral("重复者")}});
    ASSERT_TRUE(LogInAdmin(f));
    QTemporaryDir dir;
    // 30 February does not exist, so the text looks like a date and still cannot be stored as one.
    // The last row names a department found nowhere else, which shows whether a refused row leaves
    // one behind.
    const QString path = writeXlsx(dir, {{QStringLiteral("人员姓名"), QStringLiteral("人员编码"), QStringLiteral("部门名称"), QStringLiteral("出生日期")},
                                         {QStringLiteral("甲一"), QStringLiteral("j1"), QStringLiteral("新建部"), QStringLiteral("1990-02-30")},
                                         {QStringLiteral("乙二"), QStringLiteral("y2"), QString(), QStringLiteral("1991-03-04")},
                                         {QStringLiteral("丙三"), QStringLiteral("b3"), QStringLiteral("新建部"), QString()},
                                         {QStringLiteral("重复者"), QStringLiteral("cf"), QStringLiteral("重复部"), QString()}});
    auto window = openWindow(false);
    chooseWorkbook(window.get(), path);
    window->btnFieldMatch->click();
    EXPECT_EQ(pressImport(window.get()), QStringList{QStringLiteral("数据导入成功！共成功导入数据 3条。")});
    // The note quotes the value as it stands in the sheet, so the person can find the cell. The
    // row still counts among the three imported.
    EXPECT_EQ(results(window.get()), (QStringList{QStringLiteral("已导入，【出生日期】的值“1990-02-30”无效，未导入"),
                                                 QStringLiteral("乙二"), QStringLiteral("丙三"),
                                                 QStringLiteral("导入失败，数据内容重复")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DEPTINFO WHERE DEPTNAME = '重复部'")), QStringList{QStringLiteral("0")})
        << "no department for a row that was not imported";
    // The id is given by the run and not known beforehand, so it is read here and built into the
    // expected texts. Without such a department the text is empty and the test stops.
    const QString newDept = Rows(QStringLiteral("SELECT DEPTID FROM DEPTINFO WHERE DEPTNAME = '新建部'")).value(0);
    ASSERT_FALSE(newDept.isEmpty());
    // A NULL reads as an empty text.
    EXPECT_EQ(Rows(QStringLiteral("SELECT U.USERNAME, U.USERDEPT, CAST(U.BIRTHDATE AS DATE) FROM USERINFO U "
                                  "WHERE U.USERNAME IN ('甲一', '乙二', '丙三') ORDER BY U.USERID")),
              (QStringList{QStringLiteral("甲一|") + newDept + QStringLiteral("|"), QStringLiteral("乙二|0|1991-03-04"),
                           QStringLiteral("丙三|") + newDept + QStringLiteral("|")}));
    // The first and third rows name the same new department, so the third has to find the one the
    // first made, even though the run's data is saved together.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DEPTINFO WHERE DEPTNAME = '新建部'")), QStringList{QStringLiteral("1")})
        << "one department for the rows that name it";
}

} // namespace importexcel_test
