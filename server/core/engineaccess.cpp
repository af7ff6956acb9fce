// Who the database engine runs as, the folders made for it, and what mends its access.
#include "server/core/engineaccess.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>

#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace zelkor::server {

namespace {

// Both userName() and give() take the login from here, so the folders handed over and the chown
// commands shown to the operator name the same user.
const QString kServerUser = QStringLiteral("firebird");

// A user as the file system sees him: his id and every group he is in.
struct Person {
    uid_t uid = 0;
    gid_t gid = 0;
    // Name of the primary group, used after the colon in the suggested chown commands.
    QString group;
    // Holds the primary group as well as the supplementary ones, because getgrouplist() adds the
    // gid it is given. allows() can therefore search this one list.
    std::vector<gid_t> groups;
};

// Looks the login up in the user database. An unknown login gives nullopt, on which give() changes
// nothing and the two mendsTo methods return no commands.
std::optional<Person> personNamed(const QString &name)
{
    const QByteArray login = name.toLocal8Bit();
    const passwd *pw = ::getpwnam(login.constData());
    if (!pw)
        return std::nullopt;
    Person p;
    p.uid = pw->pw_uid;
    p.gid = pw->pw_gid;
    // A primary gid without a group entry falls back to the login name.
    const group *g = ::getgrgid(pw->pw_gid);
    p.group = g ? QString::fromLocal8Bit(g->gr_name) : name;
    int count = 32;
    p.groups.resize(std::size_t(count));
    // getgrouplist() returns -1 when the array is too small and sets count to the size needed. For
    // a user in 40 groups the first call fails with count 40, the array grows from 32 to 40 and
    // the second call fills it.
    if (::getgrouplist(login.constData(), pw->pw_gid, p.groups.data(), &count) < 0) {
        p.groups.resize(std::size_t(count));
        ::getgrouplist(login.constData(), pw->pw_gid, p.groups.data(), &count);
    }
    // Cuts the unused tail off. For a user in 3 groups the other 29 entries are zeros, and leaving
    // them would make him look like a member of group 0.
    p.groups.resize(std::size_t(std::max(count, 0)));
    return p;
}

// Whether the person has all of `bits` (4 read, 2 write, 1 search) on the path,
// by its owner, group and mode (access control lists are not looked at).
bool allows(const QString &path, const Person &p, int bits)
{
    // stat() follows symbolic links, so the target's mode counts. A path that is missing or cannot
    // be reached is answered as not allowed.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (p.uid == 0)
        return true;
    // Exactly one class of bits applies, as in the kernel: owner before group before others, never
    // combined. With mode 0640 a group member gets 4, so asking for 4 | 2 fails, although the
    // owner's 6 would pass.
    int mode = int(st.st_mode) & 7;
    if (st.st_uid == p.uid)
        mode = (int(st.st_mode) >> 6) & 7;
    else if (std::find(p.groups.begin(), p.groups.end(), st.st_gid) != p.groups.end())
        mode = (int(st.st_mode) >> 3) & 7;
    return (mode & bits) == bits;
}

QString shellQuoted(const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString quoted = path;
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A folder of the system or of a person: the root, every folder right under
// it (/root, /home, /srv, /etc …) and every user's home. Handing one to the
// engine's user, or opening it to everybody, would weaken the whole machine
// for one file, so no mend ever names one.
bool isGuarded(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // The parent of /srv is /, so /srv is guarded here. The parent of /srv/data is /srv, so that
    // folder is guarded only if it is somebody's home.
    if (clean == QStringLiteral("/") || QFileInfo(clean).absolutePath() == QStringLiteral("/"))
        return true;
    static std::mutex users;  // the user database is read through one shared cursor
    std::lock_guard lock(users);
    const QByteArray wanted = QFile::encodeName(clean);
    bool guarded = false;
    ::setpwent();
    // A match leaves by break instead of return, so that endpwent() still closes the user
    // database.
    while (const passwd *pw = ::getpwent()) {
        if (pw->pw_dir && wanted == QByteArray(pw->pw_dir)) {
            guarded = true;
            break;
        }
    }
    ::endpwent();
    return guarded;
}

// "chmod a+x" for every folder above `path` that the person cannot pass through.
QStringList passages(const QString &path, const Person &p, QString *guarded)
{
    QStringList mends;
    QStringList above;
    // Climbs until a folder is its own parent, which is the root. Prepending puts the outermost
    // first: /srv/db/a.fdb gives /, /srv, /srv/db, and the commands come out in that order.
    for (QString level = QFileInfo(path).absolutePath();;) {
        above.prepend(level);
        const QString parent = QFileInfo(level).absolutePath();
        if (parent == level)
            break;
        level = parent;
    }
    for (const QString &folder : above) {
        // Passing through a folder needs only the search bit, so a folder that cannot be listed is
        // still no obstacle.
        if (allows(folder, p, 1))
            continue;
        // Only the outermost guarded folder is recorded. The commands are still collected, and the
        // callers drop them all once this is set.
        if (isGuarded(folder) && guarded->isEmpty())
            *guarded = folder;
        mends << QStringLiteral("chmod a+x ") + shellQuoted(folder);
    }
    return mends;
}

} // namespace

bool EngineAccess::isLocalDbServer(const QString &dbServer)
{
    QString host = dbServer.trimmed();
    if (host.isEmpty() || host == QStringLiteral(".") || host.compare(QStringLiteral("(local)"), Qt::CaseInsensitive) == 0
        || host.startsWith(QStringLiteral(".\\")))
        return true;
    // "localhost/3050" becomes "localhost". A slash in first position is left alone, so the host
    // never becomes empty here.
    const int slash = host.indexOf(QLatin1Char('/'));  // host/port
    if (slash > 0)
        host = host.left(slash);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
        || host.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses literal addresses only and does no name lookup, so any other host name
    // counts as remote.
    const QHostAddress address(host);
    if (address.isNull())
        return false;
    if (address.isLoopback())  // the whole 127.0.0.0/8 (Debian's host name is 127.0.1.1)
        return true;
    for (const QHostAddress &own : QNetworkInterface::allAddresses()) {
        if (own.isEqual(address))
            return true;
    }
    return false;
}

// An empty setting means the embedded engine. isLocalDbServer() calls that local too, so it is
// excluded here, and give() then changes no owner.
bool EngineAccess::isLocalServer() const
{
    return !m_settings.dbServer.trimmed().isEmpty() && isLocalDbServer(m_settings.dbServer);
}

QString EngineAccess::userName() const
{
    if (m_settings.dbServer.trimmed().isEmpty()) {
        // The effective user decides, since file access is checked against it. Without a passwd
        // entry the number stands in for the name.
        const passwd *pw = ::getpwuid(::geteuid());
        return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
    }
    return isLocalServer() ? kServerUser : QString();
}

void EngineAccess::give(const QString &path) const
{
    if (path.isEmpty() || !isLocalServer() || ::geteuid() != 0)
        return;
    const std::optional<Person> p = personNamed(kServerUser);
    if (!p)
        return;
    // The result is deliberately dropped: a failed chown leaves the owner as it was, and
    // makeFolder() still reports whether the folder exists.
    [[maybe_unused]] const int rc = ::chown(QFile::encodeName(path).constData(), p->uid, p->gid);
}

bool EngineAccess::makeFolder(const QString &folder, bool parents) const
{
    QStringList missing;
    // Collects the missing levels, outermost first, since mkdir makes one level at a time. With
    // only /srv present, /srv/a/b gives /srv/a and then /srv/a/b. Without `parents` only the last
    // level is tried.
    for (QString level = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo::exists(level);) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).absolutePath();
        if (!parents || parent == level)
            break;
        level = parent;
    }
    for (const QString &level : missing) {
        // A failed mkdir is accepted if the folder is there by now, for instance because another
        // process made it in between.
        if (!QDir().mkdir(level) && !QFileInfo(level).isDir())
            return false;
        give(level);
    }
    // An existing file of that name leaves nothing missing above, so this check is what answers
    // false for it.
    return QFileInfo(folder).isDir();
}

