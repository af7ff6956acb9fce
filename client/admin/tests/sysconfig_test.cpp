// The system configuration dialog against the real server with an embedded
// account: every parameter shown, written and read back; the defaults
// buttons; colours and masks reaching the running client; the company's row
// and its QR picture; saving that checks first and names what failed; the
// web service's accounts from a small SOAP responder on loopback.
#include "client/admin/adminconfigwindows.h"
#include "client/admin/sysconfigcolorcombo.h"
#include "client/admin/tfrmsysconfig.h"
#include "client/framework/controls/colortext.h"
#include "client/framework/controls/dropdowncombo.h"
#include "client/framework/controls/inputmask.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/systemparams.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/web/webdatasoap.h"
#include "platform/data/memtable.h"
#include "platform/rpc/tcpsocket.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamWriter>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace sysconfig_test {

using zelkor::client::DM;
using zelkor::client::TfrmSysConfig;
using zelkor::client::TZKRParams;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::NoticeShown;
using zelkor::client::testing::TypeText;
using Driver = zelkor::client::testing::ModalDriver<QFileDialog>;

// ---------------------------------------------------------------- the editors by parameter

// How a test reads and fills the editor of one parameter, as text.
struct Editor {
    // Both functions speak in the text form of the parameter, so one table of strings can drive
    // check boxes, spin boxes, colours and line edits alike.
    std::function<QString(TfrmSysConfig &)> get;
    std::function<void(TfrmSysConfig &, const QString &)> set;
};

// Takes a pointer to member and not a widget, so the same editor works on whichever window is
// passed in, such as the second one opened after a save. Setting ticks the box for exactly "True";
// other text unticks it.
Editor checkEditor(QCheckBox *TfrmSysConfig::*check)
{
    return {[check](TfrmSysConfig &w) { return QString::fromLatin1((w.*check)->isChecked() ? "True" : "False"); },
            [check](TfrmSysConfig &w, const QString &v) { (w.*check)->setChecked(v == QLatin1String("True")); }};
}

// A QSpinBox clamps what it is given to its range and toInt() makes 0 of a text that is no number,
// so the entered values have to be numbers the box allows, or reading back gives something else.
Editor spinEditor(QSpinBox *TfrmSysConfig::*spin)
{
    return {[spin](TfrmSysConfig &w) { return QString::number((w.*spin)->value()); },
            [spin](TfrmSysConfig &w, const QString &v) { (w.*spin)->setValue(v.toInt()); }};
}

// Goes through the same text form that is stored, $00 followed by blue, green and red. For example
// $00F8E4D8 is red D8, green E4 and blue F8, and reads back as the same text.
Editor colourEditor(zelkor::client::SysConfigColorCombo *TfrmSysConfig::*combo)
{
    return {[combo](TfrmSysConfig &w) { return zelkor::client::ColorToText((w.*combo)->color()); },
            [combo](TfrmSysConfig &w, const QString &v) { (w.*combo)->setColor(zelkor::client::ColorFromText(v)); }};
}

// Takes a function where the other makers take a pointer to member, because the subject masks are
// elements of an array and a pointer to member cannot name a single element.
Editor lineEditor(std::function<QLineEdit *(TfrmSysConfig &)> edit)
{
    return {[edit](TfrmSysConfig &w) { return edit(w)->text(); },
            [edit](TfrmSysConfig &w, const QString &v) { edit(w)->setText(v); }};
}

// The first button stands for "0" and the second for "1". With neither checked the answer is "-1",
// which keeps a missing choice apart from a stored 0. Setting any text but "1" checks the first
// button.
Editor radioEditor(QRadioButton *TfrmSysConfig::*zero, QRadioButton *TfrmSysConfig::*one)
{
    return {[zero, one](TfrmSysConfig &w) {
                return QString::fromLatin1((w.*zero)->isChecked() ? "0" : (w.*one)->isChecked() ? "1" : "-1");
            },
            [zero, one](TfrmSysConfig &w, const QString &v) { (w.*(v == QLatin1String("1") ? one : zero))->setChecked(true); }};
}

