// Every window the client registers, used while the server restarts under it
// (its session gone): the window's main action is pressed as a person presses
// it and meets the lost connection. The client lives and asks exactly one
// question, whether to log in again as the same operator, with no failure
// stacked above it. 是 logs in and the action completes (a list reads its
// rows, a dialog's 保存 stores what was typed); 否 leaves the window as it was
// (a list its rows, with the footer saying they may be old; a dialog its
// typing), and the next 保存 in that window asks again. The windows come from the registry: a window registered tomorrow
// is swept without a line added here.
#include "cardhands.h"
#include "conflictsweep.h"
#include "pellardfixture.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/errorlog.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/report/tfrmreportprint.h"
#include "client/framework/testing/answerdropper.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "common/guardedapplication.h"
#include "common/scrambler.h"
#include "common/tzkrform.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <tuple>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

namespace lostconnectionsweep_test {

using zelkor::PlainCaption;
using zelkor::TZKRForm;
using zelkor::client::DM;
using zelkor::client::FormRegistry;
using zelkor::data::MemTable;
using zelkor::widgets::DataGrid;
using namespace zelkor::client::testing;

// ---------------------------------------------------------------- finding a window's parts

// The window's own action or button whose caption reads one of captions (the
// first found in the order given); null when it has none that shows.
std::function<void()> ownPress(QWidget *window, const QStringList &captions)
{
    for (const QString &caption : captions) {
        if (QAction *action = OwnAction(window, caption); action && action->isVisible() && action->isEnabled())
            return [action] { Press(action); };
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            auto *owner = qobject_cast<QWidget *>(TZKRForm::FormOf(button));
            if ((owner == window || !owner) && PlainCaption(button->text()) == caption && button->isVisible() &&
                button->isEnabled())
                return [button] { Press(button); };
        }
    }
    return {};
}

// A tabbed window's read: its 查询, else its 刷新.
std::function<void()> readOf(QWidget *window)
{
    return ownPress(window, {QStringLiteral("查询"), QStringLiteral("刷新")});
}

// A tabbed window's action that opens a dialog to add a record: its own
// (on its tool bar, not of a window it embeds) whose caption begins with 增加
// or 添加.
QAction *addOf(QWidget *window)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        auto *holder = qobject_cast<QWidget *>(action->parent());
        if (action->parent() != window && (!holder || TZKRForm::FormOf(holder) != window))
            continue;
        const QString caption = PlainCaption(action->text());
        // A drop-down of several ways to add is no one press.
        if ((caption.startsWith(QStringLiteral("增加")) || caption.startsWith(QStringLiteral("添加")) ||
             caption == QStringLiteral("新增")) &&
            action->isVisible() &&
            action->isEnabled() && !action->menu())
            return action;
    }
    return nullptr;
}

// A dialog's save: its 保存, else its 确定.
std::function<void()> saveOf(QDialog *dialog)
{
    return ownPress(dialog, {QStringLiteral("保存"), QStringLiteral("确定")});
}

// The boxes a person types a name, a note or a new password into, on every
// page of the dialog: plain line edits, enabled, without a mask or a check on
// the characters; the empty ones, or where none is empty, those with a text
// the person replaces.
QList<QLineEdit *> typingBoxes(QDialog *dialog)
{
    QList<QLineEdit *> empty, filled;
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (qstrcmp(edit->metaObject()->className(), "QLineEdit") != 0 || edit->isHidden())
            continue;
        conflictsweep::BringToFront(edit);
        if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly() || !edit->inputMask().isEmpty() ||
            edit->validator() || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) ||
            edit->parentWidget()->inherits("QComboBox") ||
            (edit->echoMode() != QLineEdit::Normal && edit->echoMode() != QLineEdit::Password))
            continue;
        (edit->text().isEmpty() ? empty : filled) << edit;
    }
    return empty.isEmpty() ? filled : empty;
}

// The row of the picker's list that shows the text (-1, the last, when none does).
int rowShowing(QDialog *picker, const QString &text)
{
    QAbstractItemView *rows = conflictsweep::OfferedRows(picker);
    QAbstractItemModel *model = rows ? rows->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() == text)
                return row;
        }
    }
    return -1;
}

// The dialog's buttons that choose a record for it (选择用户 …), each pressed
// and a row of its picker chosen by the modal handler.
void pressChoosers(QDialog *dialog)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (qobject_cast<QWidget *>(TZKRForm::FormOf(button)) != dialog && TZKRForm::FormOf(button))
            continue;
        conflictsweep::BringToFront(button);
        if (button->isVisible() && button->isEnabled() && PlainCaption(button->text()).startsWith(QStringLiteral("选择")))
            Press(button);
    }
}

// The text columns of the account's tables, by table, that hold at least length characters.
QMap<QString, QStringList> textColumns(zelkor::db::Attachment &account, zelkor::db::Transaction &read, int length)
{
    namespace db = zelkor::db;
    db::Statement columns = account.prepare(
        read,
        QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                       "AND F.RDB$FIELD_TYPE IN (14, 37) AND F.RDB$CHARACTER_LENGTH >= %1")
            .arg(length),
        QStringLiteral("the text columns"));
    QMap<QString, QStringList> found;
    db::ResultSet rows = columns.openCursor(read);
    while (rows.fetch())
        found[rows.row().text(0)] << rows.row().text(1);
    rows.close();
    return found;
}

// The tables of the account that store the text in a text column, read on a
// connection of the test's own.
QStringList tablesHolding(ClientFixture &f, const QString &text)
{
    namespace db = zelkor::db;
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    QStringList parts;
    const QMap<QString, QStringList> columns = textColumns(account, read, int(text.size()));
    for (auto table = columns.cbegin(); table != columns.cend(); ++table) {
        for (const QString &column : table.value())
            parts << QStringLiteral("SELECT '%1' FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM \"%1\" WHERE \"%2\" = '%3')")
                         .arg(table.key(), column, text);
    }
    QStringList found;
    // A statement has room for a limited number of tables.
    for (qsizetype at = 0; at < parts.size(); at += 60) {
        db::Statement search = account.prepare(read, parts.mid(at, 60).join(QStringLiteral(" UNION ALL ")),
                                               QStringLiteral("the typed text"));
        db::ResultSet hits = search.openCursor(read);
        while (hits.fetch())
            found << hits.row().text(0);
        hits.close();
    }
    // A password is stored scrambled, differently each time.
    {
        db::Statement passwords = account.prepare(read, QStringLiteral("SELECT OPERPWD FROM OPERINFO WHERE OPERPWD <> ''"),
                                                  QStringLiteral("the passwords"));
        db::ResultSet rows = passwords.openCursor(read);
        while (rows.fetch()) {
            if (zelkor::UnscrambleText(rows.row().text(0)) == text)
                found << QStringLiteral("OPERINFO");
        }
        rows.close();
    }
    read.commit();
    return found;
}

