// The print-template window against the real server: templates created,
// copied, renamed, deleted, imported and exported byte for byte; system and
// local defaults; the field aliases from the print-field rows; the grid sort;
// the print modes; and a person's way from the list window to a PDF and a
// workbook.
#include "printworld.h"

#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/tfrmaddvalue.h"
#include "client/framework/report/reportlocal.h"
#include "client/framework/report/showreportprint.h"
#include "client/framework/report/tfrmreportdatafield.h"
#include "client/framework/report/tfrmreportprint.h"
#include "client/framework/report/tfrmreportprintprop.h"
#include "client/framework/testing/systemparams.h"
#include "client/framework/testing/uitesting.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportpreview.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QToolBar>
#include <QProcess>
#include <QPrinterInfo>
#include <QAction>
#include <QFileInfo>

#include <QTableWidget>

#include <gtest/gtest.h>

namespace reportprint_test {

using namespace zelkor;
using namespace zelkor::client;
using namespace zelkor::client::testing;

// A template with a title and a list of the data set's fields.
QByteArray listTemplate(const QString &dataSet)
{
    report::Report r;
    report::Band title = report::newBand(QStringLiteral("ReportTitle1"), report::BandKind::ReportTitle, 0, 12);
    report::ReportObject text;
    text.rect = QRectF(0, 0, 100, 10);
    text.props.insert(QStringLiteral("text"), QStringLiteral("客户一览"));
    title.objects.append(text);
    report::Band master = report::newBand(QStringLiteral("MasterData1"), report::BandKind::MasterData, 20, 8);
    master.dataSet = dataSet;
    text.props.insert(QStringLiteral("text"), QStringLiteral("[%1.客户名称]").arg(dataSet));
    master.objects.append(text);
    r.bands = {title, master};
    return report::encodeTemplate(r);
}

void answerName(QDialog *dialog, const QString &name)
{
    auto *prompt = qobject_cast<TFrmAddValue *>(dialog);
    ASSERT_NE(prompt, nullptr);
    prompt->setValue(name);
    prompt->btnOKClick();
}

struct OpenWindow {
    PrintWorld world;
    TFrmReportPrint window;
    explicit OpenWindow(const QString &formNo = QStringLiteral("t9001"))
    {
        if (!world.ready)
            return;
        window.SetGridView(&world.grid);
        window.LoadReports(formNo, QStringLiteral("测试列表"), {&world.list});
        window.show();
    }
    QString currentName() const { return window.DtReport->value(QStringLiteral("REPORTNAME")).toString(); }
    bool select(const QString &name) { return window.DtReport->locate({QStringLiteral("REPORTNAME")}, {name}); }
};

TEST(ReportPrint, TemplatesAreCreatedCopiedRenamedAndDeleted)
{
    OpenWindow w;
    ASSERT_TRUE(w.world.ready);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("打印模板设置"));
    EXPECT_TRUE(w.window.N10->isVisible());
    EXPECT_FALSE(w.window.btnPrintHidden->isVisible());
    {
        DialogDriver driver([](QDialog *d) { answerName(d, QStringLiteral("  客户清单  ")); });
        w.window.BtnAdd->click();
    }
    // Upper-cased form number, trimmed name, mode 0, no default, empty content.
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")), QStringList{QStringLiteral("客户清单|0|0")});
    ASSERT_TRUE(w.select(QStringLiteral("客户清单")));
    EXPECT_TRUE(PrintWorld::storedContent(QStringLiteral("T9001"), QStringLiteral("客户清单")).isEmpty());

