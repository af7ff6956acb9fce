// The account dialog against the real server: the account list on drop-down,
// the input checks, the connection test and what a confirmation stores.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/testing/loopbackforwarder.h"
#include "client/framework/testing/modalboxanswerer.h"

#include "client/framework/controls/dropdowncombo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/tfrmselaccount.h"
#include "client/framework/data/tpubvars.h"
#include "common/msgform.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace selaccount_test {

using zelkor::client::testing::ComboItems;
using zelkor::client::testing::StoredSettings;
using zelkor::client::testing::UnusedLoopbackPort;

using zelkor::client::DM;
using zelkor::client::PubVars;
using zelkor::client::TFrmSelAccount;
using zelkor::client::TPubvars;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::LoopbackForwarder;
using zelkor::client::testing::ModalBoxAnswerer;

// Drives the account dialog as a user would, mostly against the test server that ClientFixture
// provides, through its drop-down, connection test, confirmation and cancel. Settings pass from
// the shared PubVars into the dialog, so tests change PubVars before building one; a confirmation
// writes them to the settings file, which StoredSettings reads back. A ModalBoxAnswerer must exist
// before the action that may raise a message box, because the tests inspect the boxes it recorded.
// In this first test the account name is cleared so that the combo starts empty, and the second
// round shows that reopening the list adds no duplicates.
TEST(SelAccount, AccountComboListsTheServersAccountsOnDropDown)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PubVars->AccountName.clear();
    TFrmSelAccount d;
    d.show();
    EXPECT_EQ(d.CB_AccountList->count(), 0);
    for (int round = 0; round < 2; ++round) {
        ModalBoxAnswerer answerer;
        d.CB_AccountList->showPopup();
        EXPECT_TRUE(d.CB_AccountList->view()->isVisible());
        d.CB_AccountList->hidePopup();
        EXPECT_TRUE(answerer.boxes.isEmpty());
        EXPECT_EQ(ComboItems(d.CB_AccountList), QStringList{ClientFixture::accountName()});
    }
    EXPECT_EQ(DM->Port(), f.port());
}

TEST(SelAccount, AccountComboKeepsTheChosenAccount)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    TFrmSelAccount d;
    d.show();
    // Nothing is picked while the popup is open, so the text checked below is the account the
    // dialog started with, which has to survive the refilling of the list.
    d.CB_AccountList->showPopup();
    d.CB_AccountList->hidePopup();
    EXPECT_EQ(d.CB_AccountList->currentText(), ClientFixture::accountName());
}

TEST(SelAccount, DropDownRefusalsAndFailures)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const struct {
        const char *name;
        // Two spaces stand for an empty address: a blank text is refused just as a missing one
        // would be.
        QString server;
        QString port;  // empty: the stored port
        QString warning;
        QStringList itemsAfter;
    } cases[] = {
        {"empty server address", QStringLiteral("  "), QString(), QStringLiteral("请输入或选择服务器地址！"),
         {ClientFixture::accountName()}},
        {"empty port", QStringLiteral("127.0.0.1"), QStringLiteral(" "), QStringLiteral("请输入服务器通讯端口号！"),
         {ClientFixture::accountName()}},
        // A list that cannot be read keeps the account chosen before, and the
        // warning names the server that cannot be reached (the text below).
        {"server down", QStringLiteral("127.0.0.1"), QStringLiteral("*"), QString(), {ClientFixture::accountName()}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmSelAccount d;
        d.show();
        d.CB_AppServer->setEditText(c.server);
        const quint16 nowhere = UnusedLoopbackPort();
        // An asterisk is replaced by a port nobody listens on, found at run time. A port of one
        // space is not empty to isEmpty, so it does get typed in and triggers the empty port
        // warning; a truly empty one leaves the stored port in the edit.
        if (c.port == QLatin1String("*"))
            d.E_Port->setText(QString::number(nowhere));
        else if (!c.port.isEmpty())
            d.E_Port->setText(c.port);
        ModalBoxAnswerer answerer;
        d.CB_AccountList->showPopup();
        // A refused or failed drop-down must not open the popup at all, or the user would see a
        // list that was not read from the chosen server.
        EXPECT_FALSE(d.CB_AccountList->view()->isVisible());
        // The expected text contains the port picked in this round, so it cannot stand in the
        // table of cases.
        const QString warning =
            c.warning.isEmpty() ? TFrmSelAccount::UnreachableServerText(QStringLiteral("127.0.0.1"), nowhere) : c.warning;
        EXPECT_EQ(answerer.texts(QMessageBox::Warning), QStringList{warning});
        // Together with the line before, this proves a single box: the warnings match exactly, and
        // no box with another icon came along.
        EXPECT_EQ(answerer.boxes.size(), 1);
        EXPECT_EQ(ComboItems(d.CB_AccountList), c.itemsAfter);
    }
}

