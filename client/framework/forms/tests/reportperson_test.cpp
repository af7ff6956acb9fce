// A person's way through printing: ADMIN opens 打印模板设置 of a list window
// with rows, creates a template, places a title, a field and the page
// number in the designer, saves, previews, prints to PDF and saves to Excel;
// the files are read back by pdftotext and openpyxl.
#include "client/framework/report/tests/printworld.h"

#include "client/framework/dialogs/tfrmaddvalue.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/framework/report/tfrmreportprint.h"
#include "platform/report/designcanvas.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportpreview.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace reportperson_test {

using namespace zelkor;
using namespace zelkor::client;
using namespace zelkor::client::testing;

// Drives the whole print path from a single trigger of the list window's dxBBDesign. Each dialog
// that opens is handed to one callback, which tells it by class and acts as the user would; a
// click made there can open the next dialog, so the callback is entered again before the click
// returns. The file-level helpers turn band names and captions into mouse, drop and property edits
// on the designer. The checks of the stored template and of the exported files come after the
// trigger, since the dialogs produce what they read.
class CustomerTestList : public TZKRDataList
{
public:
    explicit CustomerTestList(data::MemTable *table)
    {
        // The test reads the stored template back under "8901", so the two numbers must change
        // together.
        setTag(8901);
        FormCreate();
        setWindowTitle(QStringLiteral("测试客户列表"));
        SetListTable(table);
    }
    void dxBBDesignClick() override
    {
        TZKRDataList::dxBBDesignClick();
        PrintList();
    }
};

QString run(const QString &program, const QStringList &arguments)
{
    // Only standard output is returned. A program that does not start gives an empty string, so
    // the failure shows in the caller's checks of the text.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The index of the first band with exactly this name, or -1; the canvas takes the same index in
// bandBody.
int bandIndex(const report::Report &r, const QString &name)
{
    for (int i = 0; i < r.bands.size(); ++i)
        if (r.bands.at(i).name == name)
            return i;
    return -1;
}

// Places a palette object on a band and types its text into the property editor.
void placeText(report::ReportDesigner *designer, const QString &band, const QString &text)
{
    report::DesignCanvas *canvas = designer->canvas();
    const int index = bandIndex(designer->report(), band);
    // A failed ASSERT leaves only this helper; the test itself runs on.
    ASSERT_GE(index, 0) << band.toStdString();
    designer->paletteAction(report::ObjectKind::Text)->trigger();
    // The margin is in page units and is scaled to canvas pixels; the 4 is already pixels. With a
    // left margin of 10 and a scale of 3 the click lands 34 pixels right of the band's corner.
    const QPointF at = canvas->bandBody(index).topLeft() + QPointF(designer->report().page.left * canvas->scale() + 4, 4);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QTableWidget *properties = designer->propertyEditor();
    for (int row = 0; row < properties->rowCount(); ++row)
        if (properties->item(row, 0)->text() == QStringLiteral("内容"))
            properties->item(row, 1)->setText(text);
}

// Plays a drag by sending the canvas its events directly, with no mouse movement.
void dropField(report::ReportDesigner *designer, const QString &caption, const QString &band)
{
    QTreeWidget *fields = designer->fieldList();
    const auto found = fields->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << caption.toStdString();
    // The model itself builds the payload, as it does for a real drag. The caller owns it, and it
    // must outlive both events, which hold only a pointer.
    std::unique_ptr<QMimeData> data(fields->model()->mimeData({fields->indexFromItem(found.first())}));
    report::DesignCanvas *canvas = designer->canvas();
    const QPointF at = canvas->bandBody(bandIndex(designer->report(), band)).topLeft()
                       + QPointF((designer->report().page.left + 60) * canvas->scale(), 2);
    // Qt passes a drop on to a widget that accepted the drag when it entered, so the enter event
    // has to go first.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &enter);
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &drop);
    EXPECT_TRUE(drop.isAccepted()) << at.x() << "," << at.y() << " " << data->data(QLatin1String(report::kFieldMimeType)).toStdString();
}

