#pragma once
// Caps on everything a decoder reads: checked before anything is allocated.

#include <QtGlobal>

namespace zelkor::rpc {

struct Limits {
    // One frame's payload as it travels (compressed or not), and once inflated.
    quint32 maxFramePayload = 1u << 20;
    quint32 maxInflatedFrame = 1u << 20;
    // A whole message once its fragments are joined; also the bytes of all the
    // messages being joined at once on one connection.
    quint32 maxMessageBytes = 64u << 20;
    // Messages being reassembled at once on one connection.
    int maxPartialMessages = 64;
    int maxNameBytes = 255;
    int maxValues = 256;
    int maxStructFields = 1024;
    quint32 maxArrayCount = 16u << 20;
    // Values of one message, items and fields included: a value of a few bytes
    // on the wire takes some 64 bytes in memory, so the count bounds memory.
    quint32 maxTotalValues = 1u << 20;
    int maxDepth = 16;
    // Facts of one refusal (an exception of kind Refused).
    int maxRefusalFacts = 64;
    // A request's write id (a GUID's text takes 36 to 38).
    int maxWriteIdBytes = 64;
};

// What the server accepts from clients; the client accepts larger answers
// (table streams) by raising maxMessageBytes on its side.
inline Limits serverLimits() { return Limits{}; }
inline Limits clientLimits()
{
    Limits limits;
    limits.maxMessageBytes = 1024u << 20;
    limits.maxTotalValues = 16u << 20;
    return limits;
}

// Messages are cut into fragments of this size; each is compressed on its own.
inline constexpr int kFragmentSize = 64 * 1024;
// Frames below this size travel uncompressed (zlib gains nothing on them).
inline constexpr int kCompressThreshold = 1024;
// A fragment goes compressed only when zlib makes it smaller than this many
// tenths of its size; else it goes stored (docs/protocol.md gives the figures).
inline constexpr int kWorthCompressingTenths = 9;
// When none of a message's first this many fragments went compressed, the
// rest of the message goes stored without trying.
inline constexpr int kCompressTrials = 2;

} // namespace zelkor::rpc