    // The designer's save hook stores the stream; the copy carries it.
    const QByteArray stream = listTemplate(QStringLiteral("RMDBDataSet1"));
    ASSERT_TRUE(w.window.SaveTemplate(stream));
    {
        DialogDriver driver([](QDialog *) {});
        w.window.BtnCopyReport->click();
        EXPECT_EQ(driver.boxes, QStringList{QStringLiteral("打印模板复制成功！")});
    }
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")),
              QStringList({QStringLiteral("客户清单|0|0"), QStringLiteral("客户清单-复制|0|0")}));
    EXPECT_EQ(PrintWorld::storedContent(QStringLiteral("T9001"), QStringLiteral("客户清单-复制")), stream);

    // Properties: a new name and the continuous mode.
    ASSERT_TRUE(w.select(QStringLiteral("客户清单-复制")));
    {
        DialogDriver driver([](QDialog *d) {
            auto *prop = qobject_cast<TFrmReportPrintProp *>(d);
            ASSERT_NE(prop, nullptr);
            EXPECT_EQ(prop->edtName->text(), QStringLiteral("客户清单-复制"));
            prop->edtName->setText(QStringLiteral("连续清单 "));
            prop->cxCheckBox2->click();
            prop->cxCheckBox1->click();
            EXPECT_FALSE(prop->cxCheckBox2->isChecked());
            prop->btnSave->click();
        });
        w.window.BtnEdit->click();
    }
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")),
              QStringList({QStringLiteral("客户清单|0|0"), QStringLiteral("连续清单|1|0")}));

    // Delete after the question.
    {
        DialogDriver driver([](QDialog *) {});
        w.window.BtnDel->click();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您真的要删除当前打印模板？")});
    }
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")), QStringList{QStringLiteral("客户清单|0|0")});
}

TEST(ReportPrint, WithoutTemplatesTheActionsSayWhy)
{
    OpenWindow w;
    ASSERT_TRUE(w.world.ready);
    w.window.btnDesign->click();
    EXPECT_TRUE(NoticeShown(QStringLiteral("请选择打印模板后再进行单据模板设计！")));
    w.window.BtnDel->click();
    EXPECT_TRUE(NoticeShown(QStringLiteral("请选择要删除的打印模版！")));
    w.window.BtnEdit->click();
    EXPECT_TRUE(NoticeShown(QStringLiteral("请选择要修改的打印模版！")));
    w.window.BtnDefaultClick();
    EXPECT_TRUE(NoticeShown(QStringLiteral("请选择打印模板然后再进行操作！")));
    DialogDriver driver([](QDialog *d) { ADD_FAILURE() << d->metaObject()->className(); });
    w.window.BtnCopyReport->click();
    EXPECT_EQ(driver.boxes, QStringList{QStringLiteral("列表中没有打印模板，无法复制模板！")});
    w.window.btnPrint->click();  // nothing without templates
    EXPECT_TRUE(PrintWorld::storedTemplates(QStringLiteral("T9001")).isEmpty());
}

TEST(ReportPrint, TemplatesAreExportedAndImportedByteForByte)
{
    OpenWindow w;
    ASSERT_TRUE(w.world.ready);
    const QString home = ClientHome();
    // A file named after a template plus ".rmf" imports under that name.
    const QByteArray stream = listTemplate(QStringLiteral("RMDBDataSet1"));
    QFile file(home + QStringLiteral("月度报表.rmf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stream);
    file.close();
    EXPECT_TRUE(w.window.ImportTemplateFile(home + QStringLiteral("月度报表.rmf")));
    EXPECT_EQ(PrintWorld::storedContent(QStringLiteral("T9001"), QStringLiteral("月度报表")), stream);

    // Export proposes the name with its separators replaced and writes the stored bytes.
    ASSERT_TRUE(w.select(QStringLiteral("月度报表")));
    w.window.DtReport->edit();
    w.window.DtReport->setValue(QStringLiteral("REPORTNAME"), QStringLiteral("月度/报表"));
    w.window.DtReport->post();
    w.window.DtReport->applyUpdates();
    EXPECT_EQ(w.window.ProposedExportFile(), home + QStringLiteral("月度_报表.rmf"));
    EXPECT_TRUE(w.window.ExportTemplateFile(home + QStringLiteral("导出.rmf")));
    QFile exported(home + QStringLiteral("导出.rmf"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), stream);

    // Bad files are refused with their reason and store nothing; a name
    // without ".rmf" is kept whole.
    const struct {
        const char *name;
        QByteArray bytes;
        QString says;
    } cases[] = {
        {"截断.rmf", stream.left(stream.size() / 2), QStringLiteral("已损坏")},
        {"其他格式.rmf", QByteArray("PK\3\4 not a template"), QStringLiteral("不是本系统的打印模板")},
        {"新版本.rmf", QByteArray("ZRMF\x09\x00", 6) + stream.mid(6), QStringLiteral("不受本程序支持")},
        {"无扩展名", stream, QString()},
    };
    for (const auto &c : cases) {
        const QString path = home + QString::fromUtf8(c.name);
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(c.bytes);
        bad.close();
        DialogDriver driver([](QDialog *d) { ADD_FAILURE() << d->metaObject()->className(); });
        w.window.ImportTemplateFile(path);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(driver.boxes.isEmpty()) << c.name;
            EXPECT_EQ(PrintWorld::storedContent(QStringLiteral("T9001"), QString::fromUtf8(c.name)), stream) << c.name;
        } else {
            ASSERT_EQ(driver.boxes.size(), 1) << c.name;
            EXPECT_TRUE(driver.boxes.first().contains(c.says)) << c.name << driver.boxes.first().toStdString();
        }
    }
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")),
              QStringList({QStringLiteral("月度/报表|0|0"), QStringLiteral("无扩展名|0|0")}));
}

