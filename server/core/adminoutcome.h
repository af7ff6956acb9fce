#pragma once
// AdminOutcome: what an account administration command answers: whether it
// did its work, and the text to tell the operator with the kind of box the
// window shows it in (the command line and the log only print it).

#include <QString>

namespace zelkor::server {

struct AdminOutcome {
    enum class Tell {
        None,     // nothing to say (a cancelled command)
        Info,     // information box
        Warning,  // warning box
        Notice,   // corner notice
    };
    bool ok = false;
    Tell tell = Tell::None;
    QString message;
    QString file;  // the file a backup wrote

    static AdminOutcome done(Tell tell, const QString &message) { return AdminOutcome{true, tell, message, {}}; }
    static AdminOutcome refused(Tell tell, const QString &message) { return AdminOutcome{false, tell, message, {}}; }
};

} // namespace zelkor::server
