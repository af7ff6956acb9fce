// TServerEvents_Writer: one declared event per method.
#include "contract/tserverevents_writer.h"

namespace zelkor::contract {

// The event is chosen by the template argument, and the values follow the sender in their declared
// order. The signature has to match the one that ZELKOR_SERVER_EVENTS declares in the class.
int TServerEvents_Writer::onShowdown(const QString &sender, const QString &AMsg)
{
    return m_writer.raise<events::onShowdown>(sender, AMsg);
}

int TServerEvents_Writer::onDataTableChange(const QString &sender, const QString &ATableName)
{
    return m_writer.raise<events::onDataTableChange>(sender, ATableName);
}

// ASessionID travels as one of the event's values; recipients are narrowed through
// TargetSessionList() instead.
int TServerEvents_Writer::onSendMsg(const QString &sender, const QString &AMsgType, const QString &ASessionID,
                                    const QString &AMsg)
{
    return m_writer.raise<events::onSendMsg>(sender, AMsgType, ASessionID, AMsg);
}

int TServerEvents_Writer::onClientChange(const QString &sender, const QString &ASessionID, const QString &AClientID)
{
    return m_writer.raise<events::onClientChange>(sender, ASessionID, AClientID);
}

} // namespace zelkor::contract
