// The demonstration server of the tests.
#include "platform/rpc/tests/demoserver.h"

#include "platform/rpc/session.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace zelkor::rpc::demo {

QString DemoImpl::Echo(const QString &text) { return text; }

// The remainder is only an output, while calls comes in from the caller and goes back one higher.
// A zero divisor throws before either is touched. Division truncates towards zero: -7 by 2 gives
// -3, remainder -1.
qint32 DemoImpl::Divide(const qint32 &n, const qint32 &d, qint32 &remainder, qint64 &calls)
{
    if (d == 0)
        throw std::runtime_error("Division by zero");
    remainder = n % d;
    ++calls;
    return n / d;
}

TDemoGroup DemoImpl::MakeGroup(const QString &name, const QList<TDemoInfo> &members, qint32 &count)
{
    count = static_cast<qint32>(members.size());
    return TDemoGroup{name, members, {name, QStringLiteral("tag")}};
}

void DemoImpl::Fail(const QString &msg) { throw std::runtime_error(msg.toStdString()); }

void DemoImpl::Refuse(const QString &code, const QString &field, const QByteArray &row)
{
    throw RpcError(QStringLiteral("记录已被他人修改：字段 %1").arg(field),
                   Refusal{code, {{QStringLiteral("field"), field}, {QStringLiteral("stored"), QStringLiteral("别人的")}}, row});
}

QString DemoImpl::WhoAmI(const QString &) { return context().sessionId(); }

// Values live in the session, so a later call of the same session can read them. Storing a
// non-empty "UserID" is also what makes the login check in DemoServer pass.
void DemoImpl::SetValue(const QString &name, const QString &value) { context().session()->setValue(name, value); }

QString DemoImpl::GetValue(const QString &name) { return context().session()->value(name).toString(); }

qint32 DemoImpl::Raise(const QList<QString> &targets, const bool &skipTargets, const bool &skipSender, const QString &text)
{
    EventWriter<DemoEvents> writer(*context().events());
    writer.targetSessionList = targets;
    writer.skipTargetSessions = skipTargets;
    writer.skipSender = skipSender;
    return writer.raise<onNotice>(context().sessionId(), context().sessionId(), text);
}

void DemoImpl::Logout() { context().endSession(); }

QByteArray DemoImpl::Blob(const QByteArray &data, qint64 &size)
{
    size = data.size();
    return data;
}

void DemoImpl::Slow(const qint32 &ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Byte i is i * 7 modulo 251, so a reader can work out the expected content itself. The pattern
// repeats every 251 bytes, which does not divide the chunk size of 10000, so a lost or swapped
// full chunk shows.
QByteArray streamBytes(qint64 size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 7) % 251);
    return out;
}

namespace {
std::mutex gateMutex;
std::condition_variable gateOpened;
// Set once by openStreamGate and never reset, so after that held streams no longer wait for the
// rest of the process.
bool gateOpen = false;
} // namespace

void openStreamGate()
{
    std::lock_guard lock(gateMutex);
    gateOpen = true;
    gateOpened.notify_all();
}

BinaryStream DemoImpl::Stream(const qint64 &size, const qint64 &failAt, const qint64 &holdAt)
{
    // The parameters are captured by value because the producer may run after this call has
    // returned.
    return BinaryStream::produced([size, failAt, holdAt](const BinaryChunkSink &sink) {
        const QByteArray all = streamBytes(size);
        constexpr qint64 kChunk = 10000;
        for (qint64 at = 0; at < size; at += kChunk) {
            // Tested only where a chunk starts: with failAt 15000 the chunks at 0 and 10000 go out
            // and the error comes at 20000, provided size is larger than that. Negative values
            // switch the failure or the hold off.
            if (failAt >= 0 && at >= failAt)
                throw std::runtime_error("读取失败");
            if (holdAt >= 0 && at >= holdAt) {
                std::unique_lock lock(gateMutex);
                gateOpened.wait_for(lock, std::chrono::seconds(10), [] { return gateOpen; });
            }
            sink(all.mid(at, kChunk));
        }
    });
}

namespace {
std::atomic<int> holding {0};
} // namespace

