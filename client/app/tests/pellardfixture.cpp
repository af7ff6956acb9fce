// The whole client for the tests that sweep its windows.
#include "pellardfixture.h"

#include "client/app/clientwindows.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/mainwindow/frameworkwindows.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/tests/newwindow/newwindows.h"
#include "common/guardedapplication.h"
#include "common/msgform.h"
#include "common/tzkrform.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/core/servercore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cctype>

#include <gtest/gtest.h>

namespace zelkor::client::testing {

namespace {

// The notices stay until the test has counted them.
struct LongNotices {
    // Saves the timings in force, then changes only the display time, to 600000 ms (ten minutes).
    // The destructor puts the saved ones back.
    LongNotices() : before(TMsgForm::CurrentTimings())
    {
        TMsgForm::Timings timings = before;
        timings.displayMs = 600000;
        TMsgForm::SetTimings(timings);
    }
    ~LongNotices() { TMsgForm::SetTimings(before); }
    TMsgForm::Timings before;
};

// The function-local static is built on the first call and lasts until the program ends, so the
// long display time holds across fixtures.
LongNotices &longNotices()
{
    static LongNotices notices;
    return notices;
}

// The program's windows in the registry, and the windows the tests add, once
// per test program: before the sweeps list their windows as parameters, and
// before the first fixture.
void registerOnce()
{
    static const bool registered = [] {
        RegisterClientWindows();
        RegisterNewWindows();
        return true;
    }();
    Q_UNUSED(registered);
}

std::vector<std::string> asParams(const QStringList &classes)
{
    std::vector<std::string> params;
    for (const QString &name : classes)
        params.push_back(name.toStdString());
    return params;
}

// Only A to Z and a to z count. Digits, punctuation and Chinese characters do not, and an empty
// text gives false.
bool holdsLatin(const QString &text)
{
    for (const QChar c : text) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            return true;
    }
    return false;
}

} // namespace

// The order matters: the windows are registered and the seed rows written before the main window
// exists, and the login runner is set before InitApplication. An early return leaves m_main null,
// which ok() reports as false.
PellardFixture::PellardFixture(const std::function<void(ClientFixture &)> &seed)
{
    registerOnce();
    longNotices();
    if (!m_client.ok())
        return;
    if (seed)
        seed(m_client);
    m_port = m_client.port();
    // The runner captures this fixture, so the destructor has to take it away again.
    TZKRMainForm::SetLoginRunner([this](QWidget *) { return logInAsTheDialogDoes(); });
    m_main = std::make_unique<TFrmMainForm>();
    m_main->exitWithoutQuestion = true;
    if (!m_main->InitApplication()) {
        m_main.reset();
        return;
    }
    m_main->show();
}

// The tabs close while their main window still exists, and the window goes before m_client, the
// member that holds the server. The runner is cleared because it points at this object.
PellardFixture::~PellardFixture()
{
    if (m_main)
        CloseTabs();
    m_main.reset();
    TZKRMainForm::SetLoginRunner({});
}

bool PellardFixture::ok() const
{
    // Tests check this before anything else: OpenTab, CloseTabs and mainForm() use m_main without
    // testing it.
    return m_client.ok() && m_main && DM && DM->LoggedIn();
}

QStringList PellardFixture::TabClasses()
{
    registerOnce();
    return FormRegistry::TabClasses();
}

std::vector<std::string> PellardFixture::TabParams(const QSet<QString> &except)
{
    QStringList classes = TabClasses();
    // Each class name is put in upper case before the lookup, so the entries of except must be
    // upper case to match.
    classes.removeIf([&](const QString &name) { return except.contains(name.toUpper()); });
    return asParams(classes);
}

std::vector<std::string> PellardFixture::ModalParams()
{
    registerOnce();
    return asParams(FormRegistry::ModalClasses());
}

