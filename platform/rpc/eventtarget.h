#pragma once
// EventTarget: where a session's events go (its connection). The repository
// hands each event's encoded body to the target, which queues it without
// blocking and disconnects a client whose queue stays over its bound.

#include <QByteArray>

namespace zelkor::rpc {

class EventTarget
{
public:
    virtual ~EventTarget() = default;
    // False when the target is gone or was over its bound (and is now closing).
    virtual bool pushEvent(const QByteArray &body) = 0;
};

} // namespace zelkor::rpc
