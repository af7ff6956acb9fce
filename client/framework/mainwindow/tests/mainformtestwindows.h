#pragma once
// Stand-ins for the telephony module's pop-up windows in the main-window
// tests: they record what the main window asks of them.

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace mainform_test {

// The incoming-call window: the two calls the main window makes by name.
class FakeCallingWindow : public QWidget
{
    Q_OBJECT
public:
    FakeCallingWindow() { setAttribute(Qt::WA_DeleteOnClose); }
    QStringList calls;
    Q_INVOKABLE void ShowIncomingCall(const QString &number) { calls << QStringLiteral("ShowIncomingCall:") + number; }
    Q_INVOKABLE void ShowCall(const QString &number) { calls << QStringLiteral("ShowCall:") + number; }
};

// The corner toast with its two labels; CallNumber is a property.
class FakeCallToast : public QWidget
{
    Q_OBJECT
public:
    FakeCallToast()
    {
        setAttribute(Qt::WA_DeleteOnClose);
        lbCall_Phone = new QLabel(this);
        lbCall_Phone->setObjectName(QStringLiteral("lbCall_Phone"));
        lbLinkName = new QLabel(this);
        lbLinkName->setObjectName(QStringLiteral("lbLinkName"));
    }
    QLabel *lbCall_Phone;
    QLabel *lbLinkName;
};

} // namespace mainform_test
