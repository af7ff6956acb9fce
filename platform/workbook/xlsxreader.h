#pragma once
// The ".xlsx" reader: the workbook's parts read from the zip container with
// libzip (each part's inflated size bounded), the XML with QXmlStreamReader.
// Shared and inline strings, numbers, booleans, and dates told by the cell's
// number format; error cells and cells of unknown kinds read as empty;
// formulas as their cached values.

#include "platform/workbook/workbook.h"

namespace zelkor::workbook {

std::unique_ptr<Workbook> OpenXlsx(const QByteArray &bytes, const Limits &limits);

} // namespace zelkor::workbook
