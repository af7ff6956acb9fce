#pragma once
// The windows the tests add to the program's own: registered after them by
// the fixture that starts the whole client (client/app/tests/pellardfixture).

namespace zelkor::client::testing {

void RegisterNewWindows();

} // namespace zelkor::client::testing
