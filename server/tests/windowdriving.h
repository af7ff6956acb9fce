#pragma once
// Driving the server's windows in tests as their operator does: the modal
// boxes and dialogs that open are answered, tool buttons and dialog buttons
// are clicked, file dialogs get their path typed and text is typed (Chinese
// through the input method, as QTest::keyClicks takes Latin-1 only).

#include "server/window/tfrmservermgr.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>

namespace zelkor::server::testing {

// Answers the modal windows that open while it lives: message boxes are
// recorded and answered (Yes where asked, else OK); other dialogs go once to the handler.
class Modals
{
public:
    explicit Modals(std::function<void(QWidget *)> handler = {}) : m_handler(std::move(handler))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(10);
    }
    QStringList boxes;
    QList<QMessageBox::Icon> icons;  // the boxes' icons, box for box

private:
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->text();
            icons << box->icon();
            QAbstractButton *yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
            return;
        }
        if (m_handler && !m_seen.contains(modal)) {
            m_seen << modal;
            QTimer::singleShot(0, modal, [this, modal] { m_handler(modal); });
        }
    }
    std::function<void(QWidget *)> m_handler;
    QList<QWidget *> m_seen;
    QTimer m_timer;
};

inline void clickTool(TFrmServerMgr &window, const QString &name)
{
    auto *action = window.findChild<QAction *>(name);
    ASSERT_NE(action, nullptr) << name.toStdString();
    for (QToolBar *bar : window.findChildren<QToolBar *>()) {
        if (QWidget *button = bar->widgetForAction(action)) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no tool button for " << name.toStdString();
}

inline void clickButton(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// The file dialog: the path typed into its name box, then opened.
inline void chooseFile(QFileDialog *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->selectAll();
    QTest::keyClicks(name, path);
    QMetaObject::invokeMethod(dialog, "accept");
}

// Replaces the editor's text by `text` as typed: its old text selected and
// overwritten, Chinese committed through the input method.
inline void typeText(QLineEdit *editor, const QString &text)
{
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; })) {
        QTest::keyClicks(editor, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(editor, &commit);
}

} // namespace zelkor::server::testing
