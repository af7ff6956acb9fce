// Detail actions of the cards that store their record first (添加 of a
// problem, of a plan item) pass the checks of 保存 or store nothing and say
// why; a solution typed into the office log while it has no problem is kept
// and goes to the problem added next.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "client/work/tfrmofficeloginfo.h"
#include "client/work/tfrmworkplaninfo.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datetimeeditor.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace detailactions_test {

using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeKeysAtFocus;
using zelkor::client::testing::TypeText;
using zelkor::client::testing::SecondSession;
using zelkor::server::testing::TestServer;

template <typename Card>
std::unique_ptr<Card> openCard(int id)
{
    auto card = std::make_unique<Card>();
    card->RecordID = id;
    card->Mode = TZKRDataInfo::ModeModify;
    card->InitForm();
    card->show();
    QApplication::setActiveWindow(card.get());
    return card;
}

void typeOver(QWidget *editor, const QString &text)
{
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(5, 5));
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, text);
}

// A date typed as a person types it: a click selects the editor's text, the keys replace it.
void typeDate(zelkor::widgets::DateTimeEditor *editor, const QString &keys)
{
    QTest::mouseClick(editor, Qt::LeftButton);
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeKeysAtFocus(keys);
}

class DetailActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
    }
    // What the server holds in the row of the table with that key.
    QVariantMap stored(const QString &table, const QString &keyField, const QVariant &key)
    {
        if (!m_reader)
            m_reader = std::make_unique<SecondSession>(f.port(), ClientFixture::accountName(), TestServer::kZhangId,
                                                       QStringLiteral("secret"));
        return m_reader->StoredRow(table, {{keyField, key}});
    }
    void seedLog(int id)
    {
        f.execOnAccount(QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CREATETIME, PROCSTATE, ISREMINDER, SUBJECT, "
                                       "STARTTIME, ENDTIME) VALUES (%1, 1, '2026-01-05 09:00:00', 1, 0, '原主题', "
                                       "'2026-01-05 09:00:00', '2026-01-05 10:00:00')").arg(id));
    }

    ClientFixture f;
    std::unique_ptr<SecondSession> m_reader;
};

// 添加 of a problem stores the log first: with a date marked wrong nothing is
// stored, no problem row comes, and the date is named; with right input the
// log is stored with what was typed and the new problem is there to be typed.
TEST_F(DetailActions, AddingAProblemPassesTheChecksOfSave)
{
    const struct {
        const char *name;
        const char *start;  // keys typed into 开始时间; empty: left as it is
        QStringList boxes;
    } cases[] = {
        {"a date marked wrong", "20200230", {QStringLiteral("开始时间 的日期格式不正确，请重新输入！")}},
        {"right input", "", {}},
    };
    int id = 7800;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        seedLog(++id);
        auto card = openCard<zelkor::client::TFrmOfficeLogInfo>(id);
        typeOver(card->EdtSUBJECT, QStringLiteral("新主题"));
        const bool wrong = *c.start != 0;
        if (wrong)
            typeDate(card->EdtSTARTTIME, QLatin1String(c.start));
        ModalBoxAnswerer boxes;
        QTest::mouseClick(card->BtnAddDetail, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), c.boxes);
        const QVariantMap log = stored(QStringLiteral("OFFICELOGINFO"), QStringLiteral("ID"), id);
        if (wrong) {
            EXPECT_EQ(log.value(QStringLiteral("SUBJECT")).toString(), QStringLiteral("原主题")) << "nothing is stored";
            EXPECT_EQ(log.value(QStringLiteral("STARTTIME")).toDateTime(), QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
            EXPECT_EQ(card->EdtSTARTTIME->text(), QLatin1String(c.start)) << "the typing stays";
            EXPECT_EQ(card->EdtSUBJECT->text(), QStringLiteral("新主题")) << "the typing stays";
            EXPECT_EQ(card->dtOffProblem->rowCount(), 0);
            EXPECT_NE(card->dtOffProblem->state(), zelkor::data::MemTable::State::Insert) << "no problem row is added";
        } else {
            EXPECT_EQ(log.value(QStringLiteral("SUBJECT")).toString(), QStringLiteral("新主题"));
            EXPECT_EQ(card->dtOffProblem->state(), zelkor::data::MemTable::State::Insert) << "the new problem is typed";
        }
    }
}

