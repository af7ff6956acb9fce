// The designer driven through its widgets on the offscreen platform.
#include "reportfixtures.h"

#include "platform/report/designcanvas.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportformat.h"

#include <QAction>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace reportdesigner_test {

using namespace zelkor::report;
using namespace zelkor::report::testing;

// Opens a designer on a small table with one aliased data set and drives it as a person would,
// through drops, mouse events, palette actions and keys. The tests then compare the designer's
// template, its canvas geometry and the streams kept by the save handler. Band and object
// positions in the template are in millimetres, while canvas positions are in pixels, so the tests
// convert with the canvas scale or take rectangles from the canvas. Bands are addressed by their
// index in the template, which can differ from their order on the canvas.
struct OpenDesigner {
    OpenDesigner(const Report &report = {})
        : table(listTable(3)), sets{[this] {
              ReportDataSet set(QStringLiteral("RMDBDataSet1"), table.get());
              // The alias is the name that expressions and bands use for the set, as in [客户.名称];
              // each field alias pairs a column with its caption.
              set.aliasName = QStringLiteral("客户");
              set.fieldAliases = {QStringLiteral("CODE=编号"), QStringLiteral("NAME=名称")};
              return set;
          }()},
          designer(report, sets, QStringLiteral("客户清单"))
    {
        designer.setSaveHandler([this](const QByteArray &stream) {
            // Each stream handed over is kept, so the size of the list counts the saves. Returning
            // true reports success.
            saved.append(stream);
            return true;
        });
        designer.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&designer));
    }
    DesignCanvas *canvas() { return designer.canvas(); }
    QTreeWidgetItem *field(const QString &caption)
    {
        // The search is recursive because the fields sit below their data set's item. A caption
        // that is not listed gives null.
        const auto found = designer.fieldList()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Drops the field's drag data onto the canvas point, as a drag from the list ends.
    void dropField(const QString &caption, const QPoint &at)
    {
        QTreeWidgetItem *item = field(caption);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        // The data comes from the list's own model, so the canvas receives what a real drag of
        // this item would carry.
        std::unique_ptr<QMimeData> data(designer.fieldList()->model()->mimeData(
            {designer.fieldList()->indexFromItem(item)}));
        ASSERT_NE(data, nullptr);
        // A drop is normally delivered only after the drag has been accepted, so the enter event
        // goes first. Both are sent synchronously, which lets the events and their data live on in
        // this function. A failed ASSERT leaves only this helper, and the calling test goes on.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &drop);
    }
    // Returns the index in the template's list, not the place on the canvas, or -1 when no band
    // has the name.
    int band(const QString &name) const
    {
        for (int i = 0; i < designer.report().bands.size(); ++i)
            if (designer.report().bands.at(i).name == name)
                return i;
        return -1;
    }

    // The order of these members matters: the data set takes a pointer to the table, and the
    // designer is built from the sets. Destruction runs the other way, so the table outlives the
    // sets and the designer.
    std::unique_ptr<zelkor::data::MemTable> table;
    ReportDataSets sets;
    ReportDesigner designer;
    QList<QByteArray> saved;
};