qint32 DemoImpl::Hold(const qint32 &ms)
{
    ++holding;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // Read before this call leaves, so the count includes itself: 1 means that no other call was
    // inside at that moment.
    const int seen = holding.load();
    --holding;
    return seen;
}

namespace {
std::mutex gatherMutex;
std::condition_variable gatherChanged;
int gatherInside = 0;
} // namespace

qint32 GatherImpl::Gather(const qint32 &expected)
{
    std::unique_lock lock(gatherMutex);
    ++gatherInside;
    gatherChanged.notify_all();
    // Waiting releases the lock so that others can enter. After ten seconds it goes on with
    // however many came, and the result is then below expected.
    gatherChanged.wait_for(lock, std::chrono::seconds(10), [&] { return gatherInside >= expected; });
    const int seen = gatherInside;
    // The others need the lock to wake up and read the count, so it must be free during the pause.
    lock.unlock();
    // Leave only after everyone arrived, so the next round starts from zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lock.lock();
    --gatherInside;
    return seen;
}

DemoServer::DemoServer(ServerSettings settings, int poolSize)
{
    library.addEventSink<DemoEvents>();
    dispatcher.bind<DemoService, DemoImpl>(perCall<DemoImpl>())
        .implement<Echo>(&DemoImpl::Echo)
        .implement<Divide>(&DemoImpl::Divide)
        .implement<MakeGroup>(&DemoImpl::MakeGroup)
        .implement<Ping>(&DemoImpl::Ping)
        .implement<Fail>(&DemoImpl::Fail)
        .implement<Refuse>(&DemoImpl::Refuse)
        .implement<WhoAmI>(&DemoImpl::WhoAmI)
        .implement<SetValue>(&DemoImpl::SetValue)
        .implement<GetValue>(&DemoImpl::GetValue)
        .implement<Raise>(&DemoImpl::Raise)
        .implement<Logout>(&DemoImpl::Logout)
        .implement<Blob>(&DemoImpl::Blob)
        .implement<Slow>(&DemoImpl::Slow)
        .implement<Stream>(&DemoImpl::Stream)
        .implement<Hold>(&DemoImpl::Hold);
    auto poolFactory = pooled<GatherImpl>(poolSize);
    // The pointer is taken before the factory is moved into the dispatcher; it does not own the
    // factory.
    pool = static_cast<PooledFactory *>(poolFactory.get());
    dispatcher.bind<PooledDemo, GatherImpl>(std::move(poolFactory)).implement<Gather>(&GatherImpl::Gather);
    // An empty text lets the call through; any other text is the reason for refusing it.
    dispatcher.setLoginCheck([](const Session *s) {
        return s && !s->value(QStringLiteral("UserID")).toString().isEmpty() ? QString() : QStringLiteral("未登录");
    });
    server = std::make_unique<RpcServer>(dispatcher, sessions, &events, settings);
    // As the server core does: the disconnected client's session ends at once.
    server->setDisconnectHook([this](const QString &id, const QString &reason) {
        // Removed before the disconnect is recorded, so whoever returns from waitDisconnects finds
        // the session already gone.
        sessions.remove(id);
        std::lock_guard lock(m_mutex);
        m_disconnected << id + QStringLiteral(" ") + reason;
        m_changed.notify_all();
    });
    // Port 0 lets the system pick a free port, and listen returns the one chosen. The hook is set
    // before this, so no disconnect is missed.
    port = server->listen(QStringLiteral("127.0.0.1"), 0);
}

// Stopping here, before any member is destroyed, keeps the sessions, mutex and list used by the
// disconnect hook alive.
DemoServer::~DemoServer() { server->stop(); }

QStringList DemoServer::disconnected() const
{
    std::lock_guard lock(m_mutex);
    return m_disconnected;
}

bool DemoServer::waitDisconnects(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The count covers all disconnects since the start, not just new ones; false means the time
    // ran out first.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_disconnected.size() >= count; });
}

ChannelSettings DemoServer::channelSettings() const
{
    ChannelSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.connectTimeoutMs = 10000;
    s.requestTimeoutMs = 30000;
    return s;
}

std::unique_ptr<ClientChannel> DemoServer::channel() const
{
    auto c = std::make_unique<ClientChannel>();
    c->setSettings(channelSettings());
    return c;
}

} // namespace zelkor::rpc::demo
