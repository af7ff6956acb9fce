// Shared report fixtures.
#include "reportfixtures.h"

namespace zelkor::report::testing {

// Builds the data and the template that the report tests share. listTable fills an in-memory table
// whose values follow from the row number, so a test can predict each cell: row 1 is C00001, 客户1,
// 杭州, 10.5. listReport lays out bands whose cells name that table's fields in brackets, with
// textObject making each cell. The data set name given to listReport has to match the one under
// which a test registers the table.
std::unique_ptr<data::MemTable> listTable(int rows)
{
    auto table = std::make_unique<data::MemTable>();
    table->setFields({{QStringLiteral("CODE"), data::FieldType::Text, 20},
                      {QStringLiteral("NAME"), data::FieldType::Text, 40},
                      {QStringLiteral("CITY"), data::FieldType::Text, 40},
                      {QStringLiteral("AMOUNT"), data::FieldType::Float}});
    data::ControlsDisabled quiet(table.get());
    for (int i = 1; i <= rows; ++i) {
        table->insert();
        table->setValue(QStringLiteral("CODE"), QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')));
        table->setValue(QStringLiteral("NAME"), QStringLiteral("客户%1").arg(i));
        table->setValue(QStringLiteral("CITY"), i % 2 ? QStringLiteral("杭州") : QStringLiteral("宁波"));
        table->setValue(QStringLiteral("AMOUNT"), i * 10.5);
        table->post();
    }
    table->first();
    return table;
}

ReportObject textObject(const QString &text, const QRectF &rect, bool frame)
{
    ReportObject object;
    object.kind = ObjectKind::Text;
    object.rect = rect;
    object.props.insert(QStringLiteral("text"), text);
    if (frame)
        object.props.insert(QStringLiteral("frame"), true);
    return object;
}

// The four cells are 45 mm wide and start at 0, 45, 90 and 135, so they end at 180, inside the 190
// mm title. Captions and cells share the same x, which keeps each heading above its column.
Report listReport(const QString &dataSet, double rowHeight)
{
    Report report;
    Band header = newBand(QStringLiteral("PageHeader1"), BandKind::PageHeader, 0, 12);
    header.objects.append(textObject(QStringLiteral("客户清单"), QRectF(0, 0, 190, 10)));
    Band columns = newBand(QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 15, 8);
    Band master = newBand(QStringLiteral("MasterData1"), BandKind::MasterData, 30, rowHeight);
    master.dataSet = dataSet;
    // Paired with captions by index: both lists need the same length and order.
    const QStringList fields{QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("AMOUNT")};
    const QStringList captions{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("城市"), QStringLiteral("金额")};
    for (int i = 0; i < fields.size(); ++i) {
        columns.objects.append(textObject(captions.at(i), QRectF(i * 45, 0, 45, 7), true));
        // The two-argument arg() fills both places in one pass, so a percent sign in dataSet is
        // not taken for a placeholder. "T" and "CODE" give "[T.CODE]".
        master.objects.append(textObject(QStringLiteral("[%1.%2]").arg(dataSet, fields.at(i)), QRectF(i * 45, 0, 45, rowHeight), true));
    }
    Band footer = newBand(QStringLiteral("PageFooter1"), BandKind::PageFooter, 60, 10);
    footer.objects.append(textObject(QStringLiteral("第 [PAGE#] 页 共 [TOTALPAGES] 页"), QRectF(0, 0, 190, 10)));
    report.bands = {header, columns, master, footer};
    return report;
}

} // namespace zelkor::report::testing