// Maps the stored parameter name to its editor. The map is built on the first call and then shared
// by the tests; that works because the editors keep no window, only the way to reach a widget in
// one.
const std::map<QString, Editor> &editors()
{
    static const std::map<QString, Editor> all = [] {
        std::map<QString, Editor> m;
        m[QStringLiteral("菜单控制方式")] = radioEditor(&TfrmSysConfig::rbMenuHide, &TfrmSysConfig::rbMenuDisable);
        m[QStringLiteral("允许客户编码重复")] = checkEditor(&TfrmSysConfig::chkClientNoRepeat);
        m[QStringLiteral("允许客户名称重复")] = checkEditor(&TfrmSysConfig::chkClientNameRepeat);
        m[QStringLiteral("允许客户简称重复")] = checkEditor(&TfrmSysConfig::chkClientAbbrRepeat);
        m[QStringLiteral("客户编码自动生成")] = checkEditor(&TfrmSysConfig::chkClientNoAuto);
        m[QStringLiteral("允许联系人信息重复")] = checkEditor(&TfrmSysConfig::chkLinkmanRepeat);
        m[QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间")] = spinEditor(&TfrmSysConfig::seRefresh);
        m[QStringLiteral("打印时显示打印机选择对话框")] = checkEditor(&TfrmSysConfig::chkPrinterDialog);
        m[QStringLiteral("启动客户自动归入公海")] = checkEditor(&TfrmSysConfig::chkAutoGoSea);
        m[QStringLiteral("未成交客户归入公海方式")] = radioEditor(&TfrmSysConfig::rbGoSeaCompany, &TfrmSysConfig::rbGoSeaDept);
        m[QStringLiteral("未成交客户直接归入公司公海天数")] = spinEditor(&TfrmSysConfig::seCompanyDays);
        m[QStringLiteral("未成交客户首先归入部门公海天数")] = spinEditor(&TfrmSysConfig::seDeptDays);
        m[QStringLiteral("未成交客户归入部门公海此后归入公司公海天数")] = spinEditor(&TfrmSysConfig::seDeptThenCompanyDays);
        m[QStringLiteral("编辑框获取输入焦点的颜色")] = colourEditor(&TfrmSysConfig::cbFocusColor);
        m[QStringLiteral("列表奇数行颜色")] = colourEditor(&TfrmSysConfig::cbOddColor);
        m[QStringLiteral("列表偶数行颜色")] = colourEditor(&TfrmSysConfig::cbEvenColor);
        m[QStringLiteral("列表选择行颜色")] = colourEditor(&TfrmSysConfig::cbSelColor);
        m[QStringLiteral("背景栏目颜色")] = colourEditor(&TfrmSysConfig::cbBackColor);
        // The order has to match the indexes of edSubjectMasks: the plans for year, month, week
        // and day at 0 to 3, then the summaries in the same order at 4 to 7.
        const char *masks[] = {"工作年计划主题格式化", "工作月计划主题格式化", "工作周计划主题格式化", "工作日计划主题格式化",
                               "工作年总结主题格式化", "工作月总结主题格式化", "工作周总结主题格式化", "工作日总结主题格式化"};
        // The index is captured by value, so each editor keeps its own. A reference would point at
        // a loop variable that is gone by the time the editor is used.
        for (int i = 0; i < 8; ++i)
            m[QString::fromUtf8(masks[i])] = lineEditor([i](TfrmSysConfig &w) { return w.edSubjectMasks[i]; });
        m[QStringLiteral("Web服务器访问IP")] = lineEditor([](TfrmSysConfig &w) { return w.E_WebIP; });
        m[QStringLiteral("Web服务访问Port")] = lineEditor([](TfrmSysConfig &w) { return w.E_WebPort; });
        // Sets the edit text and does not select an item, so a name that is not in the list can be
        // entered too, as 分公司'甲 is in the parameter table.
        m[QStringLiteral("Web服务访问帐套")] = {
            [](TfrmSysConfig &w) { return w.E_WebAccountName->currentText(); },
            [](TfrmSysConfig &w, const QString &v) { w.E_WebAccountName->setEditText(v); }};
        m[QStringLiteral("开启登录任务提醒")] = checkEditor(&TfrmSysConfig::chkLoginTaskAlarm);
        m[QStringLiteral("登录显示告示栏")] = checkEditor(&TfrmSysConfig::chkLoginNotice);
        return m;
    }();
    return all;
}

// ---------------------------------------------------------------- helpers

QString stored(const QString &name)
{
    // Reads through a TZKRParams of its own, so the answer does not come from the editors of a
    // window that happens to be open.
    TZKRParams params;
    return params.GetParamStr(name);
}

void store(const QString &name, const QString &value)
{
    // A failing ASSERT leaves only this function: the test is marked as failed but carries on
    // after the call, so the parameter name in the message tells which seed is absent.
    ASSERT_TRUE(zelkor::client::testing::StoreSystemParameter(name, value)) << name.toStdString();
}

// Every parameter row as "name=value", to see that nothing was written.
QStringList allParameters()
{
    zelkor::data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one. The ORDER BY lets two snapshots be compared directly as lists.
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT SYSPARAMNAME, SYSPARAMVALUE FROM SYSPARAMINFO ORDER BY SYSPARAMNAME"), &table));
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << table.value(r, 0).toString() + QLatin1Char('=') + table.value(r, 1).toString();
    return rows;
}

// The CORPINFO rows as "ID|CORPID|AGENTID|SECRENT|picture size".
QStringList companyRows()
{
    // The picture is reduced to its byte count, which is 0 when there is none. A row without a
    // picture reads, for example, 1|企业号|1000002|密钥'x|0, and one with only an id and a picture has
    // four bars in a row before the size.
    zelkor::data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT ID, CORPID, AGENTID, SECRENT, WEIXIN FROM CORPINFO ORDER BY ID"), &table));
    QStringList rows;
    // The four texts go in with one arg call, which replaces their markers together; the size is a
    // number and needs a call of its own.
    for (int r = 0; r < table.rowCount(); ++r)
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(table.value(r, 0).toString(), table.value(r, 1).toString(), table.value(r, 2).toString(),
                         table.value(r, 3).toString())
                    .arg(table.value(r, 4).toByteArray().size());
    return rows;
}

// Shown on its page (whichever page is current).
bool shown(const QWidget *widget)
{
    // isVisible() would be false for anything on a tab page that is not current. isHidden() is
    // true only for a widget that was itself hidden or never shown, so the tests need not switch
    // pages first.
    return !widget->isHidden();
}

// Each call builds a new window that reads the account again. Parameters therefore have to be
// stored before the call, and a second window shows whether a save can be read back.
std::unique_ptr<TfrmSysConfig> openWindow()
{
    auto window = std::make_unique<TfrmSysConfig>();
    window->show();
    return window;
}

// Clicks save while the driver answers the boxes; answers their texts.
QStringList save(TfrmSysConfig &w)
{
    // The driver has to exist before the click: the click returns only when saving has ended, and
    // by then the boxes must have been answered. The texts are complete once it returns.
    Driver driver;
    w.btnSave->click();
    return driver.warnings;
}

// Encodes a plain square in memory, so the tests need no picture file of their own. The result is
// a real JPEG that can be decoded.
QByteArray jpegBytes(int side = 64)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    // The local QFile is closed when the function returns, which flushes the bytes before the
    // caller hands the path to the dialog. The file lasts as long as the caller's QTemporaryDir.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Chooses the file in the picture dialog; answers the boxes that follow.
QStringList choosePicture(TfrmSysConfig &w, const QString &path)
{
    // The function runs once the file dialog is open, inside the click on sbSelectLogo further
    // down. The path is copied into it.
    Driver driver([path](QFileDialog *dialog) {
        // Typed as the user types it: the dialog's list of the folder loads in the background.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The field of this name belongs to Qt's own file dialog; a native one has no such child.
        // ASSERT here leaves only the lambda.
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Returns after the file dialog has closed and any box about the chosen file has been
    // answered, so the texts are complete. The count of one window catches a click that opened no
    // dialog.
    w.sbSelectLogo->click();
    EXPECT_EQ(driver.windows, 1);
    return driver.warnings;
}

// ---------------------------------------------------------------- every parameter

struct ParamCase {
    const char *name;
    const char *seed;       // stored before the window opens
    const char *shown;      // what the editor shows of it
    const char *entered;    // what the test puts into the editor
    const char *saved;      // what saving stores
};

// In each row the entered value differs from the shown one, so an editor that is not saved shows
// up as a mismatch. The seeds cover several spellings: "1" and "TRUE" read as ticked, an empty or
// senseless text as unticked. For colours, 65280 is hexadecimal FF00 and so shows as $0000FF00,
// while a text that is no colour shows the default $00800000.
const ParamCase kParamCases[] = {
    {"菜单控制方式", "1", "1", "0", "0"},
    {"允许客户编码重复", "True", "True", "False", "False"},
    {"允许客户名称重复", "false", "False", "True", "True"},
    {"允许客户简称重复", "1", "True", "False", "False"},
    {"客户编码自动生成", "", "False", "True", "True"},
    {"允许联系人信息重复", "", "False", "True", "True"},
    {"公告、待办、提醒事宜系统刷新间隔时间", "120", "120", "86400", "86400"},
    {"打印时显示打印机选择对话框", "乱码", "False", "True", "True"},
    {"启动客户自动归入公海", "TRUE", "True", "False", "False"},
    {"未成交客户归入公海方式", "1", "1", "0", "0"},
    {"未成交客户直接归入公司公海天数", "45", "45", "365", "365"},
    {"未成交客户首先归入部门公海天数", "10", "10", "1", "1"},
    {"未成交客户归入部门公海此后归入公司公海天数", "20", "20", "200", "200"},
    {"编辑框获取输入焦点的颜色", "clCream", "$00F0FBFF", "$00123456", "$00123456"},
    {"列表奇数行颜色", "$00FF0000", "$00FF0000", "$000000FF", "$000000FF"},
    {"列表偶数行颜色", "65280", "$0000FF00", "$00ABCDEF", "$00ABCDEF"},
    {"列表选择行颜色", "不是颜色", "$00800000", "$00800080", "$00800080"},
    {"背景栏目颜色", "$00C0C0C0", "$00C0C0C0", "$00F0CAA6", "$00F0CAA6"},
    {"工作年计划主题格式化", "0000\\年计划", "0000\\年计划", "9999\\年工作计划", "9999\\年工作计划"},
    {"工作月计划主题格式化", "a", "a", "b", "b"},
    {"工作周计划主题格式化", "c", "c", "d", "d"},
    {"工作日计划主题格式化", "e", "e", "f", "f"},
    {"工作年总结主题格式化", "g", "g", "h", "h"},
    {"工作月总结主题格式化", "i", "i", "j", "j"},
    {"工作周总结主题格式化", "k", "k", "l", "l"},
    {"工作日总结主题格式化", "m", "m", "n", "n"},
    {"Web服务器访问IP", "10.1.2.3", "10.1.2.3", "192.168.0.9", "192.168.0.9"},
    {"Web服务访问Port", "8089", "8089", "9100", "9100"},
    {"Web服务访问帐套", "总公司", "总公司", "分公司'甲", "分公司'甲"},
    {"开启登录任务提醒", "True", "True", "False", "False"},
    {"登录显示告示栏", "False", "False", "True", "True"},
};

// Runs the table in a circle: seed the account, open, compare what is shown, enter new values,
// save once, then compare both the stored rows and a second window with what was entered.
TEST(SysConfig, EveryParameterIsShownWrittenAndReadBack)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // The two counts hold the tables together: at() below throws for a name that has no editor,
    // and equal sizes leave no editor without a case. A new parameter needs an entry in both
    // tables and a higher number in both checks.
    ASSERT_EQ(std::size(kParamCases), 31u);
    ASSERT_EQ(editors().size(), 31u);
    // The seeding has to come before the window is opened, since the window shows what it read
    // then.
    for (const ParamCase &c : kParamCases)
        store(QString::fromUtf8(c.name), QString::fromUtf8(c.seed));

    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("系统参数配置"));
    EXPECT_EQ(w->tag(), 1001);
    EXPECT_EQ(w->lblTitle->text(), QStringLiteral("系统参数设置"));
    EXPECT_EQ(w->lblSubTitle->text(), QStringLiteral("可以设置账套参数和单据配置参数"));
    EXPECT_EQ(w->PageControl->currentIndex(), 0);
    // Other tests select pages by position: index 3 is 接口访问设置 with the web service fields, and
    // index 5 is 微信配置 with the company's row. A page inserted earlier would shift both.
    const QStringList pages{QStringLiteral("基本参数配置"), QStringLiteral("系统界面设置"), QStringLiteral("工作主题格式化"),
                            QStringLiteral("接口访问设置"), QStringLiteral("其他设置"),     QStringLiteral("微信配置")};
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(w->PageControl->tabText(i), pages[i]);
    // Compares an editor with its seed first and only then overwrites it; the other way round the
    // seed would never be seen.
    for (const ParamCase &c : kParamCases) {
        const Editor &editor = editors().at(QString::fromUtf8(c.name));
        EXPECT_EQ(editor.get(*w), QString::fromUtf8(c.shown)) << c.name;
        editor.set(*w, QString::fromUtf8(c.entered));
    }
    // Nothing is written before saving.
    EXPECT_EQ(stored(QStringLiteral("菜单控制方式")), QStringLiteral("1"));
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    EXPECT_TRUE(w->isVisible()) << "the window stays open after saving";
    for (const ParamCase &c : kParamCases)
        EXPECT_EQ(stored(QString::fromUtf8(c.name)), QString::fromUtf8(c.saved)) << c.name;

    // A second window shows what was saved.
    w.reset();
    auto again = openWindow();
    // Compares with the entered text and not the stored one, which also proves that each stored
    // form is read back to the same editor state.
    for (const ParamCase &c : kParamCases)
        EXPECT_EQ(editors().at(QString::fromUtf8(c.name)).get(*again), QString::fromUtf8(c.entered)) << c.name;
}

// A missing parameter shows no choice, and no default is saved for it: only a
// choice the person makes is written.
TEST(SysConfig, AMissingMenuModeChecksNeitherItemAndIsWrittenOnlyWhenChosen)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // The row is removed and not emptied, so the window meets a parameter that does not exist at
    // all.
    f.execOnAccount(QStringLiteral("DELETE FROM SYSPARAMINFO WHERE SYSPARAMNAME = '菜单控制方式'"));
    // Taken after the deletion but before the window opens, so a default written while opening
    // would be noticed as well as one written by the save.
    const QStringList before = allParameters();
    auto w = openWindow();
    EXPECT_FALSE(w->rbMenuHide->isChecked());
    EXPECT_FALSE(w->rbMenuDisable->isChecked());
    // Saving without any change still ends with the success message, so the message alone does not
    // prove a write; the comparison of all rows does.
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    EXPECT_EQ(allParameters(), before) << "nothing was changed, nothing is written";
    QTest::mouseClick(w->rbMenuDisable, Qt::LeftButton);
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    EXPECT_EQ(stored(QStringLiteral("菜单控制方式")), QStringLiteral("1"));
}

