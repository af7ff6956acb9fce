// The byte reader and writer: every primitive round-trips in little-endian
// order, and every cut or over-long count is refused through the codec's own
// error before anything is read past the end or allocated.
#include "platform/bytes/bytereader.h"
#include "platform/bytes/bytewriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

namespace bytes_test {

// A codec's error type as the policy raises it.
struct Refused : std::runtime_error {
    // The reason becomes what(), so a test can compare the refusal's text word for word.
    explicit Refused(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};
// Both handlers throw the same type, so the tests tell a cut from a bad count only by the text.
struct TestErrors {
    [[noreturn]] static void badBytes(const QString &reason) { throw Refused(reason); }
    [[noreturn]] static void badValue(const QString &reason) { throw Refused(reason); }
};
using Reader = zelkor::bytes::ByteReader<TestErrors>;
using Writer = zelkor::bytes::ByteWriter<TestErrors>;

// Builds a count prefix without the writer under test, so the refusal cases rest on the reader
// alone: le32(17) is the bytes 11 00 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

TEST(Bytes, EveryPrimitiveRoundTripsLittleEndian)
{
    QByteArray out;
    Writer w(out);
    w.u8(0xAB);
    w.u16(0x1234);
    w.u32(0xDEADBEEF);
    w.i16(-2);
    w.i32(std::numeric_limits<qint32>::min());
    w.i64(-1234567890123LL);
    // A value binary floating point holds exactly, so the bits can be compared with plain equality
    // below.
    w.f64(-0.5);
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string at once.
    w.blob(QByteArray("\0\1\2", 3));
    w.str32(QStringLiteral("客户O'Neil"));
    w.str8(QStringLiteral("GetData"));
    w.raw("xy");
    // The first three writes take 1 + 2 + 4 = 7 bytes, each with its lowest byte first.
    EXPECT_EQ(out.left(7), QByteArray("\xAB\x34\x12\xEF\xBE\xAD\xDE", 7)) << "little-endian on the wire";

    Reader r(out);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.i32(), std::numeric_limits<qint32>::min());
    EXPECT_EQ(r.i64(), -1234567890123LL);
    EXPECT_EQ(r.f64(), -0.5);
    EXPECT_EQ(r.blob(16, "a blob"), QByteArray("\0\1\2", 3));
    EXPECT_EQ(r.str32(64, "a text"), QStringLiteral("客户O'Neil"));
    // The inner u8() runs first and consumes the one-byte count that str8 wrote; utf8 then reads
    // that many bytes.
    EXPECT_EQ(r.utf8(r.u8()), QStringLiteral("GetData"));
    // raw wrote no count, so exactly the two bytes of "xy" are left.
    EXPECT_EQ(r.position(), out.size() - 2);
    EXPECT_EQ(QByteArray(r.take(2), 2), QByteArray("xy"));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(r.remaining(), 0);
}

TEST(Bytes, CutsAndOverLongCountsAreRefusedThroughThePolicy)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        std::function<void(Reader &)> read;
    };
    // The counted cases separate the two limits: 17 bytes are all present but exceed the cap of
    // 16, while a count of 10 is under its cap with only 3 bytes following.
    const Case cases[] = {
        {"empty u8", {}, [](Reader &r) { r.u8(); }},
        {"u16 of one byte", "\1", [](Reader &r) { r.u16(); }},
        {"u32 of three bytes", "\1\2\3", [](Reader &r) { r.u32(); }},
        {"i64 of seven bytes", "1234567", [](Reader &r) { r.i64(); }},
        {"f64 of four bytes", "1234", [](Reader &r) { r.f64(); }},
        {"blob count over its cap", le32(17) + QByteArray(17, 'x'), [](Reader &r) { r.blob(16, "a blob"); }},
        {"blob count over the bytes left", le32(10) + "abc", [](Reader &r) { r.blob(1 << 20, "a blob"); }},
        {"text count of 4 GiB", le32(0xFFFFFFFF) + "abc", [](Reader &r) { r.str32(0xFFFFFFFF, "a text"); }},
        {"text count over its cap", le32(5) + "abcde", [](Reader &r) { r.str32(4, "a text"); }},
        {"take past the end", "ab", [](Reader &r) { r.take(3); }},
        {"skip past the end", "ab", [](Reader &r) { r.skip(1); r.skip(2); }},
        {"bytes past the end", "ab", [](Reader &r) { r.bytes(quint64(1) << 40); }},
    };
    for (const Case &c : cases) {
        Reader r(c.bytes);
        EXPECT_THROW(c.read(r), Refused) << c.name;
    }
}

TEST(Bytes, TheRefusalNamesWhatWasReadAndWhere)
{
    // Two bytes for the u16, four for the count and three of content. After the count the reader
    // stands at offset 6 with 3 bytes left; 9 is under the cap of 1024, so the shortage is what
    // gets reported.
    const QByteArray bytes = QByteArray("\1\2", 2) + le32(9) + "abc";
    Reader r(bytes);
    r.u16();
    try {
        r.blob(1024, "a field name");
        FAIL() << "a count over the bytes left was read";
    } catch (const Refused &e) {
        EXPECT_STREQ(e.what(), "truncated data: a field name needs 9 bytes, 3 left at offset 6");
    }
}

TEST(Bytes, ANameOverItsByteCountIsRefusedAndNothingIsWritten)
{
    QByteArray out;
    Writer w(out);
    w.str8(QString(255, QLatin1Char('a')));
    // One count byte plus 255 characters; 255 is the largest length a single byte can hold.
    EXPECT_EQ(out.size(), 256);
    // 86 characters of three UTF-8 bytes each: 258 bytes.
    EXPECT_THROW(w.str8(QString(86, QChar(0x5BA2))), Refused);
    // The refused name left neither a count nor part of its text behind.
    EXPECT_EQ(out.size(), 256);
}

} // namespace bytes_test
