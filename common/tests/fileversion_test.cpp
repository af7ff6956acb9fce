// The version read from a program file: both programs carry the one project version.
#include "common/fileversion.h"
#include "common/version.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <tuple>

namespace fileversion_test {

// Checks GetFileVersion on the running test program, on small files written by hand and on the two
// built programs. The version is found as a stamp in the file's bytes: a prefix, four numbers
// separated by dots and a closing semicolon. The hand-made files live in a temporary directory
// that is removed when its test ends.
TEST(FileVersion, ProgramCarriesProjectVersion)
{
    EXPECT_EQ(zelkor::ProgramVersionText(), QStringLiteral(ZELKOR_VERSION_TEXT));
    int major = -1, minor = -1, release = -1, build = -1;
    ASSERT_TRUE(zelkor::GetFileVersion(QCoreApplication::applicationFilePath(), major, minor, release, build));
    EXPECT_EQ(major, ZELKOR_VERSION_MAJOR);
    EXPECT_EQ(minor, ZELKOR_VERSION_MINOR);
    // The fourth number is read but not compared.
    EXPECT_EQ(release, ZELKOR_VERSION_PATCH);
}

TEST(FileVersion, FilesWithoutStampAnswerFalse)
{
    QTemporaryDir dir;
    // The 17 bytes are two x and the 15 of the prefix; the NUL after them ends it as it would end
    // a bare string constant in a program.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"empty", {}},
        {"prefix only", QByteArray("xxZKRFILEVERSION:", 17) + QByteArray(1, '\0')},
        {"three numbers", "ZKRFILEVERSION:1.2.3;"},
        {"no terminator", "ZKRFILEVERSION:1.2.3.4"},
        {"letters", "ZKRFILEVERSION:1.a.3.4;"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes the buffered bytes before GetFileVersion opens the path itself.
        f.close();
        int a, b, r, d;
        EXPECT_FALSE(zelkor::GetFileVersion(path, a, b, r, d)) << c.name;
    }
    int a, b, r, d;
    EXPECT_FALSE(zelkor::GetFileVersion(dir.filePath(QStringLiteral("missing")), a, b, r, d));
}

TEST(FileVersion, StampAfterDecoyIsFound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prog"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the data holds a NUL, where a constructor without it would stop
    // reading. The first prefix has no numbers, so the search must go on to the second.
    f.write(QByteArray("ZKRFILEVERSION:\0junk ZKRFILEVERSION:7.8.9.10;tail", 48));
    f.close();
    int a = 0, b = 0, r = 0, d = 0;
    ASSERT_TRUE(zelkor::GetFileVersion(path, a, b, r, d));
    EXPECT_EQ(a, 7); EXPECT_EQ(b, 8); EXPECT_EQ(r, 9); EXPECT_EQ(d, 10);
}

} // namespace fileversion_test

namespace fileversion_test {

// The client sends its version text at login and the server compares it with
// its own: both program files must carry the same version.
TEST(FileVersion, ServerAndClientAgree)
{
    // Both programs must already be built into the test program's own directory.
    const QString bin = QCoreApplication::applicationDirPath();
    // The two sets start with different values, so outputs left unset could not compare as equal.
    int sa = -1, sb = -1, sr = -1, sd = -1, ca = -2, cb = -2, cr = -2, cd = -2;
    ASSERT_TRUE(zelkor::GetFileVersion(bin + QStringLiteral("/Corvane"), sa, sb, sr, sd));
    ASSERT_TRUE(zelkor::GetFileVersion(bin + QStringLiteral("/Pellard"), ca, cb, cr, cd));
    EXPECT_EQ(std::make_tuple(sa, sb, sr), std::make_tuple(ca, cb, cr));
    EXPECT_EQ(sa, ZELKOR_VERSION_MAJOR);
}

} // namespace fileversion_test