// The buttons change only the editors. Each value is therefore checked twice, once in the editor
// against the default and once in the account against its old seed, and the stored value is
// expected to change only after the save.
TEST(SysConfig, DefaultsButtonsFillTheEditorsAndTakeEffectOnlyWhenSaved)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QStringList colours{QStringLiteral("编辑框获取输入焦点的颜色"), QStringLiteral("列表奇数行颜色"),
                              QStringLiteral("列表偶数行颜色"), QStringLiteral("列表选择行颜色"), QStringLiteral("背景栏目颜色")};
    // clBlack, like the x used for the masks below, differs from the expected defaults, so a
    // button that did nothing would be noticed.
    for (const QString &name : colours)
        store(name, QStringLiteral("clBlack"));
    const QStringList maskNames{QStringLiteral("工作年计划主题格式化"), QStringLiteral("工作月计划主题格式化"),
                                QStringLiteral("工作周计划主题格式化"), QStringLiteral("工作日计划主题格式化"),
                                QStringLiteral("工作年总结主题格式化"), QStringLiteral("工作月总结主题格式化"),
                                QStringLiteral("工作周总结主题格式化"), QStringLiteral("工作日总结主题格式化")};
    for (const QString &name : maskNames)
        store(name, QStringLiteral("x"));

    auto w = openWindow();
    EXPECT_EQ(w->btn_SelColor->toolTip(), QStringLiteral("恢复默认颜色"));
    w->btn_SelColor->click();
    w->BtnLineColor->click();
    w->BtnWorkSubject->click();
    // Listed in the same order as the names in colours: focus, odd row, even row, selected row,
    // background. The loops pair the lists by index.
    const QStringList expectedColours{QStringLiteral("$00F8E4D8"), QStringLiteral("$00F0FBFF"), QStringLiteral("$00F0FBFF"),
                                      QStringLiteral("$00800000"), QStringLiteral("$00800000")};
    // In this notation 9 stands for a digit and a backslash makes the following character literal,
    // so 9999\年工作计划 asks for four digits and leaves the rest as fixed text. The order is that of
    // maskNames and of edSubjectMasks.
    const QStringList expectedMasks{
        QStringLiteral("9999\\年工作计划"),         QStringLiteral("9999\\年99\\月工作计划"),
        QStringLiteral("9999\\年99\\月第9\\周工作计划"), QStringLiteral("9999\\年99\\月99\\日工作计划"),
        QStringLiteral("9999\\年工作总结"),         QStringLiteral("9999\\年99\\月工作总结"),
        QStringLiteral("9999\\年99\\月第9\\周工作总结"), QStringLiteral("9999\\年99\\月99\\日工作总结")};
    for (int i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(editors().at(colours[i]).get(*w), expectedColours[i]) << colours[i].toStdString();
        EXPECT_EQ(stored(colours[i]), QStringLiteral("clBlack")) << "not yet saved";
    }
    for (int i = 0; i < maskNames.size(); ++i) {
        EXPECT_EQ(w->edSubjectMasks[i]->text(), expectedMasks[i]);
        EXPECT_EQ(stored(maskNames[i]), QStringLiteral("x")) << "not yet saved";
    }
    // The light blue of the focus default: blue in the high byte.
    EXPECT_EQ(w->cbFocusColor->color(), QColor(0xD8, 0xE4, 0xF8));

    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    for (int i = 0; i < colours.size(); ++i)
        EXPECT_EQ(stored(colours[i]), expectedColours[i]);
    for (int i = 0; i < maskNames.size(); ++i)
        EXPECT_EQ(stored(maskNames[i]), expectedMasks[i]);
}

// ---------------------------------------------------------------- two operators

// Another operator's session on the same server, as another desk.
std::unique_ptr<zelkor::client::testing::SecondSession> otherOperator(ClientFixture &f)
{
    // Connects to the fixture's server and account with a session of its own, apart from the one
    // DM uses. Callers create it after the fixture, so it is destroyed before the server it is
    // connected to.
    auto other = std::make_unique<zelkor::client::testing::SecondSession>(f.port(), ClientFixture::accountName(), 2,
                                                                          QStringLiteral("secret"));
    EXPECT_TRUE(other->ok());
    return other;
}

