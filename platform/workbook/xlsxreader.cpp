// The .xlsx reader.
#include "platform/workbook/xlsxreader.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace zelkor::workbook {

namespace {

// Reads an .xlsx held in memory: the constructor opens the zip and loads what concerns the whole
// workbook, namely the sheet names with their part paths, the shared strings and which cell styles
// show dates. Cells are read when sheet() is called: readSheet walks the sheet's XML, cellValue
// turns a cell into a value with the strings and styles loaded before, and MakeSheet types the
// rows. All parts are fetched through part(), which refuses encrypted and oversized ones. Failures
// are thrown as WorkbookError.
struct ZipCloser {
    // zip_discard frees the archive without writing anything back, which fits an archive opened
    // read-only.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

const QString kXlsxBroken = QStringLiteral("Excel文件已损坏或不是有效的.xlsx工作簿。");

// The built-in number formats that show dates or times.
bool isDateFormatId(int id)
{
    // Ranges 27 to 36 and 50 to 58 are the date formats of East Asian locales. Format 14 is a
    // date; 0 (General) and 49 (text) are not.
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// A custom format shows a date when it has date or time letters outside quotes and brackets.
bool isDateFormatCode(const QString &code)
{
    // "yyyy-mm-dd" is a date at its first y. In "[Red]0.00" the d is inside brackets, so it is
    // none; in "[h]:mm" the h is passed over and the m decides.
    bool quoted = false, bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        // A backslash makes the next character literal, so the d in "0\d" does not count.
        if (ch == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            bracket = true;
        else if (!quoted && ch == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("dmyhsDMYHS").contains(ch))
            return true;
    }
    return false;
}

// "BC12" → column 54 (0-based); -1 when the reference has no letters or too many.
int columnOfReference(QStringView ref)
{
    // Base 26 with digits 1 to 26 and no zero: B gives 2, C gives 2 * 26 + 3 = 55, less 1 is 54. Z
    // is 25 and AA is 26.
    int column = 0, letters = 0;
    for (QChar ch : ref) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) {
            column = column * 26 + (ch.unicode() - 'A' + 1);
            // Three letters are enough for Excel's last column, XFD; the stop also keeps a long
            // run of letters from overflowing the int.
            if (++letters > 3)
                return -1;
        } else {
            break;
        }
    }
    return letters ? column - 1 : -1;
}

// Characters XML cannot carry are written as _xHHHH_ (a carriage return as _x000D_).
QString decodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    // The end of the last escape copied. The output is not scanned again, so "_x005F_x000D_"
    // becomes the literal text "_x000D_" and not a carriage return.
    qsizetype at = 0;
    auto matches = escape.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        out += text.mid(at, match.capturedStart() - at);
        out += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        at = match.capturedEnd();
    }
    return out + text.mid(at);
}

class XlsxWorkbook : public Workbook
{
public:
    XlsxWorkbook(const QByteArray &bytes, const Limits &limits) : m_bytes(bytes), m_limits(limits)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer. It is not copied either, so m_bytes must stay
        // unchanged for as long as the archive is open.
        zip_source_t *source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
        if (!source)
            throw WorkbookError(kXlsxBroken);
        zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_error_fini(&error);
        if (!archive) {
            // Only a successful open takes over the source; after a failed one it still belongs to
            // this code.
            zip_source_free(source);
            throw WorkbookError(kXlsxBroken);
        }
        // The archive goes into m_zip before the readers run: part() reads from it, and a throw
        // from a reader then still releases it.
        m_zip.reset(archive);
        readWorkbook();
        readSharedStrings();
        readStyles();
    }

    QStringList sheetNames() const override { return m_names; }

    Sheet sheet(const QString &name) const override
    {
        const int index = m_names.indexOf(name);
        if (index < 0)
            throw WorkbookError(QStringLiteral("工作表[%1]不存在。").arg(name));
        return MakeSheet(name, readSheet(m_targets[index]));
    }