TEST(ReportPrint, SystemAndLocalDefaults)
{
    OpenWindow w;
    ASSERT_TRUE(w.world.ready);
    for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        DialogDriver driver([&](QDialog *d) { answerName(d, name); });
        w.window.BtnAdd->click();
    }
    // Marking 乙 clears 甲 in the same update.
    ASSERT_TRUE(w.select(QStringLiteral("甲")));
    w.window.BtnDefaultClick();
    ASSERT_TRUE(w.select(QStringLiteral("乙")));
    w.window.BtnDefaultClick();
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")), QStringList({QStringLiteral("甲|0|0"), QStringLiteral("乙|0|1")}));
    EXPECT_EQ(w.currentName(), QStringLiteral("乙"));

    // The local default goes to ReportLocal.dat and nothing to the server.
    ASSERT_TRUE(w.select(QStringLiteral("甲")));
    const int id = w.window.DtReport->value(QStringLiteral("ID")).toInt();
    w.window.N15Click();
    EXPECT_EQ(w.window.DtReport->value(QStringLiteral("ISLOCALDEFAULT")).toInt(), 1);
    EXPECT_FALSE(w.window.DtReport->hasPendingChanges());
    EXPECT_TRUE(QFile::exists(ReportLocalFile()));

    // A restart reads the file again: a new window marks 甲.
    DM->dtReportLocal->close();
    TFrmReportPrint again;
    again.LoadReports(QStringLiteral("T9001"), QStringLiteral("测试列表"), {&w.world.list});
    ASSERT_TRUE(again.DtReport->locate({QStringLiteral("ISLOCALDEFAULT")}, {1}));
    EXPECT_EQ(again.DtReport->value(QStringLiteral("ID")).toInt(), id);
    EXPECT_EQ(ReportLocalDefaultId(QStringLiteral("t9001")), id);
}

// 修改属性 with 本机默认模板 ticked at the same time: the name and the mode reach
// the server, and this machine's default is the template too.
TEST(ReportPrint, PropertiesChangedTogetherWithTheLocalDefaultAreStored)
{
    OpenWindow w;
    ASSERT_TRUE(w.world.ready);
    for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        DialogDriver driver([&](QDialog *d) { answerName(d, name); });
        w.window.BtnAdd->click();
    }
    ASSERT_TRUE(w.select(QStringLiteral("乙")));
    const int id = w.window.DtReport->value(QStringLiteral("ID")).toInt();
    {
        DialogDriver driver([](QDialog *d) {
            auto *prop = qobject_cast<TFrmReportPrintProp *>(d);
            ASSERT_NE(prop, nullptr);
            prop->edtName->selectAll();
            TypeText(prop->edtName, QStringLiteral("填充清单"));
            QTest::mouseClick(prop->cxCheckBox2, Qt::LeftButton);
            QTest::mouseClick(prop->cbxLocalDefault, Qt::LeftButton);
            EXPECT_TRUE(prop->cbxLocalDefault->isChecked());
            QTest::mouseClick(prop->btnSave, Qt::LeftButton);
        });
        w.window.BtnEdit->click();
        EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join('|').toStdString();
    }
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")),
              QStringList({QStringLiteral("甲|0|0"), QStringLiteral("填充清单|2|0")}));
    EXPECT_FALSE(w.window.DtReport->hasPendingChanges());
    EXPECT_EQ(w.currentName(), QStringLiteral("填充清单"));
    EXPECT_EQ(w.window.DtReport->value(QStringLiteral("ISLOCALDEFAULT")).toInt(), 1);
    EXPECT_EQ(ReportLocalDefaultId(QStringLiteral("T9001")), id);

    // Unticked again with a new name: both stored, and no local default is left.
    {
        DialogDriver driver([](QDialog *d) {
            auto *prop = qobject_cast<TFrmReportPrintProp *>(d);
            ASSERT_NE(prop, nullptr);
            EXPECT_TRUE(prop->cbxLocalDefault->isChecked());
            prop->edtName->selectAll();
            TypeText(prop->edtName, QStringLiteral("清单"));
            QTest::mouseClick(prop->cbxLocalDefault, Qt::LeftButton);
            QTest::mouseClick(prop->btnSave, Qt::LeftButton);
        });
        w.window.BtnEdit->click();
    }
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")),
              QStringList({QStringLiteral("甲|0|0"), QStringLiteral("清单|2|0")}));
    EXPECT_EQ(ReportLocalDefaultId(QStringLiteral("T9001")), 0);
}

