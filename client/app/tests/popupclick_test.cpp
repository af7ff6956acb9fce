// A click on a card's tool bar while one of its drop-downs is open: the
// employee card and the customer card opened from their lists as a person
// opens them, a new name typed, the calendar of an empty date opened by
// entering it with Tab (or a list dropped down with the Down key), then 保存
// clicked with the mouse on the window. The click closes the drop-down and
// saves.
#include "pellardfixture.h"

#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datetimeeditor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace popupclick_test {

using zelkor::client::TZKRDataInfo;
using zelkor::client::TZKRDataList;
using zelkor::widgets::DataGrid;
using zelkor::widgets::DateTimeEditor;
using namespace zelkor::client::testing;

// One text of the account, read on a connection of the test's own.
QString storedText(ClientFixture &f, const QString &sql)
{
    namespace db = zelkor::db;
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    QString text;
    {
        db::Statement statement = account.prepare(read, sql, QStringLiteral("the stored text"));
        db::ResultSet rows = statement.openCursor(read);
        if (rows.fetch())
            text = rows.row().text(0);
        rows.close();
    }
    read.commit();
    return text;
}

void seed(ClientFixture &f)
{
    f.execOnAccount(QStringList{
        QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, USERDEPT, ENTRYDATE, "
                       "CREATEDATE) VALUES (5, 'E005', '张三', 'ZS', 1, 1, NULL, '2020-01-01', '2026-01-01 00:00:00')"),
        QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CLIENTFINISH, CREATEUSER, "
                       "CREATEDATE) VALUES (9, '000000000009', '老客户', '老客户', '新建客户', '了解客户需求-20%', 1, "
                       "SUBSTRING(CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) FROM 1 FOR 19))"),
    });
}

struct Case {
    const char *name;
    const char *list;     // the list window's class
    const char *query;    // the list's action that lists the rows first (none: it lists them on opening)
    const char *modify;   // the list's action that opens the card
    const char *keyField;
    int key;
    const char *nameField;
    const char *dropDownField;  // the editor whose drop-down is open when 保存 is clicked
    bool byDownKey;             // dropped down by the Down key; else by entering it empty
    const char *stored;         // reads the name back
};

const Case kCases[] = {
    {"EmployeeCalendar", "TFRMUSERLIST", nullptr, "修改人员", "USERID", 5, "USERNAME", "DIMISSIONDATE", false,
     "SELECT USERNAME FROM USERINFO WHERE USERID = 5"},
    {"EmployeeList", "TFRMUSERLIST", nullptr, "修改人员", "USERID", 5, "USERNAME", "USERSTATE", true,
     "SELECT USERNAME FROM USERINFO WHERE USERID = 5"},
    {"CustomerCalendar", "TFRMCLIENTLIST", "查询", "修改", "CLIENTID", 9, "CLIENTNAME", "NEXTLINKTIME", false,
     "SELECT CLIENTNAME FROM CLIENTINFO WHERE CLIENTID = 9"},
    {"CustomerList", "TFRMCLIENTLIST", "查询", "修改", "CLIENTID", 9, "CLIENTNAME", "CLIENTSTATE", true,
     "SELECT CLIENTNAME FROM CLIENTINFO WHERE CLIENTID = 9"},
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// Clicks the grid's row that shows the key, as a person does.
bool clickRowOf(DataGrid *grid, const QString &keyField, int key)
{
    zelkor::data::MemTable *table = grid->table();
    const int column = table ? table->fieldIndex(keyField) : -1;
    for (int row = 0; column >= 0 && row < table->rowCount(); ++row) {
        if (table->value(row, column).toInt() != key)
            continue;
        const QModelIndex at = grid->model()->index(row, 0);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        return true;
    }
    return false;
}

QWidget *editorOf(TZKRDataInfo *card, const char *field)
{
    for (QWidget *editor : card->Binder()->editors()) {
        if (editor->property("DataField").toString().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return editor;
    }
    return nullptr;
}

// The control that Tab leaves for the editor.
QWidget *tabbedFrom(QWidget *editor)
{
    for (QWidget *w = editor->previousInFocusChain(); w && w != editor; w = w->previousInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !editor->isAncestorOf(w)
            && !w->isAncestorOf(editor))
            return w;
    }
    return nullptr;
}

bool dropDownOpen(QWidget *editor)
{
    if (auto *date = qobject_cast<DateTimeEditor *>(editor))
        return date->calendarVisible();
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->view()->isVisible();
    return false;
}

// A person's click: the press on the window at the button, what it sets off,
// then the release.
void clickOnWindow(QWidget *button)
{
    QWindow *window = button->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = window->mapFromGlobal(button->mapToGlobal(button->rect().center()));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

QToolButton *shownButton(QAction *action)
{
    for (QObject *shown : action->associatedObjects()) {
        auto *button = qobject_cast<QToolButton *>(shown);
        if (button && button->isVisible())
            return button;
    }
    return nullptr;
}

class PopupClick : public ::testing::TestWithParam<Case>
{
};

TEST_P(PopupClick, SaveClickedWithADropDownOpenClosesItAndSaves)
{
    const Case &c = GetParam();
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QString::fromLatin1(c.list));
    ASSERT_NE(list, nullptr);
    auto *form = qobject_cast<TZKRDataList *>(list);
    ASSERT_NE(form, nullptr);
    DataGrid *grid = form->cxGrid1DBTableView1;
    if (c.query)
        Press(OwnAction(list, QString::fromUtf8(c.query)));
    ASSERT_TRUE(ClientFixture::waitFor([&] { return clickRowOf(grid, QLatin1String(c.keyField), c.key); }));

    bool opened = false, droppedDown = false, closed = false;
    QStringList failures;
    ModalDriver<TZKRDataInfo> driver([&](TZKRDataInfo *card) {
        opened = true;
        auto *name = qobject_cast<QLineEdit *>(editorOf(card, c.nameField));
        QWidget *editor = editorOf(card, c.dropDownField);
        QToolButton *save = shownButton(card->tbSave);
        if (!name || !editor || !save) {
            failures << QStringLiteral("the card lacks its name box, its drop-down or 保存");
            card->close();
            return;
        }
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
        TypeText(name, QStringLiteral("新名字"));
        // Tab from the control before it enters the editor; an empty date drops down by itself.
        QWidget *before = tabbedFrom(editor);
        before->setFocus(Qt::OtherFocusReason);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();  // the control before is not under test
        QTest::keyClick(before, Qt::Key_Tab);
        if (c.byDownKey && !dropDownOpen(editor))
            QTest::keyClick(editor, Qt::Key_Down);
        droppedDown = dropDownOpen(editor);
        if (!droppedDown) {
            failures << QStringLiteral("no drop-down opened");
            card->close();
            return;
        }
        clickOnWindow(save);
        closed = !dropDownOpen(editor) && !QApplication::activePopupWidget();
        card->close();
    });
    // Closing a card whose save did not run asks whether to close anyway: yes.
    driver.answerYes = true;
    Press(OwnAction(list, QString::fromUtf8(c.modify)));
    ASSERT_TRUE(ClientFixture::waitFor([&] { return opened && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(droppedDown);
    EXPECT_TRUE(closed) << "the click closes the drop-down";
    EXPECT_EQ(storedText(f.client(), QString::fromLatin1(c.stored)).toStdString(), "新名字") << "the click saves";
    EXPECT_TRUE(driver.questions.isEmpty()) << driver.questions.join(QStringLiteral(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cards, PopupClick, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace popupclick_test