// The other operator's 系统配置 saves one parameter.
void otherSaves(zelkor::client::testing::SecondSession &other, const QString &name, const QString &value)
{
    // An UPDATE changes nothing when the row is missing, which is why the tests store the
    // parameter first. Name and value are placed between quotes as they are, so neither may
    // contain a quote.
    other.Execute(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '%1' WHERE SYSPARAMNAME = '%2'").arg(value, name));
}

// The person types a number into a spin box: its text selected, the digits typed.
void typeNumber(QSpinBox *box, const QString &digits)
{
    // Selecting the old text first makes the digits replace it: typing 120 over 60 gives 120 and
    // not a longer number. The Tab leaves the field, which makes the box take the typed text as
    // its value.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, digits);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Presses 保存 while the boxes are answered; answers their texts.
QStringList pressSave(TfrmSysConfig &w)
{
    // Sends real mouse events, where save() calls the button's click() directly. Otherwise the two
    // work alike, with the driver alive until saving has ended.
    Driver driver;
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    return driver.warnings;
}

// Two operators change different parameters in their windows: both changes are kept.
TEST(SysConfig, DifferentParametersChangedByTwoOperatorsAreBothKept)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // The three values are stored before the window opens, so both operators start from the same
    // state: False, False and 60.
    store(QStringLiteral("允许客户编码重复"), QStringLiteral("False"));
    store(QStringLiteral("允许联系人信息重复"), QStringLiteral("False"));
    store(QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间"), QStringLiteral("60"));
    auto other = otherOperator(f);
    auto w = openWindow();
    QTest::mouseClick(w->chkClientNoRepeat, Qt::LeftButton);
    ASSERT_TRUE(w->chkClientNoRepeat->isChecked());
    // Meanwhile the other operator ticks 允许联系人信息重复 and sets the refresh interval, and saves.
    otherSaves(*other, QStringLiteral("允许联系人信息重复"), QStringLiteral("True"));
    // The window still shows 60 and an unticked 允许联系人信息重复 at this point. A save that wrote all
    // editors would put those old values back over the other operator's.
    otherSaves(*other, QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间"), QStringLiteral("300"));
    EXPECT_EQ(pressSave(*w), QStringList{QStringLiteral("保存完成！")});
    EXPECT_EQ(stored(QStringLiteral("允许客户编码重复")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("允许联系人信息重复")), QStringLiteral("True")) << "the other operator's change was overwritten";
    EXPECT_EQ(stored(QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间")), QStringLiteral("300"));
}

// Both change the same parameter: the conflict dialog names it as the window
// does, with the three values; the choice made there is stored and shown, and
// 取消 stores nothing and keeps the typing.
TEST(SysConfig, TheSameParameterChangedByTwoOperatorsOpensTheConflictDialog)
{
    const QString refresh = QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间");
    // The starting value is 60, this window enters 120 and the other operator stores 300. Each
    // case answers the dialog differently, and the account and the editor are then checked
    // separately, because after 取消 they differ: 300 is stored while 120 stays in the editor.
    const struct {
        const char *choice;
        const char *stored;  // what the account holds afterwards
        int shown;           // what the editor shows afterwards
        bool saved;          // 保存完成！
    } cases[] = {
        {"您的输入", "120", 120, true},
        {"当前存储值", "300", 300, true},
        {"取消", "300", 120, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        // A fixture for each case, so a value stored by one choice is not the starting point of
        // the next.
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        store(refresh, QStringLiteral("60"));
        store(QStringLiteral("允许客户名称重复"), QStringLiteral("False"));
        auto other = otherOperator(f);
        auto w = openWindow();
        typeNumber(w->seRefresh, QStringLiteral("120"));
        // A second change without a conflict goes into the same save. It shows below that the save
        // is whole: this parameter is stored together with the disputed one, or not at all after
        // 取消.
        QTest::mouseClick(w->chkClientNameRepeat, Qt::LeftButton);
        // Has to come after the window was opened. Stored earlier, 300 would simply be the value
        // the window starts from and there would be no conflict.
        otherSaves(*other, refresh, QStringLiteral("300"));

        QStringList rows, told;
        int dialogs = 0;
        {
            zelkor::client::testing::ModalDriver<zelkor::client::TFrmSaveConflict> conflict(
                [&](zelkor::client::TFrmSaveConflict *dialog) {
                    QTableWidget *grid = dialog->gridConflict;
                    for (int row = 0; row < grid->rowCount(); ++row) {
                        // Only the caption in column 0 is a table item. Columns 1 to 3 hold
                        // widgets with a radio button or a label inside, so their text has to be
                        // taken from whichever is found.
                        QStringList cells{grid->item(row, 0)->text()};
                        for (int column = 1; column < 4; ++column) {
                            const QWidget *cell = grid->cellWidget(row, column);
                            const auto *radio = cell->findChild<QRadioButton *>();
                            const auto *label = cell->findChild<QLabel *>();
                            cells << (radio ? radio->text() : label ? label->text() : QString());
                        }
                        // Gives caption, own input, stored value and the value the window started
                        // from, here 系统自动刷新间隔（秒）|120|300|60.
                        rows << cells.join(QLatin1Char('|'));
                    }
                    const QString choice = QString::fromUtf8(c.choice);
                    if (choice == QStringLiteral("取消")) {
                        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
                        return;
                    }
                    // Only the stored value needs a click. The own input is already selected when
                    // the dialog opens, so for 您的输入 pressing btnSave is enough to store 120.
                    if (choice == QStringLiteral("当前存储值"))
                        QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("stored_") + refresh), Qt::LeftButton);
                    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
                });
            // The driver answers the boxes too.
            QTest::mouseClick(w->btnSave, Qt::LeftButton);
            // Copied out while the driver exists; it ends with this block, and the checks follow
            // after it.
            told = conflict.warnings;
            dialogs = conflict.windows;
        }
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(rows, QStringList{QStringLiteral("系统自动刷新间隔（秒）|120|300|60")});
        EXPECT_EQ(told, c.saved ? QStringList{QStringLiteral("保存完成！")} : QStringList());
        EXPECT_EQ(stored(refresh), QString::fromUtf8(c.stored));
        EXPECT_EQ(w->seRefresh->value(), c.shown);
        // The parameter only this operator changed goes with the save, or stays out with it.
        EXPECT_EQ(stored(QStringLiteral("允许客户名称重复")), c.saved ? QStringLiteral("True") : QStringLiteral("False"));
        // A cancelled save must not make the window take 300 as its known value. If it did, this
        // second press would store 120 without asking.
        if (!c.saved) {
            // 保存 again: the same question, since the other value still stands.
            zelkor::client::testing::ModalDriver<zelkor::client::TFrmSaveConflict> again(
                [](zelkor::client::TFrmSaveConflict *dialog) {
                    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
                });
            QTest::mouseClick(w->btnSave, Qt::LeftButton);
            EXPECT_EQ(again.warnings, QStringList{QStringLiteral("保存完成！")});
            EXPECT_EQ(again.windows, 1);
            EXPECT_EQ(stored(refresh), QStringLiteral("120"));
        }
    }
}

// A window saves while another window holds a box of its own open (a
// window-modal question over it): the conflict dialog opens over the window
// that saves, not over the box that happens to be the active modal one, and
// names the parameter by the caption this window binds it with.
TEST(SysConfig, AConflictIsAskedOverTheSavingWindowWhileAnotherWindowHoldsAModalBox)
{
    // Both operators change the refresh interval as in the test before, 60 to 120 here and to 300
    // there, but now a foreign modal box is open at the moment of saving.
    const QString refresh = QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间");
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    store(refresh, QStringLiteral("60"));
    auto other = otherOperator(f);
    auto w = openWindow();
    typeNumber(w->seRefresh, QStringLiteral("120"));
    otherSaves(*other, refresh, QStringLiteral("300"));

    // Another window of the program with a box open over it.
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("其他窗口"));
    elsewhere.show();
    // The box is a child of elsewhere and is destroyed with it. Being window-modal it blocks only
    // that window, so the configuration window still takes the click on its save button.
    auto *box = new QDialog(&elsewhere);
    box->setWindowModality(Qt::WindowModal);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    // The condition the test rests on: from here on, code that took the active modal widget as the
    // parent would choose this box.
    ASSERT_EQ(QApplication::activeModalWidget(), box);

    QWidget *parent = nullptr;
    QStringList rows;
    {
        zelkor::client::testing::ModalDriver<zelkor::client::TFrmSaveConflict> conflict(
            [&](zelkor::client::TFrmSaveConflict *dialog) {
                // Only the address is kept, for comparison with the saving window after the dialog
                // has closed.
                parent = dialog->parentWidget();
                QTableWidget *grid = dialog->gridConflict;
                for (int row = 0; row < grid->rowCount(); ++row)
                    rows << grid->item(row, 0)->text();
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
            });
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        EXPECT_EQ(conflict.windows, 1);
    }
    EXPECT_EQ(parent, w.get()) << "the conflict dialog opened over another window";
    EXPECT_EQ(rows, QStringList{QStringLiteral("系统自动刷新间隔（秒）")});
    EXPECT_EQ(stored(refresh), QStringLiteral("120"));
    EXPECT_TRUE(box->isVisible()) << "the other window's box is left as it was";
}

// After a save the window shows what the account holds: a parameter only the
// other operator changed meanwhile is shown as he stored it, with or without
// a conflict on another one, and the next save leaves it so.
TEST(SysConfig, AfterASaveTheWindowShowsWhatAnotherOperatorStoredMeanwhile)
{
    const QString refresh = QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间");
    const QString abbr = QStringLiteral("允许客户简称重复");
    // In both rounds the other operator changes 允许客户简称重复, which this window never touches. The
    // second round adds a conflict on the refresh interval, so the save also passes through the
    // dialog.
    for (const bool conflict : {false, true}) {
        SCOPED_TRACE(conflict ? "with a conflict" : "without a conflict");
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        store(refresh, QStringLiteral("60"));
        store(abbr, QStringLiteral("False"));
        store(QStringLiteral("允许客户名称重复"), QStringLiteral("False"));
        auto other = otherOperator(f);
        auto w = openWindow();
        ASSERT_FALSE(w->chkClientAbbrRepeat->isChecked());
        // Gives the save a change of its own, so the round without a conflict also has something
        // to write.
        QTest::mouseClick(w->chkClientNameRepeat, Qt::LeftButton);
        if (conflict)
            typeNumber(w->seRefresh, QStringLiteral("120"));
        otherSaves(*other, abbr, QStringLiteral("True"));
        if (conflict)
            otherSaves(*other, refresh, QStringLiteral("300"));
        int dialogs = 0;
        QStringList told;
        {
            zelkor::client::testing::ModalDriver<zelkor::client::TFrmSaveConflict> driver(
                [&](zelkor::client::TFrmSaveConflict *dialog) {
                    ++dialogs;
                    // Accepts the selection as the dialog offers it, which is the own input; the
                    // refresh interval therefore ends at 120 and not at 300.
                    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
                });
            QTest::mouseClick(w->btnSave, Qt::LeftButton);
            told = driver.warnings;
        }
        EXPECT_EQ(dialogs, conflict ? 1 : 0);
        EXPECT_EQ(told, QStringList{QStringLiteral("保存完成！")});
        EXPECT_EQ(stored(abbr), QStringLiteral("True"));
        // The box was unticked when the window opened and nobody clicked it here, so the tick can
        // come only from reading the account again during the save.
        EXPECT_TRUE(w->chkClientAbbrRepeat->isChecked()) << "the window does not show the stored value";
        EXPECT_EQ(w->seRefresh->value(), conflict ? 120 : 60);
        // Saved again with one more change: the other operator's value stays.
        QTest::mouseClick(w->chkClientNoRepeat, Qt::LeftButton);
        // A window that still counted the abbreviation as False might write that back now. The
        // value has to survive a second save that concerns another parameter.
        EXPECT_EQ(pressSave(*w), QStringList{QStringLiteral("保存完成！")});
        EXPECT_EQ(stored(abbr), QStringLiteral("True"));
        EXPECT_TRUE(w->chkClientAbbrRepeat->isChecked());
    }
}

// ---------------------------------------------------------------- the running client

TEST(SysConfig, SavedColoursAndMasksReachTheRunningClientAtOnce)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Has to be connected before the save; a spy does not see signals sent earlier.
    QSignalSpy announced(DM, &zelkor::client::TDM::stylesChanged);
    auto w = openWindow();
    // The fifteen colour parts in these lines are all different, so two mixed-up colours, or red
    // and blue exchanged within one, would be noticed.
    w->cbFocusColor->setColor(QColor(0x11, 0x22, 0x33));
    w->cbOddColor->setColor(QColor(0x44, 0x55, 0x66));
    w->cbEvenColor->setColor(QColor(0x77, 0x88, 0x99));
    w->cbSelColor->setColor(QColor(0xAA, 0xBB, 0xCC));
    w->cbBackColor->setColor(QColor(0xDD, 0xEE, 0xFF));
    // Fills the eight masks with their defaults; the next line then replaces the last of them. A
    // backslash at the end has no character to make literal, so that mask cannot be converted.
    w->BtnWorkSubjectClick();
    w->edSubjectMasks[7]->setText(QStringLiteral("9999\\"));  // cannot be converted
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});

    const zelkor::client::TDMStyles &styles = DM->Styles();
    EXPECT_EQ(styles.editFocused, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(styles.oddRow, QColor(0x44, 0x55, 0x66));
    EXPECT_EQ(styles.evenRow, QColor(0x77, 0x88, 0x99));
    EXPECT_EQ(styles.selectedRow, QColor(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(styles.background, QColor(0xDD, 0xEE, 0xFF));
    // At least one signal is asked for and not an exact number: the check depends on the client
    // being told, not on how often.
    EXPECT_GE(announced.count(), 1);
    // The running client's editors and grids take the colours from the application's style sheet.
    const QString sheet = qApp->styleSheet();
    // The search distinguishes upper and lower case, so the colours are written in the lower case
    // the sheet uses.
    for (const char *colour : {"#112233", "#445566", "#778899", "#aabbcc"})
        EXPECT_TRUE(sheet.contains(QLatin1String(colour))) << colour;

    // The eight mask items, as the editors of plans and summaries take them.
    const struct {
        // Pairs each item with its mask in Qt's notation: 9 becomes 0 and the backslashes go, so
        // 9999\年工作计划 turns into 0000年工作计划.
        const char *item;
        const char *qtMask;  // empty: left unmasked
    } masks[] = {
        {"cxEditRepositoryMaskYearPlan", "0000年工作计划"},       {"cxEditRepositoryMaskMonthPlan", "0000年00月工作计划"},
        {"cxEditRepositoryMaskWeekPlan", "0000年00月第0周工作计划"}, {"cxEditRepositoryMaskDayPlan", "0000年00月00日工作计划"},
        {"cxEditRepositoryMaskYearSumm", "0000年工作总结"},       {"cxEditRepositoryMaskMonthSumm", "0000年00月工作总结"},
        {"cxEditRepositoryMaskWeekSumm", "0000年00月第0周工作总结"}, {"cxEditRepositoryMaskDaySumm", ""},
    };
    for (const auto &m : masks) {
        QLineEdit editor;
        // Starts with a mask on purpose: for the item that cannot be converted, the old mask has
        // to be taken away and not merely left alone.
        editor.setInputMask(QStringLiteral("999"));
        zelkor::client::ApplyStoredMask(&editor, QLatin1String(m.item));
        const QString expected = QString::fromUtf8(m.qtMask);
        EXPECT_EQ(editor.inputMask(), expected) << m.item;
    }
    // The styles keep the text as it was entered even though no mask can be made of it. The
    // failure shows only in the unmasked editor and in the log.
    EXPECT_EQ(DM->Styles().masks.value(QStringLiteral("cxEditRepositoryMaskDaySumm")), QStringLiteral("9999\\"));
    EXPECT_TRUE(zelkor::client::testing::TodaysErrorLog(f.home()).contains(QStringLiteral("cxEditRepositoryMaskDaySumm")));
}

TEST(SysConfig, ColourTextsThatDoNotParseShowTheDefaultsAndAreLogged)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Two ways to have no colour: a text that looks like one but has no valid digits, and an empty
    // text. Each falls back to the default of its own parameter.
    store(QStringLiteral("列表奇数行颜色"), QStringLiteral("$GGGGGG"));
    store(QStringLiteral("编辑框获取输入焦点的颜色"), QString());
    auto w = openWindow();
    EXPECT_EQ(w->cbOddColor->color(), zelkor::client::ColorFromText(QStringLiteral("$00F0FBFF")));
    EXPECT_EQ(w->cbFocusColor->color(), zelkor::client::ColorFromText(QStringLiteral("$00F8E4D8")));
    // A colour outside the named ones reads as its red, green and blue values.
    EXPECT_EQ(w->cbFocusColor->currentText(), QStringLiteral("自定义颜色 #D8E4F8"));
    // The log carries the faulty text itself, so the stored value can be found from the entry.
    EXPECT_TRUE(zelkor::client::testing::TodaysErrorLog(f.home()).contains(QStringLiteral("$GGGGGG")));
}

// ---------------------------------------------------------------- the two mends

// One save of the parameters is stored whole or not at all: a parameter the
// account refuses keeps every change of that save out, and the warning names
// what was not saved instead of the success message.
TEST(SysConfig, AParameterTheAccountRefusesIsNamedAndNothingOfTheSaveIsStored)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // A known starting value for the parameter that will be refused. It is stored before the
    // trigger exists, because the trigger would refuse this write too.
    store(QStringLiteral("列表奇数行颜色"), QStringLiteral("$00000001"));
    f.execOnAccount(QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'"));
    // The exception has to be created first, since the trigger names it. The trigger refuses just
    // one parameter: the other two changes would be accepted on their own, so their absence
    // afterwards shows that the save was undone as a whole.
    f.execOnAccount(QStringLiteral(
        "CREATE TRIGGER T_TEST_REFUSE_PARAM FOR SYSPARAMINFO BEFORE INSERT OR UPDATE AS BEGIN "
        "IF (NEW.SYSPARAMNAME = '列表奇数行颜色') THEN EXCEPTION E_TEST_REFUSED; END"));
    // The colours in use are remembered too, because a failed save must leave the running client
    // as it was and not only the account.
    const QColor oddBefore = DM->Styles().oddRow;
    const QColor evenBefore = DM->Styles().evenRow;
    const QStringList before = allParameters();
    auto w = openWindow();
    w->cbOddColor->setColor(QColor(0x10, 0x20, 0x30));
    w->cbEvenColor->setColor(QColor(0x40, 0x50, 0x60));
    // Turned to the opposite of whatever it is, so it counts as a change whichever value the
    // account starts with.
    w->chkLoginNotice->setChecked(!w->chkLoginNotice->isChecked());
    const QStringList boxes = save(*w);
    ASSERT_EQ(boxes.size(), 1);
    // All three changed parameters are named, not only the refused one, since none was stored.
    // They appear under the captions of the window. The background colour was not changed and must
    // not be named.
    for (const QString &caption : {QStringLiteral("奇数行颜色"), QStringLiteral("偶数行颜色"), QStringLiteral("登录显示告示栏")})
        EXPECT_TRUE(boxes[0].contains(caption)) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("背景色")));
    EXPECT_FALSE(boxes.contains(QStringLiteral("保存完成！")));
    EXPECT_EQ(allParameters(), before);
    EXPECT_EQ(DM->Styles().oddRow, oddBefore);
    EXPECT_EQ(DM->Styles().evenRow, evenBefore);

    // Once the account takes it, the same 保存 stores all of it.
    f.execOnAccount(QStringLiteral("DROP TRIGGER T_TEST_REFUSE_PARAM"));
    // Nothing is entered again: the edits are still in the window after the failure and still
    // count as changes.
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    // The stored text puts blue first: red 10, green 20 and blue 30 become $00302010.
    EXPECT_EQ(stored(QStringLiteral("列表奇数行颜色")), QStringLiteral("$00302010"));
    EXPECT_EQ(stored(QStringLiteral("列表偶数行颜色")), QStringLiteral("$00605040"));
    EXPECT_EQ(DM->Styles().oddRow, QColor(0x10, 0x20, 0x30));
}

