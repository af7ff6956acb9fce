#pragma once
// The wire of the RPC channel: constants shared by the frame and message codecs.
//
// How a connection goes:
//  1. The client opens one TCP connection and keeps it for the whole run.
//  2. The server issues a session (a GUID) for that connection at once and sends
//     it in a Welcome message. Every request on this connection acts on that
//     session, whatever session ids its parameters carry; the session ends with
//     the connection (or when the server ends it: logout, cut-off).
//  3. The client sends Request messages, each with its own request id; the server
//     answers each with one Response (result, then out values in declaration
//     order) or one Exception (a kind and a text). A write the server refused
//     for a reason the caller can act on is an Exception of kind Refused: its
//     code, named facts and the stored row follow the text, so that the caller
//     acts on the code and never on the words. Several requests may be in
//     flight; answers come back in any order and are matched by request id.
//     A write may carry a write id (a GUID the client makes): the server keeps
//     it with the write's answer in the write's own transaction and answers a
//     request with a known id as before without applying it again, so a
//     client may send a write again after its answer was lost.
//  4. After registering for an event sink the client also receives Event
//     messages, pushed on the same connection in the order they were raised.
//     A connection with 64 unanswered requests is not read further until
//     answers make room: the client then waits in TCP flow control.
//  5. Bad bytes (a truncated frame, a wrong version, any length, count or depth
//     over its cap, an inflation that exceeds its announced size) close that one
//     connection with a logged reason. A well-framed request that names an
//     unknown service or operation, or carries values of the wrong types, is
//     answered with an Exception and the connection stays open.
// docs/protocol.md gives the byte layout and the caps.

#include <QtGlobal>

namespace zelkor::rpc::protocol {

inline constexpr quint8 kVersion = 1;
inline constexpr int kFrameHeaderSize = 10;  // u32 length, u8 version, u8 flags, u32 stream id

// Frame flags.
inline constexpr quint8 kFlagCompressed = 0x01;
inline constexpr quint8 kFlagMore = 0x02;  // further fragments of the same message follow
inline constexpr quint8 kFlagAbort = 0x04;  // drop the fragments of this stream sent so far
inline constexpr quint8 kKnownFlags = kFlagCompressed | kFlagMore | kFlagAbort;

// Message kinds.
enum class MessageKind : quint8 {
    Request = 1,
    Response = 2,
    Exception = 3,
    Event = 4,
    Welcome = 5,
};

// The value tag of a "Binary in chunks" (a produced Binary; read as a Binary).
inline constexpr quint8 kChunkedBinaryTag = 13;

// Message options.
inline constexpr quint8 kOptionAlphabeticalFields = 0x01;
// A request only: its write id (str8, 1 to 64 bytes) follows the options byte.
// A write sent again with the id of an earlier one is answered with the
// earlier answer instead of being applied twice (docs/protocol.md § Write ids).
inline constexpr quint8 kOptionWriteId = 0x02;
inline constexpr quint8 kKnownOptions = kOptionAlphabeticalFields | kOptionWriteId;

// Server-to-client stream ids of events and welcomes carry this bit, so that they
// never collide with the client's request ids (which stay below it).
inline constexpr quint32 kServerStreamBit = 0x80000000u;

// Reserved service of the platform itself (event-sink registration).
inline constexpr char kPlatformService[] = "$Platform";
inline constexpr char kRegisterEventsOperation[] = "RegisterEvents";
inline constexpr char kUnregisterEventsOperation[] = "UnregisterEvents";

} // namespace zelkor::rpc::protocol
