#pragma once
// The contract's registration: a run-time library named "ServiceLibrary" with
// its SOAP attributes, its structures and arrays, the four services and the
// event sink. Both programs make one at start and hand it to their channel,
// dispatcher and endpoint.

#include "platform/rpc/servicelibrary.h"

#include <memory>

namespace zelkor::contract {

std::unique_ptr<rpc::ServiceLibrary> makeServiceLibrary();

} // namespace zelkor::contract
