#pragma once
// The call windows in the FormRegistry: the incoming-call window and its
// toast (which the main window pops up), the call-log manager (a tab) and
// the phone settings (modal).

namespace zelkor::client {

void RegisterTelephonyWindows();

} // namespace zelkor::client
