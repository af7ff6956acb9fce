#pragma once
// The benchmarks' server side: an account of the template in a temporary home,
// and the process's resident size.

#include "platform/db/attachment.h"
#include "server/core/accountadministration.h"
#include "server/core/accountdatabase.h"
#include "server/core/servercore.h"
#include "server/core/servicebindings.h"

#include <QDir>
#include <QFile>

#include <fstream>
#include <string>

namespace zelkor::bench {

// The resident size of this process.
inline long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// An account made from the template, named 演示帐套, with `customers` rows in CLIENTINFO.
inline bool prepareAccount(const QString &home, int customers)
{
    QFile::copy(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE), QDir(home).filePath(QStringLiteral("EModel.fmd")));
    server::ServerSettings settings = server::ServerSettings::load(home);
    server::AccountList list = server::AccountList::load(settings.accountListPath);
    server::AccountRegistry registry;
    server::AccountAdministration admin(settings, list, registry);
    QString message;
    if (!admin.createAccount(QStringLiteral("演示帐套"), &message))
        return false;
    db::Attachment a = db::Attachment::open(server::AccountDatabase::paramsFor(settings, list.rows.back().accountFileName));
    db::Transaction t = a.begin();
    db::Statement insert = a.prepare(t, QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CTYPE, "
                                                       "CLIENTSTATE, CREATEUSER, CLIENTDEPT) VALUES (?, ?, ?, ?, 0, '成交客户', 1, 0)"),
                                     QStringLiteral("add customers"));
    for (int i = 1; i <= customers; ++i) {
        insert.params().setValue(0, i);
        insert.params().setValue(1, QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')));
        insert.params().setValue(2, QStringLiteral("客户%1有限公司").arg(i));
        insert.params().setValue(3, QStringLiteral("客户%1").arg(i));
        insert.execute(t);
    }
    t.commit();
    return true;
}

// Binds the services and starts the core on free loopback ports.
inline void startOnLoopback(server::ServerCore &core)
{
    server::bindServices(core);
    server::StartOptions options;
    options.listenAddress = QStringLiteral("127.0.0.1");
    options.tcpPort = 0;
    options.webPort = 0;
    core.start(options);
}

} // namespace zelkor::bench
