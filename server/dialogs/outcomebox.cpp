// Showing an administration command's answer.
#include "server/dialogs/outcomebox.h"

#include "common/messagebox.h"
#include "common/msgform.h"

namespace zelkor::server {

// Picks the box by the outcome's kind. An empty message returns before the kind is looked at, and
// Tell::None stays silent even when there is a message.
void TellOutcome(const AdminOutcome &outcome)
{
    if (outcome.message.isEmpty())
        return;
    switch (outcome.tell) {
    case AdminOutcome::Tell::Info: ShowInfo(outcome.message); break;
    case AdminOutcome::Tell::Warning: ShowWarning(outcome.message); break;
    case AdminOutcome::Tell::Notice: ShowMsg(outcome.message, 2); break;
    case AdminOutcome::Tell::None: break;
    }
}

} // namespace zelkor::server