// For each table of the account whose rows store the text in a text column:
// how many of its rows do.
QMap<QString, int> rowsHolding(ClientFixture &f, const QString &text)
{
    namespace db = zelkor::db;
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    QMap<QString, int> counts;
    const QMap<QString, QStringList> columns = textColumns(account, read, int(text.size()));
    for (auto table = columns.cbegin(); table != columns.cend(); ++table) {
        QStringList holding;
        for (const QString &column : table.value())
            holding << QStringLiteral("\"%1\" = '%2'").arg(column, text);
        db::Statement count = account.prepare(
            read, QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table.key(), holding.join(QStringLiteral(" OR "))),
            QStringLiteral("the rows holding the typed text"));
        db::ResultSet rows = count.openCursor(read);
        if (rows.fetch() && rows.row().text(0).toInt() > 0)
            counts.insert(table.key(), rows.row().text(0).toInt());
        rows.close();
    }
    read.commit();
    return counts;
}

// Rows in the lists, the trees and the pickers the windows read.
void seed(ClientFixture &f)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    f.execOnAccount(QStringLiteral("ALTER SEQUENCE GEN_USERINFO RESTART WITH 100"));
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, 'D10', '销售部')"));
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 10 WHERE USERID IN (1, 2)"));
    // An employee who is no operator yet, for 添加操作员's 选择用户.
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, USERDEPT) "
                                   "VALUES (50, 'E50', '王五', 'WW', 1, 1, 10)"));
    int code = 31;
    for (const char *kind : {"知识类别", "建议类别", "文档类别", "办公类别", "客户分类", "行业分类", "客户来源", "地区编码"})
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('%1', '%2', '甲%1')")
                            .arg(QString::fromUtf8(kind))
                            .arg(code++));
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER) "
                                   "VALUES (900, '000000000900', '老客户', '老客户', '潜在客户', 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO ANNOUNCEINFO (ANNID, OPERUSERID, RELEASETIME, ANNSTATE, SUBJECT, ANNTYPE, ANNDEPT) "
                                   "VALUES (GEN_ID(GEN_ANNOUNCEINFO, 1), 1, '%1', 0, '公告', 0, -1)").arg(now));
    f.execOnAccount(QStringLiteral("INSERT INTO THESAURUSINFO (ID, CREATEUSER, THNO, CREATETIME, VISIBLERIGHT, QUESTION) "
                                   "VALUES (GEN_ID(GEN_THESAURUSINFO, 1), 1, 'T1', '%1', 0, '问题')").arg(now));
    f.execOnAccount(QStringLiteral("INSERT INTO BUGINFO (BUGID, BUGNO, CREATERID, CREATETIME, BUGSUBJECT, STATE, ISDANHER, "
                                   "BUGTYPENAME) VALUES (GEN_ID(GEN_BUGINFO_ID, 1), 'B', 1, '%1', '问题', 0, 0, 'BUG')").arg(now));
}

// ---------------------------------------------------------------- the answers

struct Answer {
    const char *name;
    bool yes;
};
const Answer kAnswers[] = {{"Yes", true}, {"No", false}};

std::string joined(const QStringList &texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// What the person was told beside the question to log in again: nothing but
// the corner notice of the lost connection (no failure box above or below it).
void expectOneQuestionAlone(ToldUser &told)
{
    const QStringList questions = told.logInQuestions();
    ASSERT_EQ(questions.size(), 1) << joined(told.texts());
    EXPECT_EQ(questions.front(), QStringLiteral("与应用服务器的连接已断开，是否以操作员「管理员」重新登录？"
                                                "（已打开的窗口将保留）"));
    QStringList boxes = told.boxes();
    boxes.removeOne(questions.front());
    EXPECT_TRUE(boxes.isEmpty()) << joined(boxes);
    EXPECT_TRUE(told.english().isEmpty()) << joined(told.english());
}

// ---------------------------------------------------------------- the lists and other tabbed windows

const QSet<QString> &kNoReadOfTheirOwn = cardsweep::WindowsWithoutAReadOfTheirOwn();

// Lists the seed gives rows, so that what is kept after 否 is seen at all.
const QSet<QString> kListsWithRows = {QStringLiteral("TFRMANNOUNCELIST"), QStringLiteral("TFRMTHESAURUSLIST"),
                                      QStringLiteral("TFRM_BUGLIST")};

// One registered tabbed window, asked after each answer in turn.
class ReadSweep : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ReadSweep, TheWindowsReadAsksOnceToLogInAgain)
{
    const QString className = QString::fromStdString(GetParam());
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    for (const Answer &answer : kAnswers) {
        SCOPED_TRACE(answer.name);
        QPointer<QWidget> window = f.OpenTab(className);
        const std::function<void()> read = window ? readOf(window) : std::function<void()>();
        ASSERT_TRUE(read) << "the window has no 查询 or 刷新 of its own";
        auto *grid = window->findChild<DataGrid *>(QStringLiteral("cxGrid1DBTableView1"));
        QPointer<MemTable> rows = grid ? grid->table() : nullptr;
        const int rowsBefore = rows && rows->isOpen() ? rows->rowCount() : -1;
        if (kListsWithRows.contains(className))
            ASSERT_GT(rowsBefore, 0) << "the seed's rows are not shown";
        auto *objects = window->findChild<QTreeWidget *>(QStringLiteral("cxListView1"));
        const int linesBefore = objects ? objects->topLevelItemCount() : -1;
        const int tabs = f.mainForm().cxPageControl()->count();
        // The widths the person sees; the note below the first column must not leave it wide.
        QList<int> widths;
        if (grid)
            for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
                widths << grid->horizontalHeader()->sectionSize(c);
        f.RestartServer();
        {
            ToldUser told;
            told.AnswerLogInAgain(answer.yes);
            read();
            expectOneQuestionAlone(told);
        }
        ASSERT_TRUE(window) << "the window closed";
        EXPECT_EQ(f.mainForm().cxPageControl()->count(), tabs);
        if (answer.yes) {
            EXPECT_TRUE(DM->LoggedIn() && !DM->Disconnected());
            // The read ran again after the login: the list shows what the server holds.
            if (rows && rowsBefore >= 0)
                EXPECT_TRUE(rows->isOpen()) << "the list was not read after the login";
            if (objects && linesBefore > 0)
                EXPECT_EQ(objects->topLevelItemCount(), linesBefore);
            if (grid && rowsBefore > 0) {
                // The list's own read after the login may end a moment later.
                QTest::qWaitFor([&] { return !grid->footerNote().contains(QStringLiteral("数据可能不是最新的")); }, 5000);
                QList<int> after;
                for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
                    after << grid->horizontalHeader()->sectionSize(c);
                EXPECT_FALSE(grid->footerNote().contains(QStringLiteral("数据可能不是最新的"))) << grid->footerNote().toStdString();
                EXPECT_EQ(after, widths) << "the columns changed width across the lost connection";
            }
        } else {
            EXPECT_TRUE(DM->Disconnected());
            // The rows shown stay, the footer says they may be old.
            if (rows && rowsBefore > 0) {
                EXPECT_TRUE(rows->isOpen());
                EXPECT_EQ(rows->rowCount(), rowsBefore);
                EXPECT_TRUE(grid->footerNote().contains(QStringLiteral("数据可能不是最新的")));
            }
            if (objects && linesBefore > 0)
                EXPECT_EQ(objects->topLevelItemCount(), linesBefore);
            ASSERT_TRUE(f.LogInAgain());
        }
        f.CloseTabs();
    }
    const QString log = TodaysErrorLog(f.client().home());
    EXPECT_FALSE(log.contains(QStringLiteral("未处理"))) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, ReadSweep, ::testing::ValuesIn(PellardFixture::TabParams(kNoReadOfTheirOwn)),
                         &PellardFixture::ParamName);

