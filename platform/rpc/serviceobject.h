#pragma once
// ServiceObject: base of every server-side service implementation. The
// dispatcher gives the object the call's context before each call; an object
// serves one call at a time (made per call, or lent from a pool).

#include "platform/rpc/callcontext.h"

namespace zelkor::rpc {

class ServiceObject
{
public:
    virtual ~ServiceObject() = default;

    CallContext &context() const { return *m_context; }
    void setContext(CallContext *context) { m_context = context; }

private:
    CallContext *m_context = nullptr;
};

} // namespace zelkor::rpc
