#pragma once
// TServerEvents_Writer: the server's writer of the ServerEvents sink. A writer
// is made for each event the server raises; its target list starts empty,
// SkipSender true and SkipTargetSessions false. Each event takes the sender's
// session id first: the server passes kNoSender (the all-zero GUID), which
// belongs to no session, so SkipSender never holds an event back from a client.
//
//   TServerEvents_Writer(repository).onDataTableChange(kNoSender, QStringLiteral("CLIENTINFO"));

#include "contract/operations.h"
#include "platform/rpc/eventwriter.h"

#include <utility>

namespace zelkor::contract {

class TServerEvents_Writer
{
public:
    explicit TServerEvents_Writer(rpc::EventRepository &repository) : m_writer(repository) {}

    QStringList &TargetSessionList() { return m_writer.targetSessionList; }
    bool SkipSender() const { return m_writer.skipSender; }
    void SetSkipSender(bool skip) { m_writer.skipSender = skip; }
    bool SkipTargetSessions() const { return m_writer.skipTargetSessions; }
    void SetSkipTargetSessions(bool skip) { m_writer.skipTargetSessions = skip; }

    // One method per declared event (operations.h): the sender, then the
    // event's values; each returns the number of sessions the event was queued for.
    ZELKOR_SERVER_EVENTS(ZELKOR_WRITE_EVENT)

private:
    rpc::EventWriter<ServerEvents> m_writer;
};

} // namespace zelkor::contract
