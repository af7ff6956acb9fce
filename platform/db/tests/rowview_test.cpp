// The in-place row access a stream writer uses: column metadata and the visitor
// handing each value over in its natural type.
#include "platform/db/attachment.h"
#include "platform/db/rowview.h"
#include "platform/db/tests/tempdatabase.h"

#include <gtest/gtest.h>

#include <limits>

namespace rowview_test {

using zelkor::db::BlobId;
using zelkor::db::CharsetOctets;
using zelkor::db::CharsetUtf8;
using zelkor::db::FbDate;
using zelkor::db::FbTime;
using zelkor::db::FbTimestamp;
using zelkor::db::ScaledInteger;
using zelkor::db::SqlType;

// Names the alternative a value arrived as, with its value in text.
struct Describe
{
    // Overload resolution picks one of these by the type the visitor passes. A null reaches this
    // overload whatever the column's declared type, so the smallint QTY gives "null" and not
    // "int:0".
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(std::int64_t v) const { return "int:" + std::to_string(v); }
    std::string operator()(ScaledInteger v) const { return "scaled:" + v.toString().toStdString(); }
    std::string operator()(double v) const { return "double:" + std::to_string(v); }
    std::string operator()(std::string_view v) const { return "text:" + std::string(v); }
    std::string operator()(FbDate v) const { return "date:" + v.toQDate().toString(Qt::ISODate).toStdString(); }
    // Milliseconds are printed so that a fraction of a second shows: '23:59:59.5' must come out as
    // 23:59:59.500.
    std::string operator()(FbTime v) const { return "time:" + v.toQTime().toString(Qt::ISODateWithMs).toStdString(); }
    std::string operator()(FbTimestamp v) const { return "ts:" + v.toQDateTime().toString(Qt::ISODate).toStdString(); }
    std::string operator()(bool v) const { return v ? "bool:1" : "bool:0"; }
    // The visitor hands over only the blob's id, not its content, so there is nothing more to
    // print here. The content is read through the cursor's value() at the end of the test.
    std::string operator()(BlobId) const { return "blob"; }
};

// One row holds a value for each Describe overload, and the tests below address columns by
// position in the select list, 0 for ID up to 12 for TWO. Inserting a column in the middle shifts
// every later index.
TEST(RowView, VisitorAndMetadataForAStreamWriter)
{
    zelkor::db::testsupport::TempDatabase db;
    db.exec({"create table CLIENT (ID bigint not null, NAME varchar(20) not null, CODE char(4), AMOUNT numeric(15,2),"
             " RATE double precision, BORN date, AT_TIME time, CREATED timestamp, VIP boolean, NOTE blob sub_type text,"
             " RAW varchar(4) character set octets, QTY smallint)",
             "insert into CLIENT values (-7, '张三', 'ab', -0.05, 0.25, '2000-02-29', '23:59:59.5', "
             "'2024-03-05 14:30:00', false, 'note', x'00FF', null)"});
    zelkor::db::Attachment a = db.open();
    auto t = a.begin();
    auto s = a.prepare(t, QStringLiteral("select c.ID, c.NAME as CLIENT_NAME, CODE, AMOUNT, RATE, BORN, AT_TIME, "
                                         "CREATED, VIP, NOTE, RAW, QTY, 1 + 1 as TWO from CLIENT c"),
                       QStringLiteral("stream"));
    auto rs = s.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    // The row is read after fetch() has succeeded and before the cursor moves on, since it gives
    // access to the current row in place.
    const zelkor::db::RowView row = rs.row();
    std::vector<std::string> seen;
    for (int i = 0; i < row.count(); ++i)
        seen.push_back(row.visit(i, Describe{}));
    // The CHAR(4) value 'ab' is expected without its padding blanks. Entry 10 only holds the place
    // of RAW, so that the other indexes stay aligned with the columns.
    const std::vector<std::string> expected = {
        "int:-7", "text:张三", "text:ab", "scaled:-0.05", "double:0.250000", "date:2000-02-29", "time:23:59:59.500",
        "ts:2024-03-05T14:30:00", "bool:0", "blob", "(raw bytes, below)", "null", "int:2"};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // RAW contains a zero byte, at which a string built from a plain literal would end. The
        // explicit length of 7 covers the five characters of "text:" and the two bytes 00 and FF.
        if (i == 10)
            EXPECT_EQ(seen[i], std::string("text:\x00\xff", 7));
        else
            EXPECT_EQ(seen[i], expected[i]) << i;
    }

    const auto &name = row.column(1);
    EXPECT_EQ(name.name, QStringLiteral("NAME"));
    EXPECT_EQ(name.alias, QStringLiteral("CLIENT_NAME"));
    EXPECT_EQ(name.relation, QStringLiteral("CLIENT"));
    EXPECT_EQ(name.type, SqlType::Varying);
    EXPECT_EQ(name.charset, unsigned(CharsetUtf8));
    // The length is counted in characters, not bytes: a UTF-8 varchar(20) can take up to 80 bytes.
    EXPECT_EQ(name.characters(), 20u);
    EXPECT_FALSE(name.nullable);
    EXPECT_EQ(row.column(3).type, SqlType::Int64);
    // The scale is a power of ten, so numeric(15,2) arrives as a 64-bit integer with scale -2, and
    // -0.05 is stored as -5.
    EXPECT_EQ(row.column(3).scale, -2);
    EXPECT_EQ(row.column(9).subType, 1);
    EXPECT_EQ(row.column(10).charset, unsigned(CharsetOctets));
    EXPECT_TRUE(row.column(11).nullable);
    // TWO is computed from 1 + 1, so no table stands behind it.
    EXPECT_TRUE(row.column(12).relation.isEmpty());
    // The lookup ignores case: the lower-case name finds the alias CLIENT_NAME.
    EXPECT_EQ(row.indexOf(QStringLiteral("client_name")), 1);
    EXPECT_EQ(row.indexOf(QStringLiteral("NAME")), -1) << "a result shows the alias";
    EXPECT_EQ(rs.value(9).toString(), QStringLiteral("note"));
}

TEST(RowView, ScaledIntegersPrintExactly)
{
    // For -5 at scale -2 the whole part is 0 and carries no sign, so the minus must come from the
    // value itself. A positive scale appends zeros, 12 at scale 2 being 1200. The smallest 64-bit
    // integer has no positive counterpart in its type, so plain negation would overflow.
    const struct { std::int64_t value; int scale; const char *text; } cases[] = {
        {12345, -2, "123.45"}, {-5, -2, "-0.05"}, {0, -3, "0.000"}, {7, 0, "7"}, {12, 2, "1200"},
        {std::numeric_limits<std::int64_t>::min(), -4, "-922337203685477.5808"},
    };
    for (const auto &c : cases)
        EXPECT_EQ((ScaledInteger{c.value, c.scale}.toString()), QString::fromUtf8(c.text)) << c.text;
}

} // namespace rowview_test
