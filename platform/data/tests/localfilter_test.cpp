// The local filter language on a table of cases.
#include "platform/data/dataerror.h"
#include "platform/data/localfilter.h"
#include "platform/data/sqltext.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace localfilter_test {

using namespace zelkor::data;

// Values in a Row are matched to these fields by position, so a field added or moved here needs
// the same change in kRows. The type decides how a literal is read: ID takes '10' as a number,
// BIRTH takes '2000-01-01' as a date.
const FieldList kFields = {
    {QStringLiteral("ID"), FieldType::Integer, 0, 0},
    {QStringLiteral("NAME"), FieldType::Text, 50, 0},
    {QStringLiteral("CLASSIFY"), FieldType::Text, 100, 0},
    {QStringLiteral("MONEY"), FieldType::Float, 0, 0},
    {QStringLiteral("CREATED"), FieldType::DateTime, 0, 0},
    {QStringLiteral("BIRTH"), FieldType::Date, 0, 0},
    {QStringLiteral("NOTE"), FieldType::Text, 50, 0},
};

// The values tell near misses apart. ID 10 would sort before 9 as text; NOTE is in turn NULL,
// 'abc', 'ABC def' and an empty text; rows 1 and 10 share a day, at 08:00:00 and 23:59:59.
const QList<Row> kRows = {
    {1, QStringLiteral("上海华东贸易"), QStringLiteral("地区编码"), 12.5, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC), QDate(1990, 1, 2), QVariant()},
    {2, QStringLiteral("O'Neil 公司"), QStringLiteral("客户分类"), -3.0, QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC), QVariant(), QStringLiteral("abc")},
    {3, QStringLiteral("北京百货"), QStringLiteral("地区编码"), QVariant(), QVariant(), QDate(2001, 12, 31), QStringLiteral("ABC def")},
    {10, QStringLiteral("100%纯"), QStringLiteral("行业分类"), 100.0, QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59), Qt::UTC), QVariant(), QString()},
};

// Ids come back in the order of kRows, and QList equality goes by position, so the expected lists
// must keep that order. A parse error leaves here as a DataError and fails the calling test.
QList<int> matching(const QString &text)
{
    const LocalFilter filter = LocalFilter::parse(text, kFields);
    QList<int> ids;
    for (const Row &row : kRows) {
        if (filter.matches(row))
            ids.append(row[0].toInt());
    }
    return ids;
}

TEST(LocalFilter, TableOfCases)
{
    // NOT binds looser than a comparison and tighter than AND. In "NOT ID = 1 AND NOT ID = 2", a
    // NOT that reached over the AND would let row 2 through, since ID = 1 is false there; the
    // expected list leaves it out.
    const struct { const char *filter; QList<int> ids; } cases[] = {
        {"", {1, 2, 3, 10}},
        {"CLASSIFY = '地区编码'", {1, 3}},
        {"classify = '地区编码' and id > 1", {3}},
        {"ID <> 2", {1, 3, 10}},
        {"ID < 3", {1, 2}},
        {"ID <= 3 AND ID >= 2", {2, 3}},
        {"ID = '10'", {10}},                      // quoted literal against a numeric field is a number
        {"ID > '9'", {10}},                       // numeric, not text, order
        {"MONEY >= 12.5", {1, 10}},
        {"MONEY < -1", {2}},
        {"NAME = 'O''Neil 公司'", {2}},           // doubled quote inside a literal
        {"NAME Like '%华东%'", {1}},
        {"NAME LIKE '北京%' Or NAME like '%贸易'", {1, 3}},
        {"NAME Not Like '%公司%'", {1, 3, 10}},
        {"NOTE Like 'abc%'", {2, 3}},             // Like ignores case
        {"NOTE = 'abc'", {2}},                    // equality does not
        {"NAME Like '100_纯'", {10}},
        {"NAME Like '%'", {1, 2, 3, 10}},
        {"NOTE Is Null", {1}},
        {"NOTE is not null", {2, 3, 10}},
        {"MONEY Is Null Or Not (ID = 1 Or ID = 2)", {3, 10}},
        {"NOT ID = 1 AND NOT ID = 2", {3, 10}},
        {"(CLASSIFY = '地区编码' Or CLASSIFY = '行业分类') And (MONEY > 0)", {1, 10}},
        {"CREATED >= '2024-05-01' And CREATED <= '2024-05-01 23:59:59'", {1, 10}},
        {"BIRTH < '2000-01-01'", {1}},
        {"NOTE = ''", {10}},                      // an empty text is not NULL
        {"NOTE <> 'abc'", {3, 10}},               // NULL compares false
        {"[NAME] = '北京百货'", {3}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(matching(QString::fromUtf8(c.filter)), c.ids) << c.filter;
}

TEST(LocalFilter, ParseErrorsNameThePosition)
{
    // Positions count from 1 and point at the token that cannot be used: in "ID 1" that is the 1,
    // at 4. Where the text ends too early, the position is one past the end: "ID = 1 AND" has 10
    // characters and reports 11.
    const struct { const char *filter; int position; } cases[] = {
        {"NAME = 'unclosed", 8},
        {"NOSUCH = 1", 1},
        {"ID = 1 AND", 11},
        {"ID 1", 4},
        {"(ID = 1", 8},
        {"ID = 1)", 7},
        {"ID = 'abc'", 6},
        {"NAME Is 1", 9},
        {"ID = 1 # 2", 8},
        {"NAME Not = 'x'", 10},
    };
    for (const auto &c : cases) {
        try {
            LocalFilter::parse(QString::fromUtf8(c.filter), kFields);
            ADD_FAILURE() << c.filter << ": accepted";
        } catch (const DataError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("filter error at position %1:").arg(c.position)))
                << c.filter << ": " << e.what();
        }
    }
    // The brackets are never closed, so the text is an error at any depth; the point is that such
    // deep nesting still ends in a DataError and not in a crash.
    EXPECT_THROW(LocalFilter::parse(QStringLiteral("(").repeated(500) + QStringLiteral("ID = 1"), kFields), DataError);
}

