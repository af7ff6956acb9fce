#pragma once
// The template of a banded report: page setup, bands in the order they were
// designed, and the objects on each band. Geometry is in millimetres: a
// band's objects are placed from the left margin and from the band's top.
// Objects keep their settings as named properties, so that the template
// format, the designer's property editor and the engine read one list.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace zelkor::report {

enum class BandKind : quint8 {
    ReportTitle = 1,
    PageHeader,
    ColumnHeader,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    PageFooter,
    Summary,
};

enum class ObjectKind : quint8 {
    Text = 1,      // expressions in [...]; "angle" turns it
    Line,          // horizontal when flatter than tall, else vertical
    Rect,
    Diagonal,      // from the top left to the bottom right corner
    Picture,       // "image" bytes, or "field" naming a data-set field
    CheckBox,      // ticked when "text" evaluates to a true value
    MoneyText,     // "text" evaluates to an amount, printed in Chinese capitals
    RichText,      // "html" with expressions, laid out by QTextDocument
    Barcode,       // "text" evaluates to the payload; "symbology"
    Chart,         // "dataSet", "labelField", "valueField", "chartType"
    CrossTab,      // "dataSet", "rowField", "columnField", "valueField"
};

constexpr int kFirstObjectKind = int(ObjectKind::Text);
constexpr int kLastObjectKind = int(ObjectKind::CrossTab);
constexpr int kFirstBandKind = int(BandKind::ReportTitle);
constexpr int kLastBandKind = int(BandKind::Summary);

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;          // mm, from the left margin and the band's top
    QVariantMap props;

    QVariant prop(const QString &key, const QVariant &fallback = {}) const { return props.value(key, fallback); }
    QString text() const { return props.value(QStringLiteral("text")).toString(); }
    bool operator==(const ReportObject &) const = default;
};

struct Band {
    QString name;
    BandKind kind = BandKind::MasterData;
    double top = 0;       // mm: the order of bands of one kind, and the designer's place
    double height = 10;   // mm
    bool visible = true;
    QString dataSet;      // data bands: the data set's alias or name
    QString groupExpression;  // group headers: the group breaks when its value changes
    bool autoAppendBlank = false;  // data bands: blank rows fill the last page
    bool keepTogether = false;     // master data: keeps the row with its detail rows
    QList<ReportObject> objects;
    bool operator==(const Band &) const = default;
};

struct PageSetup {
    int paperSize = -1;           // a QPageSize::PageSizeId; -1: the width and height below (A4)
    double width = 210, height = 297;  // mm, for a custom paper
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;  // mm
    bool operator==(const PageSetup &) const = default;
};

struct Report {
    PageSetup page;
    bool cutLastPage = false;   // the last prepared page ends where its content ends
    QList<Band> bands;

    bool isEmpty() const { return bands.isEmpty(); }
    Band *findBand(const QString &name);
    const Band *findBand(const QString &name) const;
    // A name for a new band or object of the kind that no band or object carries yet.
    QString uniqueBandName(BandKind kind) const;
    QString uniqueObjectName(ObjectKind kind) const;
    bool operator==(const Report &) const = default;
};

// A band with its name, kind, place and height, visible and empty.
Band newBand(const QString &name, BandKind kind, double top, double height);
// The page size in mm after orientation.
QSizeF pageSizeMm(const PageSetup &page);
// The names bands and objects are given by kind ("MasterData", "Memo", ...).
QString bandKindName(BandKind kind);
QString bandKindCaption(BandKind kind);
QString objectKindName(ObjectKind kind);
QString objectKindCaption(ObjectKind kind);
bool isDataBand(BandKind kind);

} // namespace zelkor::report
