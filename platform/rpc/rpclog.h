#pragma once
// The platform's logging category ("zelkor.rpc"): connection ends and their reasons.

#include <QLoggingCategory>

namespace zelkor::rpc {
Q_DECLARE_LOGGING_CATEGORY(lcRpc)
}
