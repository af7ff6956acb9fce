#pragma once
// Templates and tables the report tests share: a list of rows with four
// text columns, and a list template over it.

#include "platform/data/memtable.h"
#include "platform/report/reportmodel.h"

#include <memory>

namespace zelkor::report::testing {

// A table CODE, NAME, CITY, AMOUNT with rows numbered from 1.
std::unique_ptr<data::MemTable> listTable(int rows);

ReportObject textObject(const QString &text, const QRectF &rect, bool frame = false);

// Page header with a title, column header, "MasterData1" over the data set
// with four framed cells of rowHeight mm, "PageFooter1" with
// "第 [PAGE#] 页 共 [TOTALPAGES] 页".
Report listReport(const QString &dataSet, double rowHeight = 8);

} // namespace zelkor::report::testing
