// The platform's logging category.
#include "platform/rpc/rpclog.h"

namespace zelkor::rpc {
Q_LOGGING_CATEGORY(lcRpc, "zelkor.rpc")
}
