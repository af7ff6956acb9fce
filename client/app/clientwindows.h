#pragma once
// The windows of every business module, registered in the order the program
// needs: one list that the program and the tests that sweep its windows share.

namespace zelkor::client {

// Registers the framework's own windows, then every business module's.
void RegisterClientWindows();

} // namespace zelkor::client
