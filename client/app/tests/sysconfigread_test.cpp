// 系统配置 opened from the menu while the server is away: the question comes
// before anything shows; 是 logs in and the window opens with what the
// account holds; 否 opens it saying that it could not read, with nothing to
// save. Either way the parameters stay as they were.
#include "pellardfixture.h"

#include "client/admin/tfrmsysconfig.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace sysconfigread_test {

using zelkor::client::TfrmSysConfig;
using namespace zelkor::client::testing;

void seed(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = 'True' WHERE SYSPARAMNAME = '允许客户编码重复'"));
    f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '45' "
                                   "WHERE SYSPARAMNAME = '公告、待办、提醒事宜系统刷新间隔时间'"));
}

// Every parameter as "name=value".
QStringList parameters(ClientFixture &f)
{
    namespace db = zelkor::db;
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    db::Statement all = account.prepare(read, QStringLiteral("SELECT SYSPARAMNAME, SYSPARAMVALUE FROM SYSPARAMINFO ORDER BY 1"),
                                        QStringLiteral("the parameters"));
    db::ResultSet each = all.openCursor(read);
    QStringList rows;
    while (each.fetch())
        rows << each.value(0).toString() + QLatin1Char('=') + each.value(1).toString();
    each.close();
    return rows;
}

QAction *menuOpening(PellardFixture &f, const QString &windowClass)
{
    for (QAction *action : f.mainForm().findChildren<QAction *>()) {
        if (action->property("opensWindow").toString().compare(windowClass, Qt::CaseInsensitive) == 0 && action->isVisible())
            return action;
    }
    return nullptr;
}

// What the person saw in each window that opened.
struct Seen {
    bool pagesShown = false;
    bool unreadSaid = false;
    bool saveEnabled = false;
    bool codeRepeatTicked = false;
    int refresh = 0;
};

class SysConfigRead : public ::testing::TestWithParam<bool>
{
};

TEST_P(SysConfigRead, AReadThatFailedAsksAndShowsOnlyWhatWasRead)
{
    const bool logIn = GetParam();
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    QAction *opens = menuOpening(f, QStringLiteral("TfrmSysConfig"));
    ASSERT_TRUE(opens);
    const QStringList before = parameters(f.client());
    f.RestartServer();

    QList<Seen> seen;
    ToldUser told(false, [&](QDialog *dialog) {
        auto *window = qobject_cast<TfrmSysConfig *>(dialog);
        if (window) {
            seen.append({!window->PageControl->isHidden(), window->lblUnread->isVisible(), window->btnSave->isEnabled(),
                         window->chkClientNoRepeat->isChecked(), window->seRefresh->value()});
            // The person presses 保存 as he finds the window.
            QTest::mouseClick(window->btnSave, Qt::LeftButton);
        }
        dialog->reject();
    });
    told.AnswerLogInAgain(logIn);
    Press(opens);
    const QStringList questions = told.logInQuestions();
    const QStringList boxes = told.boxes();

    EXPECT_EQ(questions.size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(seen.size(), 1) << "the window opens once";
    if (logIn) {
        EXPECT_TRUE(seen[0].pagesShown);
        EXPECT_FALSE(seen[0].unreadSaid);
        EXPECT_TRUE(seen[0].saveEnabled);
        EXPECT_TRUE(seen[0].codeRepeatTicked);
        EXPECT_EQ(seen[0].refresh, 45);
    } else {
        EXPECT_FALSE(seen[0].pagesShown);
        EXPECT_TRUE(seen[0].unreadSaid);
        EXPECT_FALSE(seen[0].saveEnabled);
    }
    // What was never read is never reported saved.
    for (const QString &box : boxes)
        EXPECT_TRUE(logIn || !box.contains(QStringLiteral("完成"))) << box.toStdString();
    EXPECT_EQ(parameters(f.client()), before);
}

INSTANTIATE_TEST_SUITE_P(Answers, SysConfigRead, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return std::string(info.param ? "Yes" : "No"); });

} // namespace sysconfigread_test
