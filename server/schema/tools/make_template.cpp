// Build step: makes the template account database from the SQL sources.
//   zelkor_make_template SQL_FOLDER OUTPUT_FILE
#include "server/schema/templatebuilder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zelkor_make_template SQL_FOLDER OUTPUT_FILE\n");
        return 2;
    }
    QString error;
    if (!zelkor::schema::TemplateBuilder::build(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "zelkor_make_template: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
