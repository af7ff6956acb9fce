#pragma once
// PhoneDevice: the phone box as the client uses it, over the device library
// (platform/phonebox/ubox.h). The library calls back on a thread of its own;
// the callback copies what it was given (the caller's number lives only
// until it returns) and posts each event to the user-interface thread, where
// the sink gets them in the device's order. Events still on their way when
// the device is closed are dropped.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace zelkor::client {

struct DeviceEvent {
    int Line = 0;        // the line's handle
    int Code = 0;
    intptr_t Param = 0;  // for event 21 the text below instead
    QByteArray Text;     // caller number of event 21, as the device sent it
};

class PhoneDevice : public QObject
{
    Q_OBJECT
public:
    using EventSink = std::function<void(const DeviceEvent &event)>;

    explicit PhoneDevice(QObject *parent = nullptr);
    ~PhoneDevice() override;

    // The longest caller number taken from the device; the rest is dropped.
    static constexpr int kMaxCallerText = 1024;

    // Opens the device; events then reach sink on this object's thread.
    // One device per process: opening here closes another PhoneDevice's.
    void Open(EventSink sink);
    // Closes the device (nothing when it is closed); no event reaches the
    // sink afterwards.
    void Close();
    bool IsOpen() const;

    int LineState(int line) const;
    int RecordFile(int line, const QString &path);  // MP3
    int StopRecord(int line);
    int SendDtmf(int line, const QString &digits);   // 0 = done
    int StartReadLineVoltage(int line);
    int StopReadLineVoltage(int line);
    int SetHookoffThreshold(int line, int threshold);  // negative = failure

    // When the device library is the phone box's stand-in: why the open
    // stand-in's control socket does not listen, so that phonebox-sim cannot
    // ring this client (phonebox_sim_socket_problem: 0 it listens; 1 bad
    // path; 2 folder not private; 3 taken by another client; 4 not made),
    // with the socket's path. 0 with a real box's library.
    int SimulatorSocketProblem(QString *path = nullptr) const;

private:
    static void callback(intptr_t line, intptr_t event, intptr_t param, intptr_t, intptr_t, intptr_t);
    void receive(quint64 generation, const DeviceEvent &event);

    EventSink m_sink;
    quint64 m_generation = 0;
};

} // namespace zelkor::client
