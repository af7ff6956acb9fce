// Number cells typed into as a person does, in the data grid and in a plain
// table view with the grid's edit delegate (as the in-place editing grids
// have): a key that would make no number does nothing, a paste that is no
// number is refused aloud and leaves the cell as it was, a lone "-" is refused
// when the cell is left, and what is typed after a refusal is written.
#include "platform/widgets/datagrid.h"
#include "platform/widgets/grideditdelegate.h"

#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

namespace gridnumbercells_test {

namespace zd = zelkor::data;
using zelkor::widgets::DataGrid;
using zelkor::widgets::GridEditDelegate;

// One row of numbers shown in a view whose cells are typed into.
struct NumberGrid {
    zd::MemTable table;
    std::unique_ptr<QTableView> view;
    GridEditDelegate *delegate = nullptr;
    std::unique_ptr<QSignalSpy> refused;

    explicit NumberGrid(bool dataGrid)
    {
        using T = zd::FieldType;
        table.setFields({{QStringLiteral("ID"), T::Integer, 0, zd::FieldKey},
                         {QStringLiteral("COUNT"), T::Integer, 0, 0},
                         {QStringLiteral("SMALL"), T::SmallInt, 0, 0},
                         {QStringLiteral("PRICE"), T::Float, 0, 0}});
        table.setLogChanges(false);
        table.insert();
        for (const auto &[field, value] : {std::pair{"ID", QVariant(1)}, {"COUNT", 5}, {"SMALL", 1}, {"PRICE", 2.5}})
            table.setValue(QLatin1String(field), value);
        table.post();
        if (dataGrid) {
            auto *grid = new DataGrid;
            grid->setTable(&table);
            grid->setEditableColumns({QStringLiteral("COUNT"), QStringLiteral("SMALL"), QStringLiteral("PRICE")});
            view.reset(grid);
        } else {
            view = std::make_unique<QTableView>();
            view->setModel(new zd::MemTableModel(&table, view.get()));
            view->setItemDelegate(new GridEditDelegate(view.get()));
            view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
        }
        delegate = qobject_cast<GridEditDelegate *>(view->itemDelegate());
        refused = std::make_unique<QSignalSpy>(delegate, &GridEditDelegate::inputRefused);
        view->resize(500, 200);
        view->show();
        QApplication::setActiveWindow(view.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    QModelIndex cell(const char *field) const { return view->model()->index(0, table.fieldIndex(QLatin1String(field))); }
    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex())); }
    // Keys typed on a cell: the first opens its editor, the others go where the keyboard is.
    void type(const char *field, const QString &keys)
    {
        view->setCurrentIndex(cell(field));
        view->setFocus();
        QTest::keyClick(QApplication::focusWidget(), keys.at(0).toLatin1());
        QTest::keyClicks(QApplication::focusWidget(), keys.mid(1));
    }
    void key(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();  // an Enter's value is written once control returns
    }
    QVariant stored(const char *field) const { return table.value(0, table.fieldIndex(QLatin1String(field))); }
};

TEST(GridNumberCells, TakeOnlyWhatANumberOfTheirTypeCanBe)
{
    const struct {
        const char *name;
        const char *field;
        const char *keys;
        const char *shown;  // what the cell's editor holds when the keys are typed
        QVariant stored;
    } cases[] = {
        {"digits", "COUNT", "42", "42", 42},
        {"letters do nothing", "COUNT", "a4b2c", "42", 42},
        {"a leading minus", "COUNT", "-7-", "-7", -7},
        {"a decimal point in a whole number does nothing", "COUNT", "1.5", "15", 15},
        {"one decimal point in a real number", "PRICE", "3.2.5", "3.25", 3.25},
        {"a negative real number", "PRICE", "-0.5", "-0.5", -0.5},
    };
    for (bool dataGrid : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(dataGrid ? "data grid: " : "table view: ") + c.name);
            NumberGrid g(dataGrid);
            g.type(c.field, QLatin1String(c.keys));
            ASSERT_NE(g.editor(), nullptr);
            EXPECT_EQ(g.editor()->text(), QLatin1String(c.shown));
            g.key(Qt::Key_Tab);
            EXPECT_TRUE(zd::sameValue(g.stored(c.field), c.stored)) << g.stored(c.field).toString().toStdString();
            EXPECT_EQ(g.refused->count(), 0) << "refused keys are not told";
        }
    }
}

TEST(GridNumberCells, WhatStillIsNoNumberIsRefusedAndWhatIsTypedAgainIsWritten)
{
    for (bool dataGrid : {false, true}) {
        SCOPED_TRACE(dataGrid ? "data grid" : "table view");
        NumberGrid g(dataGrid);

        // A paste with letters: refused whole and told; the cell keeps what it held.
        g.type("COUNT", QStringLiteral("1"));
        QGuiApplication::clipboard()->setText(QStringLiteral("5x"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_NE(g.editor(), nullptr);
        EXPECT_EQ(g.editor()->text(), QStringLiteral("1"));
        ASSERT_EQ(g.refused->count(), 1);
        EXPECT_EQ(g.refused->first().at(0).toModelIndex(), g.cell("COUNT"));
        QTest::keyClicks(QApplication::focusWidget(), "2");
        g.key(Qt::Key_Return);
        EXPECT_EQ(g.stored("COUNT").toInt(), 12);

        // A lone minus left by Enter: refused, the editor stays with its text selected for typing again.
        g.type("COUNT", QStringLiteral("-"));
        g.key(Qt::Key_Return);
        EXPECT_EQ(g.refused->count(), 2);
        ASSERT_NE(g.editor(), nullptr) << "the cell stays open";
        EXPECT_EQ(g.editor()->selectedText(), QStringLiteral("-"));
        EXPECT_EQ(g.stored("COUNT").toInt(), 12);
        QTest::keyClicks(QApplication::focusWidget(), "8");
        g.key(Qt::Key_Return);
        EXPECT_EQ(g.stored("COUNT").toInt(), 8);
        EXPECT_EQ(g.refused->count(), 2);

        // A lone minus left by a click elsewhere: refused, the cell keeps its number and the grid the keyboard.
        g.type("PRICE", QStringLiteral("-"));
        QTest::mouseClick(g.view->viewport(), Qt::LeftButton, Qt::NoModifier, g.view->visualRect(g.cell("COUNT")).center());
        EXPECT_EQ(g.refused->count(), 3);
        EXPECT_EQ(g.stored("PRICE").toDouble(), 2.5);
        EXPECT_EQ(g.editor(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), g.view.get());
        QTest::keyClicks(QApplication::focusWidget(), "3");
        g.key(Qt::Key_Return);
        EXPECT_EQ(g.stored("COUNT").toInt(), 3);

        // An emptied cell writes null.
        g.type("SMALL", QStringLiteral("9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        g.key(Qt::Key_Tab);
        EXPECT_TRUE(zd::isNullValue(g.stored("SMALL")));
    }
}

TEST(GridNumberCells, AWholeNumberStaysWithinItsTypesRange)
{
    NumberGrid g(false);
    g.type("SMALL", QStringLiteral("327670"));
    ASSERT_NE(g.editor(), nullptr);
    EXPECT_EQ(g.editor()->text(), QStringLiteral("32767"));
    g.key(Qt::Key_Tab);
    EXPECT_EQ(g.stored("SMALL").toInt(), 32767);
    g.type("COUNT", QStringLiteral("-21474836480"));
    EXPECT_EQ(g.editor()->text(), QStringLiteral("-2147483648"));
}

} // namespace gridnumbercells_test
