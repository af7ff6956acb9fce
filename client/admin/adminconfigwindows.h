#pragma once
// The system configuration and the operation log of the administration
// module, registered with the framework by class name when the program starts.

namespace zelkor::client {

void RegisterAdminConfigWindows();

} // namespace zelkor::client
