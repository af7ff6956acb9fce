// Build step of the tests: the account files they start from, made once per
// build beside the template.
//   zelkor_make_test_accounts template TEMPLATE OUTPUT_FILE
//     a copy of the template whose pages are not written through at each
//     commit: the accounts the tests make from it;
//   zelkor_make_test_accounts first-release FIXTURE_FOLDER REGION_SQL OUTPUT_FILE
//     the account as the first release (1.117) left it, from the kept copy of
//     that release's scripts and today's region rows, written the same way.
//
// Writes reach the system's cache at each commit either way, so a test that
// kills a server still finds every committed row; only a crash of the machine
// could lose them, which no test makes. The shipped template keeps forced
// writes (a test of the template says so).
#include "platform/db/attachment.h"
#include "platform/db/connectionparams.h"
#include "platform/db/scriptrunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <firebird/Interface.h>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

// Turns off forced writes of the embedded database at `file`.
void writeThroughCacheOnly(const QString &file)
{
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    Firebird::IStatus *status = master->getStatus();
    Firebird::CheckStatusWrapper st(status);
    Firebird::IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    Firebird::IProvider *provider = master->getDispatcher();
    const QByteArray path = QFile::encodeName(file);
    Firebird::IAttachment *attachment = nullptr;
    if (!(st.getState() & Firebird::IStatus::STATE_ERRORS))
        attachment = provider->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    if (attachment)
        attachment->detach(&st);
    char message[1024] = {};
    const bool failed = st.getState() & Firebird::IStatus::STATE_ERRORS;
    if (failed)
        master->getUtilInterface()->formatStatus(message, sizeof message, &st);
    if (attachment && failed)
        attachment->release();
    provider->release();
    dpb->dispose();
    status->dispose();
    if (failed)
        throw std::runtime_error(message);
}

void makeFirstRelease(const QDir &fixture, const QString &regions, const QString &file)
{
    zelkor::db::Attachment a = zelkor::db::Attachment::create(zelkor::db::ConnectionParams::embedded(file));
    zelkor::db::ScriptRunner runner(a);
    for (const char *script : {"tables.sql", "generators.sql", "views.sql", "procedures.sql", "seed.sql"})
        runner.runFile(fixture.filePath(QString::fromLatin1(script)));
    runner.runFile(regions);
    a.close();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool templ = args.size() == 4 && args.at(1) == QStringLiteral("template");
    const bool firstRelease = args.size() == 5 && args.at(1) == QStringLiteral("first-release");
    if (!templ && !firstRelease) {
        std::fprintf(stderr, "usage: zelkor_make_test_accounts template TEMPLATE OUTPUT_FILE\n"
                             "       zelkor_make_test_accounts first-release FIXTURE_FOLDER REGION_SQL OUTPUT_FILE\n");
        return 2;
    }
    const QString target = args.last();
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        if (templ) {
            if (!QFile::copy(args.at(2), partial))
                throw std::runtime_error("cannot copy " + args.at(2).toStdString());
            QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther);
        } else {
            makeFirstRelease(QDir(args.at(2)), args.at(3), partial);
        }
        writeThroughCacheOnly(partial);
    } catch (const std::exception &e) {
        QFile::remove(partial);
        std::fprintf(stderr, "zelkor_make_test_accounts: %s\n", e.what());
        return 1;
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        std::fprintf(stderr, "zelkor_make_test_accounts: cannot rename %s\n", qPrintable(partial));
        return 1;
    }
    return 0;
}