QStringList EngineAccess::mendsToOpen(const QString &file, QString *guarded) const
{
    const QString user = userName();
    const std::optional<Person> p = user.isEmpty() ? std::nullopt : personNamed(user);
    if (!p || !QFileInfo(file).isFile())
        return {};
    QString kept;
    QStringList mends = passages(file, *p, &kept);
    // The file itself needs read and write (6), while the folders above it need only search.
    if (!allows(file, *p, 4 | 2))
        mends << QStringLiteral("chown %1:%2 %3").arg(user, p->group, shellQuoted(QFileInfo(file).absoluteFilePath()));
    // One guarded folder empties the whole list, as the remaining commands alone would not open
    // the file. With /root closed to the user, /root/db/a.fdb returns nothing and *guarded is
    // /root.
    if (!kept.isEmpty()) {
        if (guarded)
            *guarded = kept;
        return {};
    }
    return mends;
}

QStringList EngineAccess::mendsToWrite(const QString &folder, QString *guarded) const
{
    const QString user = userName();
    const std::optional<Person> p = user.isEmpty() ? std::nullopt : personNamed(user);
    if (!p || !QFileInfo(folder).isDir())
        return {};
    const QString path = QDir(folder).absolutePath();
    QString kept;
    QStringList mends = passages(path, *p, &kept);
    // Creating and removing entries takes write and search (3) on the folder; reading it is not
    // required.
    if (!allows(path, *p, 2 | 1)) {
        // Here the folder itself would change owner, so it is checked too. A guarded folder
        // already found above it takes precedence.
        if (kept.isEmpty() && isGuarded(path))
            kept = path;
        mends << QStringLiteral("chown %1:%2 %3").arg(user, p->group, shellQuoted(path));
    }
    if (!kept.isEmpty()) {
        if (guarded)
            *guarded = kept;
        return {};
    }
    return mends;
}

