// The device's events cross from the library's thread to the user-interface
// thread in order with their texts copied, and none arrives after a close.
#include "client/telephony/phonedevice.h"
#include "platform/phonebox/phonebox_sim.h"
#include "platform/phonebox/ubox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

namespace phonedevice_test {

using zelkor::client::DeviceEvent;
using zelkor::client::PhoneDevice;

// Collects what the sink is handed. onUiThread starts true and is and-ed on each event, so one
// delivery on a wrong thread leaves it false for good.
struct Received {
    QList<DeviceEvent> events;
    bool onUiThread = true;
};

void openThreaded(PhoneDevice &device, Received &received)
{
    phonebox_sim_set_socket_path(nullptr);
    // Synchronous mode is off so that the events come from the library's own thread, which is the
    // crossing these tests are about.
    phonebox_sim_set_synchronous(0);
    phonebox_sim_set_line_count(2);
    device.Open([&received](const DeviceEvent &event) {
        received.onUiThread = received.onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        received.events << event;
    });
}

// Flushing must come first: it gets the device thread's events posted to this thread, and
// sendPostedEvents then runs them. The other way round they would still be queued on return.
void pump()
{
    phonebox_sim_flush();
    QCoreApplication::sendPostedEvents();
}

TEST(PhoneDevice, ThousandEventsFromTheDeviceThreadArriveInOrderWithTheirTexts)
{
    PhoneDevice device;
    Received received;
    openThreaded(device, received);
    pump();
    // Opening reports one ready event for each of the two lines; they are cleared so that
    // events[i] below belongs to step i.
    ASSERT_EQ(received.events.size(), 2);
    received.events.clear();
    QList<QByteArray> texts;
    for (int i = 0; i < 1000; ++i) {
        if (i % 3 == 0) {
            texts << QByteArray::number(13900000000LL + i);
            ASSERT_EQ(phonebox_sim_caller_id(1 + i % 2, texts.last().constData()), 0);
        } else {
            texts << QByteArray();
            ASSERT_EQ(phonebox_sim_digit(1 + i % 2, '0' + i % 10), 0);
        }
    }
    // A text longer than any number is cut, not copied whole.
    const QByteArray longText(100000, '8');
    ASSERT_EQ(phonebox_sim_caller_id(2, longText.constData()), 0);
    pump();
    ASSERT_EQ(received.events.size(), 1001);
    EXPECT_TRUE(received.onUiThread);
    for (int i = 0; i < 1000; ++i) {
        const DeviceEvent &event = received.events[i];
        ASSERT_EQ(event.Line, int(phonebox_sim_line_handle(1 + i % 2))) << i;
        if (i % 3 == 0) {
            ASSERT_EQ(event.Code, UBOX_EVENT_CALLER_ID) << i;
            ASSERT_EQ(event.Text, texts[i]) << i;
        } else {
            ASSERT_EQ(event.Code, UBOX_EVENT_DTMF) << i;
            ASSERT_EQ(event.Param, '0' + i % 10) << i;
        }
    }
    EXPECT_EQ(received.events.last().Text, longText.left(PhoneDevice::kMaxCallerText));
}

TEST(PhoneDevice, NothingReachesTheSinkAfterClose)
{
    PhoneDevice device;
    Received received;
    openThreaded(device, received);
    pump();
    ASSERT_EQ(received.events.size(), 2);
    for (int i = 0; i < 500; ++i)
        phonebox_sim_ring(1);
    phonebox_sim_flush();  // every ring is on its way to the user-interface thread
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(phonebox_sim_is_open(), 0);
    QCoreApplication::sendPostedEvents();
    // Still the two ready events from the opening: sendPostedEvents would have delivered any of
    // the 500 rings that Close let through.
    EXPECT_EQ(received.events.size(), 2);

    // Opened again, it hears its own new lines only.
    openThreaded(device, received);
    pump();
    ASSERT_EQ(received.events.size(), 4);
    EXPECT_EQ(received.events[2].Code, UBOX_EVENT_LINE_READY);
    device.Close();
}

} // namespace phonedevice_test
