#pragma once
// Helpers of the widget tests that drive modal dialogs: answering the next
// modal widget of a type once it shows, and recording the files the code
// under test asks the desktop to open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace zelkor::client::testing {

// Runs action on the modal widget of type W as soon as it is the active modal
// widget. When none shows within about 5 s the test fails and every open
// modal dialog is rejected, so that the test does not hang.
template <typename W>
void AnswerModal(std::function<void(W *)> action, int attemptsLeft = 500)
{
    QTimer::singleShot(10, qApp, [action, attemptsLeft] {
        if (auto *widget = qobject_cast<W *>(QApplication::activeModalWidget())) {
            action(widget);
            return;
        }
        if (attemptsLeft > 0) {
            AnswerModal<W>(action, attemptsLeft - 1);
            return;
        }
        ADD_FAILURE() << "no modal " << W::staticMetaObject.className() << " showed";
        while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

// Takes the place of the desktop's file opener (QDesktopServices::setUrlHandler
// for "file") while it lives.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace zelkor::client::testing
