// Backup, restore and validation through the service manager.
#include "platform/db/servicemanager.h"

#include "platform/db/fbref.h"
#include "platform/db/fbstatus.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <vector>

namespace zelkor::db {

// The start parameters of one service action.
class ServiceManager::Request
{
public:
    explicit Request(unsigned char action)
    {
        FbStatus st;
        m_builder.reset(FbStatus::util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_START, nullptr, 0));
        st.check(QStringLiteral("准备服务请求"));
        m_builder->insertTag(st.get(), action);
        st.check(QStringLiteral("准备服务请求"));
    }
    void text(unsigned char tag, const QString &value)
    {
        FbStatus st;
        m_builder->insertString(st.get(), tag, value.toUtf8().constData());
        st.check(QStringLiteral("准备服务请求"));
    }
    void number(unsigned char tag, int value)
    {
        FbStatus st;
        m_builder->insertInt(st.get(), tag, value);
        st.check(QStringLiteral("准备服务请求"));
    }
    void tag(unsigned char tag)
    {
        FbStatus st;
        m_builder->insertTag(st.get(), tag);
        st.check(QStringLiteral("准备服务请求"));
    }
    Firebird::IXpbBuilder *builder() const { return m_builder.get(); }

private:
    FbRef<Firebird::IXpbBuilder> m_builder;
};

namespace {

FbRef<Firebird::IService> attachService(const ConnectionParams &server, const QString &purpose)
{
    FbStatus st;
    FbRef<Firebird::IXpbBuilder> spb(
        FbStatus::util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0));
    st.check(purpose);
    if (!server.user.isEmpty())
        spb->insertString(st.get(), isc_spb_user_name, server.user.toUtf8().constData());
    if (!server.password.isEmpty())
        spb->insertString(st.get(), isc_spb_password, server.password.toUtf8().constData());
    if (!server.isRemote())
        spb->insertString(st.get(), isc_spb_config, "Providers=Engine12");
    st.check(purpose);
    FbRef<Firebird::IProvider> provider(FbStatus::master()->getDispatcher());
    const QByteArray name = server.serviceManager().toUtf8();
    FbRef<Firebird::IService> service(provider->attachServiceManager(
        st.get(), name.constData(), spb->getBufferLength(st.get()), spb->getBuffer(st.get())));
    st.check(purpose);
    return service;
}

void detachService(FbRef<Firebird::IService> &service)
{
    FbStatus st;
    service->detach(st.get());
    if (!st.failed())
        service.forget();
}

// One exchange with a running service: takes its next output line and, for a
// service that reads its input from us, hands over the bytes it asked for
// last time (an empty block once the input is at its end) and learns how much
// it wants now.
struct Exchange
{
    QString line;
    bool hasLine = false;
    unsigned wanted = 0;
};

Exchange exchange(Firebird::IService *service, const QString &purpose, QIODevice *input, unsigned toSend)
{
    static const unsigned char withInput[] = {isc_info_svc_stdin, isc_info_svc_line};
    static const unsigned char outputOnly[] = {isc_info_svc_line};
    const unsigned char *receive = input ? withInput : outputOnly;
    const unsigned receiveLength = input ? sizeof withInput : sizeof outputOnly;
    std::vector<unsigned char> send;
    if (input && toSend > 0) {
        const unsigned block = std::min(toSend, 32768u);
        send.resize(3 + block);
        const qint64 got = input->read(reinterpret_cast<char *>(send.data() + 3), qint64(block));
        if (got < 0)
            throw DbError(purpose, QStringLiteral("读取备份文件失败：%1").arg(input->errorString()));
        send.resize(3 + std::size_t(got));
        send[0] = isc_info_svc_line;
        send[1] = static_cast<unsigned char>(got & 0xff);
        send[2] = static_cast<unsigned char>((got >> 8) & 0xff);
    }
    unsigned char buffer[16384];
    FbStatus st;
    service->query(st.get(), unsigned(send.size()), send.empty() ? nullptr : send.data(), receiveLength, receive,
                   sizeof buffer, buffer);
    st.check(purpose);
    Exchange result;
    std::size_t at = 0;
    while (at < sizeof buffer && buffer[at] != isc_info_end) {
        const unsigned char tag = buffer[at++];
        if (tag == isc_info_svc_stdin) {
            if (at + 4 > sizeof buffer)
                break;
            result.wanted = unsigned(buffer[at]) | (unsigned(buffer[at + 1]) << 8) | (unsigned(buffer[at + 2]) << 16)
                | (unsigned(buffer[at + 3]) << 24);
            at += 4;
        } else if (tag == isc_info_svc_line) {
            if (at + 2 > sizeof buffer)
                break;
            const unsigned length = unsigned(buffer[at]) | (unsigned(buffer[at + 1]) << 8);
            at += 2;
            if (at + length > sizeof buffer)
                break;
            if (length > 0) {
                result.line = QString::fromUtf8(reinterpret_cast<const char *>(buffer + at), qsizetype(length));
                result.hasLine = true;
            }
            at += length;
        } else {
            break;  // isc_info_truncated, isc_info_data_not_ready: nothing more in this answer
        }
    }
    return result;
}

