// The print data-field dialog against the real server: the first opening
// makes a data set with its field rows stored under its generated ID, a
// deleted data set takes its rows along, 初始化 adds what is missing, and
// the configuration text goes out and comes back.
#include "printworld.h"

#include "client/framework/report/datafieldconfig.h"
#include "client/framework/report/tfrmreportdatafield.h"
#include "common/gbk.h"
#include "platform/data/memtable.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace reportdatafield_test {

using namespace zelkor;
using namespace zelkor::client;
using namespace zelkor::client::testing;

struct OpenDialog {
    PrintWorld world;
    TFrmReportDataField dialog;
    explicit OpenDialog(const QString &formNo = QStringLiteral(" t9101 "))
    {
        if (!world.ready)
            return;
        dialog.SetArguments(formNo, QStringLiteral("测试列表"), {&world.list, nullptr, &world.list}, &world.grid);
        dialog.LoadDataSets();
    }
    static int fieldRowsOfMissingSets()
    {
        return PrintWorld::storedCount(QStringLiteral(
            "SELECT COUNT(*) FROM REPORTDATAFIELD F WHERE NOT EXISTS (SELECT 1 FROM REPORTDATASET D WHERE D.ID = F.DATASETID)"));
    }
};

TEST(ReportDataField, TheFirstOpeningStoresEachDataSetWithItsFieldRows)
{
    OpenDialog d;
    ASSERT_TRUE(d.world.ready);
    ASSERT_EQ(d.dialog.cbxDataSet->count(), 2);
    EXPECT_EQ(d.dialog.cbxDataSet->itemText(0), QStringLiteral("RMDBDataSet1"));
    EXPECT_EQ(d.dialog.cbxDataSet->itemText(1), QStringLiteral("RMDBDataSet3"));
    for (const char *name : {"RMDBDATASET1", "RMDBDATASET3"}) {
        const QString set = QString::fromLatin1(name);
        EXPECT_EQ(PrintWorld::storedFields(QStringLiteral("T9101"), set).size(), 6) << name;
        // Every field row carries its data set's generated ID.
        EXPECT_EQ(PrintWorld::storedCount(QStringLiteral("SELECT COUNT(*) FROM REPORTDATAFIELD F JOIN REPORTDATASET D ON "
                                                         "D.ID = F.DATASETID WHERE D.FORMNO = 'T9101' AND D.DATASETNAME = '%1'")
                                              .arg(set)),
                  6)
            << name;
    }
    EXPECT_EQ(OpenDialog::fieldRowsOfMissingSets(), 0);
    // The grid shows the first data set's rows.
    EXPECT_EQ(d.dialog.dtDataField->rowCount(), 6);

    // Reopening adds nothing; 初始化 adds the "ID" fields other than ID, *_ID
    // and RECID as unprintable rows, and keeps the captions set meanwhile.
    d.dialog.dtDataField->locate({QStringLiteral("FIELDNAME")}, {QStringLiteral("CODE")});
    d.dialog.dtDataField->edit();
    d.dialog.dtDataField->setValue(QStringLiteral("FIELDCNAME"), QStringLiteral("编码"));
    {
        DialogDriver driver([](QDialog *) {});
        d.dialog.btnSaveClick();
        EXPECT_EQ(driver.boxes, QStringList{QStringLiteral("打印数据项配置信息保存成功！")});
    }
    TFrmReportDataField again;
    again.SetArguments(QStringLiteral("T9101"), QString(), {&d.world.list}, &d.world.grid);
    again.LoadDataSets();
    EXPECT_EQ(PrintWorld::storedFields(QStringLiteral("T9101"), QStringLiteral("RMDBDATASET1")).size(), 6);
    {
        DialogDriver driver([](QDialog *) {});
        again.btnIniData->click();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("是否初始化打印数据项？")});
        EXPECT_EQ(driver.boxes, QStringList{QStringLiteral("数据项配置已还原为默认！")});
    }
    const QStringList fields = PrintWorld::storedFields(QStringLiteral("T9101"), QStringLiteral("RMDBDATASET1"));
    EXPECT_TRUE(fields.contains(QStringLiteral("VALIDID=VALIDID=0")));
    EXPECT_TRUE(fields.contains(QStringLiteral("CODE=编码=1")));
    EXPECT_FALSE(fields.contains(QStringLiteral("CLIENT_ID=CLIENT_ID=0")));
    EXPECT_EQ(fields.size(), 7);
}

TEST(ReportDataField, ADeletedDataSetTakesItsFieldRowsAlong)
{
    OpenDialog d;
    ASSERT_TRUE(d.world.ready);
    d.dialog.cbxDataSet->setCurrentIndex(1);
    {
        DialogDriver driver([](QDialog *) {});
        d.dialog.lbDeleteDataSetClick();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("是否要删除数据集【RMDBDataSet3】及其数据项？")});
        EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join(QLatin1Char('/')).toStdString();
    }
    EXPECT_EQ(d.dialog.cbxDataSet->count(), 1);
    EXPECT_TRUE(PrintWorld::storedFields(QStringLiteral("T9101"), QStringLiteral("RMDBDATASET3")).isEmpty());
    EXPECT_EQ(PrintWorld::storedCount(QStringLiteral("SELECT COUNT(*) FROM REPORTDATASET WHERE FORMNO = 'T9101'")), 1);
    EXPECT_EQ(OpenDialog::fieldRowsOfMissingSets(), 0);
    EXPECT_EQ(PrintWorld::storedFields(QStringLiteral("T9101"), QStringLiteral("RMDBDATASET1")).size(), 6);
}

