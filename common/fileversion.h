#pragma once
// The version of a program file and the version text both programs show.

#include <QString>

namespace zelkor {

// Reads the version stamp that every program of the system carries (the build's
// project version). False when the file cannot be read or carries no stamp.
bool GetFileVersion(const QString &fileName, int &major, int &minor, int &release, int &build);

// major.minor.release of the running program; "1.0.0" when it carries no stamp.
QString ProgramVersionText();

} // namespace zelkor
