// The .xls reader.
#include "platform/workbook/xlsreader.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>
#include <iconv.h>

#include <cerrno>

namespace zelkor::workbook {

namespace {

const QString kXlsBroken = QStringLiteral("Excel文件已损坏或不是有效的.xls工作簿。");

// The iconv name of a double-byte Windows code page, or null for any other.
const char *DoubleByteCharset(unsigned int codepage)
{
    switch (codepage) {
    case FREEXL_BIFF_CP932:
        return "CP932";
    case FREEXL_BIFF_CP936:
        return "GB18030";  // a superset of GBK: nothing code page 936 writes fails
    case FREEXL_BIFF_CP949:
        return "CP949";
    case FREEXL_BIFF_CP950:
        return "BIG5";
    default:
        return nullptr;
    }
}

// The text of bytes in charset, or a null string when they are not valid in it.
QString DecodeStrict(const char *charset, const QByteArray &bytes)
{
    const iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out(bytes.size() * 2 + 4, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *next = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &next, &outLeft);
    const size_t flushed = rc == static_cast<size_t>(-1) ? rc : iconv(cd, nullptr, nullptr, &next, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    out.truncate(next - out.data());
    return QString::fromUtf8(out);
}

class XlsWorkbook : public Workbook
{
public:
    XlsWorkbook(const QString &path, const Limits &limits) : m_limits(limits)
    {
        const QByteArray name = QFile::encodeName(path);
        // A throw from here on leaves no destructor to run: the handle is closed first.
        const auto fail = [this](const QString &text) {
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            throw WorkbookError(text);
        };
        if (freexl_open(name.constData(), &m_handle) != FREEXL_OK)
            fail(kXlsBroken);
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            fail(QStringLiteral("Excel文件已加密，请先取消密码保护再导入。"));
        // Excel writes its 8-bit BIFF8 strings in Latin-1 and declares code
        // page 1200; some older tools declared their Windows code page instead
        // and put its bytes into those strings. freexl reads them as Latin-1,
        // so such texts are decoded again from the declared code page.
        // (BIFF5 and older keep all texts in the code page; freexl reads them.)
        unsigned int version = 0;
        unsigned int codepage = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_VERSION, &version) == FREEXL_OK && version == FREEXL_BIFF_VER_8
            && freexl_get_info(m_handle, FREEXL_BIFF_CODEPAGE, &codepage) == FREEXL_OK)
            m_eightBitCharset = DoubleByteCharset(codepage);
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            fail(kXlsBroken);
        for (unsigned int i = 0; i < count && i < 1000; ++i) {
            const char *sheetName = nullptr;
            if (freexl_get_worksheet_name(m_handle, (unsigned short)i, &sheetName) == FREEXL_OK && sheetName)
                m_names << text(sheetName);
        }
        if (m_names.isEmpty())
            fail(QStringLiteral("Excel文件中没有工作表。"));
    }
    ~XlsWorkbook() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    QStringList sheetNames() const override { return m_names; }

    Sheet sheet(const QString &name) const override
    {
        const int index = m_names.indexOf(name);
        if (index < 0)
            throw WorkbookError(QStringLiteral("工作表[%1]不存在。").arg(name));
        if (freexl_select_active_worksheet(m_handle, (unsigned short)index) != FREEXL_OK)
            throw WorkbookError(kXlsBroken);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            throw WorkbookError(kXlsBroken);
        if (qint64(rows) * qint64(columns) > m_limits.maxCells || columns > m_limits.maxColumns)
            throw WorkbookError(QStringLiteral("Excel工作表的单元格过多，无法读取。"));
        RawRows raw;
        raw.reserve(int(rows));
        for (unsigned int r = 0; r < rows; ++r) {
            QVariantList row;
            row.reserve(columns);
            for (unsigned short c = 0; c < columns; ++c)
                row << cell(r, c);
            raw << row;
        }
        return MakeSheet(name, raw);
    }

private:
    QVariant cell(unsigned int row, unsigned short column) const
    {
        FreeXL_CellValue value;
        if (freexl_get_cell_value(m_handle, row, column, &value) != FREEXL_OK)
            return {};
        switch (value.type) {
        case FREEXL_CELL_INT:
            return double(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return value.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return value.value.text_value ? text(value.value.text_value) : QString();
        case FREEXL_CELL_DATE:
            return QDateTime(QDate::fromString(QString::fromLatin1(value.value.text_value), Qt::ISODate), QTime(0, 0));
        case FREEXL_CELL_DATETIME:
            return QDateTime::fromString(QString::fromLatin1(value.value.text_value), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        case FREEXL_CELL_TIME:
            return QString::fromLatin1(value.value.text_value);
        default:
            return {};
        }
    }

    // A text as freexl gives it (UTF-8), decoded again from the declared code
    // page when it can only have come from an 8-bit string (no character above
    // U+00FF, some above U+007F) and its bytes are valid in that code page.
    QString text(const char *utf8) const
    {
        const QString read = QString::fromUtf8(utf8);
        if (!m_eightBitCharset)
            return read;
        bool high = false;
        for (const QChar ch : read) {
            if (ch.unicode() > 0xFF)
                return read;
            high = high || ch.unicode() >= 0x80;
        }
        if (!high)
            return read;
        const QString decoded = DecodeStrict(m_eightBitCharset, read.toLatin1());
        return decoded.isNull() ? read : decoded;
    }

    Limits m_limits;
    const char *m_eightBitCharset = nullptr;
    const void *m_handle = nullptr;
    QStringList m_names;
};

} // namespace

std::unique_ptr<Workbook> OpenXls(const QString &path, const Limits &limits)
{
    return std::make_unique<XlsWorkbook>(path, limits);
}

} // namespace zelkor::workbook
