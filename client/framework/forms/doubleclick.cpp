// A double click on a widget that runs an action.
#include "client/framework/forms/doubleclick.h"

#include "client/framework/data/rightgate.h"

#include <QEvent>
#include <QWidget>

namespace zelkor::client {

namespace {

// Runs a handler when a widget is double-clicked, through an event filter that passes other events
// on.
class DoubleClicks : public QObject
{
public:
    DoubleClicks(QWidget *watched, std::function<void()> handler) : QObject(watched), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        RunAction(m_handler);
        // Consumes the event, so the widget's own double-click handling does not run.
        return true;
    }

private:
    std::function<void()> m_handler;
};

} // namespace

void OnDoubleClick(QWidget *watched, std::function<void()> handler)
{
    // No pointer is kept: the watched widget is the parent and deletes the filter.
    new DoubleClicks(watched, std::move(handler));
}

} // namespace zelkor::client
