// The read-only line box.
#include "client/framework/controls/readonlybox.h"

#include <QLineEdit>

namespace zelkor::client {

// Builds a line edit that refuses typing; parent owns it, and name must be Latin-1 text.
QLineEdit *ReadOnlyBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

} // namespace zelkor::client
