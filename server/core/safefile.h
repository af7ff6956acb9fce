#pragma once
// SafeFile: how the server writes and sets aside its own files (Corvane.ini,
// AccountSet.xml). A write goes to a temporary file in the same folder, is
// synced and then renamed over the old file, so a crash leaves either the old
// or the new content, never half of one. A file that cannot be read is set
// aside under a ".bad" name and never overwritten.

#include <QByteArray>
#include <QString>

namespace zelkor::server {

class SafeFile
{
public:
    // False (with *error) when any step fails; the old file is then unchanged.
    static bool write(const QString &path, const QByteArray &content, QString *error = nullptr);
    // Renames path to path + ".bad" (".bad2", ".bad3", ... when taken); answers the new name, empty on failure.
    static QString setAside(const QString &path);
};

} // namespace zelkor::server