// The right-hand panel: its [生日提醒] reads the birthdays.
class ReadSweepPanel : public ::testing::TestWithParam<int>
{
};

TEST_P(ReadSweepPanel, TheBirthdaysAskOnceToLogInAgain)
{
    const Answer &answer = kAnswers[GetParam()];
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    auto *birthdays = f.mainForm().findChild<QAbstractButton *>(QStringLiteral("spRemBirth"));
    ASSERT_NE(birthdays, nullptr);
    f.RestartServer();
    {
        ToldUser told;
        told.AnswerLogInAgain(answer.yes);
        Press(birthdays);
        expectOneQuestionAlone(told);
    }
    EXPECT_EQ(DM->Disconnected(), !answer.yes);
}

INSTANTIATE_TEST_SUITE_P(Answers, ReadSweepPanel, ::testing::Range(0, int(std::size(kAnswers))),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(kAnswers[info.param].name); });

// ---------------------------------------------------------------- the cards and dialogs

// One editing window swept: reached from a registered tab's 增加, or run from
// the registry itself.
struct DialogSweep {
    DialogSweep(PellardFixture &fixture, bool answerYes) : f(fixture), yes(answerYes) {}
    PellardFixture &f;
    bool yes;
    QSet<QString> seen;  // dialog classes swept already
    QStringList swept, passedOver, failures;
    int serial = 0;
    QString listClass;                    // the list whose 增加 opened the window
    cardsweep::Sweep *filling = nullptr;  // the card being filled: its pickers are answered

    bool choosing = false;                // a dialog's 选择 button is pressed
    // Set: the server stays, and the answer of the save's change set is lost
    // after the server applied it (instead of a restart before the save).
    AnswerDropper *dropper = nullptr;
    // With the dropper and 否: what is typed into the first box between 否
    // and the next 保存 (nothing when empty).
    QString typedAfterNo;

    // A picker opened while a card is filled (its first row is chosen) or a
    // dialog chooses a record.
    bool pick(QDialog *dialog)
    {
        if (choosing) {
            // A button that chooses a file (a logo) is no record's picker. A
            // record's picker: the seed's employee who is no operator yet.
            if (qobject_cast<QFileDialog *>(dialog))
                dialog->reject();
            else if (conflictsweep::PickRowAt(dialog, rowShowing(dialog, QStringLiteral("王五"))) == 0)
                failures << QString::fromLatin1(dialog->metaObject()->className()) + QStringLiteral(" offered no row to choose");
            return true;
        }
        if (!filling)
            return false;
        ++filling->pickerDialogs;
        cardsweep::PickFirstRow(dialog, filling->failures);
        return true;
    }

    // The end of the client's error log today, for a failure's message.
    QString errorLogTail()
    {
        QFile file(zelkor::client::ErrorLogFile(f.client().home(), QDate::currentDate()));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("（无）");
        return QString::fromUtf8(file.readAll()).right(800);
    }

    // The answer was lost after the server applied the save; 是 ran it again
    // with the same write id: what was typed is stored once, nothing false is
    // said, and a card holds nothing more to save.
    void savedOnceAfterLostAnswer(const QString &name, const QString &marker, QDialog *dialog,
                                  const QList<QWidget *> &boxes, const QStringList &said)
    {
        const QMap<QString, int> rows = rowsHolding(f.client(), marker);
        QStringList twice;
        for (auto table = rows.cbegin(); table != rows.cend(); ++table) {
            if (table.value() > 1)
                twice << QStringLiteral("%1×%2").arg(table.key()).arg(table.value());
        }
        auto *card = qobject_cast<zelkor::client::TZKRDataInfo *>(dialog);
        if (!DM->LoggedIn() || DM->Disconnected())
            failures << name + QStringLiteral("：not logged in again after the lost answer; told: ") + said.join(QStringLiteral(" / "))
                            + QStringLiteral("; the error log: ") + errorLogTail();
        else if (rows.isEmpty())
            failures << name + QStringLiteral("：nothing stored after the lost answer and 是; told: ") + said.join(QStringLiteral(" / "));
        else if (!twice.isEmpty())
            failures << name + QStringLiteral("：stored twice: ") + twice.join(QStringLiteral(", "));
        else if (std::any_of(said.cbegin(), said.cend(), [](const QString &text) {
                     // A dialog that confirms its saves in a box (角色信息 数据保存完成！) says the truth.
                     return !text.endsWith(QStringLiteral("数据保存完成！"));
                 }))
            failures << name + QStringLiteral("：told after the lost answer: ") + said.join(QStringLiteral(" / "));
        else if (card && card->isVisible() && card->HasUnsavedData())
            failures << name + QStringLiteral("：the card still holds its record as unsaved");
        else if (dialog->isVisible() && std::none_of(boxes.cbegin(), boxes.cend(), [&](QWidget *box) {
                     return conflictsweep::ShownText(box).contains(marker);
                 }))
            failures << name + QStringLiteral("：the window no longer shows the record it saved");
        else
            swept << name;
    }

