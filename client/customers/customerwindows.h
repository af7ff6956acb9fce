#pragma once
// The windows of the customer module, registered with the framework by class
// name when the program starts.

namespace zelkor::client {

void RegisterCustomerWindows();

} // namespace zelkor::client
