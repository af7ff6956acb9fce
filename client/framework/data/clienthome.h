#pragma once
// The client's home folder: where the files "beside the program" live
// (Pellard.ini, PhoneBoxParm.ini, the local data files, the error log). It is
// the executable's folder unless --home names another.

#include <QString>
#include <QStringList>

namespace zelkor::client {

// The home folder with a trailing '/'.
QString ClientHome();
void SetClientHome(const QString &folder);

// Reads --home DIR (or --home=DIR) from the program's arguments; empty when absent.
QString HomeFromArguments(const QStringList &arguments);

} // namespace zelkor::client
