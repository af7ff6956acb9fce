// isql-fb is run as a child process on a script file; its output is parsed as
// text, which is all these tests need to look at an account database.
#include "server/schema/tests/testaccount.h"

#include "server/schema/accounttemplate.h"

#include <QFile>
#include <QProcess>

namespace schema_testing {

namespace {

QString quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString trimmedRight(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return line.left(end);
}

} // namespace

TestAccount::TestAccount()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_path = m_dir.filePath(QStringLiteral("account.ydb"));
    zelkor::schema::AccountTemplate source(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE));
    if (!source.createAccount(m_path, &m_error) && m_error.isEmpty())
        m_error = QStringLiteral("account not created");
}

QString TestAccount::runIsql(const QString &script, bool echo) const
{
    const QString file = m_dir.filePath(QStringLiteral("script.sql"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("ERROR: cannot write the script");
    out.write(QStringLiteral("SET NAMES UTF8;\nCONNECT %1 USER 'SYSDBA';\n").arg(quoted(m_path)).toUtf8());
    out.write(script.toUtf8());
    out.close();

    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-i"), file};
    if (echo)
        args.prepend(QStringLiteral("-e"));
    isql.start(QStringLiteral(ZELKOR_ISQL), args);
    if (!isql.waitForFinished(120000))
        return QStringLiteral("ERROR: isql-fb did not finish");
    return QString::fromUtf8(isql.readAllStandardOutput());
}

QString TestAccount::exec(const QString &statements) const
{
    const QString output = runIsql(QStringLiteral("SET BAIL ON;\n") + statements + QStringLiteral("\nCOMMIT;\n"), false);
    return output.trimmed();
}

QStringList TestAccount::rows(const QString &select) const
{
    return scriptRows(select + QStringLiteral(";\n"));
}

QStringList TestAccount::scriptRows(const QString &script) const
{
    const QString output = runIsql(QStringLiteral("SET HEADING OFF;\n") + script, false);
    QStringList result;
    if (output.contains(QStringLiteral("Statement failed")))
        return {QStringLiteral("ERROR: ") + output.trimmed()};
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString row = trimmedRight(line);
        if (!row.isEmpty())
            result << row.trimmed();
    }
    return result;
}

QString TestAccount::value(const QString &select) const
{
    const QStringList r = rows(select);
    return r.isEmpty() ? QString() : r.first();
}

QStringList TestAccount::prepare(const QStringList &statements) const
{
    QString script = QStringLiteral("SET PLANONLY ON;\n");
    for (const QString &s : statements)
        script += s + QStringLiteral(";\n");
    const QStringList lines = runIsql(script, true).split(QLatin1Char('\n'));

    // isql echoes each statement on its own line; what follows until the next
    // echo is that statement's plan or error.
    QStringList errors;
    qsizetype at = 0;
    for (const QString &statement : statements) {
        const QString echoed = statement + QLatin1Char(';');
        while (at < lines.size() && trimmedRight(lines.at(at)) != echoed)
            ++at;
        if (at == lines.size()) {
            errors << QStringLiteral("not echoed by isql-fb: ") + statement;
            at = 0;
            continue;
        }
        QString error;
        for (++at; at < lines.size(); ++at) {
            const QString line = trimmedRight(lines.at(at));
            if (line.endsWith(QLatin1Char(';')) && statements.contains(line.chopped(1)))
                break;
            if (line.startsWith(QStringLiteral("Statement failed")) || !error.isEmpty())
                error += line + QLatin1Char('\n');
        }
        errors << error.trimmed();
    }
    return errors;
}

} // namespace schema_testing
