#pragma once
// What the main window's tests share: the box answerer, stand-ins for the
// windows the main window opens, a logged-in session, a data module without
// a server, and small readers of menus and parameters.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/mainwindow/tests/mainformtestwindows.h"

#include "client/framework/data/clientcontext.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/errorlog.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/data/globals.h"
#include "client/framework/calendar/lunarcalendar.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/mainrightpanel.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "common/msgform.h"
#include "common/uilook.h"
#include "common/tzkrform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QIcon>
#include <QMessageBox>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>


namespace mainform_test {


using zelkor::client::testing::NoticeTexts;

using zelkor::TMsgForm;
using zelkor::client::DM;
using zelkor::client::FormRegistry;
using zelkor::client::OperData;
using zelkor::client::TFrmMainForm;
using zelkor::client::TZKRMainForm;
using zelkor::client::WindowRequest;
using zelkor::client::testing::ClientFixture;
namespace data = zelkor::data;

// Answers every message box that comes up while it lives and keeps its text.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : m_answer(answer)
    {
        m_timer.setInterval(10);
        // A modal box blocks its caller in a nested event loop, and the timer keeps firing inside
        // that loop, so the click comes from here while the test waits. Each tick handles at most
        // one box; other modal widgets are left alone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            // button() gives null when the box lacks the chosen button. With Yes as the answer, a
            // box offering only Ok is closed through Ok.
            QAbstractButton *button = box->button(m_answer);
            if (!button)
                button = box->button(QMessageBox::Ok);
            button->click();
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Registers stand-ins for business windows and removes them again.
class StandIns
{
public:
    struct Call {
        QString className;
        QWidget *owner;
        WindowRequest request;
    };
    // The recording callbacks capture this, so their registrations must not outlive the object.
    ~StandIns()
    {
        for (const QString &name : m_names)
            FormRegistry::Unregister(name);
    }
    // A tabbed window captioned caption; every creation is recorded.
    void tab(const QString &className, const QString &caption = QStringLiteral("测试窗口"))
    {
        m_names << className;
        FormRegistry::RegisterTab(className, [this, className, caption](const WindowRequest &request) {
            // A tab factory receives no owner, hence the null; only modal calls carry one.
            created.push_back({className, nullptr, request});
            auto *form = new zelkor::TZKRForm;
            form->setWindowTitle(caption);
            return form;
        });
    }
    void modal(const QString &className, int result = 1)
    {
        m_names << className;
        FormRegistry::RegisterModal(className, [this, className, result](QWidget *owner, const WindowRequest &request) {
            ran.push_back({className, owner, request});
            // No window is shown: the caller gets the preset result at once, as if the dialog had
            // closed with it.
            return result;
        });
    }
    // Calls to a caller's own factory are not added to created; only the removal at the end is
    // handled here.
    void factory(const QString &className, FormRegistry::TabFactory make)
    {
        m_names << className;
        FormRegistry::RegisterTab(className, std::move(make));
    }
    void runner(const QString &className, FormRegistry::ModalRunner run)
    {
        m_names << className;
        FormRegistry::RegisterModal(className, std::move(run));
    }
    std::vector<Call> created;
    std::vector<Call> ran;

private:
    QStringList m_names;
};

// A main window logged in through the fixture, as the program's start-up does it.
class Session
{
public:
    explicit Session(ClientFixture &f, int operId = 1, const QString &password = QString())
    {
        logins = std::make_shared<std::vector<std::pair<int, QString>>>();
        logins->push_back({operId, password});
        auto next = logins;
        auto count = std::make_shared<int>(0);
        calls = count;
        // Set before InitApplication so that a login requested during start-up is already
        // answered. The list and counter are shared pointers, so entries added later by thenLogIn
        // reach the runner too.
        TZKRMainForm::SetLoginRunner([&f, next, count](QWidget *) {
            // The last entry repeats once the list is used up: with two logins, calls 0, 1, 2 take
            // entries 0, 1, 1.
            const auto [id, pwd] = next->at(std::min<size_t>(size_t(*count), next->size() - 1));
            ++*count;
            return f.LogIn(id, pwd);
        });
        form = std::make_unique<TFrmMainForm>();
        form->exitWithoutQuestion = true;
        started = form->InitApplication();
    }
    ~Session()
    {
        // Destroyed explicitly, since as a member the form would otherwise outlive the runner
        // cleared below.
        form.reset();
        TZKRMainForm::SetLoginRunner({});
    }
    // The operator of the next login (a change of operator).
    void thenLogIn(int operId, const QString &password) { logins->push_back({operId, password}); }
    // Counts attempts, including those where LogIn failed.
    int loginCount() const { return *calls; }

    std::unique_ptr<TFrmMainForm> form;
    bool started = false;

private:
    std::shared_ptr<std::vector<std::pair<int, QString>>> logins;
    std::shared_ptr<int> calls;
};

// A data module without a server, for tests that only need its tables.
class LocalDataModule
{
public:
    LocalDataModule()
    {
        // An existing context is reused and left in place afterwards; only one created here is
        // owned and destroyed.
        if (!zelkor::client::ClientContext::Current())
            m_own = std::make_unique<zelkor::client::ClientContext>();
    }

private:
    std::unique_ptr<zelkor::client::ClientContext> m_own;
};

inline void setParam(ClientFixture &f, const QString &name, const QString &value)
{
    // Changes existing rows only; an unknown name inserts nothing. The two-argument arg() fills
    // both places in one pass, so a "%2" inside the value stays as text.
    f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = %1 WHERE SYSPARAMNAME = %2")
                        .arg(data::QuotedStr(value), data::QuotedStr(name)));
}

// Entries of a menu as captions, "|" for a separator, "name>" for a submenu.
inline QStringList entries(const QMenu *menu)
{
    QStringList list;
    // Submenus are not descended into: Open, a separator and a submenu Tools give "Open", "|",
    // "Tools>".
    for (QAction *entry : menu->actions()) {
        if (entry->isSeparator())
            list << QStringLiteral("|");
        else if (entry->menu())
            list << entry->text() + QStringLiteral(">");
        else
            list << entry->text();
    }
    return list;
}


} // namespace mainform_test
