#pragma once
// The registration of a tab window that needs nothing of the request: most
// lists are made by their default constructor and read their rows themselves.

#include "client/framework/registry/formregistry.h"

namespace zelkor::client {

template <typename Window>
void RegisterTabWindow(const QString &className)
{
    FormRegistry::RegisterTab(className, [](const WindowRequest &) -> QWidget * { return new Window; });
}

} // namespace zelkor::client
