// Sheets as tables, and opening a workbook by its kind.
#include "platform/workbook/workbook.h"

#include "platform/workbook/xlsreader.h"
#include "platform/workbook/xlsxreader.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <cmath>

namespace zelkor::workbook {

// Tells workbooks apart by their first bytes and turns raw rows into a typed Sheet. Workbook::open
// passes .xlsx files on as bytes and .xls files as a path. MakeSheet types the columns first,
// because both the key column and the conversion of the records depend on the types.
// ExcelSerialToDateTime counts days from the base date and takes the fraction as time of day, so
// 45356.5 without date1904 is 2024-03-05 12:00; a serial out of range gives an invalid QDateTime.
QDateTime ExcelSerialToDateTime(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)  // up to 9999-12-31
        return {};
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const qint64 days = qint64(std::floor(serial));
    const qint64 ms = qint64(std::llround((serial - double(days)) * 86400000.0));
    return QDateTime(base.addDays(days), QTime(0, 0)).addMSecs(ms);
}

namespace {

QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double number = value.toDouble();
        // The bound keeps the cast within qint64 and sends infinity on to the general format.
        if (std::floor(number) == number && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        // 15 digits hide binary rounding: 0.1 + 0.2 reads 0.3.
        return QString::number(number, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        return time.time() == QTime(0, 0) ? time.date().toString(Qt::ISODate)
                                         : time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

bool isFilled(const QVariant &value)
{
    // An empty string counts as blank, so it cannot turn a number column into Text.
    return value.isValid() && !value.isNull() &&
           !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

Sheet MakeSheet(const QString &name, const RawRows &raw)
{
    Sheet sheet;
    sheet.name = name;
    if (raw.isEmpty())
        return sheet;
    int width = 0;
    // The widest row decides, so cells beyond the headings keep a column, with an empty name.
    for (const QVariantList &row : raw)
        width = std::max(width, int(row.size()));
    for (int c = 0; c < width; ++c)
        sheet.columns << (c < raw[0].size() ? textOf(raw[0][c]).trimmed() : QString());
    for (int c = 0; c < width; ++c) {
        bool numbers = true, dates = true, any = false;
        for (int r = 1; r < raw.size(); ++r) {
            // value() gives an invalid QVariant past the end of a short row, where [] would
            // assert.
            const QVariant value = raw[r].value(c);
            if (!isFilled(value))
                continue;
            any = true;
            numbers = numbers && value.typeId() == QMetaType::Double;
            dates = dates && value.typeId() == QMetaType::QDateTime;
        }
        // A column without filled cells, or with mixed kinds, becomes Text.
        sheet.types << (any && numbers ? ColumnType::Number : any && dates ? ColumnType::Date : ColumnType::Text);
    }
    for (int c = 0; c < width && sheet.keyColumn < 0; ++c) {
        if (sheet.types[c] == ColumnType::Text && !sheet.columns[c].isEmpty())
            sheet.keyColumn = c;
    }
    for (int r = 1; r < raw.size(); ++r) {
        QVariantList record;
        record.reserve(width);
        for (int c = 0; c < width; ++c) {
            const QVariant value = raw[r].value(c);
            if (!isFilled(value))
                record << QVariant();
            else if (sheet.types[c] == ColumnType::Text)
                record << textOf(value);
            else
                record << value;
        }
        sheet.rows << record;
    }
    return sheet;
}

std::unique_ptr<Workbook> Workbook::open(const QString &path, const Limits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("无法打开文件：%1").arg(file.errorString()));
    const QByteArray head = file.read(8);
    static const QByteArray zip("PK\x03\x04", 4);
    static const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith(zip)) {
        // Checked before readAll takes the whole file into memory.
        if (file.size() > limits.maxPartBytes * 4)
            throw WorkbookError(QStringLiteral("Excel文件过大，无法读取。"));
        // Back to the start, as the signature check has consumed eight bytes.
        file.seek(0);
        return openXlsx(file.readAll(), limits);
    }
    file.close();
    if (head == ole)
        return OpenXls(path, limits);
    throw WorkbookError(QStringLiteral("文件不是Excel工作簿（.xls或.xlsx）。"));
}

} // namespace zelkor::workbook
