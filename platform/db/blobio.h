#pragma once
// Internal to the database layer: reading and writing a whole blob in one call.

#include "platform/db/columninfo.h"

#include <QByteArray>
#include <QString>

namespace Firebird {
class IAttachment;
class ITransaction;
}

namespace zelkor::db {

class BlobIo
{
public:
    static QByteArray read(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                           BlobId id, const QString &purpose);
    static BlobId write(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                        const QByteArray &bytes, const QString &purpose);
};

} // namespace zelkor::db
