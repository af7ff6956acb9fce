#pragma once
// The data codecs' byte reader and writer (table stream, delta, rows): the
// platform's one pair (platform/bytes), refusing bad bytes with DataError.

#include "platform/bytes/bytereader.h"
#include "platform/bytes/bytewriter.h"
#include "platform/data/dataerror.h"

namespace zelkor::data {

struct StreamErrors {
    [[noreturn]] static void badBytes(const QString &reason) { throw DataError(reason); }
};

using ByteReader = bytes::ByteReader<StreamErrors>;
using ByteWriter = bytes::ByteWriter<StreamErrors>;

} // namespace zelkor::data