QString EngineAccess::who() const
{
    // Both results are openings that the caller completes. The second, for a server on another
    // machine, is reached only through writeHint(), because openHint() returns empty in that case.
    const QString user = userName();
    if (!user.isEmpty())
        return QStringLiteral("数据库引擎以用户%1的身份运行，").arg(user);
    return QStringLiteral("数据库服务器%1上运行Firebird的用户").arg(m_settings.dbServer.trimmed());
}

QString EngineAccess::commands(const QStringList &mends) const
{
    return mends.isEmpty() ? QString()
                           : QStringLiteral("请以root身份执行：\r\n") + mends.join(QStringLiteral("\r\n"));
}

QString EngineAccess::guardedText(const QString &guarded) const
{
    // Without a configured backup path, the DBBackup folder under the home folder is named as the
    // example.
    const QString backups = m_settings.backupPath.trimmed().isEmpty()
                                ? QDir(m_settings.homeFolder).filePath(QStringLiteral("DBBackup"))
                                : m_settings.backupPath.trimmed();
    return QStringLiteral("目录%1属于系统或某个用户，不宜交给数据库引擎的用户。请把文件放在应用服务器为数据库引擎建立的目录中"
                          "（如备份目录%2），或另建一个目录交给该用户。")
        .arg(guarded, backups);
}

QString EngineAccess::openHint(const QString &file) const
{
    QString guarded;
    const QStringList mends = mendsToOpen(file, &guarded);
    if (!guarded.isEmpty())
        return who() + QStringLiteral("该用户必须能读写此文件。") + guardedText(guarded);
    // No commands means that the user can already open the file, or that nothing can be told here.
    // The empty text lets withHint() choose its general wording.
    if (mends.isEmpty())
        return {};
    return who() + QStringLiteral("该用户必须能读写此文件。") + commands(mends);
}

QString EngineAccess::writeHint(const QString &folder) const
{
    // On another machine the folder cannot be examined, so only the requirement is stated, without
    // commands.
    if (userName().isEmpty())
        return who() + QStringLiteral("必须能在此目录中创建文件。");
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("目录%1不存在。").arg(folder);
    QString guarded;
    const QStringList mends = mendsToWrite(folder, &guarded);
    if (!guarded.isEmpty())
        return who() + QStringLiteral("该用户必须能在此目录中创建文件。") + guardedText(guarded);
    if (mends.isEmpty())
        return {};
    return who() + QStringLiteral("该用户必须能在此目录中创建文件。") + commands(mends);
}

} // namespace zelkor::server
