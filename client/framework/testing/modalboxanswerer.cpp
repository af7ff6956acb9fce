// Answers the modal windows of the dialogs under test.
#include "client/framework/testing/modalboxanswerer.h"

#include <QAbstractButton>
#include <QApplication>

namespace zelkor::client::testing {

// Polls for modal windows every 10 ms from a timer that keeps firing inside the event loop a modal
// window runs, while the test's own call is still blocked. Message boxes are collected in boxes,
// which both texts() read in the order of appearance; other windows pass through m_seen to the
// handler.
ModalBoxAnswerer::ModalBoxAnswerer(Handler otherModal)
    : m_otherModal(std::move(otherModal))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_timer.start();
}

ModalBoxAnswerer::~ModalBoxAnswerer() = default;

QStringList ModalBoxAnswerer::texts() const
{
    QStringList result;
    for (const Box &box : boxes)
        result << box.text;
    return result;
}

QStringList ModalBoxAnswerer::texts(QMessageBox::Icon icon) const
{
    QStringList result;
    for (const Box &box : boxes)
        if (box.icon == icon)
            result << box.text;
    return result;
}

void ModalBoxAnswerer::tick()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        boxes.append({box->icon(), box->text()});
        box->accept();
        return;
    }
    if (!m_otherModal || m_seen.contains(QPointer<QWidget>(modal)))
        return;
    // Noted before the handler runs: while it waits on a further modal window the timer goes on
    // ticking, and this window would otherwise be handed over again.
    m_seen.append(modal);
    ++m_handled;
    QPointer<QWidget> target(modal);
    QTimer::singleShot(0, modal, [this, target] {
        if (target)
            m_otherModal(target);
    });
}

} // namespace zelkor::client::testing
