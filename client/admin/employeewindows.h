#pragma once
// Registers the employee windows with the form registry: the employee list
// and the boss view as tabs (the boss view takes the request's view mode),
// and the Excel import as a modal window (kind: the target's form number).

namespace zelkor::client {

void RegisterEmployeeWindows();

} // namespace zelkor::client
