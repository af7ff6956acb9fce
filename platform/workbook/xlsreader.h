#pragma once
// The ".xls" reader (BIFF5 and BIFF8 through freexl): sheet names, numbers,
// texts (older workbooks' texts converted from their code page by freexl),
// dates and times as dates. A password-protected workbook is refused.

#include "platform/workbook/workbook.h"

namespace zelkor::workbook {

std::unique_ptr<Workbook> OpenXls(const QString &path, const Limits &limits);

} // namespace zelkor::workbook