TEST(SelAccount, ConnectionTestAnswers)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const struct {
        const char *name;
        QString account;
        bool serverDown;
        QMessageBox::Icon icon;
        QString text;
    } cases[] = {
        {"usable account", ClientFixture::accountName(), false, QMessageBox::Information,
         QStringLiteral("测试连接服务器账套成功！")},
        {"unknown account", QStringLiteral("没有的账套"), false, QMessageBox::Warning,
         QStringLiteral("连接的账套无效或不存在！")},
        {"server down", ClientFixture::accountName(), true, QMessageBox::Warning,
         QStringLiteral("连接服务器失败，请检查应用服务器是否已启动及\r\n\r\n服务器地址和端口配置是否正确！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are set before the dialog is built, as the test button works with what the
        // dialog took over from them.
        PubVars->AccountName = c.account;
        PubVars->Port = c.serverDown ? UnusedLoopbackPort() : f.port();
        TFrmSelAccount d;
        d.show();
        ModalBoxAnswerer answerer;
        d.Btn_TestDB->click();
        // An ASSERT, since front() on an empty list is undefined.
        ASSERT_EQ(answerer.boxes.size(), 1);
        EXPECT_EQ(answerer.boxes.front().icon, c.icon);
        EXPECT_EQ(answerer.boxes.front().text, c.text);
        // Testing the connection is no confirmation, so the dialog stays open after success and
        // failure alike.
        EXPECT_TRUE(d.isVisible());
    }
}

TEST(SelAccount, ConfirmStoresTheChoiceAndAppendsANewServerOnce)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PubVars->AppServerList = QStringLiteral("127.0.0.1");
    PubVars->AccountName.clear();
    // The server list is set once, before the loop. Round one appends localhost to it; round two
    // finds it there and must leave the list at two entries.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TFrmSelAccount d;
        d.show();
        // The surrounding spaces are part of the test: the address has to be stored trimmed,
        // otherwise " localhost " and "localhost" would count as two servers.
        d.CB_AppServer->setEditText(QStringLiteral(" localhost "));
        d.CB_AccountList->showPopup();
        d.CB_AccountList->hidePopup();
        d.CB_AccountList->setCurrentIndex(0);
        ModalBoxAnswerer answerer;
        d.btn_OK->click();
        EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        const TPubvars stored = StoredSettings();
        EXPECT_EQ(stored.AppServer, QStringLiteral("localhost"));
        EXPECT_EQ(stored.AppServerList, QStringLiteral("127.0.0.1,localhost"));
        EXPECT_EQ(stored.Port, f.port());
        EXPECT_EQ(stored.AccountName, ClientFixture::accountName());
    }
    // Never shown, which proves that the constructor already splits the comma-separated list and
    // selects the stored server.
    TFrmSelAccount next;
    EXPECT_EQ(ComboItems(next.CB_AppServer), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}));
    EXPECT_EQ(next.CB_AppServer->currentText(), QStringLiteral("localhost"));
}

TEST(SelAccount, RefusedConfirmationStoresNothing)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PubVars->AccountName = QStringLiteral("没有的账套");
    TFrmSelAccount d;
    d.show();
    ModalBoxAnswerer answerer;
    d.btn_OK->click();
    EXPECT_EQ(answerer.texts(QMessageBox::Warning), QStringList{QStringLiteral("连接的账套无效或不存在！")});
    EXPECT_TRUE(d.isVisible());
    // The dialog checks the account before it writes, so a refusal leaves no settings file behind,
    // not even one with the other values.
    EXPECT_FALSE(QFile::exists(PubVars->IniFile));
}

TEST(SelAccount, PortTextsThatAreNoPortGiveTheDefault)
{
    const struct {
        const char *text;
        // Valid ports run from 1 to 65535 and surrounding blanks are ignored, so " 81 " gives 81.
        // A text with a stray letter is rejected whole: "90a8" gives 9098, not 90. 70000 also
        // gives the default, where a plain cast to quint16 would wrap it to 4464.
        quint16 port;
    } cases[] = {{"9098", 9098}, {"8080", 8080}, {" 81 ", 81}, {"65535", 65535}, {"", 9098},
                 {"abc", 9098},  {"90a8", 9098}, {"0", 9098},   {"-1", 9098},      {"70000", 9098}};
    for (const auto &c : cases)
        EXPECT_EQ(TFrmSelAccount::PortOf(QString::fromLatin1(c.text)), c.port) << c.text;
}

TEST(SelAccount, NonNumericPortIsStoredAsTheDefault)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // The default port must lead to the test server for the confirmation to pass.
    LoopbackForwarder forwarder(TFrmSelAccount::kDefaultPort, f.port());
    if (!forwarder.listening())
        GTEST_SKIP() << "the default port is taken on this machine";
    TFrmSelAccount d;
    d.show();
    // setText bypasses the filtering of typed keys, which is how a letter can get into the edit at
    // all.
    d.E_Port->setText(QStringLiteral("90x8"));
    ModalBoxAnswerer answerer;
    d.btn_OK->click();
    EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(StoredSettings().Port, 9098);
    // Locals are destroyed in reverse order, so the forwarder goes before the fixture. The channel
    // opened through it is closed here, while both ends still exist.
    DM->DeactivateChannel();
}

TEST(SelAccount, PortEditTakesDigitsAndEditingKeysOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    TFrmSelAccount d;
    d.show();
    EXPECT_FALSE(d.E_Port->isEnabled());  // the stored port is shown, not edited
    // A disabled widget takes no key events, so the edit has to be enabled before typing is
    // simulated.
    d.E_Port->setEnabled(true);
    d.E_Port->clear();
    // The letter, the minus, the blank and the dot are dropped one by one while the digits around
    // them stay, giving 908. Backspace is sent separately because a filter for digits alone would
    // swallow it as well.
    QTest::keyClicks(d.E_Port, QStringLiteral("9a0-8 ."));
    EXPECT_EQ(d.E_Port->text(), QStringLiteral("908"));
    QTest::keyClick(d.E_Port, Qt::Key_Backspace);
    EXPECT_EQ(d.E_Port->text(), QStringLiteral("90"));
}

TEST(SelAccount, CancelStoresNothing)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    TFrmSelAccount d;
    d.show();
    d.CB_AppServer->setEditText(QStringLiteral("localhost"));
    d.Btn_Close->click();
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    // The edited address must not reach the shared settings before a confirmation, so memory is
    // checked as well as the file.
    EXPECT_EQ(PubVars->AppServer, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(QFile::exists(PubVars->IniFile));
}

} // namespace selaccount_test
