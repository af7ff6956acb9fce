#pragma once
// bindServices: registers the four services of the service library with the
// core's dispatcher, each on its own factory, and the login check that the
// operations needing a login rely on.

namespace zelkor::server {

class ServerCore;

void bindServices(ServerCore &core);

} // namespace zelkor::server
