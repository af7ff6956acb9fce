#pragma once
// The windows of work management, registered with the framework by class
// name when the program starts: the office-log card and list, the office
// categories, the reminder and to-do pop-ups and the set-reminder dialog.

namespace zelkor::client {

void RegisterWorkWindows();

} // namespace zelkor::client
