#pragma once
// The workbench and the employee centre register their windows by class name.

namespace zelkor::client {

void RegisterWorkbenchWindows();

} // namespace zelkor::client
