/*
 * Builds the program's one phone box driver and ties it to the data module, the main window and
 * the sound output. RegisterTelephony only plugs in the hook and the windows; the driver itself
 * comes into being at the first PhoneBox() call. Its signals then go to the main window, and
 * ClosePhoneBox takes everything down when the event loop ends.
 */
#include "client/telephony/telephonymodule.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/telephony/calllogstore.h"
#include "client/telephony/mainwindowlink.h"
#include "client/telephony/phoneboxdriver.h"
#include "client/telephony/phonedevice.h"
#include "client/telephony/telephonywindows.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace zelkor::client {

namespace {

// The driver with the parts it runs on in the program.
struct Telephony {
    PhoneDevice device;
    // Reads DM right away, so the data module must exist before the first PhoneBox() call.
    CallLogStore callLog{DM->dtcalllog};
    QSoundEffect ring;
    std::unique_ptr<PhoneBoxDriver> driver;

    Telephony()
    {
        PhoneBoxDriver::Parts parts;
        parts.Now = [] { return QDateTime::currentDateTime(); };
        // The driver gets plain pointers to members of this struct, which must therefore outlive
        // it.
        parts.Device = &device;
        parts.CallLog = &callLog;
        parts.LookupCaller = [](const QString &number, CallerInfo &info) { return LookupCaller(number, info); };
        parts.LookupArea = [](const QString &number) { return LookupPhoneArea(number); };
        parts.PlaySound = [this](const QString &file) {
            ring.setSource(QUrl::fromLocalFile(file));
            ring.play();
        };
        // This and the functions below read the globals at each call, so a login or logout after
        // the driver was made is seen. Without operator data the id is 0.
        parts.OperatorId = [] { return OperData ? OperData->OperID : 0; };
        parts.Home = [] { return ClientHome(); };
        parts.Account = [] { return PubVars ? PubVars->AccountName : QString(); };
        parts.Online = [] { return DM && DM->LoggedIn() && !DM->Disconnected(); };
        driver = std::make_unique<PhoneBoxDriver>(std::move(parts));
        // Calls kept while the server was away are written once the client is connected again.
        QObject::connect(DM, &TDM::connectedStateEntered, driver.get(), [d = driver.get()] { d->WritePendingCalls(); },
                         Qt::QueuedConnection);
        // The driver is also the context object of these connections, so they end with it.
        QObject::connect(driver.get(), &PhoneBoxDriver::StatusText, driver.get(), &SetMainPhoneStatus);
        QObject::connect(driver.get(), &PhoneBoxDriver::Notice, driver.get(), &PostMainNotice);
        QObject::connect(driver.get(), &PhoneBoxDriver::CallerChanged, driver.get(), &SetMainCaller);
        QObject::connect(driver.get(), &PhoneBoxDriver::IncomingCall, driver.get(), &ArmMainCallTimer);
    }
    // The driver goes first, while the device, call log and sound it uses still exist.
    ~Telephony() { driver.reset(); }
};

std::unique_ptr<Telephony> &telephony()
{
    static std::unique_ptr<Telephony> instance;
    return instance;
}

} // namespace

void RegisterTelephony()
{
    // PhoneBox() is called inside the hook, not here, so registering does not yet create the
    // driver or need the data module.
    TFrmMainForm::SetPhoneDeviceHook([](TFrmMainForm &, bool) { PhoneBox().StartPhoneBox(); });
    RegisterTelephonyWindows();
    // The device goes before the windows it reports to: when the event loop ends.
    static QMetaObject::Connection closing;
    // The kept connection makes a second registration harmless: ClosePhoneBox is connected only
    // once.
    if (auto *app = QCoreApplication::instance(); app && !closing)
        closing = QObject::connect(app, &QCoreApplication::aboutToQuit, app, &ClosePhoneBox);
}

PhoneBoxDriver &PhoneBox()
{
    // A call after ClosePhoneBox builds a new driver, and references obtained before the closing
    // are no longer valid.
    if (!telephony())
        telephony() = std::make_unique<Telephony>();
    return *telephony()->driver;
}

void ClosePhoneBox()
{
    telephony().reset();
}

} // namespace zelkor::client
