// bench_import: the Excel import of a 10,000-row sheet of customers against
// 100,000 existing customers, duplicate test on, against the real server
// core in this process with an embedded account made from the template:
//   - reading the sheet alone (the workbook opened into the window's sheet
//     table): the baseline,
//   - the run up to the final save (required test, mapping, the target's
//     rules, the duplicate test, progress): at most 3 times the baseline,
//   - the final save of the new rows in one delta, as rows per second.
// The last lines are "name: value".
//
//   bench_import [sheetRows=10000] [existing=100000]
#include "client/admin/tfrmimportexcel.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace zelkor;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void seedCustomers(client::testing::ClientFixture &f, int rows)
{
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CTYPE, CREATEUSER, CLIENTDEPT) VALUES "
        "(:I + 1, LPAD(:I + 1, 12, '0'), '已有客户' || :I, '简称' || :I, 0, 1, 0); I = I + 1; END END")
                        .arg(rows));
    f.execOnAccount(QStringLiteral("ALTER SEQUENCE GEN_CLIENTINFO RESTART WITH %1").arg(rows + 10));
}

// Every tenth sheet row repeats an existing customer.
QString writeSheet(const QTemporaryDir &dir, int rows)
{
    const QByteArray path = dir.filePath(QStringLiteral("customers.xlsx")).toUtf8();
    lxw_workbook *book = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    const char *heads[] = {"客户名称", "客户简称", "联系电话", "联系人"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), heads[c], nullptr);
    for (int r = 1; r <= rows; ++r) {
        const bool repeat = r % 10 == 0;
        const QByteArray name = (repeat ? QStringLiteral("已有客户%1").arg(r) : QStringLiteral("新客户%1").arg(r)).toUtf8();
        const QByteArray abbr = (repeat ? QStringLiteral("简称%1").arg(r) : QStringLiteral("新%1").arg(r)).toUtf8();
        worksheet_write_string(sheet, lxw_row_t(r), 0, name.constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 1, abbr.constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 2, QByteArray::number(13800000000LL + r).constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 3, "联系人", nullptr);
    }
    workbook_close(book);
    return QString::fromUtf8(path);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheetRows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int existing = argc > 2 ? std::atoi(argv[2]) : 100000;

    client::testing::ClientFixture f;
    if (!f.ok()) {
        std::fprintf(stderr, "the server failed\n");
        return 1;
    }
    seedCustomers(f, existing);
    f.execOnAccount(QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, COLUMNCNAME, ISNOTNULL, ISDISPLAY) "
                                   "VALUES (9001, 0, '2001', 'CLIENTNAME', '客户名称', 1, 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, COLUMNCNAME, ISNOTNULL, ISDISPLAY) "
                                   "VALUES (9002, 0, '2001', 'CABBR', '客户简称', 0, 1)"));
    if (!f.LogIn()) {
        std::fprintf(stderr, "the login failed\n");
        return 1;
    }
    client::DM->dtBillCfg->open();
    client::DM->dtClientInfo->open();
    QTemporaryDir dir;
    const QString path = writeSheet(dir, sheetRows);

    client::TFrmImportExcel window;
    window.TargetFormNo = QStringLiteral("2001");
    window.TargetTable = QStringLiteral("CLIENTINFO");
    window.SaveOnFinish = true;  // opens the target table when shown
    window.show();
    app.processEvents();
    window.SaveOnFinish = false;  // the final save is timed on its own below
    client::testing::ModalDriver<QWidget> driver;

    auto start = Clock::now();
    if (!window.OpenWorkbook(path)) {
        std::fprintf(stderr, "the sheet could not be read\n");
        return 1;
    }
    const double readMs = msSince(start);
    window.btnFieldMatchClick();
    window.cxCheckBox1->setChecked(true);

    start = Clock::now();
    window.btnImportClick();
    const double runMs = msSince(start);
    const int appended = int(window.dtData->delta().changes.size());

    start = Clock::now();
    window.dtData->applyUpdates();
    const double saveMs = msSince(start);

    int repeated = 0;
    for (int r = 0; r < window.AdoExcel->rowCount(); ++r)
        repeated += window.AdoExcel->value(r, 0).toString() == QStringLiteral("导入失败，数据内容重复") ? 1 : 0;
    for (const QString &box : driver.warnings)
        std::printf("box: %s\n", qPrintable(box));
    std::printf("sheet rows: %d\n", sheetRows);
    std::printf("existing customers: %d\n", existing);
    std::printf("rows refused as repeated: %d\n", repeated);
    std::printf("rows saved: %d\n", appended);
    std::printf("sheet read ms: %.1f\n", readMs);
    std::printf("run up to the save ms: %.1f\n", runMs);
    std::printf("final save ms: %.1f\n", saveMs);
    std::printf("final save rows per second: %.0f\n", appended / (saveMs / 1000.0));
    std::printf("run vs read ratio: %.2f\n", runMs / readMs);
    return 0;
}