// The plan's 添加 of an item does the same.
TEST_F(DetailActions, AddingAPlanItemPassesTheChecksOfSave)
{
    f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, "
                                   "ENDTIME, CURPHASENUM, EXTEXT1) VALUES (7850, 1, '2026-01-05 09:00:00', 3, '日计划', "
                                   "'2026-01-05 00:00:00', '2026-01-05 00:00:00', 0, '原附加')"));
    auto card = openCard<zelkor::client::TFrmWorkPlanInfo>(7850);
    typeDate(card->EdtSTARTTIME, QStringLiteral("20200230"));
    ModalBoxAnswerer boxes;
    QTest::mouseClick(card->BtnAddDetail, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("开始时间 的日期格式不正确，请重新输入！")});
    EXPECT_EQ(card->dtWorkPlanDetail->rowCount(), 0);
    EXPECT_NE(card->dtWorkPlanDetail->state(), zelkor::data::MemTable::State::Insert) << "no item is added";
    EXPECT_EQ(stored(QStringLiteral("WORKPLANINFO"), QStringLiteral("ID"), 7850).value(QStringLiteral("STARTTIME")).toDateTime(),
              QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
}

// A click as a mouse gives it: the press (which takes the focus to a button
// that takes it), whatever that sets off handled, then the release.
void clickAsAMouseDoes(QWidget *target)
{
    QTest::mousePress(target, Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseRelease(target, Qt::LeftButton);
    QApplication::processEvents();
}

// An impossible date typed and the editor left (Tab, or a press on the
// card's 添加): every box that refuses it names the field, on the plan
// card (开始时间, a pending item's 预期完成时间) and on the office log
// (开始时间); nothing is stored.
TEST_F(DetailActions, AnImpossibleDateIsRefusedWithItsFieldNamed)
{
    f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, "
                                   "ENDTIME, CURPHASENUM) VALUES (7860, 1, '2026-01-05 09:00:00', 3, '日计划', "
                                   "'2026-01-05 00:00:00', '2026-01-05 00:00:00', 0)"));
    f.execOnAccount(QStringLiteral("INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT, EXPECTFINISHTIME, STATE) "
                                   "VALUES (7861, 7860, 0, '拜访客户', '2026-01-06 09:00:00', 1)"));
    seedLog(7870);
    // The card open, the date editor typed into, and the button pressed to leave it (none: Tab).
    struct Opened {
        std::unique_ptr<QWidget> card;
        QWidget *editor = nullptr;
        QWidget *button = nullptr;
    };
    const auto onPlan = [](const char *editor, bool byAdd) {
        return [editor, byAdd] {
            auto card = openCard<zelkor::client::TFrmWorkPlanInfo>(7860);
            QWidget *typed = card->findChild<QWidget *>(QLatin1String(editor));
            QWidget *button = byAdd ? card->BtnAddDetail : nullptr;
            return Opened{std::move(card), typed, button};
        };
    };
    const struct {
        const char *name;
        std::function<Opened()> open;
        QString caption;
    } cases[] = {
        {"plan 开始时间 left by Tab", onPlan("EdtSTARTTIME", false), QStringLiteral("开始时间")},
        {"plan item 预期完成时间 left by 添加", onPlan("EdtDetailExpect", true), QStringLiteral("预期完成时间")},
        {"office log 开始时间 left by 添加",
         [] {
             auto card = openCard<zelkor::client::TFrmOfficeLogInfo>(7870);
             QWidget *typed = card->EdtSTARTTIME;
             QWidget *button = card->BtnAddDetail;
             return Opened{std::move(card), typed, button};
         },
         QStringLiteral("开始时间")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = c.open();
        auto *date = qobject_cast<zelkor::widgets::DateTimeEditor *>(opened.editor);
        ASSERT_NE(date, nullptr);
        typeDate(date, QStringLiteral("20200230"));
        ModalBoxAnswerer boxes;
        if (opened.button)
            clickAsAMouseDoes(opened.button);
        else
            QTest::keyClick(date, Qt::Key_Tab);
        QApplication::processEvents();
        const QStringList said = boxes.texts();
        ASSERT_FALSE(said.isEmpty());
        for (const QString &text : said)
            EXPECT_EQ(text, c.caption + QStringLiteral(" 的日期格式不正确，请重新输入！"));
        EXPECT_EQ(date->text(), QStringLiteral("20200230")) << "the typing stays";
    }
    EXPECT_EQ(stored(QStringLiteral("WORKPLANINFO"), QStringLiteral("ID"), 7860).value(QStringLiteral("STARTTIME")).toDateTime(),
              QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
    EXPECT_EQ(stored(QStringLiteral("OFFICELOGINFO"), QStringLiteral("ID"), 7870).value(QStringLiteral("STARTTIME")).toDateTime(),
              QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
}

// 解决方案 typed while the log has no problem: the person is told once to
// add a problem first, the text stays, 保存 does not drop it silently, and
// the problem added next takes it and stores it.
TEST_F(DetailActions, ASolutionTypedWithoutAProblemIsKeptForTheProblemAddedNext)
{
    seedLog(7900);
    auto card = openCard<zelkor::client::TFrmOfficeLogInfo>(7900);
    ASSERT_EQ(card->dtOffProblem->rowCount(), 0);
    {
        ModalBoxAnswerer boxes;
        typeOver(card->EdtDONE, QStringLiteral("先写方案"));
        TypeText(card->EdtDONE, QStringLiteral("，再补"));
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先添加疑难问题")}) << "told once";
    }
    EXPECT_EQ(card->EdtDONE->toPlainText(), QStringLiteral("先写方案，再补")) << "the typing stays";
    EXPECT_TRUE(card->HasUnsavedData()) << "closing asks before it goes";
    {
        ModalBoxAnswerer boxes;
        card->tbSave->trigger();
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先添加疑难问题")}) << "a save would drop it";
    }
    EXPECT_EQ(card->EdtDONE->toPlainText(), QStringLiteral("先写方案，再补"));
    {
        ModalBoxAnswerer boxes;
        QTest::mouseClick(card->BtnAddDetail, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList());
    }
    ASSERT_EQ(card->dtOffProblem->state(), zelkor::data::MemTable::State::Insert);
    EXPECT_EQ(card->EdtDONE->toPlainText(), QStringLiteral("先写方案，再补")) << "the problem added takes it";
    zelkor::widgets::DataGrid *problems = card->cxGridDBTableView2;
    QWidget *cell = problems->indexWidget(problems->currentIndex());
    ASSERT_NE(cell, nullptr) << "the new problem's cell is open";
    TypeText(cell, QStringLiteral("网络不稳定"));
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents();
    {
        ModalBoxAnswerer boxes;
        card->tbSave->trigger();
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList());
    }
    ASSERT_EQ(card->dtOffProblem->rowCount(), 1);
    const QVariant problemId = card->dtOffProblem->value(QStringLiteral("ID"));
    const QVariantMap problem = stored(QStringLiteral("OFFICEPROBLEM"), QStringLiteral("ID"), problemId);
    EXPECT_EQ(problem.value(QStringLiteral("PROBLEM")).toString(), QStringLiteral("网络不稳定"));
    EXPECT_EQ(problem.value(QStringLiteral("DONE")).toString(), QStringLiteral("先写方案，再补"));
    EXPECT_EQ(problem.value(QStringLiteral("OFFICEID")).toInt(), 7900);
}

} // namespace detailactions_test