    // The answer was lost and the person said 否: the write stays in doubt.
    // The next 保存 asks again; 是 settles that write before anything else and
    // the save then sends only what was typed since: the record is stored
    // once, holding the later typing, and the card is no longer a new one.
    void storedOnceAfterNoThenYes(const QString &name, const QString &marker, QDialog *dialog,
                                  const QList<QWidget *> &boxes, const std::function<void()> &save, ToldUser &told,
                                  const std::function<QStringList()> &warnings)
    {
        const QString later = marker + typedAfterNo;
        if (!typedAfterNo.isEmpty()) {
            conflictsweep::BringToFront(boxes.first());
            conflictsweep::TypeInto(boxes.first(), QString(), later);
        }
        told.AnswerLogInAgain(true);
        const qsizetype questionsBefore = told.logInQuestions().size();
        const qsizetype warningsBefore = warnings().size();
        save();
        const qsizetype questions = told.logInQuestions().size() - questionsBefore;
        const QStringList said = warnings().mid(warningsBefore);
        // A record stored twice holds the same text twice: the first box's
        // later typing, or the marker in the other boxes.
        const QMap<QString, int> rows = rowsHolding(f.client(), marker);
        const QMap<QString, int> laterRows = typedAfterNo.isEmpty() ? QMap<QString, int>() : rowsHolding(f.client(), later);
        QStringList twice;
        for (const QMap<QString, int> &holding : {rows, laterRows}) {
            for (auto table = holding.cbegin(); table != holding.cend(); ++table) {
                if (table.value() > 1)
                    twice << QStringLiteral("%1×%2").arg(table.key()).arg(table.value());
            }
        }
        auto *card = qobject_cast<zelkor::client::TZKRDataInfo *>(dialog);
        if (questions != 1)
            failures << name + QStringLiteral("：the next 保存 after 否 asked %1 questions; told: ").arg(questions) +
                            said.join(QStringLiteral(" / "));
        else if (!DM->LoggedIn() || DM->Disconnected())
            failures << name + QStringLiteral("：not logged in again by the next 保存 after 否");
        else if (rows.isEmpty() && laterRows.isEmpty())
            failures << name + QStringLiteral("：nothing stored after 否, 保存 and 是; told: ") + said.join(QStringLiteral(" / "));
        else if (!twice.isEmpty())
            failures << name + QStringLiteral("：stored twice after 否, 保存 and 是: ") + twice.join(QStringLiteral(", "));
        else if (!typedAfterNo.isEmpty() && laterRows.isEmpty())
            failures << name + QStringLiteral("：what was typed after 否 is not stored; told: ") + said.join(QStringLiteral(" / "));
        else if (std::any_of(said.cbegin(), said.cend(), [](const QString &text) {
                     return !text.endsWith(QStringLiteral("数据保存完成！"));
                 }))
            failures << name + QStringLiteral("：told after 否, 保存 and 是: ") + said.join(QStringLiteral(" / "));
        else if (card && card->isVisible() && card->Mode == zelkor::client::TZKRDataInfo::ModeAdd)
            failures << name + QStringLiteral("：the card still shows a new record");
        else if (card && card->isVisible() && card->HasUnsavedData())
            failures << name + QStringLiteral("：the card still holds its record as unsaved");
        else
            swept << name;
    }

    // 否 belongs to the press that asked it: the next 保存 in the same window
    // asks again, and 是 then stores what was typed.
    void saveAgainAfterNo(const QString &name, const QString &marker, const std::function<void()> &save, ToldUser &told,
                          const std::function<QStringList()> &warnings)
    {
        told.AnswerLogInAgain(true);
        const qsizetype questionsBefore = told.logInQuestions().size();
        const qsizetype warningsBefore = warnings().size();
        save();
        const qsizetype questions = told.logInQuestions().size() - questionsBefore;
        const QStringList said = warnings().mid(warningsBefore);
        if (questions != 1)
            failures << name + QStringLiteral("：the next 保存 after 否 asked %1 questions; told: ").arg(questions) +
                            said.join(QStringLiteral(" / "));
        else if (!DM->LoggedIn() || DM->Disconnected())
            failures << name + QStringLiteral("：not logged in again by the next 保存 after 否");
        else if (!tablesHolding(f.client(), marker).isEmpty())
            swept << name;
        else if (!said.isEmpty())
            passedOver << name + QStringLiteral("（否后再保存，登录后要求：") + said.join(QStringLiteral(" / ")) + QStringLiteral("）");
        else
            failures << name + QStringLiteral("：what was typed is not stored by the next 保存 after 否 and 是");
    }

