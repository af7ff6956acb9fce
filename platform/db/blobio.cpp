// Whole-blob reads and writes, segment by segment.
#include "platform/db/blobio.h"

#include "platform/db/fbref.h"
#include "platform/db/fbstatus.h"

#include <algorithm>
#include <cstring>

namespace zelkor::db {

namespace {

// Segments are at most 64 KiB - 1 bytes.
constexpr unsigned kSegment = 32768;

ISC_QUAD toQuad(BlobId id)
{
    ISC_QUAD quad;
    // The engine's high half is signed and ours is not; write() casts it back, so an id keeps its
    // bits both ways.
    quad.gds_quad_high = ISC_LONG(id.high);
    quad.gds_quad_low = id.low;
    return quad;
}

} // namespace

QByteArray BlobIo::read(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                        BlobId id, const QString &purpose)
{
    FbStatus st;
    ISC_QUAD quad = toQuad(id);
    FbRef<Firebird::IBlob> blob(attachment->openBlob(st.get(), transaction, &quad, 0, nullptr));
    st.check(purpose);
    QByteArray bytes;
    char segment[kSegment];
    for (;;) {
        unsigned got = 0;
        // A segment longer than the buffer arrives in pieces over several calls. Only "no data"
        // ends the loop, so pieces and empty segments are simply appended.
        const int result = blob->getSegment(st.get(), sizeof segment, segment, &got);
        st.check(purpose);
        if (result == Firebird::IStatus::RESULT_NO_DATA)
            break;
        bytes.append(segment, qsizetype(got));
    }
    blob->close(st.get());
    // A successful close has released the blob; after a failed one the FbRef still releases it.
    if (!st.failed())
        blob.forget();
    st.check(purpose);
    return bytes;
}

BlobId BlobIo::write(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                     const QByteArray &bytes, const QString &purpose)
{
    FbStatus st;
    ISC_QUAD quad{};
    FbRef<Firebird::IBlob> blob(attachment->createBlob(st.get(), transaction, &quad, 0, nullptr));
    st.check(purpose);
    // 70000 bytes go out as 32768, 32768 and 4464. Empty input writes no segment but still creates
    // a blob with an id.
    for (qsizetype at = 0; at < bytes.size(); at += kSegment) {
        const unsigned length = unsigned(std::min<qsizetype>(kSegment, bytes.size() - at));
        blob->putSegment(st.get(), length, bytes.constData() + at);
        st.check(purpose);
    }
    blob->close(st.get());
    if (!st.failed())
        blob.forget();
    // The id is handed out only after the close succeeded, so a caller never stores one for an
    // unfinished blob.
    st.check(purpose);
    return BlobId{std::uint32_t(quad.gds_quad_high), quad.gds_quad_low};
}

} // namespace zelkor::db
