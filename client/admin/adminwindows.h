#pragma once
// The windows of the administration module, registered with the framework by
// class name when the program starts.

namespace zelkor::client {

void RegisterAdminWindows();

} // namespace zelkor::client
