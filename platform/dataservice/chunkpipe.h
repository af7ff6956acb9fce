#pragma once
// Overlaps producing a table stream with handing it on. The producer (a fetch
// that writes chunks as rows arrive from the engine) runs on the calling
// thread; the chunks it has written go to the sink (which compresses and sends
// them) on a helper thread, so that fetching and encoding one batch overlaps
// compressing and sending the one before. A small result never starts the
// helper: its chunks go to the sink on the calling thread once it is complete.
//
//   ChunkPipe::run([&](const ChunkPipe::Sink &pipe) { service.getData(names, requests, pipe); },
//                  sendChunk);

#include <QByteArray>

#include <functional>

namespace zelkor::data {

class ChunkPipe {
public:
    using Sink = std::function<void(const QByteArray &chunk)>;
    using Producer = std::function<void(const Sink &pipe)>;

    struct Options {
        // Chunks written but not yet handed on; the producer waits beyond this.
        qsizetype maxQueuedBytes = 8 << 20;
        // The helper thread starts once this much waits; below it the result
        // is handed on by the calling thread after the producer has finished.
        qsizetype threadAfterBytes = 256 << 10;
    };

    // Hands every chunk to the sink in order, one call at a time, all before
    // run() returns. The first exception of either side stops both and passes
    // on: after the sink failed, the producer's next write throws that error;
    // after the producer failed, the chunks still waiting are dropped.
    static void run(const Producer &produce, const Sink &sink, Options options);
    static void run(const Producer &produce, const Sink &sink) { run(produce, sink, Options()); }
};

} // namespace zelkor::data