    // Runs open, the first modal window it shows swept and the pickers that
    // window opens answered; after 否 the client stays disconnected from the
    // restarted server and logs in again for the next window.
    void run(const std::function<void()> &open)
    {
        bool first = true;
        std::unique_ptr<ToldUser> told;
        told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
            if (!first) {
                if (!pick(dialog))
                    dialog->reject();
                return;
            }
            first = false;
            told->AnswerLogInAgain(yes);
            onDialog(dialog, *told);
        });
        open();
        told.reset();
        if (DM->Disconnected())
            ASSERT_TRUE(f.LogInAgain());
    }

    // A list's card opened as its notes say (增加 of a drop-down, 发送 …), else by its 增加.
    void runListCard(QWidget *window, const QString &className)
    {
        listClass = className;
        const cardsweep::SweptCard *notes = cardsweep::NotesOfList(className);
        if (window && notes && notes->add)
            run([&] { notes->add(window); });
        else if (QAction *add = window ? addOf(window) : nullptr)
            run([add] { Press(add); });
    }

    // The handler of the first modal window of a run: sweeps it once per class.
    void onDialog(QDialog *dialog, ToldUser &told)
    {
        const QString className = QString::fromLatin1(dialog->metaObject()->className()).section(QLatin1Char(':'), -1);
        auto *card = qobject_cast<zelkor::client::TZKRDataInfo *>(dialog);
        const cardsweep::SweptCard *notes = card ? cardsweep::NotesOfList(listClass) : nullptr;
        // The card's notes name its save where it is not 保存 (短消息's 发送).
        std::function<void()> save = saveOf(dialog);
        if (notes && notes->save) {
            if (QAction *action = notes->save(card))
                save = [action] { ClickAction(action); };
        }
        if (seen.contains(className) || !save) {
            if (!seen.contains(className))
                passedOver << className + QStringLiteral("（无保存）");
            dialog->reject();
            return;
        }
        const QString marker = QStringLiteral("Lc%1").arg(serial + 1, 4, 10, QLatin1Char('0'));
        QList<QWidget *> boxes;
        if (card) {
            // Every editor the card binds filled as the card sweep fills it,
            // so that 保存 passes the card's own checks and reaches the server;
            // the boxes it typed a text into then take the marker.
            const cardsweep::SweptCard plain{className, listClass, {}, {}, nullptr};
            cardsweep::Sweep filled;
            filling = &filled;
            cardsweep::FillCard(card, notes ? *notes : plain, filled);
            filling = nullptr;
            for (const QString &failure : std::as_const(filled.failures))
                failures << className + QStringLiteral("：") + failure;
            // A line or a memo (a card of only memos types into those).
            QList<QWidget *> memos;
            for (const cardsweep::Entry &entry : std::as_const(filled.entries)) {
                auto *box = card->findChild<QWidget *>(entry.editor);
                if (!box || entry.stored.typeId() != QMetaType::QString || !entry.shown.startsWith(QStringLiteral("测试")) ||
                    entry.shown.size() < marker.size())
                    continue;
                if (entry.kind == QLatin1String("QLineEdit") && qobject_cast<QLineEdit *>(box))
                    boxes << box;
                else if (qobject_cast<QPlainTextEdit *>(box) || qobject_cast<QTextEdit *>(box))
                    memos << box;
            }
            if (boxes.isEmpty())
                boxes = memos;
        } else {
            // The boxes as the dialog opened: a record it chooses fills some of them.
            for (QLineEdit *box : typingBoxes(dialog))
                boxes << box;
            choosing = true;
            pressChoosers(dialog);
            choosing = false;
        }
        if (boxes.isEmpty()) {
            passedOver << className + QStringLiteral("（无可输入的文本框）");
            dialog->reject();
            return;
        }
        seen.insert(className);
        ++serial;
        for (QWidget *box : std::as_const(boxes)) {
            conflictsweep::BringToFront(box);
            conflictsweep::TypeInto(box, QString(), marker);
        }
        const int droppedBefore = dropper ? dropper->dropped() : 0;
        if (dropper)
            dropper->dropNextAnswerOf(QStringLiteral("UpdateData"));
        else
            f.RestartServer();
        const auto warnings = [&told] {
            QStringList boxes = told.boxes();
            for (const QString &question : told.questions())
                boxes.removeOne(question);
            return boxes;
        };
        QStringList typed;
        for (QWidget *box : std::as_const(boxes))
            typed << conflictsweep::ShownText(box);
        const qsizetype questionsBefore = told.logInQuestions().size();
        qsizetype warningsBefore = warnings().size();
        save();
        QStringList questions = told.logInQuestions().mid(questionsBefore);
        QStringList said = warnings().mid(warningsBefore);
        const QString name = dialog->windowTitle() + QStringLiteral("（") + className + QStringLiteral("）");
        // The window refused a text typed into one of the boxes (the box it
        // names has the focus): the person clears that box and saves again.
        QStringList refused;
        while (questions.isEmpty() && !said.isEmpty() && dialog->isVisible() &&
               boxes.contains(dialog->focusWidget())) {
            QWidget *box = dialog->focusWidget();
            refused << box->objectName() + QStringLiteral("：") + said.join(QStringLiteral(" / "));
            typed.removeAt(boxes.indexOf(box));
            boxes.removeOne(box);
            conflictsweep::TypeInto(box, QString(), QString());
            warningsBefore = warnings().size();
            save();
            questions = told.logInQuestions().mid(questionsBefore);
            said = warnings().mid(warningsBefore);
        }
        if (!refused.isEmpty())
            passedOver << name + QStringLiteral("（清空后重存：") + refused.join(QStringLiteral("；")) + QStringLiteral("）");
        const QStringList before = told.warningsBeforeLogInQuestion().mid(warningsBefore);
        if (dropper && dropper->dropped() == droppedBefore) {
            // Its save sends no change set (a command of its own): no answer was lost.
            dropper->dropNextAnswerOf(QString());
            passedOver << name + QStringLiteral("（保存未发送变更集）");
        } else if (dropper && questions.size() == 1 && before.isEmpty() && !yes) {
            storedOnceAfterNoThenYes(name, marker, dialog, boxes, save, told, warnings);
        } else if (dropper && questions.size() == 1 && before.isEmpty()) {
            savedOnceAfterLostAnswer(name, marker, dialog, boxes, said);
        } else if (questions.isEmpty() && !said.isEmpty()) {
            // Refused before it reached the server, for nothing typed: a check
            // that read the server and took the lost connection for an answer.
            failures << name + QStringLiteral("：refused before the question: ") + said.join(QStringLiteral(" / "));
        } else if (questions.size() != 1 || !before.isEmpty()) {
            failures << name + QStringLiteral("：%1 questions; told before: %2; told: %3")
                                   .arg(questions.size())
                                   .arg(before.join(QStringLiteral(" / ")), said.join(QStringLiteral(" / ")));
        } else if (yes) {
            if (!DM->LoggedIn() || DM->Disconnected())
                failures << name + QStringLiteral("：not logged in again");
            else if (!tablesHolding(f.client(), marker).isEmpty())
                swept << name;
            else if (!said.isEmpty())
                // Saved again after the login, and refused then for its own reason.
                passedOver << name + QStringLiteral("（登录后保存时要求：") + said.join(QStringLiteral(" / ")) + QStringLiteral("）");
            else
                failures << name + QStringLiteral("：what was typed is not stored after 是");
        } else if (!said.isEmpty() && dialog->isVisible()) {
            // The window went on to its own checks of what was typed (not a failure box).
            passedOver << name + QStringLiteral("（否后仍要求：") + said.join(QStringLiteral(" / ")) + QStringLiteral("）");
        } else {
            // The window as it was before 保存: open, every box as typed.
            bool kept = dialog->isVisible() && said.isEmpty();
            QStringList lost;
            for (qsizetype i = 0; i < boxes.size(); ++i) {
                if (conflictsweep::ShownText(boxes[i]) != typed[i]) {
                    kept = false;
                    lost << boxes[i]->objectName() + QStringLiteral("=") + conflictsweep::ShownText(boxes[i]);
                }
            }
            if (!kept)
                failures << name + QStringLiteral("：the typing was not kept after 否 (") + lost.join(QStringLiteral(", ")) +
                                QStringLiteral("); visible: %1; told: ").arg(dialog->isVisible()) + said.join(QStringLiteral(" / "));
            else
                saveAgainAfterNo(name, marker, save, told, warnings);
        }
        // Closed as a person closes it (the card drops its typing when told so).
        dialog->close();
        if (dialog->isVisible())
            dialog->reject();
    }
};

std::string joinedOutcome(const DialogSweep &sweep)
{
    return "swept: " + sweep.swept.join(QStringLiteral("、")).toStdString() +
           "; passed over: " + sweep.passedOver.join(QStringLiteral(", ")).toStdString();
}