TEST(ReportDataField, TheConfigurationTextGoesOutAndComesBack)
{
    OpenDialog d;
    ASSERT_TRUE(d.world.ready);
    const QStringList before = PrintWorld::storedFields(QStringLiteral("T9101"), QStringLiteral("RMDBDATASET1"));
    const QByteArray text = d.dialog.ExportText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("DataSetName=RMDBDataSet1=1\r\nCODE=客户编号=1\r\n").toUtf8()));
    // The same file back changes nothing.
    ASSERT_TRUE(d.dialog.ImportText(text));
    EXPECT_EQ(PrintWorld::storedFields(QStringLiteral("T9101"), QStringLiteral("RMDBDATASET1")), before);

    // A file of another data set, in GBK, with lines lacking "=", a huge line
    // and a line with one "=" only: the matching fields change, nothing else.
    QByteArray other = ToGbk(QStringLiteral("DataSetName= 客户资料 =1\r\n无等号的行\r\nNAME= 名称 =0\r\nCITY=城\r\nOTHER=别的=1\r\nname=小写=1\r\n"));
    other += QByteArray(200000, 'x') + "\r\n";
    ASSERT_TRUE(d.dialog.ImportText(other));
    QStringList expected = before;
    expected.replace(1, QStringLiteral("NAME=名称=0"));
    expected.replace(2, QStringLiteral("CITY==1"));
    EXPECT_EQ(PrintWorld::storedFields(QStringLiteral("T9101"), QStringLiteral("RMDBDATASET1")), expected);
    EXPECT_EQ(d.dialog.cbxDataSet->currentText(), QStringLiteral("客户资料"));
    // A caption the server cannot store fails the import, and nothing of it stays.
    EXPECT_FALSE(d.dialog.ImportText(QStringLiteral("CODE=%1=1\r\n").arg(QString(300, QChar(0x5B57))).toUtf8()));
    EXPECT_EQ(PrintWorld::storedFields(QStringLiteral("T9101"), QStringLiteral("RMDBDATASET1")), expected);
    EXPECT_FALSE(d.dialog.dtDataField->hasPendingChanges());
    EXPECT_EQ(PrintWorld::storedCount(QStringLiteral("SELECT COUNT(*) FROM REPORTDATASET WHERE DATASETCNAME = '客户资料'")), 1);
}

TEST(ReportDataField, AFailedInitialisationSaysSoAndStoresNothing)
{
    OpenDialog d;
    ASSERT_TRUE(d.world.ready);
    // A field name longer than the stored column: the server refuses the rows.
    data::MemTable wide;
    wide.setFields({{QStringLiteral("NAME"), data::FieldType::Text, 20},
                    {QString(120, QLatin1Char('L')), data::FieldType::Text, 20}});
    TFrmReportDataField dialog;
    dialog.SetArguments(QStringLiteral("T9101"), QString(), {&d.world.list, &wide}, nullptr);
    dialog.LoadDataSets();
    {
        DialogDriver driver([](QDialog *) {});
        dialog.btnIniData->click();
        EXPECT_EQ(driver.boxes, QStringList{QStringLiteral("数据项配置还原操作失败，请检查后重试！")});
    }
    EXPECT_EQ(PrintWorld::storedCount(QStringLiteral("SELECT COUNT(*) FROM REPORTDATASET WHERE FORMNO = 'T9101' AND DATASETNAME = 'RMDBDATASET2'")), 0);
    // Each data set is applied on its own: the first one's addition (VALIDID) stands.
    EXPECT_TRUE(PrintWorld::storedFields(QStringLiteral("T9101"), QStringLiteral("RMDBDATASET1")).contains(QStringLiteral("VALIDID=VALIDID=0")));
}

TEST(ReportDataField, ConfigurationLinesAreCutAtTheirFirstTwoEqualsSigns)
{
    const QList<DataFieldLine> lines = ReadDataFieldConfig(QStringLiteral("A=B=C=D\nno sign\n X =  说明 \nE=\xe2\x80\x94=0\r\n").toUtf8());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).name, QStringLiteral("A"));
    EXPECT_EQ(lines.at(0).caption, QStringLiteral("B"));
    EXPECT_EQ(lines.at(0).rest, QStringLiteral("C=D"));
    EXPECT_EQ(lines.at(1).name, QStringLiteral(" X "));
    EXPECT_TRUE(lines.at(1).caption.isEmpty());
    EXPECT_EQ(lines.at(1).rest, QStringLiteral("  说明 "));
    EXPECT_EQ(lines.at(2).rest, QStringLiteral("0"));
    // Bytes that are neither UTF-8 nor GBK still read, never throw.
    EXPECT_FALSE(ReadDataFieldConfig(QByteArray("\xff\xfe\x80=\x81\x20=1", 8)).isEmpty());
}

} // namespace reportdatafield_test
