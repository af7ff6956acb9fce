// A person at a card, for the widget tests.
#include "client/framework/testing/pickertesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace zelkor::client::testing {

namespace {

// Drives a card with mouse and key events on the real widgets and compares what is then stored.
// CheckPickerCard() opens the card through AddThroughList(), whose ModalDriver runs the steps
// while the click on the list is still blocked in the card's modal loop. Within those steps
// pickAndSave() runs twice on the same card, and each PickRow() sets up a second driver for the
// picker dialog. Misses are recorded as test failures rather than thrown, so control comes back to
// the code that closes the windows.
QModelIndex rowShowing(QAbstractItemView *view, const QString &name)
{
    QAbstractItemModel *model = view->model();
    for (int column = 0; model && column < model->columnCount(); ++column) {
        // The search starts at the top row of one column and descends into child rows, so nested
        // tree nodes are found too. The loop around it lets the name stand in any column, and the
        // first hit wins.
        const QModelIndexList hits = model->match(model->index(0, column), Qt::DisplayRole, name, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        if (!hits.isEmpty())
            return hits.front();
    }
    return {};
}

// Clicks the row of the view that shows name; false when none does.
bool clickRow(QAbstractItemView *view, const QString &name)
{
    const QModelIndex row = view ? rowShowing(view, name) : QModelIndex();
    if (!row.isValid())
        return false;
    // visualRect() is in viewport coordinates, so a row outside the visible part must be scrolled
    // in before its centre can be clicked.
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    // The parent is compared as well as the row, since in a tree each branch numbers its rows from
    // 0.
    return view->currentIndex().row() == row.row() && view->currentIndex().parent() == row.parent();
}

template <typename Dialog>
bool pickIn(QAbstractButton *button, QAbstractItemView *(*rows)(Dialog *), const QString &name)
{
    bool picked = false;
    // The driver has to exist before the button is clicked, because the modal dialog keeps that
    // click from returning. For the same reason the handler may hold picked and name by reference.
    ModalDriver<Dialog> driver([&](Dialog *dialog) {
        picked = clickRow(rows(dialog), name);
        // Without a matching row the dialog is rejected; left open, it would keep the click on the
        // button blocked.
        if (picked)
            QTest::mouseClick(dialog->template findChild<QAbstractButton *>(QStringLiteral("btnSelect")), Qt::LeftButton);
        else
            dialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // The count of windows tells the two failures apart: 0 means no dialog of this type came up,
    // otherwise the dialog came but the row was not picked.
    if (driver.windows == 0)
        ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " showed for " << name.toStdString();
    else if (!picked)
        ADD_FAILURE() << "the picker showed no row " << name.toStdString();
    return picked;
}

QAbstractItemView *treeRows(TFrmFindTree *dialog)
{
    return dialog->findChild<QTreeView *>(QStringLiteral("TreeList"));
}

QAbstractItemView *employeeRows(TFrmFindUserInfo *dialog)
{
    return dialog->cxGrid1DBTableView1;
}

// The first row a statement reads on the account, its values as texts.
QStringList storedRow(const QString &sql)
{
    data::MemTable table;
    QStringList values;
    // A failed read and a read without rows both give an empty list, which then differs from any
    // expected row.
    if (!OpenTableBySQL(sql, &table) || table.isEmpty())
        return values;
    for (int field = 0; field < table.fields().size(); ++field)
        values << table.value(0, field).toString();
    return values;
}

// Picks the first or the second row of each picker, then saves; answers what is stored.
QStringList pickAndSave(const PickerCard &c, TZKRDataInfo *card, bool first)
{
    for (const CardPick &pick : c.picks) {
        SCOPED_TRACE(pick.edit);
        const QString &name = first ? pick.first : pick.second;
        auto *edit = card->findChild<QLineEdit *>(QLatin1String(pick.edit));
        if (!edit) {
            ADD_FAILURE() << "the card has no such edit";
            continue;
        }
        // In the second round the edit still holds the first pick, which the picker would take as
        // its search text.
        if (pick.searches) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
        }
        // The text is compared only after a successful pick, as PickRow() has already recorded the
        // failure otherwise.
        if (PickRow(card->findChild<QAbstractButton *>(QLatin1String(pick.button)), pick.dialog, name))
            EXPECT_EQ(edit->text().toStdString(), name.toStdString()) << (first ? "on the new record" : "on the saved record");
    }
    ClickAction(card->tbSave);
    // RecordID is read after the save because it identifies the row to read back, filling %1 in
    // the stored query.
    EXPECT_GT(card->RecordID, 0) << "not saved";
    return storedRow(c.stored.arg(card->RecordID));
}

} // namespace

bool PickRow(QAbstractButton *button, PickerDialog dialog, const QString &name)
{
    if (!button || !button->isVisible() || !button->isEnabled()) {
        ADD_FAILURE() << "the picker button cannot be clicked";
        return false;
    }
    switch (dialog) {
    case PickerDialog::Tree:
        return pickIn<TFrmFindTree>(button, &treeRows, name);
    case PickerDialog::Employee:
        return pickIn<TFrmFindUserInfo>(button, &employeeRows, name);
    }
    return false;
}

void ClickAction(QAction *action)
{
    // An action can also sit in menus, so its associated objects are searched for the first
    // visible tool button.
    for (QObject *each : action->associatedObjects()) {
        auto *button = qobject_cast<QToolButton *>(each);
        if (button && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button on a tool bar shows " << action->text().toStdString();
}

void TypeKeys(QWidget *form, const char *editor, const QString &text)
{
    auto *widget = form->findChild<QWidget *>(QLatin1String(editor));
    if (!widget) {
        ADD_FAILURE() << "no editor " << editor;
        return;
    }
    widget->setFocus();
    QTest::keyClicks(widget, text);
}

void ChooseItem(QWidget *form, const char *editor, const QString &text)
{
    auto *combo = form->findChild<QComboBox *>(QLatin1String(editor));
    if (!combo) {
        ADD_FAILURE() << "no combo " << editor;
        return;
    }
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    const QModelIndex item = rowShowing(list, text);
    if (item.isValid())
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    // Checking the combo's final text covers both an item that was not found and a click that did
    // not select it.
    if (combo->currentText() != text)
        ADD_FAILURE() << "the drop-down of " << editor << " gave no " << text.toStdString();
}

QStringList AddThroughList(TZKRDataList *list, const std::function<void(TZKRDataInfo *card)> &steps)
{
    bool opened = false;
    ModalDriver<TZKRDataInfo> driver([&](TZKRDataInfo *card) {
        opened = true;
        steps(card);
        ClickAction(card->tbClose);
    });
    // The click returns only once the card has closed, so opened and the driver's lists are final
    // below.
    ClickAction(list->dxBLBAdd);
    if (!opened)
        ADD_FAILURE() << "增加 opened no card";
    // Boxes with the question icon are kept in driver.questions and are not part of this answer.
    return driver.warnings;
}

void CheckPickerCard(const PickerCard &c)
{
    SCOPED_TRACE(c.name);
    std::unique_ptr<TZKRDataList> list(c.list());
    list->show();
    QStringList storedFirst, storedSecond;
    const QStringList boxes = AddThroughList(list.get(), [&](TZKRDataInfo *card) {
        c.typeTheRest(card);
        storedFirst = pickAndSave(c, card, true);
        storedSecond = pickAndSave(c, card, false);
    });
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // Joining makes one string of a row, so a failure prints all its values: "12" and "34" compare
    // as "12|34".
    EXPECT_EQ(storedFirst.join(QLatin1Char('|')).toStdString(), c.storedFirst.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(storedSecond.join(QLatin1Char('|')).toStdString(), c.storedSecond.join(QLatin1Char('|')).toStdString());
}

} // namespace zelkor::client::testing
