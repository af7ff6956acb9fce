// TServerEvents_Invoker: the four events to the handler.
#include "contract/tserverevents_invoker.h"

#include "contract/operations.h"

namespace zelkor::contract {

void TServerEvents_Invoker::attach(rpc::EventReceiver &receiver, IServerEvents &handler)
{
    using namespace events;
    receiver.on<ServerEvents, onShowdown>([&handler](const QString &msg) { handler.onShowdown(msg); });
    receiver.on<ServerEvents, onDataTableChange>([&handler](const QString &table) { handler.onDataTableChange(table); });
    receiver.on<ServerEvents, onSendMsg>([&handler](const QString &type, const QString &session, const QString &msg) {
        handler.onSendMsg(type, session, msg);
    });
    receiver.on<ServerEvents, onClientChange>([&handler](const QString &session, const QString &client) {
        handler.onClientChange(session, client);
    });
    receiver.activate<ServerEvents>();
}

} // namespace zelkor::contract
