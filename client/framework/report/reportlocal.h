#pragma once
// This machine's default print template per form number: the data module's
// table dtReportLocal (FORMNO, DEFAULTID), kept in ReportLocal.dat in the home
// folder. It is read once per run, on first use, and written after every
// change of a local default.

#include <QString>

namespace zelkor::client {

QString ReportLocalFile();
// Reads ReportLocal.dat unless it was read in this run. A missing file gives
// an empty table, written at once. A file that cannot be read is kept beside
// as ReportLocal.dat.bad and the table starts empty, with a notice saying so.
void LoadReportLocalDefaults();
// Writes the table to the file (replacing it) when it has rows. Throws when
// the file cannot be written.
void SaveReportLocalDefaults();
// The local default template id of a form number (case-insensitive); 0: none.
int ReportLocalDefaultId(const QString &formNo);
// Updates or appends the form number's row (the form number upper-cased) and writes the file.
void SetReportLocalDefaultId(const QString &formNo, int id);

} // namespace zelkor::client
