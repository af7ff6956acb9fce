// 数据资料维护 opened from the menu while the server is away: the question;
// after 是 and the login the grid shows the values of the chosen type only
// (职务 first, then 学历 when chosen, also after 刷新), and a value added is
// stored with that type; after 否 the window says it could not read and adds
// nothing until 刷新 reads it.
#include "conflictsweep.h"
#include "pellardfixture.h"

#include "client/admin/editgrid.h"
#include "client/admin/kindtree.h"
#include "client/admin/tfrmdatadictlist.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/uitesting.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace datadictread_test {

using zelkor::client::TFrmDataDictList;
using namespace zelkor::client::testing;

QStringList rows(ClientFixture &f, const QString &sql)
{
    namespace db = zelkor::db;
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    db::Statement all = account.prepare(read, sql, QStringLiteral("the rows"));
    db::ResultSet each = all.openCursor(read);
    QStringList found;
    while (each.fetch())
        found << each.value(0).toString();
    each.close();
    return found;
}

QStringList storedValues(ClientFixture &f, const QString &type)
{
    return rows(f, QStringLiteral("SELECT DTVALUE FROM DATADICTINFO WHERE DTTYPE = '%1' ORDER BY TAG, DTID").arg(type));
}

// The values the grid shows, top to bottom.
QStringList shownValues(TFrmDataDictList *window)
{
    QStringList values;
    const QAbstractItemModel *model = window->cxGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, 0).data().toString();
    return values;
}

void chooseType(TFrmDataDictList *window, const QString &type)
{
    QTreeWidgetItem *item = window->TreeView->KindItem(type);
    ASSERT_TRUE(item);
    window->TreeView->scrollToItem(item);
    QTest::mouseClick(window->TreeView->viewport(), Qt::LeftButton, {}, window->TreeView->visualItemRect(item).center());
    ASSERT_EQ(window->DictType(), type);
}

QAction *menuOpening(PellardFixture &f, const QString &windowClass)
{
    for (QAction *action : f.mainForm().findChildren<QAction *>()) {
        if (action->property("opensWindow").toString().compare(windowClass, Qt::CaseInsensitive) == 0 && action->isVisible())
            return action;
    }
    return nullptr;
}

class DataDictRead : public ::testing::TestWithParam<bool>
{
};

TEST_P(DataDictRead, TheChosenTypesValuesOnlyAndNoValueWithoutAType)
{
    const bool logIn = GetParam();
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QAction *opens = menuOpening(f, QStringLiteral("TFrmDataDictList"));
    ASSERT_TRUE(opens);
    const QStringList duties = storedValues(f.client(), QStringLiteral("职务"));
    const QStringList degrees = storedValues(f.client(), QStringLiteral("学历"));
    ASSERT_FALSE(duties.isEmpty());
    ASSERT_FALSE(degrees.isEmpty());
    f.RestartServer();

    QStringList questions;
    {
        ToldUser told;
        told.AnswerLogInAgain(logIn);
        Press(opens);
        questions = told.logInQuestions();
    }
    EXPECT_EQ(questions.size(), 1);
    auto *window = f.mainForm().findChild<TFrmDataDictList *>();
    ASSERT_TRUE(window);
    if (!logIn) {
        // Nothing read: the window says so, and nothing can be added or saved.
        EXPECT_TRUE(window->lblUnread->isVisible());
        EXPECT_TRUE(shownValues(window).isEmpty());
        EXPECT_FALSE(window->tbAdd->isEnabled());
        EXPECT_FALSE(window->tbSave->isEnabled());
        ASSERT_TRUE(f.LogInAgain());
        ToldUser told;
        Press(window->tbRefresh);
    }
    // The read after the login shows the chosen type's values.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return !shownValues(window).isEmpty(); }));
    EXPECT_EQ(window->DictType(), QStringLiteral("职务"));
    EXPECT_EQ(shownValues(window), duties);
    EXPECT_FALSE(window->lblUnread->isVisible());

    chooseType(window, QStringLiteral("学历"));
    EXPECT_EQ(shownValues(window), degrees);
    {
        ToldUser told;
        Press(window->tbRefresh);
    }
    EXPECT_EQ(shownValues(window), degrees);

    // A value added is stored with the chosen type.
    {
        ToldUser told;
        Press(window->tbAdd);
        QWidget *cell = conflictsweep::CellEditor(window->cxGrid1);
        ASSERT_TRUE(cell) << "增加 opens no cell";
        TypeText(cell, QStringLiteral("函授本科"));
        QTest::keyClick(cell, Qt::Key_Return);
        Press(window->tbSave);
        EXPECT_TRUE(told.boxes().isEmpty()) << told.texts().join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(rows(f.client(), QStringLiteral("SELECT DTTYPE FROM DATADICTINFO WHERE DTVALUE = '函授本科'")),
              QStringList{QStringLiteral("学历")});
    EXPECT_TRUE(rows(f.client(), QStringLiteral("SELECT DTVALUE FROM DATADICTINFO WHERE DTTYPE = '' OR DTTYPE IS NULL")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, DataDictRead, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return std::string(info.param ? "Yes" : "No"); });

} // namespace datadictread_test
