// A press and the presses of the windows it opens: a button pressed in a
// modal window that a press opened is a press of its own. Each keeps its own
// choices for its run again and puts its own question to log in again; the
// question one asked is not the other's, nor is what one chose. A choice is
// kept under a key of one type, checked when the code is built. A window a
// press opened and the person answered shows once: the run again takes its
// answer.
#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/press.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/testing/answerdropper.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantList>

#include <optional>
#include <type_traits>

namespace press_test {

using namespace zelkor;
using client::ChoiceKey;
using client::ChosenBefore;
using client::DM;
using client::KeptChoice;
using client::ShowOncePerPress;
using client::WindowAnswer;
using client::testing::AnswerDropper;
using client::testing::ClientFixture;
using client::testing::ModalDriver;

// A key takes and gives values of its own type: one used with another does not build.
template <typename Key, typename Value>
concept KeepsIn = requires(const Key &key, Value value) { KeptChoice(key, value); };
static_assert(KeepsIn<ChoiceKey<int>, int>);
static_assert(!KeepsIn<ChoiceKey<int>, QString>);
static_assert(!KeepsIn<ChoiceKey<int>, QVariant>);
static_assert(!KeepsIn<ChoiceKey<QVariantList>, QVariant>);
static_assert(!KeepsIn<ChoiceKey<QString>, QVariantList>);
static_assert(std::is_same_v<decltype(KeptChoice(std::declval<const ChoiceKey<int> &>(), 1)), int>);
static_assert(std::is_same_v<decltype(ChosenBefore(std::declval<const ChoiceKey<QString> &>())), std::optional<QString>>);
// One key per choice: a key is not copied into a second one.
static_assert(!std::is_copy_constructible_v<ChoiceKey<int>>);

// The one choice both presses keep, each under the same key.
const ChoiceKey<QString> kChosen {"所选"};

// What one run of a press saw: what its first run chose (on a run again), and what it keeps.
struct Seen {
    std::optional<QString> before;
    QString kept;
    bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Seen &seen)
{
    return out << (seen.before ? seen.before->toStdString() : std::string("-")) << '/' << seen.kept.toStdString();
}

// The client reaches the server through the relay, logged in, and logs in
// again through it when a press asks.
class Presses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(relay.listening());
        DM->SetServer(QStringLiteral("127.0.0.1"), quint16(relay.port()));
        client::PubVars->Port = relay.port();
        ASSERT_TRUE(f.LogIn());
        client::SetLogInAgain([this] { return f.LogIn(); }, [] { return QStringLiteral("管理员"); });
    }
    void TearDown() override { client::SetLogInAgain({}); }

    // A read whose answer is lost, as a window's read through a helper that
    // keeps its failure to itself; the press stops on it and asks.
    void readLosingTheConnection()
    {
        relay.dropNextAnswerOf(QStringLiteral("SQLGetData"));
        data::MemTable table;
        if (!client::OpenTableBySQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"), &table))
            client::StopIfLostConnection();
    }

    ClientFixture f;
    AnswerDropper relay {f.port()};
};

// 选择 in the window that 打开 opened loses the connection: its question is
// its own, and after 是 it runs again on what it chose. Back in 打开, whose
// own read then loses the connection: it asks its own question (the window's
// answer was not its), and runs again on what it chose, not on the window's
// choice; the window opens again and 选择 there is a new press.
TEST_F(Presses, APressInAWindowOfAPressKeepsItsOwnChoiceAndAsksItsOwnQuestion)
{
    QList<Seen> outer, inner;
    QWidget window;
    auto *open = new QPushButton(QStringLiteral("打开"), &window);
    (new QVBoxLayout(&window))->addWidget(open);
    window.show();
    QObject::connect(open, &QPushButton::clicked, &window, client::Guarded([&] {
        const std::optional<QString> before = ChosenBefore(kChosen);
        outer << Seen {before, KeptChoice(kChosen, QStringLiteral("外%1").arg(outer.size() + 1))};
        QDialog dialog(&window);
        auto *choose = new QPushButton(QStringLiteral("选择"), &dialog);
        (new QVBoxLayout(&dialog))->addWidget(choose);
        QObject::connect(choose, &QPushButton::clicked, &dialog, client::Guarded([&] {
            const std::optional<QString> chosenBefore = ChosenBefore(kChosen);
            inner << Seen {chosenBefore, KeptChoice(kChosen, QStringLiteral("内%1").arg(inner.size() + 1))};
            if (inner.size() == 1)
                readLosingTheConnection();
        }));
        dialog.exec();
        if (outer.size() == 1)
            readLosingTheConnection();
    }));
    ModalDriver<QDialog> person([](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
        dialog->accept();
    });

    QTest::mouseClick(open, Qt::LeftButton);

    EXPECT_EQ(relay.dropped(), 2);
    // The window's question, then the question of the press that opened it.
    EXPECT_EQ(person.questions, QStringList(2, client::LogInAgainQuestion()))
        << person.questions.size() << " questions: " << person.questions.join(u'|').toStdString();
    EXPECT_TRUE(person.warnings.isEmpty()) << person.warnings.join(u'|').toStdString();
    EXPECT_EQ(inner, (QList<Seen> {{std::nullopt, QStringLiteral("内1")},
                                   {QStringLiteral("内1"), QStringLiteral("内1")},
                                   {std::nullopt, QStringLiteral("内3")}}));
    EXPECT_EQ(outer, (QList<Seen> {{std::nullopt, QStringLiteral("外1")}, {QStringLiteral("外1"), QStringLiteral("外1")}}));
    EXPECT_FALSE(DM->Disconnected());
}

