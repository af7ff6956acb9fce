// Loader and validator of dataset definitions.
#include "platform/data/schemaloader.h"

#include "platform/data/dataerror.h"
#include "platform/data/sqlscanner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace zelkor::data {

namespace {

// Turns annotated SQL text into schema entries. parse walks the lines and gathers each definition
// into a block, which ends at the next header or at the end of the text; finish then builds the
// definition, checks it and adds it to the schema. The helpers report a problem with a line number
// only, and finish adds the file and the definition's name. Relationships may name datasets that
// come later or from another text, so validate has to run after the last parse, as the load
// functions do.
struct Directive {
    QString name;  // lower case
    QString args;
    int line;
};

// One definition as gathered by parse. sqlLines doubles as a state flag: once it is non-empty, the
// SQL text has begun and no further directive is accepted. rawLines holds the header and
// everything after it, comments included, for the stored definition text.
struct Block {
    QString kind;  // dataset, command, relationship
    QString args;
    int line = 0;
    QList<Directive> directives;
    QStringList sqlLines;
    QStringList rawLines;
};

// Deliberately a separate type from DataError: a handler for DataError lets it pass, so an error
// that already knows its line is not wrapped a second time.
class BlockError {
public:
    BlockError(int line, QString message) : line(line), message(std::move(message)) {}
    int line;
    QString message;
};

// Empty parts are dropped, so "A, ,B," gives A and B.
QStringList splitList(const QString &args)
{
    QStringList list;
    for (const QString &part : args.split(QLatin1Char(','))) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            list.append(item);
    }
    return list;
}

bool isIdentifier(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return pattern.match(text).hasMatch();
}

// Hands the text back unchanged, so a directive's argument can be checked and stored in one
// expression.
QString requireIdentifier(const Directive &d, const QString &text)
{
    if (!isIdentifier(text))
        throw BlockError(d.line, QStringLiteral("@%1 expects a name, not \"%2\"").arg(d.name, text));
    return text;
}

