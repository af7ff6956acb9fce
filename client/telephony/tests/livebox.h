#pragma once
// The program's phone box (PhoneBox()) over the stand-in, for the tests of
// the call windows: the settings file is written into the client's home,
// the box set up and the driver started; the driver is closed at the end.

#include "client/framework/data/clienthome.h"
#include "client/telephony/phoneboxdriver.h"
#include "client/telephony/telephonymodule.h"
#include "platform/phonebox/phonebox_sim.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

namespace zelkor::client::telephonytesting {

struct LiveBox {
    // settings: lines of section CommParm after UsePhoneBox=True.
    explicit LiveBox(const QString &settings = {}, bool synchronous = true, int lines = 2, bool echo = true)
    {
        QFile file(ClientHome() + QStringLiteral("PhoneBoxParm.ini"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write((QStringLiteral("[CommParm]\nUsePhoneBox=True\nShakeForm=False\nPlayPhoneWav=False\n") + settings)
                           .toUtf8());
        file.close();
        phonebox_sim_set_socket_path(nullptr);
        phonebox_sim_set_synchronous(synchronous);
        phonebox_sim_set_line_count(lines);
        phonebox_sim_set_manual_clock(synchronous ? 1 : 0);
        phonebox_sim_set_dtmf_echo(echo);
        PhoneBox().StartPhoneBox();
        pump();
    }
    ~LiveBox()
    {
        ClosePhoneBox();
        phonebox_sim_set_manual_clock(0);
        phonebox_sim_set_dtmf_echo(1);
        pump();
    }
    LiveBox(const LiveBox &) = delete;
    LiveBox &operator=(const LiveBox &) = delete;

    PhoneBoxDriver &driver() { return PhoneBox(); }
    static void pump()
    {
        phonebox_sim_flush();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
    static void advance(int seconds)
    {
        phonebox_sim_advance_clock(int64_t(seconds) * 1000);
        pump();
    }
};

} // namespace zelkor::client::telephonytesting
