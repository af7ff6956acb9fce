#pragma once
// The windows of the knowledge base and of suggestions, registered with the
// form registry under the class names the main window opens.

namespace zelkor::client {

void RegisterKnowledgeWindows();

} // namespace zelkor::client
