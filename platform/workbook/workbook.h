#pragma once
// Reading the sheets of an Excel workbook: ".xls" (BIFF, through freexl)
// and ".xlsx" (Office Open XML, through libzip and QXmlStreamReader). The
// kind is told by the file's first bytes, not by its name.
//
// A sheet is read as a table: its first row holds the column names, every
// further row is a record. A column whose filled cells are all numbers is a
// number column, one whose filled cells are all dates a date column, any
// other a text column (numbers and dates then read as their text). The key
// column is the first text column with a name that is not blank.
//
// Everything read is bounded: the inflated size of one part of an ".xlsx",
// the number of cells and of columns. A workbook that is encrypted,
// truncated, not a workbook at all, or over a bound fails with a
// WorkbookError whose text says why in the user's words; it never crashes
// or hangs.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace zelkor::workbook {

class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

struct Limits {
    qint64 maxPartBytes = 64 * 1024 * 1024;  // one inflated part of an .xlsx
    qint64 maxCells = 2'000'000;
    int maxColumns = 16384;
};

enum class ColumnType { Text, Number, Date };

struct Sheet {
    QString name;
    QStringList columns;        // from the first row; blank names stay blank
    QList<ColumnType> types;    // one per column
    QList<QVariantList> rows;   // per record one value per column: QString, double, QDateTime or null
    int keyColumn = -1;         // the first named text column, -1 when there is none
};

// The cells of a sheet as read, before typing: a row per sheet row, values
// QString, double, bool, QDateTime or null (empty, error).
using RawRows = QList<QVariantList>;

// Turns raw rows into a sheet: names, column types, records.
Sheet MakeSheet(const QString &name, const RawRows &raw);

class Workbook
{
public:
    virtual ~Workbook() = default;
    virtual QStringList sheetNames() const = 0;
    // Throws WorkbookError for an unknown sheet or a sheet that cannot be read.
    virtual Sheet sheet(const QString &name) const = 0;

    // Opens the file as the kind its bytes say.
    static std::unique_ptr<Workbook> open(const QString &path, const Limits &limits = {});
    // An .xlsx from memory (what the fuzz target feeds).
    static std::unique_ptr<Workbook> openXlsx(const QByteArray &bytes, const Limits &limits = {});
};

// The date of an Excel serial day number (1900 date system unless date1904).
QDateTime ExcelSerialToDateTime(double serial, bool date1904 = false);

} // namespace zelkor::workbook