// Whether the service still runs: a server may answer an empty line while the
// service is busy (a restore building its indexes), which is not its end.
bool stillRunning(Firebird::IService *service, const QString &purpose)
{
    static const unsigned char ask[] = {isc_info_svc_running};
    unsigned char buffer[32] = {};
    FbStatus st;
    service->query(st.get(), 0, nullptr, sizeof ask, ask, sizeof buffer, buffer);
    // A service that began asking for input since the last exchange refuses a
    // question without room for its request: it runs, and the next exchange
    // learns how much it wants.
    if (st.failed() && st.error(purpose).hasStatusCode(isc_svc_no_stdin))
        return true;
    st.check(purpose);
    if (buffer[0] != isc_info_svc_running)
        return false;
    const unsigned value = unsigned(buffer[1]) | (unsigned(buffer[2]) << 8) | (unsigned(buffer[3]) << 16)
        | (unsigned(buffer[4]) << 24);
    return value != 0;
}

} // namespace

QStringList ServiceManager::run(const QString &purpose, const Request &request, const LineSink &sink,
                                QIODevice *input)
{
    FbRef<Firebird::IService> service = attachService(m_server, purpose);
    {
        FbStatus st;
        Firebird::IXpbBuilder *spb = request.builder();
        service->start(st.get(), spb->getBufferLength(st.get()), spb->getBuffer(st.get()));
        st.check(purpose);
    }
    QStringList lines;
    unsigned wanted = 0;  // what a service reading its input from us asked for
    int askedPastTheEnd = 0;
    for (;;) {
        const bool atEnd = wanted > 0 && input->atEnd();
        const Exchange answer = exchange(service.get(), purpose, input, wanted);
        wanted = answer.wanted;
        if (answer.hasLine) {
            if (sink)
                sink(answer.line);
            lines << answer.line;
            continue;
        }
        // A service still asking after it was told the input ended is
        // given the end again, for a while, then left.
        if (atEnd && wanted > 0 && ++askedPastTheEnd > 500) {
            detachService(service);
            throw DbError(purpose, QStringLiteral("备份文件不完整或已损坏，恢复未完成"));
        }
        if (wanted > 0 && !atEnd)
            continue;
        if (!stillRunning(service.get(), purpose))
            break;
        QThread::msleep(20);
    }
    detachService(service);
    return lines;
}

void ServiceManager::createDatabase(const QString &databasePath, const CreateOptions &options)
{
    Attachment::create(m_server.withPath(databasePath), options).close();
}

namespace {
// gbak reports some failures only in its output ("Backup incomplete" of a cut
// backup file, for one) while the service itself ends normally.
void throwOnReportedErrors(const QString &purpose, const QStringList &lines)
{
    static const QRegularExpression error(QStringLiteral("^(gbak:\\s*)?ERROR:"), QRegularExpression::CaseInsensitiveOption);
    QStringList errors;
    for (const QString &line : lines) {
        if (error.match(line.trimmed()).hasMatch())
            errors << line.trimmed();
    }
    if (!errors.isEmpty())
        throw DbError(purpose, errors.join(QLatin1Char('\n')));
}
} // namespace