const QSet<QString> &kAddOpensNoWindow = cardsweep::ListsWhoseAddOpensNoWindow();
// The dialogs the main window's menus open as they are, each saved on its own.
const QStringList kMenuDialogs = {QStringLiteral("TFRMABOUT"), QStringLiteral("TFRMCALLSETUP"), QStringLiteral("TFRMCHANGEPASS"),
                                  QStringLiteral("TFRMFLOWINFO"), QStringLiteral("TFRMSYSCONFIG")};
// Those with nothing to type and save.
const QSet<QString> kMenuDialogsWithoutTyping = {QStringLiteral("TFRMABOUT"), QStringLiteral("TFRMCALLSETUP")};

std::vector<std::string> menuDialogParams()
{
    std::vector<std::string> params;
    for (const QString &name : kMenuDialogs)
        params.push_back(name.toStdString());
    return params;
}

using WindowAndAnswer = std::tuple<std::string, int>;

std::string windowAndAnswerName(const ::testing::TestParamInfo<WindowAndAnswer> &info)
{
    return PellardFixture::ParamName({std::get<0>(info.param), info.index}) + kAnswers[std::get<1>(info.param)].name;
}

// What the sweeps pass over is passed over for its reason: the windows left
// out have no read or no 增加 that opens a window, and the menus open the
// dialogs named and no other.
TEST(SweptWindows, TheWindowsLeftOutOfTheSweepsHaveNothingToSweep)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    for (const QString &className : PellardFixture::TabClasses()) {
        const QString upper = className.toUpper();
        if (!kNoReadOfTheirOwn.contains(upper) && !kAddOpensNoWindow.contains(upper))
            continue;
        SCOPED_TRACE(className.toStdString());
        QPointer<QWidget> window = f.OpenTab(className);
        if (kNoReadOfTheirOwn.contains(upper))
            EXPECT_FALSE(window && readOf(window)) << "it reads on its own now: sweep it";
        if (kAddOpensNoWindow.contains(upper) && window) {
            QStringList opened;
            ToldUser told(false, [&](QDialog *dialog) {
                opened << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            });
            const cardsweep::SweptCard *notes = cardsweep::NotesOfList(className);
            if (notes && notes->add)
                notes->add(window);
            else if (QAction *add = addOf(window))
                Press(add);
            EXPECT_TRUE(opened.isEmpty()) << "its 增加 opens " << opened.join(QStringLiteral(", ")).toStdString() << ": sweep it";
        }
        ToldUser closing(true);
        f.CloseTabs();
    }
    QStringList onMenus;
    const QStringList modal = FormRegistry::ModalClasses();
    for (QAction *action : f.mainForm().findChildren<QAction *>()) {
        const QString opens = action->property("opensWindow").toString().toUpper();
        if (!opens.isEmpty() && modal.contains(opens, Qt::CaseInsensitive) && action->isVisible() && action->isEnabled() &&
            !onMenus.contains(opens))
            onMenus << opens;
    }
    onMenus.sort();
    EXPECT_EQ(onMenus.join(QLatin1Char(',')).toStdString(), kMenuDialogs.join(QLatin1Char(',')).toStdString());
}

// The card or dialog a registered tabbed window's 增加 opens.
class EditSweep : public ::testing::TestWithParam<WindowAndAnswer>
{
};

TEST_P(EditSweep, TheCardItsAddOpensSavesAfterLoggingInAgainOrKeepsItsTyping)
{
    const QString className = QString::fromStdString(std::get<0>(GetParam()));
    const Answer &answer = kAnswers[std::get<1>(GetParam())];
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    DialogSweep sweep(f, answer.yes);
    sweep.runListCard(f.OpenTab(className), className);
    {
        // A window left with a new row asks before it closes.
        ToldUser closing(true);
        f.CloseTabs();
    }
    std::cout << joinedOutcome(sweep) << std::endl;
    EXPECT_TRUE(sweep.failures.isEmpty()) << joined(sweep.failures);
    EXPECT_FALSE(sweep.swept.isEmpty() && sweep.passedOver.isEmpty() && sweep.failures.isEmpty())
        << "its 增加 opened no card or dialog";
    const QString log = TodaysErrorLog(f.client().home());
    EXPECT_FALSE(log.contains(QStringLiteral("未处理"))) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, EditSweep,
                         ::testing::Combine(::testing::ValuesIn(PellardFixture::TabParams(kAddOpensNoWindow)),
                                            ::testing::Range(0, int(std::size(kAnswers)))),
                         &windowAndAnswerName);

// The dialogs the main window's menus open (系统配置, 审核环节设置, 修改密码 …).
class EditSweepMenus : public ::testing::TestWithParam<WindowAndAnswer>
{
};

TEST_P(EditSweepMenus, TheDialogSavesAfterLoggingInAgainOrKeepsItsTyping)
{
    const QString className = QString::fromStdString(std::get<0>(GetParam()));
    const Answer &answer = kAnswers[std::get<1>(GetParam())];
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    QAction *opens = nullptr;
    for (QAction *action : f.mainForm().findChildren<QAction *>()) {
        if (action->property("opensWindow").toString().compare(className, Qt::CaseInsensitive) == 0 && action->isVisible() &&
            action->isEnabled())
            opens = action;
    }
    ASSERT_TRUE(opens) << "no menu opens it";
    DialogSweep sweep(f, answer.yes);
    sweep.run([opens] { Press(opens); });
    std::cout << joinedOutcome(sweep) << std::endl;
    EXPECT_TRUE(sweep.failures.isEmpty()) << joined(sweep.failures);
    if (kMenuDialogsWithoutTyping.contains(className))
        EXPECT_FALSE(sweep.passedOver.isEmpty()) << "the menu opened no window";
    else
        EXPECT_FALSE(sweep.swept.isEmpty()) << joinedOutcome(sweep);
    const QString log = TodaysErrorLog(f.client().home());
    EXPECT_FALSE(log.contains(QStringLiteral("未处理"))) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, EditSweepMenus,
                         ::testing::Combine(::testing::ValuesIn(menuDialogParams()), ::testing::Range(0, int(std::size(kAnswers)))),
                         &windowAndAnswerName);

// The card or dialog a registered tabbed window's 增加 opens, reached through
// a relay that loses the answer of its save after the server applied it: the
// one question, 是, and what was typed stored once.
class LostAnswerSweep : public ::testing::TestWithParam<std::string>
{
};

