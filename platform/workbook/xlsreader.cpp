// The .xls reader.
#include "platform/workbook/xlsreader.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

namespace zelkor::workbook {

namespace {

const QString kXlsBroken = QStringLiteral("Excel文件已损坏或不是有效的.xls工作簿。");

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
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            fail(kXlsBroken);
        for (unsigned int i = 0; i < count && i < 1000; ++i) {
            const char *sheetName = nullptr;
            if (freexl_get_worksheet_name(m_handle, (unsigned short)i, &sheetName) == FREEXL_OK && sheetName)
                m_names << QString::fromUtf8(sheetName);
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
            return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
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

    Limits m_limits;
    const void *m_handle = nullptr;
    QStringList m_names;
};

} // namespace

std::unique_ptr<Workbook> OpenXls(const QString &path, const Limits &limits)
{
    return std::make_unique<XlsWorkbook>(path, limits);
}

} // namespace zelkor::workbook
