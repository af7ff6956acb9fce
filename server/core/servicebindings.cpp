// Registration of the services with the dispatcher.
#include "server/core/servicebindings.h"

#include "server/core/servercore.h"

namespace zelkor::server {

void bindServices(ServerCore &core)
{
    // Operations flagged as needing a login answer only sessions whose account is still usable.
    core.dispatcher().setLoginCheck([&core](const rpc::Session *session) {
        return core.sessionAccount(session) ? QString() : QStringLiteral("会话不存在或未登录，请重新登录！");
    });
}

} // namespace zelkor::server
