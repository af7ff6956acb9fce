// The one guard of the client's actions: a handler that fails, whatever the
// person used to start it, is reported with what he was doing and in Chinese
// (the English stays in the error log), and whatever still escapes a handler
// is caught around Qt's event dispatch, logged with its receiver and told
// once; the program goes on.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/uitesting.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/errorlog.h"
#include "platform/rpc/rpcerror.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace actionguard_test {

using zelkor::client::ActionAborted;
using zelkor::client::ConnectAction;
using zelkor::client::Guarded;
using zelkor::client::RunAction;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::TodaysErrorLog;
using zelkor::rpc::RpcError;

// A window with a tool bar action and a button, as a person finds them.
struct Window {
    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        auto *bar = new QToolBar(&widget);
        query = bar->addAction(QStringLiteral("查询(R)"));
        button = new QPushButton(QStringLiteral("保存(&S)"), &widget);
        layout->addWidget(bar);
        layout->addWidget(button);
        toolButton = qobject_cast<QToolButton *>(bar->widgetForAction(query));
        widget.show();
    }
    QWidget widget;
    QAction *query = nullptr;
    QToolButton *toolButton = nullptr;
    QPushButton *button = nullptr;
};

TEST(ActionGuard, AFailedActionIsToldWithWhatWasBeingDoneInChinese)
{
    struct Case {
        const char *name;
        std::function<void()> failure;
        QStringList boxes;    // what the person reads after pressing 查询
        QString logged;       // what the error log gets
    };
    const Case cases[] = {
        {"a handler that runs to its end", [] {}, {}, QString()},
        {"a refusal already told", [] { throw ActionAborted(); }, {}, QString()},
        {"a reason in the system's words", [] { throw std::runtime_error("该客户已被删除"); },
         {QStringLiteral("查询失败：\r\n该客户已被删除")}, QStringLiteral("查询：该客户已被删除;")},
        {"a service's refusal in its own words",
         [] { throw RpcError(RpcError::Kind::ServerError, QStringLiteral("“x”不是有效的会话标识")); },
         {QStringLiteral("查询失败：\r\n“x”不是有效的会话标识")}, QStringLiteral("查询：“x”不是有效的会话标识;")},
        {"the database engine's English",
         [] {
             throw RpcError(RpcError::Kind::ServerError, QStringLiteral("arithmetic exception, numeric overflow"),
                            QStringLiteral("Exception"));
         },
         {QStringLiteral("查询失败：\r\n详细信息已记入出错日志。")},
         QStringLiteral("查询：arithmetic exception, numeric overflow;")},
        {"the platform's English",
         [] { throw RpcError(RpcError::Kind::UnknownOperation, QStringLiteral("Unknown operation \"X\"")); },
         {QStringLiteral("查询失败：\r\n详细信息已记入出错日志。")}, QStringLiteral("查询：Unknown operation \"X\";")},
    };
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(zelkor::client::ErrorLogFile(f.home(), QDate::currentDate()));
        Window window;
        ConnectAction(window.query, &window.widget, c.failure);
        ModalBoxAnswerer answerer;
        QTest::mouseClick(window.toolButton, Qt::LeftButton);
        EXPECT_EQ(answerer.texts(QMessageBox::Warning), c.boxes);
        EXPECT_EQ(answerer.boxes.size(), c.boxes.size());
        const QString log = TodaysErrorLog(f.home());
        if (c.logged.isEmpty())
            EXPECT_TRUE(log.isEmpty()) << log.toStdString();
        else
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    }
}

// The purpose is the caption of what the person used (accelerator dropped),
// for any signal connected through the guard, with the signal's arguments
// reaching the handler as they reach a slot.
TEST(ActionGuard, AGuardedSlotIsNamedAfterTheButtonAndTakesTheSignalsArguments)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Window window;
    bool checked = true;
    QObject::connect(window.button, &QPushButton::clicked, &window.widget, Guarded([&checked](bool on) {
                         checked = on;
                         throw std::runtime_error("磁盘已满");
                     }));
    ModalBoxAnswerer answerer;
    QTest::mouseClick(window.button, Qt::LeftButton);
    EXPECT_FALSE(checked);
    EXPECT_EQ(answerer.texts(QMessageBox::Warning), QStringList{QStringLiteral("保存失败：\r\n磁盘已满")});
    EXPECT_TRUE(window.widget.isVisible());
    // An explicit purpose wins over the caption.
    EXPECT_FALSE(RunAction(QStringLiteral("导出客户"), [] { throw std::runtime_error("无法写入文件"); }));
    EXPECT_EQ(answerer.texts(QMessageBox::Warning).last(), QStringLiteral("导出客户失败：\r\n无法写入文件"));
}

// What escapes every handler ends at the application's last guard: the log
// names the receiver, the person is told once, the program goes on.
TEST(ActionGuard, WhatEscapesEveryHandlerIsLoggedWithItsReceiverAndToldOnce)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Window window;
    window.button->setObjectName(QStringLiteral("btnSave"));
    int runs = 0;
    QObject::connect(window.button, &QPushButton::clicked, &window.widget, [&runs] {
        ++runs;
        throw std::runtime_error("unexpected state");
    });
    ModalBoxAnswerer answerer;
    QTest::mouseClick(window.button, Qt::LeftButton);
    QTest::mouseClick(window.button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(answerer.texts(QMessageBox::Warning), QStringList{QStringLiteral("保存失败：\r\n详细信息已记入出错日志。")});
    const QString log = TodaysErrorLog(f.home());
    EXPECT_EQ(log.count(QStringLiteral("QPushButton btnSave")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("unexpected state"))) << log.toStdString();
    EXPECT_TRUE(window.widget.isVisible());
}

} // namespace actionguard_test