TEST(LocalFilter, LikePatterns)
{
    EXPECT_TRUE(likeMatch(u"客户ABC", u"%abc"));
    EXPECT_TRUE(likeMatch(u"", u"%"));
    EXPECT_FALSE(likeMatch(u"", u"_"));
    EXPECT_TRUE(likeMatch(u"aXbXc", u"a%b%c"));
    // A pattern must cover the whole text: after a%c has matched "abc", the d is left over.
    EXPECT_FALSE(likeMatch(u"abcd", u"a%c"));
    // The search has to go on after a partial match: the "si" at index 3 is followed by s, and
    // "sip" is found at index 6.
    EXPECT_TRUE(likeMatch(u"mississippi", u"%sip%"));
}

TEST(LocalFilter, TypedTextInALikePatternMatchesAsItStands)
{
    // In the first three cases the last text would match if the typed character kept its special
    // meaning: % would take the second 0 of 500, _ would take the Z, and a backslash read as an
    // escape would vanish before the t.
    const struct {
        const char16_t *typed;
        const char16_t *matching;
        const char16_t *notMatching;
    } cases[] = {
        {u"50%", u"打折50%以上", u"打折500以上"},
        {u"a_b", u"xa_by", u"xaZby"},
        {u"C:\\temp", u"在C:\\temp下", u"在C:temp下"},
        {u"O'Neil", u"Mr O'Neil", u"Mr ONeil"},
        {u"张三", u"员工张三丰", u"员工张丰"},
    };
    for (const auto &c : cases) {
        // The outer percent signs are joined on after LikeLiteral has run, so they stay wildcards
        // while those in the typed text do not.
        const QString pattern = QLatin1Char('%') + LikeLiteral(QString::fromUtf16(c.typed)) + QLatin1Char('%');
        EXPECT_TRUE(likeMatch(c.matching, pattern)) << pattern.toStdString();
        EXPECT_FALSE(likeMatch(c.notMatching, pattern)) << pattern.toStdString();
        // Through a filter text, the pattern quoted as a literal.
        const LocalFilter filter =
            LocalFilter::parse(QStringLiteral("NAME Like ") + QuotedStr(pattern), {FieldDef{QStringLiteral("NAME"), FieldType::Text, 50, 0}});
        // QuotedStr turns %O'Neil% into '%O''Neil%', and the parser has to undo the doubling. The
        // row holds one value because the filter was parsed against a single field.
        EXPECT_TRUE(filter.matches(Row{QString::fromUtf16(c.matching)})) << pattern.toStdString();
        EXPECT_FALSE(filter.matches(Row{QString::fromUtf16(c.notMatching)})) << pattern.toStdString();
    }
}

} // namespace localfilter_test
