// Status handling for calls of the Firebird object API.
#include "platform/db/fbstatus.h"

namespace zelkor::db {

FbStatus::FbStatus()
    : m_status(master()->getStatus())
    , m_wrapper(m_status)
{
}

FbStatus::~FbStatus()
{
    m_status->dispose();
}

Firebird::IMaster *FbStatus::master()
{
    static Firebird::IMaster *const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil *FbStatus::util()
{
    static Firebird::IUtil *const instance = master()->getUtilInterface();
    return instance;
}

bool FbStatus::failed() const
{
    return (m_status->getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

DbError FbStatus::error(const QString &purpose, const QString &dataset) const
{
    char text[2048];
    util()->formatStatus(text, sizeof text, m_status);
    const ISC_STATUS *vector = m_status->getErrors();
    const std::int64_t gds = (vector[0] == isc_arg_gds) ? vector[1] : 0;
    const int sqlCode = static_cast<int>(isc_sqlcode(vector));
    DbError e(purpose, QString::fromUtf8(text).trimmed(), sqlCode, gds, dataset);
    std::vector<std::int64_t> codes;
    // The vector is (argument kind, value) pairs; strings and numbers are parameters of the codes.
    for (const ISC_STATUS *p = vector; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds)
            codes.push_back(*p);
        p += (kind == isc_arg_cstring) ? 2 : 1;
    }
    e.setStatusCodes(std::move(codes));
    return e;
}

void FbStatus::check(const QString &purpose, const QString &dataset)
{
    if (!failed())
        return;
    DbError e = error(purpose, dataset);
    m_wrapper.clearException();
    throw e;
}

} // namespace zelkor::db
