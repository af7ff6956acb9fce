#pragma once
// The document windows of the collaboration module, registered with FormRegistry.

namespace zelkor::client {

void RegisterDocumentWindows();

} // namespace zelkor::client
