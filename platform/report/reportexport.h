#pragma once
// Prepared pages out to the printer and to files: PDF (through QPrinter),
// plain text, JPEG and HTML (a file per page: the chosen name for the first
// page, name_2, name_3, ... for the others; the HTML pages link to each
// other) and Excel (one sheet, each text in the cell its position gives).
// Each export answers false with the reason in *error when it cannot write.

#include "platform/report/reportengine.h"

#include <QString>
#include <QStringList>

class QPrinter;

namespace zelkor::report {

// Paints every page onto a printer that is set up (file or device); false
// when the printer cannot be painted on (no such device, a file that cannot
// be written).
bool printPages(const PreparedReport &report, QPrinter &printer);
bool exportPdf(const PreparedReport &report, const QString &path, QString *error);
bool exportText(const PreparedReport &report, const QString &path, QString *error);
bool exportJpeg(const PreparedReport &report, const QString &path, QString *error, QStringList *files = nullptr);
bool exportHtml(const PreparedReport &report, const QString &path, QString *error, QStringList *files = nullptr);
bool exportXlsx(const PreparedReport &report, const QString &path, QString *error);
// The file of page index (from 0) when pages go to one file each.
QString pageFileName(const QString &path, int index);

} // namespace zelkor::report
