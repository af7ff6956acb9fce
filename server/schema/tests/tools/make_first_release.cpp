// Build step of the tests: makes the account as the first release (1.117)
// left it, from the kept copy of that release's scripts and today's region
// rows, once per build; the upgrade tests start from a copy of it.
//   zelkor_make_first_release FIXTURE_FOLDER REGION_SQL OUTPUT_FILE
#include "platform/db/attachment.h"
#include "platform/db/connectionparams.h"
#include "platform/db/scriptrunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: zelkor_make_first_release FIXTURE_FOLDER REGION_SQL OUTPUT_FILE\n");
        return 2;
    }
    const QDir fixture(args.at(1));
    const QString target = args.at(3);
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        zelkor::db::Attachment a = zelkor::db::Attachment::create(zelkor::db::ConnectionParams::embedded(partial));
        zelkor::db::ScriptRunner runner(a);
        for (const char *script : {"tables.sql", "generators.sql", "views.sql", "procedures.sql", "seed.sql"})
            runner.runFile(fixture.filePath(QString::fromLatin1(script)));
        runner.runFile(args.at(2));
        a.close();
    } catch (const std::exception &e) {
        QFile::remove(partial);
        std::fprintf(stderr, "zelkor_make_first_release: %s\n", e.what());
        return 1;
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        std::fprintf(stderr, "zelkor_make_first_release: cannot rename %s\n", qPrintable(partial));
        return 1;
    }
    return 0;
}