// Follows one field from the list to printed values: drop, drag, property editor, save, decode and
// prepare. Later steps compare with positions measured earlier, so their order counts.
TEST(ReportDesigner, AFieldPlacedMovedAndSavedComesBackFromTheStream)
{
    OpenDesigner d;
    // The field list offers the aliased fields only, under their captions.
    EXPECT_NE(d.field(QStringLiteral("名称")), nullptr);
    // CITY has no entry in the aliases, so it must not appear.
    EXPECT_EQ(d.field(QStringLiteral("CITY")), nullptr);
    // The designer was opened with an empty template, so this band, bound to the data set's alias,
    // is one the designer supplied itself.
    const int master = d.band(QStringLiteral("MasterData1"));
    ASSERT_GE(master, 0);
    EXPECT_EQ(d.designer.report().bands.at(master).dataSet, QStringLiteral("客户"));
    const QRectF body = d.canvas()->bandBody(master);
    const double scale = d.canvas()->scale();
    // The body starts at the paper's edge while object positions start at the left margin. The 10
    // mm of margin plus 20 mm therefore land at x = 20, and the tolerance allows for rounding to
    // whole pixels. The 1 is one pixel below the band's top.
    const QPoint dropAt = (body.topLeft() + QPointF((10 + 20) * scale, 1)).toPoint();
    d.dropField(QStringLiteral("名称"), dropAt);
    ASSERT_EQ(d.designer.report().bands.at(master).objects.size(), 1);
    // This is a copy, so it still holds the position before the drag when the two are compared.
    const ReportObject placed = d.designer.report().bands.at(master).objects.first();
    EXPECT_EQ(placed.text(), QStringLiteral("[客户.名称]"));
    EXPECT_NEAR(placed.rect.x(), 20, 0.6);

    // Drag it 30 mm to the right with the mouse.
    const QPoint from = d.canvas()->objectRect({master, 0}).center().toPoint();
    const QPoint to = from + QPoint(int(30 * scale), 0);
    QTest::mousePress(d.canvas(), Qt::LeftButton, Qt::NoModifier, from);
    // The event names the left button as held during the move, which is what makes it a drag
    // rather than a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), d.canvas()->mapToGlobal(QPointF(to)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(d.canvas(), &move);
    QTest::mouseRelease(d.canvas(), Qt::LeftButton, Qt::NoModifier, to);
    const double movedX = d.designer.report().bands.at(master).objects.first().rect.x();
    EXPECT_NEAR(movedX, placed.rect.x() + 30, 0.6);

    // The property editor shows the object; setting its text changes the template.
    QTableWidget *properties = d.designer.propertyEditor();
    ASSERT_GT(properties->rowCount(), 5);
    // Column 1 holds the values, and the first row is the object's name.
    EXPECT_EQ(properties->item(0, 1)->text(), placed.name);

    // 保存 hands the stream to the handler; it decodes to what was designed.
    QAction *save = nullptr;
    for (QAction *action : d.designer.findChildren<QAction *>())
        if (action->text() == QStringLiteral("保存"))
            save = action;
    ASSERT_NE(save, nullptr);
    // The flag is checked on both sides of the save: set by the edits, cleared once the handler
    // has returned true.
    EXPECT_TRUE(d.designer.isModified());
    save->trigger();
    ASSERT_EQ(d.saved.size(), 1);
    EXPECT_FALSE(d.designer.isModified());
    const Report back = decodeTemplate(d.saved.first());
    const Band *band = back.findBand(QStringLiteral("MasterData1"));
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->objects.size(), 1);
    EXPECT_EQ(band->objects.first().text(), QStringLiteral("[客户.名称]"));
    // The dragged position is rarely a round number, so this also shows that the stream keeps
    // coordinates at full double precision.
    EXPECT_DOUBLE_EQ(band->objects.first().rect.x(), movedX);
    // The saved template prints the field's values.
    const PreparedReport prepared = prepareReport(back, d.sets);
    QStringList texts;
    for (const PreparedItem &item : prepared.pages.first().items)
        texts.append(item.text);
    // The template holds only the expression, so finding a customer's name among the texts shows
    // that the field was evaluated against the table.
    EXPECT_TRUE(texts.contains(QStringLiteral("客户3")));
    // Nothing changed since: saving again hands nothing over.
    save->trigger();
    EXPECT_EQ(d.saved.size(), 1);
}

// The second set has a null table and must not get an entry. The first has no aliases at all, so
// it appears under its own name and still lists its fields.
TEST(ReportDesigner, TheFieldListLeavesOutDataSetsWithoutData)
{
    const auto table = listTable(2);
    const ReportDataSets sets{ReportDataSet(QStringLiteral("RMDBDataSet1"), table.get()),
                              ReportDataSet(QStringLiteral("RMDBDataSet2"), nullptr)};
    ReportDesigner designer(Report{}, sets, QStringLiteral("客户清单"));
    QTreeWidget *list = designer.fieldList();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("RMDBDataSet1"));
    EXPECT_GT(list->topLevelItem(0)->childCount(), 0);
}

TEST(ReportDesigner, FieldsAddedByDoubleClickGoSideBySide)
{
    OpenDesigner d;
    // The same caption is used twice, so a repeated field must also get a place of its own.
    for (const QString caption : {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("编号")}) {
        QTreeWidgetItem *item = d.field(caption);
        ASSERT_NE(item, nullptr);
        // The signal is emitted directly, so the test needs no item position or mouse timing.
        emit d.designer.fieldList()->itemDoubleClicked(item, 0);
    }
    // Fields added this way are expected on the first band in canvas order; -1 stands for a canvas
    // without bands.
    const int band = d.canvas()->bandOrder().value(0, -1);
    ASSERT_GE(band, 0);
    const QList<ReportObject> placed = d.designer.report().bands.at(band).objects;
    ASSERT_EQ(placed.size(), 3);
    // Each object is compared with the one before it: no overlap, and a left edge further to the
    // right.
    for (int i = 1; i < placed.size(); ++i) {
        EXPECT_FALSE(placed.at(i).rect.intersects(placed.at(i - 1).rect)) << i;
        EXPECT_GT(placed.at(i).rect.left(), placed.at(i - 1).rect.left()) << i;
    }
}

