// Status handling for calls of the Firebird object API.
#include "platform/db/fbstatus.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace zelkor::db {

namespace {

// Bytes of an incomplete UTF-8 character at the end of text (0 when it ends whole).
qsizetype cutCharacterBytes(QByteArrayView text)
{
    for (qsizetype back = 1; back <= 4 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: the character starts further back
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

// The engine cuts a long exception message by bytes, which may leave part of a
// character at the end of its line: that part is dropped, the rest is read as UTF-8
// (the connection's character set, in which the messages come).
QString statusText(QByteArrayView bytes)
{
    QStringList lines;
    for (QByteArrayView rest = bytes; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        line.chop(cutCharacterBytes(line));
        lines.append(QString::fromUtf8(line));
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    }
    return lines.join(QLatin1Char('\n'));
}

// The vector is (argument kind, value) pairs: each error code is followed by
// the texts and numbers of its message, kept with it.
std::vector<DbError::StatusItem> statusItems(const ISC_STATUS *vector)
{
    std::vector<DbError::StatusItem> items;
    const auto addParam = [&items](const QString &text) {
        if (!items.empty())
            items.back().params.append(text);
    };
    for (const ISC_STATUS *p = vector; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        switch (kind) {
        case isc_arg_gds:
            items.push_back({*p++, {}});
            break;
        case isc_arg_string:
            addParam(statusText(reinterpret_cast<const char *>(*p++)));
            break;
        case isc_arg_cstring:
            addParam(statusText(QByteArrayView(reinterpret_cast<const char *>(p[1]), qsizetype(p[0]))));
            p += 2;
            break;
        case isc_arg_number:
            addParam(QString::number(qlonglong(*p++)));
            break;
        default:
            ++p;  // interpreted texts, SQL states, warnings: not parameters of a code
            break;
        }
    }
    return items;
}

} // namespace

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
    // The formatted text is cut at the buffer's size: the buffer grows until the whole text fits.
    constexpr unsigned kMaxText = 1u << 20;
    std::vector<char> text(4096);
    unsigned length = 0;
    while ((length = util()->formatStatus(text.data(), unsigned(text.size()), m_status)) >= text.size()
           && text.size() < kMaxText)
        text.resize(text.size() * 4);
    length = std::min(length, unsigned(text.size()));
    const ISC_STATUS *vector = m_status->getErrors();
    const std::int64_t gds = (vector[0] == isc_arg_gds) ? vector[1] : 0;
    const int sqlCode = static_cast<int>(isc_sqlcode(vector));
    DbError e(purpose, statusText(QByteArrayView(text.data(), length)).trimmed(), sqlCode, gds, dataset);
    e.setStatus(statusItems(vector));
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