// "NAME [type] [= default]"
ParamDef parseParam(const Directive &d)
{
    QString spec = d.args;
    ParamDef param;
    // The first '=' splits the text, so a default may itself contain further '=' signs.
    const int eq = spec.indexOf(QLatin1Char('='));
    QString defaultText;
    if (eq >= 0) {
        defaultText = spec.mid(eq + 1).trimmed();
        spec = spec.left(eq);
        // A quoted default loses its outer quotes and has doubled ones undone: 'it''s' becomes
        // it's. The size test keeps a single quote character from counting as both the opening and
        // the closing one.
        if (defaultText.size() >= 2 && defaultText.startsWith(QLatin1Char('\'')) && defaultText.endsWith(QLatin1Char('\'')))
            defaultText = defaultText.mid(1, defaultText.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    spec = spec.trimmed();
    // Only the first whitespace separates name from type, so the type text may contain spaces of
    // its own.
    const int space = spec.indexOf(QRegularExpression(QStringLiteral("\\s")));
    param.name = requireIdentifier(d, space < 0 ? spec : spec.left(space));
    const QString typeText = space < 0 ? QString() : spec.mid(space + 1).trimmed();
    if (!typeText.isEmpty()) {
        param.type = parseFieldType(typeText);
        if (!param.type)
            throw BlockError(d.line, QStringLiteral("parameter %1 has an unknown type \"%2\"").arg(param.name, typeText));
    }
    // Tests for the '=' and not for text after it: "NAME =" gives an untyped parameter an empty
    // string as default, while a plain "NAME" leaves the default NULL.
    if (eq >= 0) {
        bool ok = true;
        // An untyped parameter keeps the text as it is; ok then stays true because no conversion
        // takes place.
        param.defaultValue = param.type ? convertToFieldType(defaultText, param.type->type, &ok) : QVariant(defaultText);
        if (!ok)
            throw BlockError(d.line, QStringLiteral("parameter %1 has a default that is not a %2")
                                         .arg(param.name, fieldTypeName(param.type->type, param.type->size)));
    }
    return param;
}

// Takes off one closing semicolon. A second one stays in the text and is reported by
// scanStatement.
QString joinSql(const QStringList &lines)
{
    QString sql = lines.join(QLatin1Char('\n')).trimmed();
    if (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql.trimmed();
}

// Scans the statement and refuses what the scanner lets through: a semicolon between statements
// and a macro other than {Where}. Problems are reported at the line passed in, which is the
// definition's header, because the joined SQL no longer maps to file lines.
QList<SqlToken> scanStatement(const QString &sql, int line)
{
    try {
        const QList<SqlToken> tokens = SqlScanner::scan(sql);
        for (const SqlToken &t : tokens) {
            if (t.isSymbol(QLatin1Char(';')))
                throw BlockError(line, QStringLiteral("a second statement follows ';' (one statement per dataset)"));
            if (t.kind == SqlToken::Macro && !SqlScanner::isWhereMacro(t))
                throw BlockError(line, QStringLiteral("unknown macro {%1} (only {Where} exists)").arg(t.text));
        }
        return tokens;
    } catch (const DataError &e) {
        throw BlockError(line, e.message());
    }
}

// Checks both directions: each :name in the statement needs a @param, and each @param must occur
// in the statement. Upper-casing the names makes :id and @param ID the same parameter.
void checkParameters(const DatasetDef &def, const QList<SqlToken> &tokens, int line)
{
    QSet<QString> used;
    for (const SqlToken &t : tokens) {
        if (t.kind != SqlToken::Parameter)
            continue;
        if (!def.param(t.text))
            throw BlockError(line, QStringLiteral("parameter :%1 is not declared with @param").arg(t.text));
        used.insert(t.text.toUpper());
    }
    for (const ParamDef &p : def.params) {
        if (!used.contains(p.name.toUpper()))
            throw BlockError(line, QStringLiteral("parameter %1 is declared but the statement does not use it").arg(p.name));
    }
}

// For a star-only select list any name passes here, so a misspelt field of such a dataset does not
// fail while the schema loads.
bool hasField(const DatasetDef &def, const QString &field)
{
    if (def.shape.starOnly())
        return true;  // fields are known once the statement is prepared
    for (const SelectItem &item : def.shape.items) {
        if (item.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void checkFields(const DatasetDef &def, int line)
{
    QSet<QString> names;
    for (const SelectItem &item : def.shape.items) {
        if (item.star && !def.shape.starOnly())
            throw BlockError(line, QStringLiteral("* is allowed only as the whole select list"));
        if (item.star)
            continue;
        // Fields are looked up by name and the first match wins, so a second field of the same
        // name could never be reached.
        if (names.contains(item.name.toUpper()))
            throw BlockError(line, QStringLiteral("two fields of the select list are named %1").arg(item.name));
        names.insert(item.name.toUpper());
    }
    auto requireField = [&](const QString &field, const char *role) {
        if (!hasField(def, field))
            throw BlockError(line, QStringLiteral("%1 field %2 is not in the select list").arg(QLatin1String(role), field));
    };
    for (const QString &key : def.keyFields) {
        requireField(key, "key");
        // columnOf is also empty when there is no target table or the field is read-only. With an
        // explicit select list, a @key without @table, or a key that is listed under @readonly
        // too, therefore ends here.
        if (!def.shape.starOnly() && def.columnOf(key).isEmpty())
            throw BlockError(line, QStringLiteral("key field %1 is not a column of the target table %2").arg(key, def.table));
    }
    for (const auto &[field, generator] : def.generators) {
        requireField(field, "generator");
        if (!def.shape.starOnly() && def.columnOf(field).isEmpty())
            throw BlockError(line, QStringLiteral("generator field %1 is not a column of the target table %2").arg(field, def.table));
    }
    for (const QString &field : def.readOnlyFields)
        requireField(field, "read-only");
}

// The steps build on each other: directives first, then the SQL text, which may be generated from
// @table, then the select shape, and last the checks that need the parameters and the shape. The
// file name and the definition text are left for finish to set.
DatasetDef buildDataset(const Block &block)
{
    DatasetDef def;
    def.name = block.args;
    def.line = block.line;
    for (const Directive &d : block.directives) {
        if (d.name == QLatin1String("table")) {
            def.table = requireIdentifier(d, d.args);
        } else if (d.name == QLatin1String("key")) {
            // Names are appended, so several @key lines add up to one key. The same holds for
            // @readonly.
            for (const QString &k : splitList(d.args))
                def.keyFields.append(requireIdentifier(d, k));
        } else if (d.name == QLatin1String("generator")) {
            // Splits at any run of whitespace, so the two names may be aligned with several blanks
            // or tabs.
            const QStringList parts = d.args.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (parts.size() != 2)
                throw BlockError(d.line, QStringLiteral("@generator expects FIELD GENERATOR"));
            def.generators.append({requireIdentifier(d, parts[0]), requireIdentifier(d, parts[1])});
        } else if (d.name == QLatin1String("announce")) {
            // @announce NAME reports the change under another name: the table
            // that several datasets write, whose clients keep one stale flag.
            if (!d.args.isEmpty())
                def.announceName = requireIdentifier(d, d.args.trimmed());
            def.announce = true;
        } else if (d.name == QLatin1String("param")) {
            const ParamDef p = parseParam(d);
            // Looks only at the parameters gathered so far, so the error points at the second
            // declaration.
            if (def.param(p.name))
                throw BlockError(d.line, QStringLiteral("parameter %1 is declared twice").arg(p.name));
            def.params.append(p);
        } else if (d.name == QLatin1String("readonly")) {
            for (const QString &f : splitList(d.args))
                def.readOnlyFields.append(requireIdentifier(d, f));
        } else if (d.name == QLatin1String("field")) {
            // Shares the parameter syntax, but a type is mandatory here, and only the name and the
            // type are kept.
            const ParamDef p = parseParam(d);
            if (!p.type)
                throw BlockError(d.line, QStringLiteral("@field expects NAME type"));
            def.typeOverrides.append({p.name, *p.type});
        } else {
            throw BlockError(d.line, QStringLiteral("unknown directive @%1 in a dataset").arg(d.name));
        }
    }
    def.sql = joinSql(block.sqlLines);
    // Without SQL text the statement is made from the table. For @table CLIENT it reads SELECT *
    // FROM CLIENT WHERE {Where}, and it then goes through the same scan and checks as a written
    // one.
    if (def.sql.isEmpty()) {
        if (def.table.isEmpty())
            throw BlockError(block.line, QStringLiteral("no SQL text and no @table"));
        def.kind = DatasetDef::Kind::Generated;
        def.sql = QStringLiteral("SELECT * FROM %1 WHERE {Where}").arg(def.table);
    }
    // A target table makes the dataset savable, and that requires the key fields to be named.
    if (!def.table.isEmpty() && def.keyFields.isEmpty())
        throw BlockError(block.line, QStringLiteral("@table %1 needs @key").arg(def.table));
    const QList<SqlToken> tokens = scanStatement(def.sql, block.line);
    // The analyzer knows no lines, so its error gets the line of the definition's header.
    try {
        def.shape = SelectAnalyzer::analyze(tokens);
    } catch (const DataError &e) {
        throw BlockError(block.line, e.message());
    }
    checkParameters(def, tokens, block.line);
    checkFields(def, block.line);
    return def;
}

CommandDef buildCommand(const Block &block)
{
    CommandDef def;
    def.name = block.args;
    // The command's own name serves as the procedure name until a @procedure directive replaces
    // it.
    def.procedure = block.args;
    def.line = block.line;
    for (const Directive &d : block.directives) {
        if (d.name == QLatin1String("in") || d.name == QLatin1String("out")) {
            const ParamDef p = parseParam(d);
            // Inputs and outputs share one set of names, so an @in and an @out of the same name
            // are refused as well.
            for (const ParamDef &other : def.inputs + def.outputs) {
                if (other.name.compare(p.name, Qt::CaseInsensitive) == 0)
                    throw BlockError(d.line, QStringLiteral("parameter %1 is declared twice").arg(p.name));
            }
            (d.name == QLatin1String("in") ? def.inputs : def.outputs).append(p);
        } else if (d.name == QLatin1String("procedure")) {
            def.procedure = requireIdentifier(d, d.args);
        } else {
            throw BlockError(d.line, QStringLiteral("unknown directive @%1 in a command").arg(d.name));
        }
    }
    // Comment lines and leading blank lines never reach sqlLines, so they are allowed in a
    // command. A lone ";" also counts as empty, since joinSql removes it.
    if (!joinSql(block.sqlLines).isEmpty())
        throw BlockError(block.line, QStringLiteral("a command has no SQL text (it runs its stored procedure)"));
    return def;
}

RelationshipDef buildRelationship(const Block &block)
{
    // For example, "CLIENTORDERS CLIENT(ID) -> ORDERS(CLIENTID)" gives the name CLIENTORDERS, the
    // master CLIENT with ID and the detail ORDERS with CLIENTID. The inside of the parentheses is
    // captured whole and split at commas afterwards.
    static const QRegularExpression pattern(QStringLiteral(
        "^([A-Za-z_$][\\w$]*)\\s+([A-Za-z_$][\\w$]*)\\s*\\(([^)]*)\\)\\s*->\\s*([A-Za-z_$][\\w$]*)\\s*\\(([^)]*)\\)$"));
    const auto m = pattern.match(block.args);
    if (!m.hasMatch())
        throw BlockError(block.line, QStringLiteral("expected NAME MASTER(FIELDS) -> DETAIL(FIELDS)"));
    RelationshipDef def{m.captured(1), m.captured(2), splitList(m.captured(3)), m.captured(4), splitList(m.captured(5)), {}, 0};
    // Comparing the sizes is enough to rule out an empty detail list as well, since the master
    // list is known to be non-empty by then.
    if (def.masterFields.isEmpty() || def.masterFields.size() != def.detailFields.size())
        throw BlockError(block.line, QStringLiteral("the master and detail field lists differ in length"));
    if (!block.directives.isEmpty() || !joinSql(block.sqlLines).isEmpty())
        throw BlockError(block.line, QStringLiteral("a relationship is one line"));
    return def;
}

// Produces messages such as "clients.sql:12: dataset CLIENT: ...". Only the first word of the
// arguments is shown, because a relationship's arguments hold its whole definition. A null block
// leaves the kind and name out.
[[noreturn]] void failAt(const QString &file, int line, const Block *block, const QString &message)
{
    const QString where = block ? QStringLiteral("%1 %2: ").arg(block->kind, block->args.section(QLatin1Char(' '), 0, 0))
                                : QString();
    throw DataError(QStringLiteral("%1:%2: %3%4").arg(file).arg(line).arg(where, message));
}

// Builds one definition and adds it to the schema. A definition that fails is not added, but those
// finished before it stay in the schema.
void finish(const Block &block, const QString &file, Schema *schema)
{
    try {
        if (block.kind == QLatin1String("dataset")) {
            DatasetDef def = buildDataset(block);
            def.definition = block.rawLines.join(QLatin1Char('\n')).trimmed();
            def.file = file;
            schema->add(std::move(def));
        } else if (block.kind == QLatin1String("command")) {
            CommandDef def = buildCommand(block);
            def.definition = block.rawLines.join(QLatin1Char('\n')).trimmed();
            def.file = file;
            schema->add(std::move(def));
        } else {
            RelationshipDef def = buildRelationship(block);
            def.file = file;
            def.line = block.line;
            schema->add(std::move(def));
        }
    } catch (const BlockError &e) {
        failAt(file, e.line, &block, e.message);
    } catch (const DataError &e) {
        // Reached when the schema refuses a name that is already taken; that error has no line of
        // its own, so the header's line is used.
        failAt(file, block.line, &block, e.message());
    }
}

bool isHeader(const QString &directive)
{
    const QString name = directive.toLower();
    return name == QLatin1String("dataset") || name == QLatin1String("command") || name == QLatin1String("relationship");
}

} // namespace

void SchemaLoader::parse(const QString &text, const QString &fileName, Schema *schema)
{
    // Matches "-- @key ID" as the directive "key" with the arguments "ID". An ordinary comment has
    // no @ after the dashes and does not match.
    static const QRegularExpression directivePattern(QStringLiteral("^\\s*--\\s*@(\\w+)\\s*(.*)$"));
    std::optional<Block> block;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines[i];
        const QString trimmed = line.trimmed();
        const auto m = directivePattern.match(line);
        // A header line is left out because it belongs to the next block, whose rawLines start
        // with it.
        if (block && !(m.hasMatch() && isHeader(m.captured(1))))
            block->rawLines.append(line);
        if (m.hasMatch()) {
            const QString name = m.captured(1).toLower();
            const QString args = m.captured(2).trimmed();
            if (isHeader(name)) {
                // A new header is what ends the previous definition, so that one must be finished
                // before the block is replaced.
                if (block)
                    finish(*block, fileName, schema);
                block = Block{name, args, lineNo, {}, {}, {line}};
                const QString first = args.section(QLatin1Char(' '), 0, 0);
                if (!isIdentifier(first))
                    failAt(fileName, lineNo, nullptr, QStringLiteral("@%1 expects a name").arg(name));
                // A relationship is exempt because its field lists follow the name on the same
                // line.
                if (name != QLatin1String("relationship") && first != args)
                    failAt(fileName, lineNo, &*block, QStringLiteral("@%1 takes one name").arg(name));
                continue;
            }
            if (!block)
                failAt(fileName, lineNo, nullptr, QStringLiteral("@%1 before any @dataset, @command or @relationship").arg(name));
            if (!block->sqlLines.isEmpty())
                failAt(fileName, lineNo, &*block, QStringLiteral("@%1 after the SQL text has begun").arg(name));
            block->directives.append({name, args, lineNo});
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))) {
            // Blank lines within the SQL text are kept. One before the text must not be added: it
            // would make sqlLines non-empty, and the directives after it would be refused.
            if (block && !block->sqlLines.isEmpty() && trimmed.isEmpty())
                block->sqlLines.append(QString());
            continue;
        }
        if (!block)
            failAt(fileName, lineNo, nullptr, QStringLiteral("SQL text outside a definition"));
        block->sqlLines.append(line);
    }
    // The last definition has no header after it to finish it.
    if (block)
        finish(*block, fileName, schema);
}

// Checks both ends of each relationship: the dataset must exist and must have the fields named. It
// stops at the first problem found.
void SchemaLoader::validate(const Schema &schema)
{
    for (const RelationshipDef &r : schema.relationships()) {
        const auto check = [&](const QString &datasetName, const QStringList &fields) {
            const DatasetDef *d = schema.dataset(datasetName);
            const QString where = QStringLiteral("%1:%2: relationship %3: ").arg(r.file).arg(r.line).arg(r.name);
            if (!d)
                throw DataError(where + QStringLiteral("unknown dataset %1").arg(datasetName));
            for (const QString &f : fields) {
                if (!hasField(*d, f))
                    throw DataError(where + QStringLiteral("dataset %1 has no field %2").arg(datasetName, f));
            }
        };
        check(r.master, r.masterFields);
        check(r.detail, r.detailFields);
    }
}

Schema SchemaLoader::loadText(const QString &text, const QString &fileName)
{
    Schema schema;
    parse(text, fileName, &schema);
    validate(schema);
    return schema;
}

// All files go into one schema, so a relationship may join datasets of different files, and a name
// used twice is found across files too. Messages carry the bare file name without its folder.
Schema SchemaLoader::loadFiles(const QStringList &paths)
{
    Schema schema;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw DataError(QStringLiteral("cannot read schema file %1").arg(path));
        parse(QString::fromUtf8(file.readAll()), QFileInfo(path).fileName(), &schema);
    }
    validate(schema);
    return schema;
}

// The fixed name order makes the outcome repeatable: of two files defining the same name, the
// later one is reported. A folder without *.sql files gives an empty schema, not an error.
Schema SchemaLoader::loadDirectory(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw DataError(QStringLiteral("schema folder %1 does not exist").arg(folder));
    QStringList paths;
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return loadFiles(paths);
}

} // namespace zelkor::data
