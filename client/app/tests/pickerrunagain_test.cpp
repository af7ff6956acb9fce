// A picker that a press opened and the person answered opens once: when the
// press goes on to meet the lost session (the summary card's 调用计划 reads
// the chosen plan's items) and is told 是, the login runs the press again on
// the plan chosen, without showing the picker a second time, and the plan is
// applied once.
#include "pellardfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/pickertesting.h"
#include "client/work/tfrmfindworkplan.h"
#include "client/work/tfrmworksummaryinfo.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pickerrunagain_test {

using zelkor::client::DM;
using zelkor::client::TFrmFindWorkPlan;
using zelkor::client::TFrmWorkSummaryInfo;
using zelkor::widgets::DataGrid;
using namespace zelkor::client::testing;

// Two plans of this month, so that the picker shows; the month plan has one item.
void seedPlans(ClientFixture &f)
{
    for (const auto &[id, type, subject] : {std::tuple {5, 1, "五月计划"}, std::tuple {6, 2, "本周计划"}})
        f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, ENDTIME) "
                                       "VALUES (%1, 1, SUBSTRING(CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) FROM 1 FOR 19), %2, '%3', "
                                       "'2026-05-01 00:00:00', '2026-05-31 00:00:00')")
                            .arg(id)
                            .arg(type)
                            .arg(QString::fromUtf8(subject)));
    f.execOnAccount(QStringLiteral("INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DEGREETYPE, DETAILCONTEXT, NOTE, STATE) "
                                   "VALUES (GEN_ID(GEN_WORKDETAILINFOOLD_ID, 1), 5, 0, '重要', '拜访客户', '上午', 1)"));
}

// Counts the shows of the plan picker and answers each from a zero-time
// timer: the first with the person's steps, any later one with 取消 (so that
// a picker shown again does not hold the test).
class PickerShows : public QObject
{
public:
    explicit PickerShows(std::function<void(TFrmFindWorkPlan *)> person) : m_person(std::move(person))
    {
        qApp->installEventFilter(this);
    }
    ~PickerShows() override { qApp->removeEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *picker = qobject_cast<TFrmFindWorkPlan *>(watched);
        if (!picker || event->type() != QEvent::Show)
            return false;
        ++shows;
        QTimer::singleShot(0, picker, [this, picker, first = shows == 1] {
            if (first)
                m_person(picker);
            else
                QTest::mouseClick(picker->btnCancel, Qt::LeftButton);
        });
        return false;
    }

private:
    std::function<void(TFrmFindWorkPlan *)> m_person;
};

// The cell of the grid that shows the text; invalid when none does.
QModelIndex cellShowing(DataGrid *grid, const QString &text)
{
    QAbstractItemModel *model = grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndexList hits = model->match(model->index(0, column), Qt::DisplayRole, text, 1, Qt::MatchExactly);
        if (!hits.isEmpty())
            return hits.front();
    }
    return {};
}

// The text the grid shows in the row under the column's caption.
QString cellOfColumn(DataGrid *grid, int row, const QString &caption)
{
    QAbstractItemModel *model = grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() != caption)
            continue;
        const QModelIndex cell = model->index(row, column);
        const auto *delegate = qobject_cast<zelkor::widgets::GridColumnDelegate *>(grid->itemDelegateForIndex(cell));
        return delegate ? delegate->cellText(cell) : cell.data().toString();
    }
    return {};
}

// The texts of one field of the table's rows, in order.
QStringList column(const zelkor::data::MemTable *table, const QString &field)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->value(row, table->fieldIndex(field)).toString();
    return texts;
}

struct Case {
    const char *name;
    // The session goes before 调用计划 is pressed (told 否, then pressed
    // again); else while the picker is open.
    bool lostBeforeThePress;
    // The person types into the open picker's search box first: its search
    // meets the lost session and is told 否.
    bool noInThePicker;
    int questions;  // to log in again, in all
};

class PickerInAPress : public ::testing::TestWithParam<Case>
{
};

