#pragma once
// ModalBoxAnswerer: answers the modal windows that a dialog under test opens.
// While it lives, a timer looks for the active modal window: a message box is
// recorded (icon and text) and accepted; any other modal window is handed
// once to the test's handler. The handler runs from its own zero-time timer,
// so that it may open further modal windows that the answerer then answers.

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace zelkor::client::testing {

class ModalBoxAnswerer
{
public:
    using Handler = std::function<void(QWidget *modal)>;

    explicit ModalBoxAnswerer(Handler otherModal = {});
    ~ModalBoxAnswerer();
    ModalBoxAnswerer(const ModalBoxAnswerer &) = delete;
    ModalBoxAnswerer &operator=(const ModalBoxAnswerer &) = delete;

    struct Box {
        QMessageBox::Icon icon;
        QString text;
    };
    QList<Box> boxes;

    QStringList texts() const;
    // The texts of the boxes with that icon.
    QStringList texts(QMessageBox::Icon icon) const;
    int handled() const { return m_handled; }

private:
    void tick();

    QTimer m_timer;
    Handler m_otherModal;
    QList<QPointer<QWidget>> m_seen;
    int m_handled = 0;
};

} // namespace zelkor::client::testing
