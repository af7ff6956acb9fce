// {Where} merge, parameter positions and SQL literal helpers.
#include "platform/data/dataerror.h"
#include "platform/data/schema.h"
#include "platform/data/sqltext.h"
#include "platform/data/statementtext.h"

#include <gtest/gtest.h>

namespace statementtext_test {

using zelkor::data::DataError;
using zelkor::data::StatementText;

TEST(WhereMerge, ReplacesEverySpellingOfTheMacro)
{
    // An empty or blank filter becomes 1=1, which keeps the WHERE and any And after it valid. The
    // brackets matter for "A = 1 OR A = 3": without them, And B = 2 would bind to A = 3 alone. A
    // query without the macro comes back unchanged, and a macro inside a string literal is left as
    // text.
    const struct { const char *sql; const char *filter; const char *expected; } cases[] = {
        {"SELECT A FROM T WHERE {Where} ORDER BY A", "A = 1", "SELECT A FROM T WHERE (A = 1) ORDER BY A"},
        {"SELECT A FROM T WHERE {where}", "A = 1", "SELECT A FROM T WHERE (A = 1)"},
        {"SELECT A FROM T WHERE {where } And B = 2", "A = 1", "SELECT A FROM T WHERE (A = 1) And B = 2"},
        {"SELECT A FROM T WHERE {Where}", "", "SELECT A FROM T WHERE (1=1)"},
        {"SELECT A FROM T WHERE {Where}", "   ", "SELECT A FROM T WHERE (1=1)"},
        {"SELECT A FROM T WHERE {Where} And B = 2", "A = 1 OR A = 3", "SELECT A FROM T WHERE (A = 1 OR A = 3) And B = 2"},
        {"SELECT A FROM T", "A = 1", "SELECT A FROM T"},
        {"SELECT '{Where}' X FROM T WHERE {Where}", "A = '{x}'", "SELECT '{Where}' X FROM T WHERE (A = '{x}')"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StatementText::mergeWhere(QString::fromUtf8(c.sql), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.expected)) << c.sql << " / " << c.filter;
    }
}

TEST(WhereMerge, RefusesFilterThatCouldEscapeItsParentheses)
{
    // Counting brackets is not enough: "A = 1) OR (1=1" has as many closing as opening ones, yet
    // its first bracket would close the one put around the filter and leave AND B=1 bound to the
    // second half. A comment would swallow the text that follows, and ? or :B would add a
    // parameter the dataset does not have.
    for (const char *filter : {"A = 1) OR (1=1", "A = 1 --", "A = 1 /* x */", "(A = 1", "A = 1; DELETE FROM T",
                               "A = 'unclosed", "{Where}", "A = ?", "A = :B"}) {
        EXPECT_THROW(StatementText::mergeWhere(QStringLiteral("SELECT A FROM T WHERE {Where} AND B=1"),
                                               QString::fromUtf8(filter)), DataError) << filter;
    }
    // Brackets and dashes inside literals are text, not structure.
    EXPECT_EQ(StatementText::whereClause(QStringLiteral("N = ')--(' And (M = 1)")),
              QStringLiteral("(N = ')--(' And (M = 1))"));
}

TEST(WhereMerge, ParametersBecomePositionalFromTheDatasetTextOnly)
{
    const StatementText st = StatementText::build(
        QStringLiteral("SELECT A FROM T WHERE {Where} And B = :B And C = :c And D = :B"),
        QStringLiteral("N = ':NOTPARAM'"));
    EXPECT_EQ(st.text, QStringLiteral("SELECT A FROM T WHERE (N = ':NOTPARAM') And B = ? And C = ? And D = ?"));
    // One name per question mark, in order, so B is listed twice; the spelling is that of the
    // query, hence the lower-case c. The colon inside the filter's literal yields no parameter.
    EXPECT_EQ(st.parameters, (QStringList{QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("B")}));
}

TEST(WhereMerge, ADatasetKeepsItsTextForReadsWithoutAFilter)
{
    zelkor::data::Schema schema;
    zelkor::data::DatasetDef plain;
    plain.name = QStringLiteral("PLAIN");
    plain.sql = QStringLiteral("SELECT A FROM T WHERE {Where} And B = :B");
    schema.add(plain);
    zelkor::data::DatasetDef broken;
    broken.name = QStringLiteral("BROKEN");
    broken.sql = QStringLiteral("SELECT 'unterminated FROM T WHERE {Where}");
    // The unclosed literal makes build throw, yet adding the same dataset to the schema must
    // succeed and leave its unfiltered text unset.
    EXPECT_THROW(StatementText::build(broken.sql, QString()), DataError);
    schema.add(broken);  // the read reports it, not the schema

    const auto &kept = schema.requireDataset(QStringLiteral("PLAIN")).unfiltered;
    ASSERT_TRUE(kept.has_value());
    // A blank filter and no filter must lead to the same text, so the kept one can serve both.
    EXPECT_EQ(kept->text, StatementText::build(plain.sql, QStringLiteral("  ")).text);
    EXPECT_EQ(kept->text, QStringLiteral("SELECT A FROM T WHERE (1=1) And B = ?"));
    EXPECT_EQ(kept->parameters, QStringList{QStringLiteral("B")});
    EXPECT_FALSE(schema.requireDataset(QStringLiteral("BROKEN")).unfiltered.has_value());
}

TEST(SqlText, QuotesAndDateTimes)
{
    // Each quote is doubled without regard to its neighbours: the three in O'Brien''s become six,
    // plus the outer pair.
    EXPECT_EQ(zelkor::data::QuotedStr(QStringLiteral("O'Brien''s")), QStringLiteral("'O''Brien''''s'"));
    // A null QString is quoted as an empty literal, not as the word NULL.
    EXPECT_EQ(zelkor::data::QuotedStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(zelkor::data::QuotedStr(QStringLiteral("公海客户")), QStringLiteral("'公海客户'"));
    const QDateTime t(QDate(2024, 5, 1), QTime(13, 45, 10));
    EXPECT_EQ(zelkor::data::SqlDateTimeText(t), QStringLiteral("2024-05-01 13:45:10"));
    // SqlDateTime is the text of SqlDateTimeText in quotes, ready to stand in a statement.
    EXPECT_EQ(zelkor::data::SqlDateTime(t), QStringLiteral("'2024-05-01 13:45:10'"));
}

} // namespace statementtext_test
