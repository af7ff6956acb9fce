#pragma once
// How the window and its dialogs show an administration command's answer:
// in the box its kind names. It sits with the dialogs so that the window,
// which opens them, is the only one of the two that includes the other.

#include "server/core/adminoutcome.h"

namespace zelkor::server {

// Shows the outcome's text in an information box, a warning box or a corner
// notice as its kind says; nothing when the text is empty.
void TellOutcome(const AdminOutcome &outcome);

} // namespace zelkor::server
