// Several memory tables' reads at once.
#include "platform/data/sidebysideread.h"

#include <QThreadPool>

#include <exception>
#include <latch>
#include <memory>

namespace zelkor::data {

namespace {

struct Received {
    QList<QByteArray> chunks;
    std::exception_ptr error;
};

// Its own pool: a long job on the application's global pool never holds a read up.
QThreadPool &readPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setExpiryTimeout(60000);  // warm threads for the next showing
        return p;
    }();
    return *pool;
}

} // namespace

std::vector<MemTable::Read> ReadSideBySide(const std::vector<MemTable::Read> &reads)
{
    std::vector<std::shared_ptr<Received>> received;
    received.reserve(reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i)
        received.push_back(std::make_shared<Received>());
    const auto take = [](const MemTable::Read &read, Received &into) {
        try {
            read([&into](const QByteArray &chunk) { into.chunks.append(chunk); });
        } catch (...) {
            into.error = std::current_exception();
        }
    };
    if (!reads.empty()) {
        // The others go to the pool; the calling thread takes the first itself.
        std::latch done(std::ptrdiff_t(reads.size() - 1));
        for (std::size_t i = 1; i < reads.size(); ++i) {
            readPool().start([&take, &done, read = reads[i], into = received[i]] {
                take(read, *into);
                done.count_down();
            });
        }
        take(reads.front(), *received.front());
        done.wait();
    }
    std::vector<MemTable::Read> replays;
    replays.reserve(reads.size());
    for (const auto &r : received) {
        replays.push_back([r](const DataSource::ChunkSink &sink) {
            for (const QByteArray &chunk : std::as_const(r->chunks))
                sink(chunk);
            if (r->error)
                std::rethrow_exception(r->error);
        });
    }
    return replays;
}

} // namespace zelkor::data