// The answer each window of 打开 is given, in the order the windows show.
struct Answer {
    const char *chosen;  // null: 取消
};

// What 打开 chose in each of its windows.
const ChoiceKey<WindowAnswer<QString>> kWindowChoice {"窗口所选"};

// 打开 opens three windows in turn, then its read loses the connection; 是
// runs it again. The window answered 选择 on a record still there gives its
// record back without showing; the one whose record is gone shows again and
// its new answer counts; the one answered 取消 gives 取消 without showing.
TEST_F(Presses, AWindowThePersonAnsweredShowsOnceAndTheRunAgainTakesItsAnswer)
{
    const QStringList gone {QStringLiteral("乙")};
    const QList<Answer> given {{"甲"}, {"乙"}, {nullptr}, {"丙"}};
    qsizetype shown = 0;
    QStringList taken;
    QList<QStringList> runs;  // per run, what each window gave: the record, or 取消
    QWidget window;
    auto *open = new QPushButton(QStringLiteral("打开"), &window);
    (new QVBoxLayout(&window))->addWidget(open);
    window.show();
    QObject::connect(open, &QPushButton::clicked, &window, client::Guarded([&] {
        QStringList gave;
        for (int each = 0; each < 3; ++each) {
            QDialog dialog(&window);
            const int result = ShowOncePerPress<QString>(
                kWindowChoice, [&] { return dialog.exec(); },
                [&](int closed) -> std::optional<QString> {
                    if (closed != QDialog::Accepted)
                        return std::nullopt;
                    return dialog.property("chosen").toString();
                },
                [&](const QString &before) {
                    taken << before;
                    if (gone.contains(before))
                        return false;
                    dialog.setProperty("chosen", before);
                    return true;
                });
            gave << (result == QDialog::Accepted ? dialog.property("chosen").toString() : QStringLiteral("取消"));
        }
        runs << gave;
        if (runs.size() == 1)
            readLosingTheConnection();
    }));
    ModalDriver<QDialog> person([&](QDialog *dialog) {
        const Answer answer = given.value(shown++, Answer {nullptr});
        if (!answer.chosen) {
            dialog->reject();
            return;
        }
        dialog->setProperty("chosen", QString::fromUtf8(answer.chosen));
        dialog->accept();
    });

    QTest::mouseClick(open, Qt::LeftButton);

    EXPECT_EQ(person.questions, QStringList {client::LogInAgainQuestion()});
    EXPECT_EQ(shown, 4) << "the three windows, then the one whose record is gone";
    EXPECT_EQ(taken, (QStringList {QStringLiteral("甲"), QStringLiteral("乙")})) << "取消 has nothing to take back";
    EXPECT_EQ(runs, (QList<QStringList> {{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("取消")},
                                         {QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("取消")}}));
    EXPECT_FALSE(DM->Disconnected());
    // Outside a press the window just shows.
    int shows = 0;
    const int result = ShowOncePerPress<QString>(
        kWindowChoice, [&] { ++shows; return QDialog::Rejected; }, [](int) { return std::nullopt; },
        [](const QString &) { return true; });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(shows, 1);
}

} // namespace press_test
