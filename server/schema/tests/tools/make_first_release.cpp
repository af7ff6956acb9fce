// Build step of the tests: makes the account as the first release (1.117)
// left it, once per build, by running the scripts given in their order (the
// kept copy of that release's scripts, then today's region rows); the
// upgrade tests start from a copy of it.
//   zelkor_make_first_release OUTPUT_FILE SCRIPT...
#include "platform/db/attachment.h"
#include "platform/db/connectionparams.h"
#include "platform/db/scriptrunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: zelkor_make_first_release OUTPUT_FILE SCRIPT...\n");
        return 2;
    }
    const QString target = args.at(1);
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        zelkor::db::Attachment a = zelkor::db::Attachment::create(zelkor::db::ConnectionParams::embedded(partial));
        zelkor::db::ScriptRunner runner(a);
        for (const QString &script : args.mid(2))
            runner.runFile(script);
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