TEST(ReportPrint, AChangeMeetingAnotherMachinesChangeAsksWhichValueAndTheListIsReadAgain)
{
    OpenWindow w;
    ASSERT_TRUE(w.world.ready);
    {
        DialogDriver driver([](QDialog *d) { answerName(d, QStringLiteral("甲")); });
        w.window.BtnAdd->click();
    }
    // Another machine sets the mode after this window read the list: the
    // conflict dialog names the field with both values; 取消 changes nothing.
    w.world.f.execOnAccount(QStringLiteral("UPDATE REPORTINFO SET RTYPE = 1 WHERE FORMNO = 'T9001'"));
    {
        QStringList asked;
        DialogDriver driver([&asked](QDialog *d) {
            auto *conflict = qobject_cast<zelkor::client::TFrmSaveConflict *>(d);
            ASSERT_NE(conflict, nullptr) << d->metaObject()->className();
            asked << conflict->gridConflict->item(0, 0)->text();
            conflict->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        w.window.MenuRTypeClick(2);
        EXPECT_EQ(asked.size(), 1);
        EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join('|').toStdString();
    }
    EXPECT_EQ(w.window.DtReport->value(QStringLiteral("RTYPE")).toInt(), 1) << "the list shows the stored mode";
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")), QStringList{QStringLiteral("甲|1|0")});
    // Read again, the same change goes through.
    {
        DialogDriver driver([](QDialog *) {});
        w.window.MenuRTypeClick(2);
        EXPECT_TRUE(driver.boxes.isEmpty());
    }
    EXPECT_EQ(PrintWorld::storedTemplates(QStringLiteral("T9001")), QStringList{QStringLiteral("甲|2|0")});
}

TEST(ReportPrint, AnUnreadableLocalFileIsKeptAsideAndPrintingGoesOn)
{
    PrintWorld world;
    ASSERT_TRUE(world.ready);
    DM->dtReportLocal->close();
    QFile file(ReportLocalFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a table stream");
    file.close();
    TFrmReportPrint window;
    window.LoadReports(QStringLiteral("T9002"), QString(), {&world.list});
    EXPECT_TRUE(QFile::exists(ReportLocalFile() + QStringLiteral(".bad")));
    EXPECT_TRUE(NoticeShown(QStringLiteral("本机默认打印模板文件 ReportLocal.dat 无法读取，已另存为 ReportLocal.dat.bad，本机默认模板需重新设置。")));
    EXPECT_TRUE(DM->dtReportLocal->isOpen());
    SetReportLocalDefaultId(QStringLiteral("T9002"), 7);
    DM->dtReportLocal->close();
    LoadReportLocalDefaults();
    EXPECT_EQ(ReportLocalDefaultId(QStringLiteral("T9002")), 7);
}

TEST(ReportPrint, FieldAliasesFollowThePrintFieldRows)
{
    OpenWindow w(QStringLiteral("T9003"));
    ASSERT_TRUE(w.world.ready);
    // Without rows every field is offered under its own name.
    w.window.SetAllFieldAliases();
    EXPECT_FALSE(w.window.DataSets().at(0).aliased);
    EXPECT_EQ(w.window.DataSets().at(0).fields().size(), w.world.list.fields().size());
    EXPECT_TRUE(w.window.DataSets().at(1).fields().isEmpty());
    EXPECT_EQ(w.window.DataSets().at(5).name, QStringLiteral("使用单位信息"));
    EXPECT_EQ(w.window.DataSets().at(5).fields().size(), 20);
    EXPECT_EQ(w.window.DataSets().at(5).fields().at(18).caption, QStringLiteral("公司标志Logo"));

    // The first opening of the data-field settings makes the rows.
    TFrmReportDataField dialog;
    dialog.SetArguments(QStringLiteral("t9003"), QString(), {&w.world.list}, &w.world.grid);
    dialog.LoadDataSets();
    // Unprinted: the hidden column and RATIO2; "ID" names are left out.
    EXPECT_EQ(PrintWorld::storedFields(QStringLiteral("T9003"), QStringLiteral("RMDBDATASET1")),
              QStringList({QStringLiteral("CODE=客户编号=1"), QStringLiteral("NAME=客户名称=1"),
                           QStringLiteral("CITY=所在城市=1"), QStringLiteral("SNUMBER=SNUMBER=1"),
                           QStringLiteral("SECRET=SECRET=0"), QStringLiteral("RATIO2=RATIO2=0")}));
    w.window.SetAllFieldAliases();
    const report::ReportDataSet &set = w.window.DataSets().at(0);
    EXPECT_EQ(set.aliasName, QStringLiteral("RMDBDATASET1"));
    // Listed: printed rows by caption (not SNUM ones); fields without a row
    // other than ID, *_ID and RECID under their own names (a grid is given).
    EXPECT_EQ(set.fieldAliases, QStringList({QStringLiteral("CODE=客户编号"), QStringLiteral("NAME=客户名称"),
                                             QStringLiteral("CITY=所在城市"), QStringLiteral("VALIDID=VALIDID")}));
    // Without a grid view, fields without a row are left out.
    data::MemTable rows;
    rows.setFields({{QStringLiteral("FIELDNAME"), data::FieldType::Text, 40},
                    {QStringLiteral("FIELDCNAME"), data::FieldType::Text, 40},
                    {QStringLiteral("ISPRINT"), data::FieldType::Integer}});
    rows.insert();
    rows.setValue(QStringLiteral("FIELDNAME"), QStringLiteral("name"));
    rows.setValue(QStringLiteral("FIELDCNAME"), QStringLiteral("名称"));
    rows.setValue(QStringLiteral("ISPRINT"), 1);
    rows.post();
    EXPECT_EQ(TFrmReportPrint::FieldAliases(w.world.list, rows, false), QStringList{QStringLiteral("NAME=名称")});
}

TEST(ReportPrint, TwoAscendingAndOneDescendingColumnSortOnTheAscendingOnes)
{
    PrintWorld world;
    ASSERT_TRUE(world.ready);
    world.grid.setSortColumns({{QStringLiteral("CITY"), true}, {QStringLiteral("CODE"), false}, {QStringLiteral("NAME"), true}});
    ApplyGridSortToTable(&world.grid);
    const auto &sort = world.list.sort();
    ASSERT_EQ(sort.size(), 2);
    EXPECT_EQ(sort.at(0).field, QStringLiteral("CITY"));
    EXPECT_TRUE(sort.at(0).ascending);
    EXPECT_EQ(sort.at(1).field, QStringLiteral("NAME"));
    EXPECT_TRUE(sort.at(1).ascending);
    // Descending columns alone sort descending; an unsorted grid changes nothing.
    world.grid.setSortColumns({{QStringLiteral("CODE"), false}});
    ApplyGridSortToTable(&world.grid);
    ASSERT_EQ(world.list.sort().size(), 1);
    EXPECT_FALSE(world.list.sort().first().ascending);
    EXPECT_EQ(world.list.value(0, world.list.fieldIndex(QStringLiteral("CODE"))).toString(), QStringLiteral("K012"));
}

TEST(ReportPrint, ThePrinterDialogFollowsTheSystemParameter)
{
    PrintWorld world;
    ASSERT_TRUE(world.ready);
    const QString name = QStringLiteral("打印时显示打印机选择对话框");
    world.f.execOnAccount(QStringLiteral("DELETE FROM SYSPARAMINFO WHERE SYSPARAMNAME = '%1'").arg(name));
    // A missing or non-Boolean value shows the dialog; only a false one hides it.
    const struct {
        const char *value;
        bool shown;
    } cases[] = {{nullptr, true}, {"False", false}, {"0", false}, {"True", true}, {"是的", true}};
    for (const auto &c : cases) {
        if (c.value)
            ASSERT_TRUE(zelkor::client::testing::StoreSystemParameter(name, QString::fromUtf8(c.value)));
        TFrmReportPrint window;
        window.LoadReports(QStringLiteral("T9004"), QString(), {&world.list});
        window.show();
        EXPECT_EQ(window.ShowPrinterDialog(), c.shown) << (c.value ? c.value : "missing");
    }
}

TEST(ReportPrint, PrintModesSetTheBandsByName)
{
    report::Report r = report::decodeTemplate(listTemplate(QStringLiteral("T")));
    r.bands.append(report::newBand(QStringLiteral("PageFooter1"), report::BandKind::PageFooter, 40, 10));
    report::Report continuous = r;
    TFrmReportPrint::ApplyPrintMode(continuous, 1);
    EXPECT_TRUE(continuous.cutLastPage);
    EXPECT_EQ(continuous.findBand(QStringLiteral("PageFooter1"))->height, 0);
    EXPECT_FALSE(continuous.findBand(QStringLiteral("MasterData1"))->autoAppendBlank);
    report::Report filled = continuous;
    TFrmReportPrint::ApplyPrintMode(filled, 2);
    EXPECT_FALSE(filled.cutLastPage);
    EXPECT_TRUE(filled.findBand(QStringLiteral("MasterData1"))->autoAppendBlank);
    report::Report asDesigned = r;
    TFrmReportPrint::ApplyPrintMode(asDesigned, 0);
    EXPECT_EQ(asDesigned, r);
}

// The preview's tool-bar button of an action, clicked as a person does.
void clickTool(QWidget *window, const QString &caption)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() != caption)
            continue;
        for (QToolBar *bar : window->findChildren<QToolBar *>()) {
            if (QWidget *button = bar->widgetForAction(action)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char(' '));
}

// 打印 on a machine without a printer, the printer dialog switched off by the
// system parameter, says so and offers the pages as a PDF file, which the
// person names in the save dialog. (With the dialog, the dialog offers
// printing to a file.)
TEST(ReportPrint, PrintingWithoutAPrinterSaysSoAndOffersAPdfFile)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    OpenWindow w;
    ASSERT_TRUE(w.world.ready);
    // The window reads the parameter each time it shows.
    ASSERT_TRUE(zelkor::client::testing::StoreSystemParameter(QStringLiteral("打印时显示打印机选择对话框"), QStringLiteral("False")));
    w.window.hide();
    w.window.show();
    ASSERT_FALSE(w.window.ShowPrinterDialog());
    QTemporaryDir out;
    const QString home = ClientHome();
    QFile file(home + QStringLiteral("客户一览.rmf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(listTemplate(QStringLiteral("RMDBDataSet1")));
    file.close();
    ASSERT_TRUE(w.window.ImportTemplateFile(file.fileName()));
    ASSERT_TRUE(w.select(QStringLiteral("客户一览")));
    const QString pdf = out.filePath(QStringLiteral("kehu.pdf"));

    QStringList seen;
    DialogDriver driver([&](QDialog *dialog) {
        seen << QString::fromLatin1(dialog->metaObject()->className());
        if (auto *preview = qobject_cast<report::ReportPreview *>(dialog)) {
            clickTool(preview, QStringLiteral("打印"));
            preview->reject();
        } else if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, pdf);
            QTest::keyClick(name, Qt::Key_Return);
            if (files->isVisible())
                files->reject();
        } else {
            dialog->reject();
        }
    });
    QTest::mouseClick(w.window.btnPrint, Qt::LeftButton);

    EXPECT_EQ(driver.questions, QStringList{report::kNoPrinterQuestion});
    EXPECT_EQ(seen, QStringList({QStringLiteral("zelkor::report::ReportPreview"), QStringLiteral("QFileDialog")}));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("客户一览"))) << pdfText(pdf).toStdString();
    EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join(QLatin1Char('|')).toStdString();
}

} // namespace reportprint_test
