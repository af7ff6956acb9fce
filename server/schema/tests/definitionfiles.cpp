// Directive lines start with "-- @"; other "--" lines are comments; everything
// else belongs to the SQL text of the definition begun last.
#include "server/schema/tests/definitionfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace schema_testing {

// {Where} is filled before the parameters, so a declared :NAME inside the WHERE text is replaced
// as well.
QString Definition::statement(const QString &where, const QHash<QString, QString> &values) const
{
    // A definition without SQL reads its whole table: table T with a blank text gives SELECT *
    // FROM T WHERE (1=1).
    QString sql = this->sql.isEmpty() ? QStringLiteral("SELECT * FROM %1 WHERE {Where}").arg(table) : this->sql;
    // Blanks and letter case inside the braces do not matter: {where} and { WHERE } both match.
    static const QRegularExpression macro(QStringLiteral("\\{\\s*where\\s*\\}"), QRegularExpression::CaseInsensitiveOption);
    // The brackets added below keep an Or in the text from reaching past it: X And {Where} with "A
    // Or B" becomes X And (A Or B).
    const QString filled = where.trimmed().isEmpty() ? QStringLiteral("1=1") : where;
    sql.replace(macro, QLatin1Char('(') + filled + QLatin1Char(')'));
    for (const QString &param : params) {
        // The word boundary keeps :USER from matching the start of :USERID.
        const QRegularExpression use(QStringLiteral(":%1\\b").arg(QRegularExpression::escape(param)),
                                     QRegularExpression::CaseInsensitiveOption);
        // The keys of `values` must be upper case; a parameter without a value becomes "?", which
        // can still be prepared.
        sql.replace(use, values.value(param.toUpper(), QStringLiteral("?")));
    }
    return sql;
}

// The reading order fixes the order of definitions() and names(), on which the command test
// relies.
DefinitionFiles::DefinitionFiles(const QString &folder)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // Without this entry a mistyped folder would look like a schema with nothing wrong in it.
    if (files.isEmpty())
        m_problems << QStringLiteral("no definition files in ") + folder;
    for (const QString &file : files)
        readFile(dir.filePath(file));
}

QStringList DefinitionFiles::names(Definition::Kind kind) const
{
    QStringList result;
    for (const Definition &d : m_definitions) {
        if (d.kind == kind)
            result << d.name;
    }
    return result;
}

// The first match wins and letter case is ignored. The pointer leads into this object's own list,
// so it must not outlive the object; it is null when nothing matches.
const Definition *DefinitionFiles::find(Definition::Kind kind, const QString &name) const
{
    for (const Definition &d : m_definitions) {
        if (d.kind == kind && d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

void DefinitionFiles::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problems << QStringLiteral("cannot read ") + path;
        return;
    }
    static const QRegularExpression directive(QStringLiteral("^\\s*--\\s*@(\\w+)\\s*(.*)$"));
    const QString fileName = QFileInfo(path).fileName();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    Definition *current = nullptr;
    for (const QString &raw : lines) {
        // Trimming also removes the carriage return of files with Windows line ends.
        const QString line = raw.trimmed();
        const auto m = directive.match(line);
        if (m.hasMatch()) {
            const QString word = m.captured(1).toLower();
            const QString args = m.captured(2).trimmed();
            const QString first = args.section(QLatin1Char(' '), 0, 0);
            if (word == QStringLiteral("dataset") || word == QStringLiteral("command")
                || word == QStringLiteral("relationship")) {
                Definition d;
                d.kind = word == QStringLiteral("dataset") ? Definition::Dataset
                         : word == QStringLiteral("command") ? Definition::Command
                                                              : Definition::Relationship;
                d.name = first;
                // For "R A(X) -> B(Y)" the name is R and the relation is "A(X) -> B(Y)".
                d.relation = args.section(QLatin1Char(' '), 1).trimmed();
                d.file = fileName;
                m_definitions.append(d);
                // Appending can move the list's elements, so the pointer is taken anew after each
                // append.
                current = &m_definitions.last();
            } else if (!current) {
                m_problems << QStringLiteral("%1: @%2 before any definition").arg(fileName, word);
            } else if (word == QStringLiteral("table")) {
                current->table = first;
            } else if (word == QStringLiteral("generator")) {
                // The second word counts, with a single blank before it: "ID GEN_X" gives GEN_X.
                current->generator = args.section(QLatin1Char(' '), 1, 1);
            } else if (word == QStringLiteral("param")) {
                current->params << first;
            } else if (word == QStringLiteral("in")) {
                current->inputs << args;
            } else if (word == QStringLiteral("out")) {
                current->outputs << args;
            } else if (!QStringList{QStringLiteral("key"), QStringLiteral("announce"),
                                    QStringLiteral("readonly"), QStringLiteral("field"), QStringLiteral("procedure")}
                            .contains(word)) {
                // The words in the list above are accepted but not stored. Any other word is
                // reported, so a misspelt directive cannot pass unnoticed.
                m_problems << QStringLiteral("%1: unknown directive @%2").arg(fileName, word);
            }
            continue;
        }
        if (line.isEmpty() || line.startsWith(QStringLiteral("--")))
            continue;
        if (!current) {
            m_problems << QStringLiteral("%1: SQL outside a definition: %2").arg(fileName, line);
            continue;
        }
        // Lines are joined by one blank, so a "--" remark needs its own line; behind SQL text it
        // would swallow what follows.
        current->sql += (current->sql.isEmpty() ? QString() : QStringLiteral(" ")) + line;
    }
    // A closing semicolon would prevent wrapping the SQL in another SELECT. The loop also revisits
    // definitions of earlier files, whose semicolon is already gone.
    for (Definition &d : m_definitions) {
        if (d.sql.endsWith(QLatin1Char(';')))
            d.sql.chop(1);
    }
}

} // namespace schema_testing
