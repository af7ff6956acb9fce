// The combo box whose list is prepared on every drop-down.
#include "client/framework/controls/dropdowncombo.h"

#include <QScopeGuard>

namespace zelkor::client {

DropDownCombo::DropDownCombo(QWidget *parent)
    : QComboBox(parent)
{
}

void DropDownCombo::showPopup()
{
    // A handler that shows a message box must not open the list a second time
    // when the box's own event loop delivers another drop-down request.
    if (m_inHandler)
        return;
    if (m_beforeDropDown) {
        m_inHandler = true;
        const auto done = qScopeGuard([this] { m_inHandler = false; });
        if (!m_beforeDropDown())
            return;
    }
    QComboBox::showPopup();
}

} // namespace zelkor::client
