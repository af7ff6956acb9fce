// Producer on the calling thread, sink on a helper thread, a bounded queue between.
#include "platform/dataservice/chunkpipe.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace zelkor::data {

namespace {

// Carries a producer's chunks to the sink: on a helper thread once enough bytes wait, else on the
// calling thread after the producer has returned. While the helper runs, the mutex guards the
// fields, and the one condition variable wakes both sides: the helper for chunks or an end flag,
// the producer for room or a sink error. ChunkPipe::run joins the helper before it leaves, since
// the helper works on references into its stack.
struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> chunks;
    qsizetype bytes = 0;
    bool producerDone = false;
    bool producerFailed = false;
    std::exception_ptr sinkError;
};

// The helper thread: hands chunks on until the producer is done and the queue
// is empty, the producer failed, or the sink failed.
void drain(Queue &q, const ChunkPipe::Sink &sink)
{
    for (;;) {
        std::unique_lock lock(q.mutex);
        q.changed.wait(lock, [&] { return !q.chunks.empty() || q.producerDone || q.producerFailed; });
        // An empty queue gets past the wait only with an end flag set, so it means that nothing
        // more will come.
        if (q.producerFailed || q.chunks.empty())
            return;
        const QByteArray chunk = std::move(q.chunks.front());
        q.chunks.pop_front();
        q.bytes -= chunk.size();
        lock.unlock();
        q.changed.notify_all();
        try {
            sink(chunk);
        } catch (...) {
            lock.lock();
            q.sinkError = std::current_exception();
            lock.unlock();
            q.changed.notify_all();
            return;
        }
    }
}

} // namespace

void ChunkPipe::run(const Producer &produce, const Sink &sink, Options options)
{
    Queue q;
    std::thread helper;
    const Sink pipe = [&](const QByteArray &chunk) {
        std::unique_lock lock(q.mutex);
        if (!helper.joinable()) {
            q.chunks.push_back(chunk);
            q.bytes += chunk.size();
            if (q.bytes >= options.threadAfterBytes)
                helper = std::thread([&q, &sink] { drain(q, sink); });
            return;
        }
        // The limit is tested before the chunk is added, so the queue can pass it by one chunk:
        // with 10 bytes allowed and 9 queued, a chunk of 5 still goes in and makes 14.
        q.changed.wait(lock, [&] { return q.bytes < options.maxQueuedBytes || q.sinkError; });
        if (q.sinkError)
            std::rethrow_exception(q.sinkError);
        q.chunks.push_back(chunk);
        q.bytes += chunk.size();
        lock.unlock();
        q.changed.notify_all();
    };
    try {
        produce(pipe);
    } catch (...) {
        {
            std::lock_guard lock(q.mutex);
            q.producerFailed = true;
        }
        q.changed.notify_all();
        // Destroying a std::thread that is still joinable ends the process, so the join has to
        // come before the rethrow.
        if (helper.joinable())
            helper.join();
        throw;
    }
    {
        std::lock_guard lock(q.mutex);
        q.producerDone = true;
    }
    q.changed.notify_all();
    if (helper.joinable()) {
        helper.join();
        if (q.sinkError)
            std::rethrow_exception(q.sinkError);
        return;
    }
    for (const QByteArray &chunk : q.chunks)
        sink(chunk);
}

} // namespace zelkor::data
