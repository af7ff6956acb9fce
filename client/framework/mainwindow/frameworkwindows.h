#pragma once
// The framework's own windows that the main window reaches by class name
// (the about box, the navigation page), the operator picker kept alive from
// start-up, and the real login dialog of the start-up. The program calls this once before it creates the main window.

namespace zelkor::client {

void RegisterFrameworkWindows();

} // namespace zelkor::client