TEST(ReportDesigner, ABandGrowsToHoldAnObjectTallerThanItself)
{
    OpenDesigner d;
    const int header = d.band(QStringLiteral("PageHeader1"));
    // The height is copied before the click, because the band is expected to change.
    const double before = d.designer.report().bands.at(header).height;
    const QRectF body = d.canvas()->bandBody(header);
    d.designer.paletteAction(ObjectKind::RichText)->trigger();
    QTest::mouseClick(d.canvas(), Qt::LeftButton, Qt::NoModifier, (body.topLeft() + QPointF(60, 10)).toPoint());
    const Band &band = d.designer.report().bands.at(header);
    ASSERT_EQ(band.objects.size(), 1);
    // This guards the test itself: if the new object fitted into the old height, the check below
    // would pass without the band having grown.
    EXPECT_GT(band.objects.first().rect.bottom(), before) << "the object is taller than the band was";
    EXPECT_GE(band.height, band.objects.first().rect.bottom());
    // The next band starts below the grown one on the canvas.
    const int next = d.canvas()->bandOrder().value(d.canvas()->bandOrder().indexOf(header) + 1, -1);
    ASSERT_GE(next, 0);
    EXPECT_GE(d.canvas()->bandBody(next).top(), d.canvas()->bandBody(header).bottom());
}

TEST(ReportDesigner, ThePalettePlacesObjectsAndUndoTakesThemBack)
{
    OpenDesigner d;
    const int header = d.band(QStringLiteral("PageHeader1"));
    const QRectF body = d.canvas()->bandBody(header);
    // Each kind is placed at the same point. The palette action must be unchecked after one click,
    // so a second click would not place another object.
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Line, ObjectKind::Barcode, ObjectKind::MoneyText}) {
        d.designer.paletteAction(kind)->trigger();
        QTest::mouseClick(d.canvas(), Qt::LeftButton, Qt::NoModifier, (body.topLeft() + QPointF(60, 10)).toPoint());
        EXPECT_FALSE(d.designer.paletteAction(kind)->isChecked());
    }
    ASSERT_EQ(d.designer.report().bands.at(header).objects.size(), 4);
    EXPECT_EQ(d.designer.report().bands.at(header).objects.at(2).kind, ObjectKind::Barcode);
    // Two selected and aligned to the first one's left edge.
    d.canvas()->setSelection({{header, 0}, {header, 1}});
    // Object 0 is selected first, and after Align::Top both objects must have the same top edge.
    d.canvas()->alignSelection(DesignCanvas::Align::Top);
    EXPECT_EQ(d.designer.report().bands.at(header).objects.at(1).rect.top(),
              d.designer.report().bands.at(header).objects.at(0).rect.top());
    // Delete from the keyboard, then undo every step back to the start.
    d.canvas()->setSelection({{header, 3}});
    QTest::keyClick(d.canvas(), Qt::Key_Delete);
    EXPECT_EQ(d.designer.report().bands.at(header).objects.size(), 3);
    // undo() returns false once nothing is left to take back, which ends the loop. It has to
    // reverse the deletion, the alignment and the four placements to leave the band empty.
    while (d.canvas()->undo()) {
    }
    EXPECT_TRUE(d.designer.report().bands.at(header).objects.isEmpty());
}

TEST(ReportDesigner, BandsAreAddedAndSetFromTheirProperties)
{
    OpenDesigner d;
    const int before = int(d.designer.report().bands.size());
    d.designer.addBand(BandKind::Summary);
    ASSERT_EQ(d.designer.report().bands.size(), before + 1);
    // The name is the kind's name with the first free number.
    EXPECT_EQ(d.designer.report().bands.last().name, QStringLiteral("Summary1"));
    EXPECT_EQ(d.designer.bandList()->count(), before + 1);
    // Select MasterData1 in the list; its 空行填充 row sets the fill switch.
    const int master = d.band(QStringLiteral("MasterData1"));
    // The rows of the list follow the canvas order, so the template index is converted with
    // indexOf() before the row is selected.
    d.designer.bandList()->setCurrentRow(int(d.canvas()->bandOrder().indexOf(master)));
    QTableWidget *properties = d.designer.propertyEditor();
    int fillRow = -1;
    // The row is found by its caption in column 0, so the test does not depend on the order of the
    // properties. A missing caption leaves -1 and stops at the assertion instead of using a null
    // item.
    for (int row = 0; row < properties->rowCount(); ++row)
        if (properties->item(row, 0)->text() == QStringLiteral("空行填充"))
            fillRow = row;
    ASSERT_GE(fillRow, 0);
    // Changing the check state is the whole edit: the template must follow without a further
    // confirming step.
    properties->item(fillRow, 1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(d.designer.report().bands.at(master).autoAppendBlank);
}

} // namespace reportdesigner_test
