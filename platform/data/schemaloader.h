#pragma once
// Reads the annotated SQL definitions of datasets, commands and relationships
// (docs/schema-format.md) into a Schema and validates it. Every error names the
// file, the line and the definition.

#include "platform/data/schema.h"

#include <QString>
#include <QStringList>

namespace zelkor::data {

class SchemaLoader {
public:
    // Every *.sql file of the folder, in file-name order.
    static Schema loadDirectory(const QString &folder);
    static Schema loadFiles(const QStringList &paths);
    // One text; fileName only names it in messages.
    static Schema loadText(const QString &text, const QString &fileName);

    // Adds the definitions of one text to a schema under construction; call
    // validate() once all texts are in.
    static void parse(const QString &text, const QString &fileName, Schema *schema);
    static void validate(const Schema &schema);
};

} // namespace zelkor::data
