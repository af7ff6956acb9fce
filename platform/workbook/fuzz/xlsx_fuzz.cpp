// Feeds bytes to the .xlsx reader: every sheet of whatever opens is read.
#include "platform/workbook/workbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zelkor::workbook::Limits limits;
    limits.maxPartBytes = 1 << 20;
    limits.maxCells = 100000;
    try {
        auto book = zelkor::workbook::Workbook::openXlsx(
            QByteArray(reinterpret_cast<const char *>(data), int(size)), limits);
        for (const QString &name : book->sheetNames())
            book->sheet(name);
    } catch (const zelkor::workbook::WorkbookError &) {
        return 0;  // a refusal is the answer to bad bytes
    }
    return 0;
}
