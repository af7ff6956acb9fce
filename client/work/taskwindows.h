#pragma once
// The task windows: the card, the three lists, the alarms and the progress view.

namespace zelkor::client {

void RegisterTaskWindows();

} // namespace zelkor::client
