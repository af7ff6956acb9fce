#pragma once
// A double click on a widget that runs an action (the customer boxes of the
// list windows and cards: a double click picks the customer).

#include <functional>

class QWidget;

namespace zelkor::client {

// Runs handler through RunAction on every double click of watched; the click
// goes no further. The filter lives as long as the widget.
void OnDoubleClick(QWidget *watched, std::function<void()> handler);

} // namespace zelkor::client
