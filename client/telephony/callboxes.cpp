/*
 * Builds the message boxes, enlarged font, tool button and status bar used by the telephony
 * windows. The functions share no state, and both boxes block until answered, with the active
 * window as parent.
 */
#include "client/telephony/callboxes.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolButton>

namespace zelkor::client {

void CallInfoBox(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

QFont LargerBoldFont(QFont font, int points)
{
    // A font sized in pixels reports a point size of -1, so the step is converted at 4/3 pixel per
    // point in whole numbers: 2 points add 8 / 3 = 2 pixels.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + points);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() + points * 4 / 3);
    font.setBold(true);
    return font;
}

bool CallQuestion(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box with Escape counts as No.
    return box.exec() == QMessageBox::Yes;
}

QToolButton *CallToolButton(QWidget *parent, const char *name, const QString &caption, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

QLabel *AddCallStatusBar(QBoxLayout *layout, QWidget *parent, const QString &hint, const QString &state)
{
    auto *bar = new QStatusBar(parent);
    auto *statePanel = new QLabel(state, bar);
    statePanel->setObjectName(QStringLiteral("StatusPanel1"));
    bar->addWidget(new QLabel(hint, bar), 1);
    bar->addWidget(statePanel);
    layout->addWidget(bar);
    // The bar owns this label; callers keep the pointer to change the state text and must not
    // delete it.
    return statePanel;
}

} // namespace zelkor::client
