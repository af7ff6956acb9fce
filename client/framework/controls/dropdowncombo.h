#pragma once
// DropDownCombo: a combo box that asks its owner before every drop-down, so
// that a dialog can (re)load the list from the server each time the user opens
// it, and keep it closed when the load could not be made.

#include <QComboBox>

#include <functional>

namespace zelkor::client {

class DropDownCombo : public QComboBox
{
    Q_OBJECT
public:
    // Runs before the list opens; false keeps it closed.
    using BeforeDropDown = std::function<bool()>;

    explicit DropDownCombo(QWidget *parent = nullptr);

    void setBeforeDropDown(BeforeDropDown handler) { m_beforeDropDown = std::move(handler); }

    void showPopup() override;

private:
    BeforeDropDown m_beforeDropDown;
    bool m_inHandler = false;
};

} // namespace zelkor::client
