#pragma once
// The windows of collaboration, registered with FormRegistry by class name.

namespace zelkor::client {

void RegisterCollaborationWindows();

} // namespace zelkor::client
