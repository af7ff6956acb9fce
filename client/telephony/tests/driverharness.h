#pragma once
// The phone-box driver over the stand-in, the real server and the generated
// phone-area file, driven by scripts in the stand-in's command language
// (phonebox-sim's) plus three words of the harness: "wait SECONDS" moves the
// driver's clock and the box's together, "dial L DIGITS" presses the keys
// one by one on the handset, "raw HANDLE CODE PARAM" sends any event.

#include "client/telephony/calllogstore.h"
#include "client/telephony/phoneboxdriver.h"
#include "client/telephony/phonedevice.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

namespace zelkor::client::telephonytesting {

class DriverHarness
{
public:
    // Writes the settings file (UsePhoneBox=True and the given lines), sets
    // up the box and starts the driver on it.
    DriverHarness(bool synchronous, int lines, const QString &settings);
    ~DriverHarness();

    PhoneBoxDriver &driver() { return *m_driver; }
    // Runs a script of lines separated by ';'; false (with the line named
    // in failure) when a command was refused.
    bool run(const QString &script, QString *failure = nullptr);
    // Hands every event the box raised to the driver.
    void pump();
    void wait(int seconds);

    QDateTime clock;
    QStringList statuses;
    QStringList notices;
    QStringList incoming;   // number|name of every IncomingCall
    QStringList sounds;     // files played
    QList<std::pair<int, int>> voltages;

    static void writeSettings(const QString &settings);

private:
    PhoneDevice m_device;
    CallLogStore m_store;
    std::unique_ptr<PhoneBoxDriver> m_driver;
};

// The CALLLOG rows, oldest first, as
// "type|phone|own number|talk total|rec total|link type|link name|area|talk or notalk|operator".
QStringList CallLogRows();
// RECFILE_NAME and RECFILE_SIZE of the rows, oldest first.
QList<std::pair<QString, QString>> CallLogFiles();

} // namespace zelkor::client::telephonytesting