TEST_P(LostAnswerSweep, TheNewRecordWhoseAnswerWasLostIsStoredOnce)
{
    const QString className = QString::fromStdString(GetParam());
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    AnswerDropper relay(f.client().port());
    ASSERT_TRUE(relay.listening());
    DM->SetServer(QStringLiteral("127.0.0.1"), quint16(relay.port()));
    zelkor::client::PubVars->Port = relay.port();
    ASSERT_TRUE(f.LogInAgain());
    DialogSweep sweep(f, true);
    sweep.dropper = &relay;
    sweep.runListCard(f.OpenTab(className), className);
    relay.dropNextAnswerOf(QString());
    {
        ToldUser closing(true);
        f.CloseTabs();
    }
    std::cout << joinedOutcome(sweep) << std::endl;
    EXPECT_TRUE(sweep.failures.isEmpty()) << joined(sweep.failures);
    EXPECT_FALSE(sweep.swept.isEmpty() && sweep.passedOver.isEmpty() && sweep.failures.isEmpty())
        << "its 增加 opened no card or dialog";
}

// The answer lost, 否, then 保存 again and 是: stored once, the card no
// longer new; and with a box typed between 否 and that 保存: stored once,
// holding the later typing.
TEST_P(LostAnswerSweep, ANewRecordWhoseAnswerWasLostThenNoIsStoredOnceBySavingAgain)
{
    const QString className = QString::fromStdString(GetParam());
    for (const QString &typed : {QString(), QStringLiteral("z")}) {
        SCOPED_TRACE(typed.isEmpty() ? "nothing typed after 否" : "typed after 否");
        PellardFixture f(&seed);
        ASSERT_TRUE(f.ok());
        AnswerDropper relay(f.client().port());
        ASSERT_TRUE(relay.listening());
        DM->SetServer(QStringLiteral("127.0.0.1"), quint16(relay.port()));
        zelkor::client::PubVars->Port = relay.port();
        ASSERT_TRUE(f.LogInAgain());
        DialogSweep sweep(f, false);
        sweep.dropper = &relay;
        sweep.typedAfterNo = typed;
        sweep.runListCard(f.OpenTab(className), className);
        relay.dropNextAnswerOf(QString());
        {
            ToldUser closing(true);
            f.CloseTabs();
        }
        std::cout << joinedOutcome(sweep) << std::endl;
        EXPECT_TRUE(sweep.failures.isEmpty()) << joined(sweep.failures);
        EXPECT_FALSE(sweep.swept.isEmpty() && sweep.passedOver.isEmpty() && sweep.failures.isEmpty())
            << "its 增加 opened no card or dialog";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LostAnswerSweep, ::testing::ValuesIn(PellardFixture::TabParams(kAddOpensNoWindow)),
                         &PellardFixture::ParamName);

} // namespace lostconnectionsweep_test

namespace lostconnectionsweep_test {

// A save that meets the lost connection and is told 否 ends there: the card
// goes on to none of its own checks of what was typed (a customer without
// its 成交几率 says nothing of it), and keeps its typing.
TEST(LostConnectionCard, ASaveToldNotToLogInAgainSaysNothingMore)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMCLIENTLIST"));
    ASSERT_NE(list, nullptr);
    QAction *add = OwnAction(list, QStringLiteral("增加"));
    ASSERT_NE(add, nullptr);
    bool cardSeen = false;
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
        auto *card = qobject_cast<zelkor::client::TZKRDataInfo *>(dialog);
        if (!card || cardSeen) {
            dialog->reject();
            return;
        }
        cardSeen = true;
        QLineEdit *name = nullptr;
        for (QWidget *editor : card->Binder()->editors()) {
            if (editor->property("DataField").toString().compare(QStringLiteral("CLIENTNAME"), Qt::CaseInsensitive) == 0)
                name = qobject_cast<QLineEdit *>(editor);
        }
        ASSERT_NE(name, nullptr);
        conflictsweep::TypeInto(name, QStringLiteral("测试"), QStringLiteral("quiet"));
        f.RestartServer();
        told->AnswerLogInAgain(false);
        ClickAction(card->tbSave);
        expectOneQuestionAlone(*told);
        EXPECT_TRUE(told->warningsBeforeLogInQuestion().isEmpty()) << joined(told->warningsBeforeLogInQuestion());
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(name->text(), QStringLiteral("测试quiet"));
        ToldUser closing(true);
        ClickAction(card->tbClose);
    });
    Press(add);
    told.reset();
    EXPECT_TRUE(cardSeen);
    EXPECT_TRUE(DM->Disconnected());
}

} // namespace lostconnectionsweep_test

namespace lostconnectionsweep_test {

using zelkor::client::TFrmReportPrint;

// A list's print templates (打印列表 → 打印模板设置): 新增 asks a template's name,
// 修改 opens its properties, and the name typed there meets the lost
// connection only after that dialog has closed. 是 runs the action again with
// the dialog showing what was typed, and the name is stored; 否 stores
// nothing, the window keeps its rows, and the next press shows the typing again.
struct TemplateCase {
    const char *name;
    const char *button;   // of the template window
    const char *shownFirst;  // what its dialog shows before the person types
};
const TemplateCase kTemplateCases[] = {{"Add", "BtnAdd", ""}, {"Rename", "BtnEdit", "原模板"}};

class PrintTemplates : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(PrintTemplates, TheTypedNameOutlivesTheLostConnection)
{
    const TemplateCase &c = kTemplateCases[std::get<0>(GetParam())];
    const Answer &answer = kAnswers[std::get<1>(GetParam())];
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    // The operation log prints its list.
    QWidget *list = f.OpenTab(QStringLiteral("TFRMOPERLOG"));
    ASSERT_NE(list, nullptr);
    QAction *design = OwnAction(list, QStringLiteral("打印模板设置"));
    ASSERT_NE(design, nullptr);