TEST(ReportPerson, FromTheListWindowToAPdfAndAWorkbook)
{
    PrintWorld world;
    ASSERT_TRUE(world.ready);
    // The directory goes with its files when the test ends, so both exports are read back before
    // that.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("客户清单.pdf"));
    const QString xlsx = out.filePath(QStringLiteral("客户清单.xlsx"));
    CustomerTestList list(&world.list);
    list.show();
    int saved = 0;
    QStringList seen;
    DialogDriver driver([&](QDialog *dialog) {
        // Noted before the branches, so an unexpected dialog is listed too and fails the
        // comparison of the sequence.
        seen << QString::fromLatin1(dialog->metaObject()->className());
        if (auto *window = qobject_cast<TFrmReportPrint *>(dialog)) {
            // These clicks open, in turn, the name prompt, the designer and the preview.
            window->BtnAdd->click();
            window->btnDesign->click();
            window->btnPrint->click();
            window->BtnClose->click();
        } else if (auto *prompt = qobject_cast<TFrmAddValue *>(dialog)) {
            prompt->setValue(QStringLiteral("客户清单"));
            prompt->btnOKClick();
        } else if (auto *designer = qobject_cast<report::ReportDesigner *>(dialog)) {
            placeText(designer, QStringLiteral("PageHeader1"), QStringLiteral("客户清单"));
            dropField(designer, QStringLiteral("NAME"), QStringLiteral("MasterData1"));
            placeText(designer, QStringLiteral("PageFooter1"), QStringLiteral("第 [PAGE#] 页 共 [TOTALPAGES] 页"));
            // Every action with this caption is triggered, so a count of 1 also shows that the
            // designer has just one.
            for (QAction *action : designer->findChildren<QAction *>())
                if (action->text() == QStringLiteral("保存")) {
                    action->trigger();
                    ++saved;
                }
            static_cast<QDialog *>(designer)->reject();
        } else if (auto *preview = qobject_cast<report::ReportPreview *>(dialog)) {
            EXPECT_EQ(preview->windowTitle(), QStringLiteral("打印预览 - 客户清单"));
            EXPECT_EQ(preview->prepared().pages.size(), 1);
            EXPECT_TRUE(preview->exportFile(pdf));
            EXPECT_TRUE(preview->exportFile(xlsx));
            preview->reject();
        } else {
            // Closes a dialog nobody expected, so that it does not wait for a user.
            dialog->reject();
        }
    });
    list.dxBBDesign->trigger();
    EXPECT_EQ(seen, QStringList({QStringLiteral("zelkor::client::TFrmReportPrint"), QStringLiteral("zelkor::client::TFrmAddValue"),
                                 QStringLiteral("zelkor::report::ReportDesigner"), QStringLiteral("zelkor::report::ReportPreview")}));
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join(QLatin1Char('/')).toStdString();

    // The stored template holds what was placed.
    const report::Report stored = report::decodeTemplate(PrintWorld::storedContent(QStringLiteral("8901"), QStringLiteral("客户清单")));
    // ASSERT rather than EXPECT: the next lines dereference the band and take its first object.
    ASSERT_NE(stored.findBand(QStringLiteral("MasterData1")), nullptr);
    ASSERT_EQ(stored.findBand(QStringLiteral("MasterData1"))->objects.size(), 1);
    EXPECT_EQ(stored.findBand(QStringLiteral("MasterData1"))->objects.first().text(), QStringLiteral("[RMDBDataSet1.NAME]"));

    // pdftotext names 户 and 页 by their radicals at times; it gets no spaces.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                             .replace(QChar(0x2F3E), QChar(0x6237))
                             .replace(QChar(0x2EDA), QChar(0x9875))
                             .remove(QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("客户清单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("客户12")));
    // The blanks of the template's "第 [PAGE#] 页" were removed above; the workbook check below
    // keeps them.
    EXPECT_TRUE(text.contains(QStringLiteral("第1页共1页")));
    const QString cells = run(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                              "print('\\n'.join(str(c.value) for r in ws.iter_rows() for c in r if c.value is not None))"),
                               xlsx});
    // One entry per filled cell, compared whole: "客户1" is not met by "客户12", as it would be in a
    // search of the running text.
    const QStringList values = cells.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(values.contains(QStringLiteral("客户清单"))) << cells.toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral("客户1")));
    EXPECT_TRUE(values.contains(QStringLiteral("客户12")));
    EXPECT_TRUE(values.contains(QStringLiteral("第 1 页 共 1 页")));
}

} // namespace reportperson_test