TEST(SysConfig, APortThatIsNoNumberIsRefusedBeforeAnythingIsWritten)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // An empty text, digits followed by a letter, letters only, and digits whose value is too
    // large for a 32-bit integer.
    for (const char *port : {"", "80a", "abc", "99999999999"}) {
        SCOPED_TRACE(port);
        const QStringList before = allParameters();
        const QStringList companyBefore = companyRows();
        auto w = openWindow();
        // This and the next two changes are valid and belong to other parts of the window. They
        // would show in the comparisons below if anything were written before the port is checked.
        w->chkClientNoRepeat->setChecked(!w->chkClientNoRepeat->isChecked());
        w->cbOddColor->setColor(QColor(1, 2, 3));
        w->E_CorpID->setText(QStringLiteral("企业甲"));
        w->E_WebPort->setText(QString::fromUtf8(port));  // pasted, past the key filter
        const QStringList boxes = save(*w);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Web服务Port必须是整数，请重新输入！")});
        // The window turns to the page with the port field, so the person sees what to correct.
        EXPECT_EQ(w->PageControl->currentIndex(), 3);
        EXPECT_EQ(allParameters(), before);
        EXPECT_EQ(companyRows(), companyBefore);
        // The refused save must not have given its colour to the running client either.
        EXPECT_NE(DM->Styles().oddRow, QColor(1, 2, 3));
    }
}

