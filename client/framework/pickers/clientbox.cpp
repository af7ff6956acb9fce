// The customer box of a list window's condition row.
#include "client/framework/pickers/clientbox.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/forms/doubleclick.h"
#include "client/framework/pickers/clientpicker.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace zelkor::client {

// Joins a caption and a line edit into a list's condition row, with Enter and double click both
// leading to Pick. Pick takes an id from the picker, resolves it to a name and stores the two
// together.
ListClientBox::ListClientBox(QBoxLayout *row, QWidget *panel, const QString &caption, const QString &objectName,
                             QWidget *owner)
    : QObject(panel), m_owner(owner)
{
    box = new QLineEdit(panel);
    box->setObjectName(objectName);
    box->setToolTip(QStringLiteral("双击或者回车获取客户信息"));
    row->addWidget(new QLabel(caption, panel));
    row->addWidget(box, 1);
    connect(box, &QLineEdit::returnPressed, this, [this] { RunAction([this] { Pick(); }); });
    OnDoubleClick(box, [this] { Pick(); });
}

QString ListClientBox::Name() const
{
    return box->text().trimmed();
}

void ListClientBox::Pick()
{
    const std::optional<int> picked = RunClientPicker(box, m_owner);
    // A cancelled picker gives no value and an id of 0 or less means none chosen; either way the
    // earlier name and id stay.
    if (picked && *picked > 0) {
        const QString name = ClientNameOf(*picked);
        if (!name.isEmpty()) {
            m_clientId = *picked;
            box->setText(name);
        }
    }
    box->setFocus(Qt::OtherFocusReason);
}

} // namespace zelkor::client
