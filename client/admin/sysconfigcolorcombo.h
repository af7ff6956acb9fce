#pragma once
// SysConfigColorCombo: the colour choosers of the system configuration. The
// common colours by name with a swatch, the colour of the parameter when it is
// none of them, and "自定义..." for any other colour.

#include <QColor>
#include <QComboBox>

namespace zelkor::client {

class SysConfigColorCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit SysConfigColorCombo(QWidget *parent = nullptr);

    QColor color() const;
    // A colour that is not in the list gets an item of its own.
    void setColor(const QColor &color);

    // The item that opens the colour dialog.
    static QString CustomItemText() { return QStringLiteral("自定义..."); }

private:
    void addColorItem(const QColor &color, const QString &text, int index = -1);
    void chooseCustom();

    int m_lastIndex = -1;
};

} // namespace zelkor::client
