#pragma once
// The customer picker as the windows open it from a customer box: the
// customer module's picker (TFrmFindClientInfo, reached by name through the
// registry) just below the box, searching the box's text. Without the module
// the user is told that it is not available.

#include <QString>

#include <optional>

class QLineEdit;
class QWidget;

namespace zelkor::client {

// The id the user chose (0 or less: none), nothing when the picker was
// cancelled or is not available.
std::optional<int> RunClientPicker(QLineEdit *box, QWidget *owner);
// The picker placed below anchor (a button beside the box) instead of the box.
std::optional<int> RunClientPicker(QLineEdit *box, QWidget *anchor, QWidget *owner);
// The name of the customer of that id; empty when there is none or it cannot be read.
QString ClientNameOf(int clientId);

} // namespace zelkor::client