TEST(SysConfig, TextsLongerThanTheirColumnsAreCutAtTheColumnsLength)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // 1500 characters against columns of 1000. The character takes three bytes in UTF-8, so the
    // 1000 expected below also shows that characters are counted and not bytes.
    const QString pasted(1500, QChar(0x5B57));  // 字
    auto w = openWindow();
    w->E_WebIP->setText(pasted);
    w->edSubjectMasks[0]->setText(pasted);
    w->E_CorpID->setText(pasted);
    w->E_Secret->setText(pasted);
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    EXPECT_EQ(stored(QStringLiteral("Web服务器访问IP")).size(), 1000);
    EXPECT_EQ(stored(QStringLiteral("工作年计划主题格式化")).size(), 1000);
    // Field 1 of the row text is CORPID. value(0) gives an empty text when there is no row, so a
    // missing row fails the comparison and does not crash the test.
    EXPECT_EQ(companyRows().value(0).section(QLatin1Char('|'), 1, 1).size(), 1000);
}

TEST(SysConfig, ThePortTakesDigitsAndEditingKeysOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto w = openWindow();
    // The page has to be the current one, because a field on a hidden page does not take the
    // keyboard focus.
    w->PageControl->setCurrentIndex(3);
    w->E_WebPort->setText(QStringLiteral("80"));
    w->E_WebPort->setFocus();
    // Puts the cursor at the end with nothing selected, so the typed keys are added to the 80 and
    // do not replace it.
    w->E_WebPort->end(false);
    // Of the six keys only 8 and 9 get through, which makes 8089 out of 80. The key filter sees
    // typed keys only; text put in with setText, as in the port test above, goes past it.
    QTest::keyClicks(w->E_WebPort, "8a-9 .");
    EXPECT_EQ(w->E_WebPort->text(), QStringLiteral("8089"));
    QTest::keyClick(w->E_WebPort, Qt::Key_Backspace);
    EXPECT_EQ(w->E_WebPort->text(), QStringLiteral("808"));
}

// ---------------------------------------------------------------- the company's row

TEST(SysConfig, AFreshAccountGetsTheCompanyRowWithIdOneOnTheFirstEdit)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.execOnAccount(QStringLiteral("DELETE FROM CORPINFO"));
    auto w = openWindow();
    // Opening the window does not create the row. It appears with the first edit, so looking at
    // the page alone leaves the account unchanged.
    EXPECT_TRUE(w->DtRem->isEmpty());
    EXPECT_TRUE(shown(w->imgPlaceholder));
    EXPECT_FALSE(shown(w->imgWeixin));
    w->PageControl->setCurrentIndex(5);
    w->E_CorpID->setFocus();
    // Typed as by a person, because the first edit is what adds the row. Several characters must
    // still give one row, not one for each.
    TypeText(w->E_CorpID, QStringLiteral("企业号"));
    ASSERT_EQ(w->DtRem->rowCount(), 1);
    EXPECT_EQ(w->DtRem->value(QStringLiteral("ID")).toInt(), 1);
    w->E_AgentID->setText(QStringLiteral("1000002"));
    // The quote has to be stored as typed and not end the text in a statement.
    w->E_Secret->setText(QStringLiteral("密钥'x"));
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    EXPECT_EQ(companyRows(), QStringList{QStringLiteral("1|企业号|1000002|密钥'x|0")});

    // Edited again, the one row changes.
    w->E_CorpID->setText(QStringLiteral("企业号2"));
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    // Still a single row with id 1: the second save updates what the first one inserted.
    EXPECT_EQ(companyRows(), QStringList{QStringLiteral("1|企业号2|1000002|密钥'x|0")});
    auto again = openWindow();
    EXPECT_EQ(again->E_CorpID->text(), QStringLiteral("企业号2"));
    EXPECT_EQ(again->E_AgentID->text(), QStringLiteral("1000002"));
    EXPECT_EQ(again->E_Secret->text(), QStringLiteral("密钥'x"));
}

