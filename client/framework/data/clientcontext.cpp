// The owner of the client's long-lived objects.
#include "client/framework/data/clientcontext.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"

#include <stdexcept>

namespace zelkor::client {

namespace {
ClientContext *currentContext = nullptr;
}

ClientContext::ClientContext()
{
    if (currentContext)
        throw std::logic_error("a client context exists already");
    // Each name points at its object as soon as it exists, for the next one's
    // constructor; a constructor that throws leaves no name pointing at a freed object.
    try {
        create();
    } catch (...) {
        clearNames();
        throw;
    }
    currentContext = this;
    // What escapes every handler reaches the error log while the context lives.
    InstallLastGuard();
}

void ClientContext::create()
{
    m_pubVars = std::make_unique<TPubvars>();
    client::PubVars = m_pubVars.get();
    m_dm = std::make_unique<TDM>();
    client::DM = m_dm.get();
    // A press's writes carry the ids of its run, again after a login (logagain.h).
    m_dm->SetWriteSentHook(NoteWriteSent);
    // A loss met in the user's press is told by its question alone.
    m_dm->SetLossMetByUser([] {
        if (!UserPressRunning())
            return false;
        NoteLostConnection();
        return true;
    });
    m_logData = std::make_unique<TLogData>();
    client::LogData = m_logData.get();
    m_operData = std::make_unique<TOperData>();
    client::OperData = m_operData.get();
}

void ClientContext::clearNames()
{
    client::OperData = nullptr;
    client::LogData = nullptr;
    client::DM = nullptr;
    client::PubVars = nullptr;
}

ClientContext::~ClientContext()
{
    RemoveLastGuard();
    clearNames();
    currentContext = nullptr;
}

ClientContext *ClientContext::Current()
{
    return currentContext;
}

} // namespace zelkor::client
