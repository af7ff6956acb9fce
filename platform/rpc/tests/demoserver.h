#pragma once
// The demonstration server of the tests: the demo library's services bound to
// small implementations, served on a free loopback port, plus helpers to make
// client channels and raw sockets to it.

#include "platform/rpc/clientchannel.h"
#include "platform/rpc/dispatcher.h"
#include "platform/rpc/eventrepository.h"
#include "platform/rpc/eventwriter.h"
#include "platform/rpc/rpcserver.h"
#include "platform/rpc/sessionmanager.h"
#include "platform/rpc/tests/demoservice.h"

#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace zelkor::rpc::demo {

inline const QString kLibrary = QStringLiteral("DemoLibrary");
inline const QString kNoSender = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

class DemoImpl : public ServiceObject
{
public:
    QString Echo(const QString &text);
    qint32 Divide(const qint32 &n, const qint32 &d, qint32 &remainder, qint64 &calls);
    TDemoGroup MakeGroup(const QString &name, const QList<TDemoInfo> &members, qint32 &count);
    void Ping() {}
    void Fail(const QString &msg);
    void Refuse(const QString &code, const QString &field, const QByteArray &row);
    QString WhoAmI(const QString &sessionId);
    void SetValue(const QString &name, const QString &value);
    QString GetValue(const QString &name);
    qint32 Raise(const QList<QString> &targets, const bool &skipTargets, const bool &skipSender, const QString &text);
    void Logout();
    QByteArray Blob(const QByteArray &data, qint64 &size);
    void Slow(const qint32 &ms);
    BinaryStream Stream(const qint64 &size, const qint64 &failAt, const qint64 &holdAt);
    qint32 Hold(const qint32 &ms);
};

// The bytes Stream produces, and the gate it waits at.
QByteArray streamBytes(qint64 size);
void openStreamGate();

// Counts the calls inside Gather at once.
class GatherImpl : public ServiceObject
{
public:
    qint32 Gather(const qint32 &expected);
};

class DemoServer
{
public:
    explicit DemoServer(ServerSettings settings = {}, int poolSize = 4);
    ~DemoServer();

    ServiceLibrary library {kLibrary};
    SessionManager sessions;
    EventRepository events {sessions, kLibrary};
    Dispatcher dispatcher {library};
    PooledFactory *pool = nullptr;
    std::unique_ptr<RpcServer> server;
    quint16 port = 0;

    // Disconnects reported by the server: session id and reason.
    QStringList disconnected() const;
    bool waitDisconnects(int count, int timeoutMs = 10000) const;

    ChannelSettings channelSettings() const;
    std::unique_ptr<ClientChannel> channel() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QStringList m_disconnected;
};

} // namespace zelkor::rpc::demo