TEST(SysConfig, TheQrPictureIsChosenShownAndDeletedAfterItsQuestion)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.execOnAccount(QStringLiteral("DELETE FROM CORPINFO"));
    QTemporaryDir dir;
    // Kept in memory as well as on disk, so the stored size can be compared with the original.
    const QByteArray jpeg = jpegBytes();
    const QString path = writeFile(dir, QStringLiteral("qr.jpg"), jpeg);
    auto w = openWindow();
    w->PageControl->setCurrentIndex(5);

    // Nothing to delete yet.
    {
        // Without a picture the button asks nothing, and the notice checked afterwards takes the
        // place of the question.
        Driver driver;
        w->sbDeleteLogo->click();
        EXPECT_TRUE(driver.questions.isEmpty());
    }
    EXPECT_TRUE(NoticeShown(QStringLiteral("二维码不存在，不能进行删除操作")));

    EXPECT_TRUE(choosePicture(*w, path).isEmpty());
    EXPECT_TRUE(shown(w->imgWeixin));
    EXPECT_FALSE(shown(w->imgPlaceholder));
    EXPECT_FALSE(w->imgWeixin->pixmap().isNull());
    // Choosing a picture adds the company's row with id 1, just as typing into one of its fields
    // does.
    EXPECT_EQ(w->DtRem->value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    // The id, three empty texts and the size. The size equals that of the file, as for bytes
    // stored unchanged.
    EXPECT_EQ(companyRows(), QStringList{QStringLiteral("1||||%1").arg(jpeg.size())});

    // A new window shows the stored picture.
    auto again = openWindow();
    EXPECT_TRUE(shown(again->imgWeixin));

    // No keeps it; Yes deletes it.
    {
        Driver driver;
        // Set before the click, since the question is asked and answered within it.
        driver.answerYes = false;
        w->sbDeleteLogo->click();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("确认要删除二维码吗？")});
    }
    EXPECT_TRUE(shown(w->imgWeixin));
    {
        Driver driver;
        w->sbDeleteLogo->click();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("确认要删除二维码吗？")});
    }
    EXPECT_FALSE(shown(w->imgWeixin));
    EXPECT_TRUE(shown(w->imgPlaceholder));
    EXPECT_EQ(companyRows(), QStringList{QStringLiteral("1||||%1").arg(jpeg.size())}) << "deleted only when saved";
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    // Deleting the picture empties its column only; the row with id 1 stays.
    EXPECT_EQ(companyRows(), QStringList{QStringLiteral("1||||0")});
}

TEST(SysConfig, APictureThatIsNoJpegOrTooLargeIsRefused)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    QTemporaryDir dir;
    // A sound picture in another format. Saved under a .jpg name, it shows that the content
    // decides and not the extension.
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    // Starts as a real JPEG and is then lengthened by the full limit, so it is over the limit by
    // the size of the picture itself. The message expected for it is the one about size.
    QByteArray huge = jpegBytes();
    huge.append(QByteArray(TfrmSysConfig::kMaxPictureBytes, '\0'));
    // broken.jpg begins with the bytes of a JPEG but cannot be decoded, so looking at the start of
    // a file is not enough. Its length is given explicitly as 11: four leading bytes and seven
    // letters.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *warning;
    } cases[] = {
        {"text.jpg", QByteArray("不是图片"), "所选文件不是有效的JPEG图片，请重新选择！"},
        {"png.jpg", pngBytes, "所选文件不是有效的JPEG图片，请重新选择！"},
        {"broken.jpg", QByteArray("\xFF\xD8\xFF\xE0garbage", 11), "所选文件不是有效的JPEG图片，请重新选择！"},
        {"huge.jpg", huge, "所选图片超过2MB，请选择较小的图片！"},
    };
    auto w = openWindow();
    const QStringList companyBefore = companyRows();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(dir, QString::fromUtf8(c.name), c.bytes);
        EXPECT_EQ(choosePicture(*w, path), QStringList{QString::fromUtf8(c.warning)});
        EXPECT_FALSE(shown(w->imgWeixin));
    }
    // A refused picture must not add a row or mark one as changed; otherwise the next save would
    // write to CORPINFO.
    EXPECT_FALSE(w->DtRem->hasPendingChanges());
    EXPECT_EQ(companyRows(), companyBefore);
}

TEST(SysConfig, AFailedCompanySaveWarnsAndKeepsTheEdits)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.execOnAccount(QStringLiteral("DELETE FROM CORPINFO"));
    f.execOnAccount(QStringLiteral("CREATE EXCEPTION E_TEST_CORP 'refused by the test'"));
    // Refuses each insert or update of the company's row and leaves SYSPARAMINFO alone, so exactly
    // one half of the save fails.
    f.execOnAccount(QStringLiteral(
        "CREATE TRIGGER T_TEST_REFUSE_CORP FOR CORPINFO BEFORE INSERT OR UPDATE AS BEGIN EXCEPTION E_TEST_CORP; END"));
    auto w = openWindow();
    w->PageControl->setCurrentIndex(5);
    w->E_CorpID->setFocus();
    TypeText(w->E_CorpID, QStringLiteral("企业乙"));
    w->chkLoginNotice->setChecked(false);
    const QStringList boxes = save(*w);
    // One box only: the warning takes the place of the success message, although the parameters
    // were stored.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("保存微信配置失败"))) << boxes[0].toStdString();
    EXPECT_EQ(w->E_CorpID->text(), QStringLiteral("企业乙"));
    // The change has to stay pending, because the second save below writes it without anything
    // being typed again.
    EXPECT_TRUE(w->DtRem->hasPendingChanges());
    EXPECT_TRUE(companyRows().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("登录显示告示栏")), QStringLiteral("False")) << "the parameters are saved";

    // Once the account takes it again, the same edits are saved.
    f.execOnAccount(QStringLiteral("DROP TRIGGER T_TEST_REFUSE_CORP"));
    EXPECT_EQ(save(*w), QStringList{QStringLiteral("保存完成！")});
    EXPECT_EQ(companyRows(), QStringList{QStringLiteral("1|企业乙|||0")});
}

// ---------------------------------------------------------------- the web service's accounts

std::string soapAnswer(const QString &result)
{
    // Builds the answer with an XML writer, so the quotes and angle brackets in a result text are
    // escaped and the client gets it back unchanged after parsing.
    QByteArray bytes;
    QXmlStreamWriter out(&bytes);
    const QString env = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    out.writeStartDocument();
    // Declared before the first element, so the prefix is already known when Envelope is written
    // in that namespace.
    out.writeNamespace(env, QStringLiteral("SOAP-ENV"));
    out.writeStartElement(env, QStringLiteral("Envelope"));
    out.writeStartElement(env, QStringLiteral("Body"));
    out.writeStartElement(QStringLiteral("urn:outside"), QStringLiteral("getLedgerInfoResponse"));
    out.writeTextElement(QStringLiteral("Result"), result);
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndDocument();
    return bytes.toStdString();
}