std::string PellardFixture::ParamName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name = info.param;
    for (char &c : name) {
        // The cast keeps isalnum defined for bytes above 127, which may be negative as char.
        // "A.b-1" becomes "A_b_1", so two classes must differ in more than such characters to give
        // distinct test names.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

QWidget *PellardFixture::OpenTab(const QString &className)
{
    QTabWidget *tabs = m_main->cxPageControl();
    const int before = tabs->count();
    m_main->OpenTab(className, className);
    // An unchanged tab count means no new tab was made. Without this check the tab that was
    // current before would be returned as if it were the new one.
    if (tabs->count() == before)
        return nullptr;
    auto *page = qobject_cast<TMycxTabSheet *>(tabs->currentWidget());
    return page ? page->ControlForm() : nullptr;
}

void PellardFixture::CloseTabs()
{
    m_main->dxBM_CloseAllFrmClick();
}

void PellardFixture::StopServer()
{
    m_client.server().core().stopPorts();
    ClientFixture::waitFor([] { return DM->Disconnected(); });
}

void PellardFixture::StartServer()
{
    // The port noted in the constructor is used again, so the client's settings still lead to the
    // server.
    m_client.server().startPortsOn(m_port);
}

void PellardFixture::RestartServer()
{
    // The ports are open again before the wait, so a login can follow as soon as this returns.
    m_client.server().core().stopPorts();
    StartServer();
    ClientFixture::waitFor([] { return DM->Disconnected(); });
}

// Only stores the values. The session in use is untouched until the login runner runs next.
void PellardFixture::LoginDialogLogsIn(int operId, const QString &password)
{
    m_operId = operId;
    m_password = password;
}

bool PellardFixture::logInAsTheDialogDoes()
{
    contract::TOperInfo info;
    bool success = false;
    try {
        DM->ActivateChannel();
        DM->LoginService().Login(ClientFixture::accountName(), m_operId, m_password, server::ServerCore::serverVersion(),
                                 info, success);
    } catch (const std::exception &error) {
        ADD_FAILURE() << "the login failed: " << error.what();
        return false;
    }
    // As the dialog does: what a lost connection left in doubt is settled first.
    if (!success || !DM->SettleWritesInDoubt(ClientFixture::accountName(), info.OperID))
        return false;
    DM->SetLoginOperInfo(info);
    DM->SetLoggedIn(true);
    DM->SetWaits(TDM::kSessionWaitMs);
    return true;
}

bool PellardFixture::LogInAgain()
{
    return m_main->LogInAgain() && DM->LoggedIn() && !DM->Disconnected();
}

void PellardFixture::UseTheLoginDialog()
{
    // The settings name the test's server, as a program's would name its own.
    PubVars->AppServer = QStringLiteral("127.0.0.1");
    PubVars->Port = m_port;
    PubVars->AccountName = ClientFixture::accountName();
    // The registration sets the program's login runner over the fixture's; the windows it registers are the same.
    RegisterFrameworkWindows();
}

void Press(QAction *action)
{
    // The first visible tool button gets a real mouse click, and the return keeps an action shown
    // on several bars from firing twice. The action must not be null.
    for (QObject *shown : action->associatedObjects()) {
        auto *button = qobject_cast<QToolButton *>(shown);
        if (button && button->isVisible()) {
            Press(button);
            return;
        }
    }
    action->trigger();
}

void Press(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

QAction *OwnAction(QWidget *window, const QString &caption)
{
    for (QAction *action : window->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        // Only the action's text is stripped, so caption must be given already plain. The first
        // match wins.
        if (PlainCaption(action->text()) == caption)
            return action;
    }
    return nullptr;
}

// A handler given as otherModal has to close the dialog itself, since it replaces the reject.
ToldUser::ToldUser(bool answerYes, std::function<void(QDialog *)> otherModal)
    : m_driver([otherModal](QDialog *dialog) {
          if (otherModal)
              otherModal(dialog);
          else
              dialog->reject();
      })
{
    m_driver.answerYes = answerYes;
    m_driver.answerFor = [this](const QString &question) { return onQuestion(question); };
    // The notices up to here were there before.
    for (TMsgForm *notice : TMsgForm::LiveNotices())
        m_seen.append(notice);
    // This copy stays as it is, while m_seen grows with each notice noted later.
    m_before = m_seen;
    // Polling every 10 ms also catches notices that come up while a modal dialog runs its own
    // event loop.
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { noteNotices(); });
    m_timer.start();
}

ToldUser::~ToldUser() = default;

void ToldUser::noteNotices()
{
    for (TMsgForm *notice : TMsgForm::LiveNotices()) {
        bool known = false;
        // A destroyed notice reads as null here, so a new one at the same address still counts as
        // new.
        for (const QPointer<TMsgForm> &seen : m_seen)
            known = known || seen.data() == notice;
        if (known)
            continue;
        m_seen.append(notice);
        m_notices << notice->text();
    }
}

QStringList ToldUser::texts()
{
    QCoreApplication::processEvents();
    // Picks up a notice that appeared since the last timer tick.
    noteNotices();
    return m_driver.questions + m_driver.warnings + m_notices;
}

QStringList ToldUser::boxes()
{
    QCoreApplication::processEvents();
    return m_driver.questions + m_driver.warnings;
}

QStringList ToldUser::questions()
{
    QCoreApplication::processEvents();
    return m_driver.questions;
}

void ToldUser::AnswerLogInAgain(bool yes)
{
    m_logInAnswer = yes;
}

// An empty result leaves the answer to answerYes. Notices are gathered before m_logInAnswer is
// tested, so they are recorded even when the test chose no answer.
std::optional<bool> ToldUser::onQuestion(const QString &question)
{
    if (!question.contains(QStringLiteral("重新登录")))
        return std::nullopt;
    for (TMsgForm *notice : TMsgForm::LiveNotices()) {
        const bool shown = notice->phase() == TMsgForm::Phase::SlidingIn || notice->phase() == TMsgForm::Phase::Showing;
        if (shown && !m_before.contains(notice))
            m_noticesBesideQuestion << notice->text();
    }
    if (!m_logInAnswer)
        return std::nullopt;
    // Set once, at the first such question with a chosen answer. With two warnings by then it
    // becomes 2, and later warnings do not change it.
    if (m_warningsBeforeQuestion < 0)
        m_warningsBeforeQuestion = int(m_driver.warnings.size());
    return m_logInAnswer;
}

QStringList ToldUser::warningsBeforeLogInQuestion() const
{
    // The list is empty both when no question was counted (-1) and when no warning came before it
    // (0).
    return m_warningsBeforeQuestion < 0 ? QStringList() : m_driver.warnings.mid(0, m_warningsBeforeQuestion);
}

QStringList ToldUser::logInQuestions()
{
    return questions().filter(QStringLiteral("重新登录"));
}

QStringList ToldUser::english()
{
    QStringList latin;
    for (const QString &text : texts()) {
        if (holdsLatin(text))
            latin << text;
    }
    return latin;
}

QList<int> KeysOf(ClientFixture &f, const QString &sql)
{
    namespace db = zelkor::db;
    // Being a separate connection, it sees only what the client or server has committed.
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    QList<int> keys;
    {
        // The block ends the cursor and the statement before their transaction commits.
        db::Statement statement = account.prepare(read, sql, QStringLiteral("the keys"));
        db::ResultSet rows = statement.openCursor(read);
        while (rows.fetch())
            keys << rows.row().text(0).toInt();
        rows.close();
    }
    read.commit();
    return keys;
}

} // namespace zelkor::client::testing