private:
    // The inflated bytes of one part. A missing part fails when it is required and otherwise reads
    // as empty bytes, which the callers parse into no entries.
    QByteArray part(const QString &path, bool required) const
    {
        const QByteArray name = path.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_zip.get(), name.constData(), 0, &stat) != 0) {
            if (required)
                throw WorkbookError(kXlsxBroken);
            return {};
        }
        // Checked before zip_fopen, so the user is told about the password and not that the file
        // is broken.
        if (stat.encryption_method != ZIP_EM_NONE)
            throw WorkbookError(QStringLiteral("Excel文件已加密，请先取消密码保护再导入。"));
        // A part that states too large a size is refused before anything is inflated.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(m_limits.maxPartBytes))
            throw WorkbookError(QStringLiteral("Excel文件内容过大，无法读取。"));
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(m_zip.get(), name.constData(), 0));
        if (!file)
            throw WorkbookError(kXlsxBroken);
        QByteArray data;
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
            if (got < 0)
                throw WorkbookError(kXlsxBroken);
            if (got == 0)
                break;
            // The stated size may lie: the bound holds for what is inflated.
            if (data.size() + got > m_limits.maxPartBytes)
                throw WorkbookError(QStringLiteral("Excel文件内容过大，无法读取。"));
            data.append(buffer, int(got));
        }
        return data;
    }

    static void failOnXmlError(const QXmlStreamReader &xml)
    {
        // A document that ends too early also counts as an error here, so a truncated part fails
        // instead of giving half its content.
        if (xml.hasError())
            throw WorkbookError(kXlsxBroken);
    }

    void readWorkbook()
    {
        // Encrypted workbooks are OLE files with an EncryptionInfo stream, not zip files; a zip
        // without the workbook part is no workbook.
        QHash<QString, QString> targets;
        {
            // The relationships come first: a sheet in workbook.xml names only a relationship id,
            // and this table gives the part behind it.
            QXmlStreamReader xml(part(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
                    QString target = xml.attributes().value(QLatin1String("Target")).toString();
                    // A target with a leading slash counts from the root of the package, any other
                    // from xl/: "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both give
                    // "xl/worksheets/sheet1.xml".
                    target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                    targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
                }
            }
            failOnXmlError(xml);
        }
        QXmlStreamReader xml(part(QStringLiteral("xl/workbook.xml"), true));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto flag = xml.attributes().value(QLatin1String("date1904"));
                m_date1904 = flag == QLatin1String("1") || flag == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                const auto attributes = xml.attributes();
                QString id;
                // The id attribute carries a namespace prefix (usually r:id). Comparing the local
                // name finds it under any prefix and does not confuse it with sheetId.
                for (const auto &attribute : attributes) {
                    if (attribute.name() == QLatin1String("id"))
                        id = attribute.value().toString();
                }
                const QString target = targets.value(id);
                // A sheet without a known part is left out, as are those after the first 1000.
                // Names and targets are appended together, because sheet() uses the index of one
                // in the other.
                if (target.isEmpty() || m_names.size() >= 1000)
                    continue;
                m_names << attributes.value(QLatin1String("name")).toString();
                m_targets << target;
            }
        }
        failOnXmlError(xml);
        if (m_names.isEmpty())
            throw WorkbookError(QStringLiteral("Excel文件中没有工作表。"));
    }

    // The text of an <si> or <is>: its <t> elements, run by run.
    static QString richText(QXmlStreamReader &xml)
    {
        // Called with the reader on the opening tag; its name is kept because the reader moves on,
        // and the matching end tag stops the loop.
        const QString end = xml.name().toString();
        QString text;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.isStartElement() && (xml.name() == QLatin1String("rPh")))
                xml.skipCurrentElement();  // phonetic guides are no part of the text
            else if (xml.isEndElement() && xml.name() == end)
                break;
        }
        return decodeEscapes(text);
    }

    void readSharedStrings()
    {
        QXmlStreamReader xml(part(QStringLiteral("xl/sharedStrings.xml"), false));
        qint64 total = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                // Cells refer to a string by its position, so an empty <si> must be appended too.
                m_strings << richText(xml);
                // Counts characters over all strings, so many entries together are bounded as well
                // as their number.
                total += m_strings.last().size();
                if (m_strings.size() > m_limits.maxCells || total > m_limits.maxPartBytes)
                    throw WorkbookError(QStringLiteral("Excel文件内容过大，无法读取。"));
            }
        }
    }

    void readStyles()
    {
        QXmlStreamReader xml(part(QStringLiteral("xl/styles.xml"), false));
        QSet<int> customDates;
        // Only the <xf> entries inside cellXfs are numbered by the cells' s attribute.
        // cellStyleXfs holds <xf> elements too, and counting those would shift all styles.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
                const auto attributes = xml.attributes();
                if (isDateFormatCode(attributes.value(QLatin1String("formatCode")).toString()))
                    customDates.insert(attributes.value(QLatin1String("numFmtId")).toInt());
            } else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            } else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // Custom formats are known by now, since numFmts precedes cellXfs in a styles
                // part. An <xf> without numFmtId gives 0, which is not a date.
                m_dateStyles << (isDateFormatId(id) || customDates.contains(id));
                if (m_dateStyles.size() > 65536)
                    throw WorkbookError(kXlsxBroken);
            }
        }
    }

    // A cell without a type, or with one not listed here, is tried as a number; if that fails it
    // is empty.
    QVariant cellValue(const QString &type, int style, const QString &value, const QString &inlineText) const
    {
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // An index that is not a number or lies outside the table gives an empty cell, not a
            // failure.
            return ok && index >= 0 && index < m_strings.size() ? QVariant(m_strings[index]) : QVariant();
        }
        if (type == QLatin1String("inlineStr"))
            return inlineText;
        if (type == QLatin1String("str"))
            return value;
        if (type == QLatin1String("b"))
            return value.trimmed() == QLatin1String("1");
        if (type == QLatin1String("e"))
            return {};
        if (value.isEmpty())
            return {};
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return {};
        if (style >= 0 && style < m_dateStyles.size() && m_dateStyles[style]) {
            const QDateTime date = ExcelSerialToDateTime(number, m_date1904);
            // A serial that makes no valid date stays a plain number, so the value is not lost.
            return date.isValid() ? QVariant(date) : QVariant(number);
        }
        return number;
    }

    RawRows readSheet(const QString &target) const
    {
        QXmlStreamReader xml(part(target, true));
        RawRows rows;
        qint64 cells = 0;
        // The 0-based row expected next. It equals rows.size() at the start of each row, which the
        // gap filling relies on.
        int nextRow = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QLatin1String("row"))
                continue;
            // Rows may skip numbers: the gap becomes empty rows, up to the cell bound.
            int rowNumber = xml.attributes().value(QLatin1String("r")).toInt();
            rowNumber = rowNumber > 0 ? rowNumber - 1 : nextRow;
            // Row numbers must rise, and a gap must fit into what is left of the cell bound before
            // it is filled; a lone row with a huge number would otherwise use up memory.
            if (rowNumber < nextRow || rowNumber - nextRow > m_limits.maxCells - cells)
                throw WorkbookError(kXlsxBroken);
            while (rows.size() < rowNumber)
                rows.append(QVariantList());
            // Each skipped row counts as one cell: row 5 straight after row 1 adds three empty
            // rows and 3 to cells.
            cells += rowNumber - nextRow;
            nextRow = rowNumber + 1;
            QVariantList row;
            int nextColumn = 0;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("row"))
                    break;
                if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
                    continue;
                const auto attributes = xml.attributes();
                int column = columnOfReference(attributes.value(QLatin1String("r")));
                // The r attribute may be absent; the cell then follows the one before it.
                if (column < 0)
                    column = nextColumn;
                if (column < nextColumn || column >= m_limits.maxColumns)
                    throw WorkbookError(QStringLiteral("Excel工作表的列数过多或格式不正确。"));
                const QString type = attributes.value(QLatin1String("t")).toString();
                const int style = attributes.hasAttribute(QLatin1String("s"))
                                      ? attributes.value(QLatin1String("s")).toInt()
                                      : -1;
                QString value, inlineText;
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                        break;
                    if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                        value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                        inlineText = richText(xml);
                    else if (xml.isStartElement())
                        xml.skipCurrentElement();  // formulas: the cached value counts
                }
                // Skipped columns count too: D1 after A1 has column 3 and nextColumn 1, so B, C
                // and D add 3. The check comes before the padding that would allocate them.
                cells += column - nextColumn + 1;
                if (cells > m_limits.maxCells)
                    throw WorkbookError(QStringLiteral("Excel工作表的单元格过多，无法读取。"));
                while (row.size() < column)
                    row.append(QVariant());
                row.append(cellValue(type, style, value, inlineText));
                nextColumn = column + 1;
            }
            // Rows end at their last cell, so they can differ in length and may be empty.
            rows.append(row);
        }
        failOnXmlError(xml);
        return rows;
    }

    // Must stay declared before m_zip: members are destroyed in reverse order, so the archive goes
    // before the bytes it reads from.
    QByteArray m_bytes;
    Limits m_limits;
    std::unique_ptr<zip_t, ZipCloser> m_zip;
    QStringList m_names, m_targets, m_strings;
    // One flag per cellXfs entry, true when that style shows a date or time.
    QList<bool> m_dateStyles;
    bool m_date1904 = false;
};

} // namespace

std::unique_ptr<Workbook> OpenXlsx(const QByteArray &bytes, const Limits &limits)
{
    return std::make_unique<XlsxWorkbook>(bytes, limits);
}

std::unique_ptr<Workbook> Workbook::openXlsx(const QByteArray &bytes, const Limits &limits)
{
    return OpenXlsx(bytes, limits);
}

} // namespace zelkor::workbook