// The outside web service on loopback, answering what the test sets.
class LedgerResponder
{
public:
    // Binding comes before the thread starts, so the port is known as soon as the constructor
    // ends. The system picks a free one, which lets test runs go on side by side.
    LedgerResponder()
    {
        m_server.Post("/SOAP", [this](const httplib::Request &request, httplib::Response &reply) {
            // The handler runs on a thread of the server while the test calls answer(), calls()
            // and lastQuery() from its own, so the shared fields are touched only under the lock.
            std::lock_guard lock(m_mutex);
            ++m_calls;
            m_lastQuery = request.get_param_value("service");
            reply.status = m_status;
            reply.set_content(m_body, "text/xml; charset=utf-8");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits until the server really listens. Without it a test could send its request, or the
        // destructor could call stop(), before there is anything to reach or stop.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~LedgerResponder()
    {
        // stop() makes listen_after_bind return, and only then can the join finish. The join is
        // required: destroying a std::thread that is still joinable ends the program.
        m_server.stop();
        m_thread.join();
    }
    // Holds for the requests that follow, until it is called again. Status and body change under
    // one lock, so a request never gets the status of one answer with the body of another.
    void answer(int status, std::string body)
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = std::move(body);
    }
    // Counts requests to /SOAP, which lets a test prove that the client sent none.
    int calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::string lastQuery()
    {
        std::lock_guard lock(m_mutex);
        return m_lastQuery;
    }
    QString port() const { return QString::number(m_port); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    // Until answer() is called, a request gets status 200 with an empty body.
    int m_status = 200;
    std::string m_body;
    std::string m_lastQuery;
    int m_calls = 0;
};

// A port that takes the request and closes without a word.
class SilentPort
{
public:
    // The thread serves a single connection. It waits up to two seconds for the request to arrive,
    // and the socket then closes when the lambda ends, with nothing having been sent.
    SilentPort()
    {
        QString error;
        m_port = m_listener.listen(QStringLiteral("127.0.0.1"), 0, &error);
        m_thread = std::thread([this] {
            zelkor::rpc::TcpSocket socket = m_listener.accept();
            if (socket.isValid())
                socket.waitReadable(2000);
        });
    }
    ~SilentPort()
    {
        // Shutting the listener down comes first, because the thread may still be waiting in
        // accept and the join would then not return.
        m_listener.shutdown();
        m_thread.join();
    }
    QString port() const { return QString::number(m_port); }

private:
    zelkor::rpc::TcpListener m_listener;
    quint16 m_port = 0;
    std::thread m_thread;
};

QStringList comboItems(const TfrmSysConfig &w)
{
    return zelkor::client::testing::ComboItems(w.E_WebAccountName);
}

// Drops the account list down as the user does; answers the boxes.
QStringList dropDown(TfrmSysConfig &w)
{
    // Opening the list is what fetches the accounts, so the driver has to be there before
    // showPopup. The popup is closed again at once to leave nothing open for the next step.
    zelkor::client::testing::ModalDriver<QWidget> driver;
    w.E_WebAccountName->showPopup();
    w.E_WebAccountName->hidePopup();
    return driver.warnings;
}

TEST(SysConfig, TheStoredAccountIsTheOnlyItemUntilTheListIsFetched)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    store(QStringLiteral("Web服务访问帐套"), QStringLiteral("总公司"));
    auto w = openWindow();
    // No service is started in this test, so the one item comes from the stored parameter alone.
    EXPECT_EQ(comboItems(*w), QStringList{QStringLiteral("总公司")});
    EXPECT_EQ(w->E_WebAccountName->currentText(), QStringLiteral("总公司"));
    EXPECT_EQ(w->E_WebAccountName->toolTip(), QStringLiteral("请选择要连接的帐套"));
}

TEST(SysConfig, WebAccountsNeedAnAddressAndAPort)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    LedgerResponder service;
    auto w = openWindow();
    w->PageControl->setCurrentIndex(3);
    // Blanks alone count as no address. The port is filled in properly, so the address is the only
    // thing missing; the second half of the test turns this round.
    w->E_WebIP->setText(QStringLiteral("   "));
    w->E_WebPort->setText(service.port());
    EXPECT_EQ(dropDown(*w), QStringList{QStringLiteral("请输入WEB服务器IP！")});
    w->E_WebIP->setText(QStringLiteral("127.0.0.1"));
    w->E_WebPort->setText(QString());
    EXPECT_EQ(dropDown(*w), QStringList{QStringLiteral("请输入Web服务Port！")});
    // The service was running and reachable on that port, so the zero means that the client
    // stopped before sending anything.
    EXPECT_EQ(service.calls(), 0);
}

TEST(SysConfig, WebAccountsFromTheServiceAndEveryFailure)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    store(QStringLiteral("Web服务访问帐套"), QStringLiteral("总公司"));
    LedgerResponder service;
    auto w = openWindow();
    // The blanks around the address have to be cut off before it is used, or the service would not
    // be reached.
    w->E_WebIP->setText(QStringLiteral(" 127.0.0.1 "));
    w->E_WebPort->setText(service.port());

    // The good answer first: the names in the service's order.
    service.answer(200, soapAnswer(QStringLiteral(R"([{"maccount_name":"甲帐套"},{"maccount_id":2,"maccount_name":"总公司"}])")));
    EXPECT_TRUE(dropDown(*w).isEmpty());
    EXPECT_EQ(comboItems(*w), (QStringList{QStringLiteral("甲帐套"), QStringLiteral("总公司")}));
    // The stored account stays selected although it is now the second item: filling the list must
    // not change the person's choice.
    EXPECT_EQ(w->E_WebAccountName->currentText(), QStringLiteral("总公司"));
    EXPECT_EQ(service.lastQuery(), "DataService");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";

    const QString failed = zelkor::client::webdatasoap::kLedgerFetchFailedText;
    // The expected outcome is split three ways: the items left in the list, the boxes that had to
    // be answered, and a notice that needs no answer. An answer without accounts is not a failure:
    // an empty array passes silently and "no" gives a notice, while an unreadable answer gives the
    // box with the failure text.
    const struct {
        const char *name;
        int status;
        std::string body;
        QStringList items;
        QStringList boxes;
        const char *notice;
    } cases[] = {
        {"an empty array", 200, soapAnswer(QStringLiteral("[]")), {}, {}, nullptr},
        {"objects without names", 200, soapAnswer(QStringLiteral(R"([{"x":"y"},{"maccount_name":"乙"}])")),
         {QStringLiteral("乙")}, {}, nullptr},
        {"no", 200, soapAnswer(QStringLiteral("no")), {}, {}, "Web服务器无有效账套，请检查账套列表有效性！"},
        {"not an array", 200, soapAnswer(QStringLiteral(R"({"maccount_name":"丙"})")), {}, {failed}, nullptr},
        {"garbage", 200, "<<这不是XML>>", {}, {failed}, nullptr},
        {"a SOAP fault", 500,
         "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>坏了</faultstring>"
         "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
         {}, {failed}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a filled list.
        w->E_WebAccountName->clear();
        // An old item that no case may leave behind, so an empty result proves that the list was
        // cleared and not that it had been empty.
        w->E_WebAccountName->addItem(QStringLiteral("旧的"));
        service.answer(c.status, c.body);
        EXPECT_EQ(dropDown(*w), c.boxes);
        EXPECT_EQ(comboItems(*w), c.items);
        if (c.notice) {
            EXPECT_TRUE(NoticeShown(QString::fromUtf8(c.notice)));
        }
        // The hourglass has to go after a failure too, not only after a good answer.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Nothing at all: a port that closes without answering, and no listener.
    SilentPort silent;
    // The two differ in where the request fails: the first port accepts the connection and then
    // closes it, the second has no listener at all. For the person both end in the same box and an
    // empty list.
    for (const QString &port : {silent.port(), QString::number(zelkor::client::testing::UnusedLoopbackPort())}) {
        w->E_WebAccountName->addItem(QStringLiteral("旧的"));
        w->E_WebPort->setText(port);
        EXPECT_EQ(dropDown(*w), QStringList{failed});
        EXPECT_TRUE(comboItems(*w).isEmpty());
    }
}

// ---------------------------------------------------------------- registration

TEST(SysConfig, TheMainWindowOpensItModallyByItsClassName)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Has to come before HasModal and RunModal, which find the window by the name registered here.
    zelkor::client::RegisterAdminConfigWindows();
    ASSERT_TRUE(zelkor::client::FormRegistry::HasModal(QStringLiteral("TfrmSysConfig")));
    QString title;
    bool modal = false;
    // Runs while the window is open. Title and modality are read first, because the click on
    // BtnClose ends the window and lets RunModal return.
    zelkor::client::testing::ModalDriver<TfrmSysConfig> driver([&](TfrmSysConfig *w) {
        title = w->windowTitle();
        modal = w->isModal();
        w->BtnClose->click();
    });
    const std::optional<int> result =
        zelkor::client::FormRegistry::RunModal(QStringLiteral("TfrmSysConfig"), nullptr);
    // The result is optional, so it is checked before it is read. Closing with BtnClose counts as
    // Rejected.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, int(QDialog::Rejected));
    EXPECT_EQ(title, QStringLiteral("系统参数配置"));
    EXPECT_TRUE(modal);
}

} // namespace sysconfig_test
