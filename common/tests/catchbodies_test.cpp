// Every catch in the tree does something: it handles the failure, logs what
// was caught or returns explicitly. A catch that holds nothing (or only a
// comment) hides a fault from the user and from us.
#include "testing/testpaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace catchbodies_test {

// "file:line: catch (...)" of every catch whose block holds only blanks and comments.
QStringList emptyCatches(const QString &source, const QString &name)
{
    static const QRegularExpression emptyCatch(
        QStringLiteral(R"(catch\s*\(([^)]*)\)\s*\{(?:\s|//[^\n]*\n|/\*.*?\*/)*\})"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList found;
    auto it = emptyCatch.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int line = int(source.left(m.capturedStart()).count(u'\n')) + 1;
        found << QStringLiteral("%1:%2: catch (%3)").arg(name).arg(line).arg(m.captured(1));
    }
    return found;
}

TEST(CatchBodies, TheCheckFindsACatchWithoutAStatement)
{
    struct Case {
        const char *source;
        int found;
    };
    const Case cases[] = {
        {"try { f(); } catch (const E &e) { log(e); }", 0},
        {"try { f(); } catch (...) { return false; }", 0},
        // (split so that this file itself holds no such catch)
        {"try { f(); } catch (...) {" "}", 1},
        {"try { f(); } catch (const E &) {\n    // told already\n}", 1},
        {"try { f(); } catch (const E &) { /* nothing */" " }", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(emptyCatches(QString::fromUtf8(c.source), QStringLiteral("case")).size(), c.found) << c.source;
}

TEST(CatchBodies, NoCatchInTheTreeIsEmpty)
{
    QStringList found;
    int files = 0;
    for (const char *folder : {"bench", "client", "common", "contract", "platform", "server", "testing"}) {
        const QString root = zelkor::testing::sourcePath(QString::fromLatin1(folder));
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            ++files;
            found << emptyCatches(QString::fromUtf8(file.readAll()),
                                  QString::fromLatin1(folder) + file.fileName().mid(root.size()));
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << "catches without a statement:\n" << found.join(u'\n').toStdString();
}

} // namespace catchbodies_test
