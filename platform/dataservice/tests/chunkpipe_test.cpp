// The chunk pipe: order, which thread hands chunks on, and failures of either side.
#include "platform/dataservice/chunkpipe.h"
#include "platform/data/dataerror.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <stdexcept>
#include <thread>

namespace chunkpipe_test {

using zelkor::data::ChunkPipe;
using zelkor::data::DataError;

// Number 3 with size 4 gives "3:dddd". The letters repeat after 26 chunks, so it is the number in
// front that tells a misplaced chunk from the right one.
QByteArray chunkNumber(int i, qsizetype size)
{
    QByteArray chunk(size, static_cast<char>('a' + i % 26));
    chunk.prepend(QByteArray::number(i) + ':');
    return chunk;
}

struct Received {
    QList<QByteArray> chunks;
    QList<std::thread::id> threads;
};

TEST(ChunkPipe, HandsEveryChunkOnInOrder)
{
    const struct { const char *name; int count; qsizetype size; bool helperThread; } cases[] = {
        {"nothing", 0, 0, false},
        {"a small result stays on the calling thread", 4, 100, false},
        {"a large result goes through the helper", 400, 64 * 1024, true},
    };
    // The small case is about 400 bytes, far below the 128 KB at which the helper starts. The
    // large one is about 25 MB, some hundred times the queue's 256 KB.
    ChunkPipe::Options options;
    options.maxQueuedBytes = 256 * 1024;  // the producer waits for the helper many times
    options.threadAfterBytes = 128 * 1024;
    for (const auto &c : cases) {
        Received got;
        ChunkPipe::run([&](const ChunkPipe::Sink &pipe) {
            for (int i = 0; i < c.count; ++i)
                pipe(chunkNumber(i, c.size));
        }, [&](const QByteArray &chunk) {
            got.chunks.append(chunk);
            got.threads.append(std::this_thread::get_id());
        }, options);
        ASSERT_EQ(got.chunks.size(), c.count) << c.name;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(got.chunks[i], chunkNumber(i, c.size)) << c.name << " chunk " << i;
        // In the large case this holds for the first chunks too: those gathered before the
        // threshold was reached must also be handed on by the helper, not by the caller.
        for (const std::thread::id &id : got.threads)
            EXPECT_EQ(id != std::this_thread::get_id(), c.helperThread) << c.name;
    }
}

TEST(ChunkPipe, AFailingSinkStopsTheProducerWithItsError)
{
    // A threshold of 1 byte is crossed by the first chunk. The other, 1 GB, is never reached by
    // 10000 chunks of some 520 bytes, about 5 MB together.
    for (const qsizetype threadAfter : {qsizetype(1), qsizetype(1) << 30}) {
        ChunkPipe::Options options;
        options.maxQueuedBytes = 1024;
        options.threadAfterBytes = threadAfter;
        int written = 0;
        int handed = 0;
        try {
            ChunkPipe::run([&](const ChunkPipe::Sink &pipe) {
                for (int i = 0; i < 10000; ++i) {
                    pipe(chunkNumber(i, 512));
                    ++written;
                }
            }, [&](const QByteArray &) {
                if (++handed == 3)
                    throw DataError(QStringLiteral("连接已断开"));
            }, options);
            ADD_FAILURE() << threadAfter << ": no exception";
        } catch (const DataError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("连接已断开")) << threadAfter;
        }
        // The sink is not called again once it has thrown, whichever thread it ran on.
        EXPECT_EQ(handed, 3) << threadAfter;
        // Below the threshold the producer may run to its end before the first chunk is handed on,
        // so only the helper case can show it stopping early.
        if (threadAfter == 1) {
            EXPECT_LT(written, 10000) << "the producer stops once the sink failed";
        }
    }
}

TEST(ChunkPipe, AFailingProducerPassesItsErrorOnAndDropsWhatWaits)
{
    for (const qsizetype threadAfter : {qsizetype(1), qsizetype(1) << 30}) {
        ChunkPipe::Options options;
        options.threadAfterBytes = threadAfter;
        QList<QByteArray> got;
        EXPECT_THROW(ChunkPipe::run([&](const ChunkPipe::Sink &pipe) {
            pipe(chunkNumber(0, 10));
            pipe(chunkNumber(1, 10));
            throw std::runtime_error("读取失败");
        }, [&](const QByteArray &chunk) { got.append(chunk); }, options), std::runtime_error) << threadAfter;
        // How many chunks the helper handed on before the failure depends on timing: none, one or
        // two are all right, as long as they are the first ones in order.
        EXPECT_LE(got.size(), 2) << threadAfter;
        for (int i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], chunkNumber(i, 10)) << threadAfter;
        if (threadAfter != 1) {
            EXPECT_TRUE(got.isEmpty()) << "a result that failed before it was complete is never handed on";
        }
    }
}

} // namespace chunkpipe_test
