// Names and captions of band and object kinds, and the page size.
#include "platform/report/reportmodel.h"

#include <QPageSize>

namespace zelkor::report {

// Supplies what the report model needs besides its data: finding bands, making unused names,
// resolving the page size, and giving each kind a name and a caption. findBand ignores case and
// returns null when nothing matches; its pointer leads into the bands list, so it must not be kept
// across changes to that list. The unique-name methods put a number after the kind's name and use
// the same case-blind comparison, so a generated name cannot collide with one that differs only in
// case.
Band *Report::findBand(const QString &name)
{
    for (Band &band : bands)
        if (band.name.compare(name, Qt::CaseInsensitive) == 0)
            return &band;
    return nullptr;
}

// Runs the non-const search so that both overloads share one matching rule.
const Band *Report::findBand(const QString &name) const
{
    return const_cast<Report *>(this)->findBand(name);
}

QString Report::uniqueBandName(BandKind kind) const
{
    // Takes the lowest free number, so gaps are filled: with MasterData1 and MasterData3 present,
    // the result is MasterData2. The loop ends because the bands can occupy only so many numbers.
    for (int n = 1;; ++n) {
        const QString name = bandKindName(kind) + QString::number(n);
        if (!findBand(name))
            return name;
    }
}

QString Report::uniqueObjectName(ObjectKind kind) const
{
    for (int n = 1;; ++n) {
        const QString name = objectKindName(kind) + QString::number(n);
        // Looks through the objects of every band, since the name has to be unique in the whole
        // report and not just within its band.
        bool taken = false;
        for (const Band &band : bands)
            for (const ReportObject &object : band.objects)
                taken = taken || object.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

// Members not passed in keep the defaults of Band.
Band newBand(const QString &name, BandKind kind, double top, double height)
{
    Band band;
    band.name = name;
    band.kind = kind;
    band.top = top;
    band.height = height;
    return band;
}

QSizeF pageSizeMm(const PageSetup &page)
{
    QSizeF size(page.width, page.height);
    const auto id = QPageSize::PageSizeId(page.paperSize);
    // The stored id may be any integer, so it is checked against the enum's range before Qt is
    // asked. For a negative, custom or too large id, the page's own width and height stay in
    // force.
    if (page.paperSize >= 0 && id != QPageSize::Custom && page.paperSize <= int(QPageSize::LastPageSize))
        size = QPageSize(id).size(QPageSize::Millimeter);
    // Sizes are held upright and turned here, custom ones included: A4 at 210 x 297 mm becomes 297
    // x 210.
    return page.landscape ? size.transposed() : size;
}

QString bandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("ReportTitle");
    case BandKind::PageHeader: return QStringLiteral("PageHeader");
    case BandKind::ColumnHeader: return QStringLiteral("ColumnHeader");
    case BandKind::MasterData: return QStringLiteral("MasterData");
    case BandKind::DetailData: return QStringLiteral("DetailData");
    case BandKind::GroupHeader: return QStringLiteral("GroupHeader");
    case BandKind::GroupFooter: return QStringLiteral("GroupFooter");
    case BandKind::PageFooter: return QStringLiteral("PageFooter");
    case BandKind::Summary: return QStringLiteral("Summary");
    }
    // Reached only by a value outside the enum. With no default case in the switch, a compiler can
    // warn when a new kind has no name yet.
    return QStringLiteral("Band");
}

// The Chinese label for a kind, separate from bandKindName, whose result goes into generated band
// names. An unknown kind gives an empty string.
QString bandKindCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("报表标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::ColumnHeader: return QStringLiteral("列头");
    case BandKind::MasterData: return QStringLiteral("主项数据");
    case BandKind::DetailData: return QStringLiteral("明细数据");
    case BandKind::GroupHeader: return QStringLiteral("分组头");
    case BandKind::GroupFooter: return QStringLiteral("分组尾");
    case BandKind::PageFooter: return QStringLiteral("页脚");
    case BandKind::Summary: return QStringLiteral("报表合计");
    }
    return QString();
}

// The prefix for uniqueObjectName, which does not always match the enum: Text gives Memo, Rect
// gives Shape and MoneyText gives Money, so the first text object is named Memo1.
QString objectKindName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return QStringLiteral("Memo");
    case ObjectKind::Line: return QStringLiteral("Line");
    case ObjectKind::Rect: return QStringLiteral("Shape");
    case ObjectKind::Diagonal: return QStringLiteral("Diagonal");
    case ObjectKind::Picture: return QStringLiteral("Picture");
    case ObjectKind::CheckBox: return QStringLiteral("CheckBox");
    case ObjectKind::MoneyText: return QStringLiteral("Money");
    case ObjectKind::RichText: return QStringLiteral("RichText");
    case ObjectKind::Barcode: return QStringLiteral("Barcode");
    case ObjectKind::Chart: return QStringLiteral("Chart");
    case ObjectKind::CrossTab: return QStringLiteral("CrossTab");
    }
    return QStringLiteral("Object");
}

QString objectKindCaption(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return QStringLiteral("文本");
    case ObjectKind::Line: return QStringLiteral("直线");
    case ObjectKind::Rect: return QStringLiteral("矩形");
    case ObjectKind::Diagonal: return QStringLiteral("斜线");
    case ObjectKind::Picture: return QStringLiteral("图片");
    case ObjectKind::CheckBox: return QStringLiteral("复选框");
    case ObjectKind::MoneyText: return QStringLiteral("大写金额");
    case ObjectKind::RichText: return QStringLiteral("富文本");
    case ObjectKind::Barcode: return QStringLiteral("条形码");
    case ObjectKind::Chart: return QStringLiteral("图表");
    case ObjectKind::CrossTab: return QStringLiteral("交叉表");
    }
    return QString();
}

// True for master and detail bands alone; group headers and footers do not count, although they go
// with data rows.
bool isDataBand(BandKind kind)
{
    return kind == BandKind::MasterData || kind == BandKind::DetailData;
}

} // namespace zelkor::report
