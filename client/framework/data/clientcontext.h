#pragma once
// ClientContext: the owner of the client's long-lived objects, the settings
// (PubVars), the operation log (LogData), the data module (DM) and the
// logged-in operator (OperData). The program creates one after its
// application object and before any window; the global names of globals.h
// point at its objects while it lives and are cleared when it goes, so no
// one frees them by hand. One context exists at a time.

#include <memory>

namespace zelkor::client {

class TDM;
class TLogData;
class TOperData;
class TPubvars;

class ClientContext
{
public:
    ClientContext();
    ~ClientContext();
    ClientContext(const ClientContext &) = delete;
    ClientContext &operator=(const ClientContext &) = delete;

    // The context alive now, or nullptr.
    static ClientContext *Current();

    TPubvars &PubVars() { return *m_pubVars; }
    TLogData &LogData() { return *m_logData; }
    TDM &DM() { return *m_dm; }
    TOperData &OperData() { return *m_operData; }

private:
    void create();
    static void clearNames();

    // Declared in the order of creation; freed in reverse, the data module
    // (and with it the channel) last of the objects that use it.
    std::unique_ptr<TPubvars> m_pubVars;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TLogData> m_logData;
    std::unique_ptr<TOperData> m_operData;
};

} // namespace zelkor::client
