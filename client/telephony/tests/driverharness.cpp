/*
 * Runs a PhoneBoxDriver on a simulated phone box, feeds it scripted events and reads back what it
 * left in CALLLOG. The constructor writes the settings and configures the box before it starts the
 * driver, whose clock, lookups and sound output are passed in as functions, so tests control the
 * time and can inspect the collected signals. run() sends one command at a time and pumps after
 * it, so the driver has dealt with a command's events before the next is sent. The box settings
 * are global to the process, and DM must exist before a harness is built.
 */
#include "client/telephony/tests/driverharness.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "platform/data/memtable.h"
#include "platform/phonebox/phonebox_sim.h"

#include <QCoreApplication>
#include <QFile>

namespace zelkor::client::telephonytesting {

DriverHarness::DriverHarness(bool synchronous, int lines, const QString &settings)
    : clock(QDate(2026, 3, 2), QTime(9, 0, 0)), m_store(DM->dtcalllog)
{
    writeSettings(settings);
    phonebox_sim_set_socket_path(nullptr);
    phonebox_sim_set_synchronous(synchronous);
    phonebox_sim_set_line_count(lines);
    // With the manual clock, recordings grow by the seconds given to wait() and not by real time.
    phonebox_sim_set_manual_clock(1);
    phonebox_sim_set_dtmf_echo(1);
    PhoneBoxDriver::Parts parts;
    parts.Now = [this] { return clock; };
    // The driver gets plain pointers to m_device and m_store; both are declared before m_driver
    // and therefore outlive it.
    parts.Device = &m_device;
    parts.CallLog = &m_store;
    parts.LookupCaller = [](const QString &number, CallerInfo &info) { return LookupCaller(number, info); };
    parts.LookupArea = [](const QString &number) { return LookupPhoneArea(number); };
    parts.PlaySound = [this](const QString &file) { sounds << file; };
    parts.OperatorId = [] { return OperData ? OperData->OperID : 0; };
    parts.Home = [] { return ClientHome(); };
    m_driver = std::make_unique<PhoneBoxDriver>(std::move(parts));
    // Connected before StartPhoneBox, so that the statuses raised during the start are collected
    // too.
    QObject::connect(m_driver.get(), &PhoneBoxDriver::StatusText, [this](const QString &text) { statuses << text; });
    QObject::connect(m_driver.get(), &PhoneBoxDriver::Notice, [this](const QString &text) { notices << text; });
    QObject::connect(m_driver.get(), &PhoneBoxDriver::IncomingCall,
                     [this](const QString &number, const QString &name) { incoming << number + QLatin1Char('|') + name; });
    QObject::connect(m_driver.get(), &PhoneBoxDriver::VoltageRead,
                     [this](int step, int value) { voltages.append({step, value}); });
    m_driver->StartPhoneBox();
    pump();
}

DriverHarness::~DriverHarness()
{
    // The driver goes first, while the lists and the clock its functions refer to still exist.
    m_driver.reset();
    phonebox_sim_set_manual_clock(0);
    pump();
}

void DriverHarness::writeSettings(const QString &settings)
{
    QFile file(ClientHome() + QStringLiteral("PhoneBoxParm.ini"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(settings.toUtf8());
}

void DriverHarness::pump()
{
    // The flush has to come before the posted events are sent, or events still held by the box
    // would miss this round.
    phonebox_sim_flush();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

void DriverHarness::wait(int seconds)
{
    // The driver's clock moves first, so events raised while the box advances already see the new
    // time. "wait 75" adds 75 s here and 75000 ms there.
    clock = clock.addSecs(seconds);
    phonebox_sim_advance_clock(int64_t(seconds) * 1000);
    pump();
}

bool DriverHarness::run(const QString &script, QString *failure)
{
    // Since ';' always splits, no command can contain one in its arguments.
    for (const QString &raw : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = true;
        if (words.value(0) == QLatin1String("wait")) {
            wait(words.value(1).toInt());
        } else if (words.value(0) == QLatin1String("dial")) {
            for (const QChar key : words.value(2))
                ok = ok && phonebox_sim_digit(words.value(1).toInt(), key.unicode()) == 0;
        } else if (words.value(0) == QLatin1String("raw")) {
            ok = phonebox_sim_raw_event(words.value(1).toLongLong(), words.value(2).toInt(), words.value(3).toLongLong()) == 0;
        } else {
            char answer[256];
            // Other commands go to the box whole; only the return code counts, the answer text is
            // ignored.
            ok = phonebox_sim_command(line.toUtf8().constData(), answer, sizeof answer) == 0;
        }
        pump();
        if (!ok) {
            if (failure)
                *failure = line;
            return false;
        }
    }
    return true;
}

QStringList CallLogRows()
{
    data::MemTable table;
    // COALESCE is needed because joining a NULL would turn the whole line into NULL. TRIM drops
    // padding that 'talk' may get from the longer 'notalk'.
    const bool read = OpenTableBySQL(QStringLiteral(
        "SELECT CALL_TYPE || '|' || CALL_PHONE || '|' || COALESCE(PHONE_NUM, '') || '|' || COALESCE(TALKTOTAL, '') "
        "|| '|' || COALESCE(RECTOTAL, '') || '|' || COALESCE(LINK_TYPE, '') || '|' || COALESCE(LINKNAME, '') || '|' "
        "|| COALESCE(PHONE_AREA, '') || '|' || TRIM(IIF(TALKBEGIN_TIME IS NULL, 'notalk', 'talk')) || '|' "
        "|| COALESCE(CREATE_USERID, '') AS R FROM CALLLOG ORDER BY ID"), &table);
    QStringList rows;
    if (!read)
        return {QStringLiteral("(unreadable)")};
    for (int i = 0; i < table.rowCount(); ++i)
        rows << table.value(i, 0).toString();
    return rows;
}

// Uses the same order by ID as CallLogRows, so entry i belongs to row i there.
QList<std::pair<QString, QString>> CallLogFiles()
{
    data::MemTable table;
    QList<std::pair<QString, QString>> files;
    if (!OpenTableBySQL(QStringLiteral("SELECT RECFILE_NAME, RECFILE_SIZE FROM CALLLOG ORDER BY ID"), &table))
        return files;
    for (int i = 0; i < table.rowCount(); ++i)
        files.append({table.value(i, 0).toString(), table.value(i, 1).toString()});
    return files;
}

} // namespace zelkor::client::telephonytesting
