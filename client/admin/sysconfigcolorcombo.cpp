// The colour choosers of the system configuration.
#include "client/admin/sysconfigcolorcombo.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/controls/colortext.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace zelkor::client {

namespace {

// Fills a combo box with named colours, storing each QColor as item data behind a small swatch,
// and ends it with an item that has no colour and opens the colour dialog. A user's pick of a
// colour records its index; a pick of the last item goes through chooseCustom, which passes a
// valid choice to setColor. m_lastIndex ties these together, because a cancelled dialog returns to
// the colour it remembers.
QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // A one-pixel pen draws the right and bottom edges at x plus width and y plus height, so a 16
    // by 12 pixmap needs a 15 by 11 rectangle to keep them visible.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

// The common colours, by the names the account's colour texts also know.
struct NamedColor {
    const char *text;
    const char *stored;
};
const NamedColor kNamedColors[] = {
    {"黑色", "clBlack"},     {"栗色", "clMaroon"},   {"绿色", "clGreen"},       {"橄榄色", "clOlive"},
    {"深蓝", "clNavy"},      {"紫色", "clPurple"},   {"蓝绿", "clTeal"},        {"灰色", "clGray"},
    {"银色", "clSilver"},    {"红色", "clRed"},      {"青绿", "clLime"},        {"黄色", "clYellow"},
    {"蓝色", "clBlue"},      {"紫红", "clFuchsia"},  {"浅绿蓝", "clAqua"},      {"白色", "clWhite"},
    {"奶油色", "clCream"},   {"美元绿", "clMoneyGreen"}, {"天蓝", "clSkyBlue"}, {"中灰", "clMedGray"},
};

} // namespace

SysConfigColorCombo::SysConfigColorCombo(QWidget *parent) : QComboBox(parent)
{
    for (const NamedColor &named : kNamedColors)
        addColorItem(ColorFromText(QLatin1String(named.stored)), QString::fromUtf8(named.text));
    addItem(CustomItemText());
    // activated reports the user's picks and not setCurrentIndex, so setColor can select an item
    // without opening the dialog.
    connect(this, qOverload<int>(&QComboBox::activated), this, Guarded([this](int index) {
        if (itemText(index) == CustomItemText())
            chooseCustom();
        else
            m_lastIndex = index;
    }));
}

void SysConfigColorCombo::addColorItem(const QColor &color, const QString &text, int index)
{
    if (index < 0)
        addItem(swatch(color), text, color);
    else
        insertItem(index, swatch(color), text, color);
}

QColor SysConfigColorCombo::color() const
{
    return currentData().value<QColor>();
}

void SysConfigColorCombo::setColor(const QColor &color)
{
    // The scan includes the custom item, whose missing data reads as an invalid QColor, so a
    // default-constructed colour selects that item.
    for (int i = 0; i < count(); ++i) {
        if (itemData(i).value<QColor>() == color) {
            setCurrentIndex(i);
            m_lastIndex = i;
            return;
        }
    }
    // Before the custom item, named by its red, green and blue values as
    // colour pickers show them (the stored $BBGGRR text reads backwards).
    const int at = count() - 1;
    // Inserting at count() - 1 keeps the custom item last: with the 20 named colours and the
    // custom item, the first new colour takes index 20 and the custom item moves to 21.
    addColorItem(color, QStringLiteral("自定义颜色 %1").arg(color.name().toUpper()), at);
    setCurrentIndex(at);
    m_lastIndex = at;
}

void SysConfigColorCombo::chooseCustom()
{
    // While m_lastIndex is still -1 there is no item data, so the dialog starts from white.
    const QColor before = itemData(m_lastIndex).value<QColor>();
    const QColor chosen = QColorDialog::getColor(before.isValid() ? before : QColor(Qt::white), this,
                                                 QStringLiteral("选择颜色"));
    if (chosen.isValid()) {
        setColor(chosen);
        return;
    }
    setCurrentIndex(m_lastIndex);
}

} // namespace zelkor::client