    const QString typed = QStringLiteral("模板Lc1");
    QString want;           // what the person types into a name dialog
    bool cancel = false;    // the person only looks and cancels
    QStringList shown;      // what each name dialog showed as it opened
    bool windowSeen = false;
    std::unique_ptr<ToldUser> told;
    const auto nameDialog = [&](QDialog *dialog) {
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("edtValue"));
        if (!box)
            box = dialog->findChild<QLineEdit *>(QStringLiteral("edtName"));
        if (!box) {
            ADD_FAILURE() << "an unexpected window " << dialog->metaObject()->className();
            dialog->reject();
            return;
        }
        shown << box->text();
        if (cancel) {
            dialog->reject();
            return;
        }
        if (box->text() != want)
            conflictsweep::TypeInto(box, want, QString());
        auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("btnOK"));
        if (!ok)
            ok = dialog->findChild<QAbstractButton *>(QStringLiteral("btnSave"));
        ASSERT_NE(ok, nullptr);
        Press(ok);
    };
    told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
        auto *window = qobject_cast<TFrmReportPrint *>(dialog);
        if (!window) {
            nameDialog(dialog);
            return;
        }
        ASSERT_FALSE(windowSeen);
        windowSeen = true;
        auto *press = window->findChild<QAbstractButton *>(QLatin1String(c.button));
        ASSERT_NE(press, nullptr);
        // A template to rename, made while the server is there.
        want = QStringLiteral("原模板");
        Press(window->findChild<QAbstractButton *>(QStringLiteral("BtnAdd")));
        ASSERT_EQ(tablesHolding(f.client(), want), QStringList{QStringLiteral("REPORTINFO")});
        shown.clear();

        f.RestartServer();
        told->AnswerLogInAgain(answer.yes);
        want = typed;
        Press(press);
        if (answer.yes) {
            EXPECT_EQ(shown, QStringList({QString::fromUtf8(c.shownFirst), typed})) << "the action run again forgot the typing: " << joined(shown);
            EXPECT_EQ(tablesHolding(f.client(), typed), QStringList{QStringLiteral("REPORTINFO")});
        } else {
            EXPECT_TRUE(tablesHolding(f.client(), typed).isEmpty());
            EXPECT_EQ(window->DtReport->rowCount(), 1) << "the window lost its rows";
            cancel = true;
            Press(press);
            EXPECT_EQ(shown, QStringList({QString::fromUtf8(c.shownFirst), typed})) << "the next press forgot the typing: " << joined(shown);
        }
        window->reject();
    });
    Press(design);
    EXPECT_TRUE(windowSeen);
    expectOneQuestionAlone(*told);
    told.reset();
    EXPECT_EQ(DM->Disconnected(), !answer.yes);
}

INSTANTIATE_TEST_SUITE_P(CasesAndAnswers, PrintTemplates,
                         ::testing::Combine(::testing::Range(0, int(std::size(kTemplateCases))),
                                            ::testing::Range(0, int(std::size(kAnswers)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
                             return std::string(kTemplateCases[std::get<0>(info.param)].name) +
                                    kAnswers[std::get<1>(info.param)].name;
                         });

} // namespace lostconnectionsweep_test

namespace lostconnectionsweep_test {

// The data dictionary edited in its grid, as its tab (数据资料维护) and as the
// dialog a customer card's list button opens: a value typed into a new row
// meets the lost connection at 保存. 是 stores it; 否 leaves the row with its
// typing in the grid, unsaved.
struct DictionaryCase {
    const char *name;
    // Opens the grid's window and runs step in it with what the person is told
    // (one driver of the modal windows: the other questions are answered 是).
    std::function<void(PellardFixture &f, const std::function<void(QWidget *window, ToldUser &told)> &step)> open;
};

void inCustomerCard(PellardFixture &f, const std::function<void(QWidget *window, ToldUser &told)> &step)
{
    QWidget *list = f.OpenTab(QStringLiteral("TFRMCLIENTLIST"));
    ASSERT_NE(list, nullptr);
    QAction *add = OwnAction(list, QStringLiteral("增加"));
    ASSERT_NE(add, nullptr);
    bool cardSeen = false, dictionarySeen = false;
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
        if (auto *card = qobject_cast<zelkor::client::TZKRDataInfo *>(dialog); card && !cardSeen) {
            cardSeen = true;
            auto *maintain = card->findChild<QAbstractButton *>(QStringLiteral("Btn_EdtEXOPTION1"));
            ASSERT_NE(maintain, nullptr);
            conflictsweep::BringToFront(maintain);
            Press(maintain);
            // The card was only the way in: closed without saving (是 to closing it).
            ClickAction(card->tbClose);
            return;
        }
        ASSERT_FALSE(dictionarySeen) << dialog->metaObject()->className();
        dictionarySeen = true;
        step(dialog, *told);
        dialog->close();
    });
    Press(add);
    EXPECT_TRUE(cardSeen && dictionarySeen);
}

const DictionaryCase kDictionaryCases[] = {
    {"Tab",
     [](PellardFixture &f, const std::function<void(QWidget *, ToldUser &)> &step) {
         QWidget *tab = f.OpenTab(QStringLiteral("TFRMDATADICTLIST"));
         ASSERT_NE(tab, nullptr);
         ToldUser told(true);
         step(tab, told);
         f.CloseTabs();
     }},
    {"CustomerCardsList", inCustomerCard},
};

class Dictionary : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(Dictionary, AValueTypedIntoTheGridIsStoredAfterLoggingInAgainOrStaysTyped)
{
    const DictionaryCase &c = kDictionaryCases[std::get<0>(GetParam())];
    const Answer &answer = kAnswers[std::get<1>(GetParam())];
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    const QString typed = QStringLiteral("Lc1dict");
    bool stepped = false;
    c.open(f, [&](QWidget *window, ToldUser &told) {
        stepped = true;
        auto *grid = window->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
        auto *add = window->findChild<QAction *>(QStringLiteral("tbAdd"));
        auto *save = window->findChild<QAction *>(QStringLiteral("tbSave"));
        ASSERT_TRUE(grid && add && save);
        Press(add);
        QWidget *cell = conflictsweep::CellEditor(grid);
        ASSERT_NE(cell, nullptr) << "增加 opened no cell to type into";
        conflictsweep::TypeInto(cell, QString(), typed);
        QTest::keyClick(cell, Qt::Key_Return);
        f.RestartServer();
        told.AnswerLogInAgain(answer.yes);
        Press(save);
        expectOneQuestionAlone(told);
        if (answer.yes) {
            EXPECT_EQ(tablesHolding(f.client(), typed), QStringList{QStringLiteral("DATADICTINFO")});
        } else {
            EXPECT_TRUE(tablesHolding(f.client(), typed).isEmpty());
            QStringList rows;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                rows << grid->model()->index(row, 0).data().toString();
            EXPECT_TRUE(rows.contains(typed)) << "the grid lost the typing: " << joined(rows);
            // Logged in again, the window closes as a person closes it (its
            // question whether to save the row answered 是).
            ASSERT_TRUE(f.LogInAgain());
        }
    });
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(DM->LoggedIn() && !DM->Disconnected());
}

INSTANTIATE_TEST_SUITE_P(CasesAndAnswers, Dictionary,
                         ::testing::Combine(::testing::Range(0, int(std::size(kDictionaryCases))),
                                            ::testing::Range(0, int(std::size(kAnswers)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
                             return std::string(kDictionaryCases[std::get<0>(info.param)].name) +
                                    kAnswers[std::get<1>(info.param)].name;
                         });

} // namespace lostconnectionsweep_test