QStringList ServiceManager::backup(const QString &databasePath, const QString &backupFile, const LineSink &sink)
{
    Request request(isc_action_svc_backup);
    request.text(isc_spb_dbname, databasePath);
    request.text(isc_spb_bkp_file, backupFile);
    request.tag(isc_spb_verbose);
    const QString purpose = QStringLiteral("备份数据库 %1").arg(databasePath);
    QStringList lines = run(purpose, request, sink);
    throwOnReportedErrors(purpose, lines);
    return lines;
}

QStringList ServiceManager::restore(const QString &backupFile, const QString &databasePath,
                                    const RestoreOptions &options, const LineSink &sink)
{
    const QString purpose = QStringLiteral("恢复数据库 %1").arg(databasePath);
    // The engine reads the backup through the service, from us, never from a
    // file of its own: at a premature end of a file it would ask for the next
    // volume on its process's standard input (a terminal, or a descriptor the
    // process uses for something else) instead of failing.
    QFile input(backupFile);
    if (!input.open(QIODevice::ReadOnly))
        throw DbError(purpose, QStringLiteral("无法打开备份文件%1：%2").arg(backupFile, input.errorString()));
    Request request(isc_action_svc_restore);
    request.text(isc_spb_bkp_file, QStringLiteral("stdin"));
    request.text(isc_spb_dbname, databasePath);
    request.tag(isc_spb_verbose);
    int flags = options.replace ? isc_spb_res_replace : isc_spb_res_create;
    if (options.useAllSpace)
        flags |= isc_spb_res_use_all_space;
    request.number(isc_spb_options, flags);
    if (options.pageSize > 0)
        request.number(isc_spb_res_page_size, options.pageSize);
    if (options.pageBuffers > 0)
        request.number(isc_spb_res_buffers, options.pageBuffers);
    QStringList lines = run(purpose, request, sink, &input);
    throwOnReportedErrors(purpose, lines);
    // A backup file cut short ends the service early and normally, its data
    // half restored: only a restore that reached its last step counts.
    const bool finished = std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.contains(QStringLiteral("finishing, closing, and going home"));
    });
    if (!finished)
        throw DbError(purpose, QStringLiteral("备份文件不完整或已损坏，恢复未完成（最后一步：%1）")
                                   .arg(lines.isEmpty() ? QString() : lines.back().trimmed()));
    return lines;
}

QStringList ServiceManager::validate(const QString &databasePath, const LineSink &sink, int lockTimeoutSeconds)
{
    Request request(isc_action_svc_validate);
    request.text(isc_spb_dbname, databasePath);
    request.number(isc_spb_val_lock_timeout, lockTimeoutSeconds);
    return run(QStringLiteral("校验数据库 %1").arg(databasePath), request, sink);
}

namespace {

// Per table the engine writes "Relation <id> (<name>)", then its findings, then
// "Relation <id> (<name>) : <n> ERRORS found" or "... is ok"; a table it could not
// lock shows "Acquire relation lock failed" before its error count.
struct ValidationScan
{
    bool damaged = false;
    QStringList unchecked;
};

ValidationScan scanValidation(const QStringList &lines)
{
    static const QRegularExpression relationErrors(QStringLiteral("Relation \\d+ \\((.*)\\) : \\d+ ERRORS found"),
                                                   QRegularExpression::CaseInsensitiveOption);
    ValidationScan scan;
    bool lockFailed = false;
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("Acquire relation lock failed"), Qt::CaseInsensitive)) {
            lockFailed = true;
            continue;
        }
        const QRegularExpressionMatch match = relationErrors.match(line);
        if (match.hasMatch()) {
            if (lockFailed)
                scan.unchecked << match.captured(1);
            else
                scan.damaged = true;
            lockFailed = false;
            continue;
        }
        if (line.contains(QStringLiteral("error"), Qt::CaseInsensitive))
            scan.damaged = true;
    }
    return scan;
}

} // namespace

bool ServiceManager::hasValidationErrors(const QStringList &validationOutput)
{
    return scanValidation(validationOutput).damaged;
}

QStringList ServiceManager::uncheckedRelations(const QStringList &validationOutput)
{
    return scanValidation(validationOutput).unchecked;
}

} // namespace zelkor::db
