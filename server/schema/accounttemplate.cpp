// Copying the template: the copy is written under a temporary name and renamed
// once complete, so a half-written file never looks like an account database.
#include "server/schema/accounttemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace zelkor::schema {

namespace {

// Returns false in every case, so a check can refuse and leave in one statement; error may be
// null, and the reason is then dropped.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

QString AccountTemplate::pathIn(const QString &homeFolder)
{
    // Only joins the path; whether the template is there is checked when an account is created.
    return QDir(homeFolder).filePath(QStringLiteral("EModel.fmd"));
}

AccountTemplate::AccountTemplate(QString templatePath)
    : m_path(std::move(templatePath))
{
}

bool AccountTemplate::createAccount(const QString &databaseFile, QString *error) const
{
    if (!QFileInfo(m_path).isFile())
        return fail(error, QStringLiteral("账套模板文件不存在：%1").arg(m_path));
    // Trimming serves this test only: a name of blanks is refused, while other names are used
    // exactly as given.
    if (databaseFile.trimmed().isEmpty())
        return fail(error, QStringLiteral("未指定账套数据库文件"));
    const QFileInfo target(databaseFile);
    if (target.exists())
        return fail(error, QStringLiteral("账套数据库文件已存在：%1").arg(databaseFile));
    if (!QDir().mkpath(target.absolutePath()))
        return fail(error, QStringLiteral("无法创建账套文件夹：%1").arg(target.absolutePath()));

    // The temporary name lies in the target's own folder, such as A.fdb.part for A.fdb, so the
    // final rename stays within one folder.
    const QString partial = target.absoluteFilePath() + QStringLiteral(".part");
    // QFile::copy refuses an existing destination, so a leftover from an interrupted run would
    // block this account name.
    QFile::remove(partial);
    QFile source(m_path);
    if (!source.copy(partial)) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("复制账套模板失败：%1").arg(source.errorString()));
    }
    QFile copy(partial);
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                      | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    // Permissions are set before the rename, so the file has its final mode once it appears under
    // its real name.
    if (!copy.setPermissions(mode) || !copy.rename(target.absoluteFilePath())) {
        const QString reason = copy.errorString();
        QFile::remove(partial);
        return fail(error, QStringLiteral("创建账套数据库文件失败：%1").arg(reason));
    }
    return true;
}

} // namespace zelkor::schema