TEST_P(PickerInAPress, ThePlanChosenIsAppliedOnceAndThePickerShowsOnce)
{
    const Case &c = GetParam();
    PellardFixture f(&seedPlans);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMWORKSUMMARYLIST"));
    ASSERT_NE(list, nullptr);
    int shows = -1;
    bool chosen = false;
    QString planTypeShown;
    QStringList planInCard, items, logInQuestions;
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
        // The picker is the person's (below); nothing else but the card is expected.
        auto *card = qobject_cast<TFrmWorkSummaryInfo *>(dialog);
        if (!card)
            return;
        PickerShows picker([&](TFrmFindWorkPlan *window) {
            if (!c.lostBeforeThePress)
                f.RestartServer();
            if (c.noInThePicker) {
                told->AnswerLogInAgain(false);
                QTest::mouseClick(window->E_PinYM, Qt::LeftButton);
                QTest::keyClick(window->E_PinYM, Qt::Key_J);
                EXPECT_EQ(told->logInQuestions().size(), 1) << "the picker's search asks";
                told->AnswerLogInAgain(true);
            }
            const QModelIndex plan = cellShowing(window->cxGrid1DBTableView1, QStringLiteral("五月计划"));
            ASSERT_TRUE(plan.isValid());
            DataGrid *grid = window->cxGrid1DBTableView1;
            planTypeShown = cellOfColumn(grid, plan.row(), QStringLiteral("计划分类"));
            grid->scrollTo(plan);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(plan).center());
            chosen = window->dtData->value(QStringLiteral("ID")).toInt() == 5;
            QTest::mouseClick(window->btnSelect, Qt::LeftButton);
        });
        if (c.lostBeforeThePress) {
            f.RestartServer();
            told->AnswerLogInAgain(false);
            ClickAction(card->tbAddCopy);
            EXPECT_EQ(picker.shows, 0) << "the picker's search asks before it shows";
            EXPECT_EQ(told->logInQuestions().size(), 1);
        }
        told->AnswerLogInAgain(true);
        ClickAction(card->tbAddCopy);
        shows = picker.shows;
        logInQuestions = told->logInQuestions();
        zelkor::data::MemTable *summary = card->dtWorkSummaryInfo;
        for (const char *field : {"PLANID", "PLANSUBJECT", "PLANTYPE"})
            planInCard << summary->value(QLatin1String(field)).toString();
        planInCard << summary->value(QStringLiteral("PSTARTTIME")).toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        items = column(card->dtWorkSummaryDetail, QStringLiteral("DETAILCONTEXT"));
        // Closed without saving (是 to close).
        ClickAction(card->tbClose);
    });
    Press(OwnAction(list, QStringLiteral("增加")));
    const QStringList texts = told->texts();
    told.reset();
    EXPECT_EQ(shows, 1) << "the picker the person answered shows no second time";
    EXPECT_TRUE(chosen);
    EXPECT_EQ(planTypeShown, QStringLiteral("月计划"));
    EXPECT_EQ(logInQuestions.size(), c.questions) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(DM->Disconnected());
    EXPECT_EQ(planInCard, (QStringList {QStringLiteral("5"), QStringLiteral("五月计划"), QStringLiteral("1"),
                                        QStringLiteral("2026-05-01")}));
    EXPECT_EQ(items, QStringList {QStringLiteral("拜访客户")}) << "the plan's item, once";
    // Nothing was stored: the card was closed unsaved, the plans are as they were.
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT ID FROM WORKSUMMARYINFO")), QList<int>());
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT ID FROM WORKDETAILINFO")), QList<int>());
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT COUNT(*) FROM WORKDETAILINFOOLD")), QList<int>({1}));
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT ID FROM WORKPLANINFO WHERE PLANSUBJECT IN ('五月计划', '本周计划') "
                                                "ORDER BY ID")),
              QList<int>({5, 6}));
}

// First the good case: the session gone before the press, whose picker's
// search asks before the picker shows; then the session going while the
// picker is open, so that the press meets it after the person chose.
const Case kCases[] = {
    {"LostBeforeThePress", true, false, 2},
    {"LostWhileThePickerIsOpen", false, false, 1},
    {"LostWhileThePickerIsOpenAndItsSearchToldNo", false, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, PickerInAPress, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace pickerrunagain_test
