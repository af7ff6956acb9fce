#pragma once
// ModalDriver: answers what a window under test runs modally. While it lives a
// timer looks at the active modal widget: a question box is answered Yes or No
// as the test chooses and its text noted, any other box is accepted and noted
// as a warning, and every new window of type W is handed once to the test's
// handler (from a zero-time timer, so the handler may open further modal
// windows that the driver answers in turn).

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace zelkor::client::testing {

template <typename W>
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(W *)> onWindow = {}) : m_onWindow(std::move(onWindow))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    ModalDriver(const ModalDriver &) = delete;
    ModalDriver &operator=(const ModalDriver &) = delete;

    bool answerYes = true;
    // When set, answers each question by its text instead (answerYes for the rest).
    std::function<std::optional<bool>(const QString &question)> answerFor;
    QStringList warnings;
    QStringList questions;
    int windows = 0;

private:
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box->icon() == QMessageBox::Question) {
                questions << box->text();
                const std::optional<bool> chosen = answerFor ? answerFor(box->text()) : std::nullopt;
                box->button(chosen.value_or(answerYes) ? QMessageBox::Yes : QMessageBox::No)->click();
            } else {
                warnings << box->text();
                box->accept();
            }
            return;
        }
        auto *window = qobject_cast<W *>(modal);
        if (!window || m_seen.contains(window))
            return;
        m_seen.append(window);
        ++windows;
        QPointer<W> target(window);
        QTimer::singleShot(0, window, [this, target] {
            if (target && m_onWindow)
                m_onWindow(target);
        });
    }

    QTimer m_timer;
    std::function<void(W *)> m_onWindow;
    QList<QPointer<QWidget>> m_seen;
};

} // namespace zelkor::client::testing
