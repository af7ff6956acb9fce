// Qt's own dialogs speak Chinese once the program asked for Qt's translation.
#include "common/uilook.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>

namespace uilook_test {

bool hasChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

TEST(UiLook, QtsOwnColourDialogSpeaksChinese)
{
    ASSERT_TRUE(zelkor::UseChineseQtTexts()) << "qt6-translations-l10n is installed";
    QStringList texts;
    {
        QColorDialog dialog;
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
    }
    // The other tests of this program see Qt's texts as before.
    for (QTranslator *translator : qApp->findChildren<QTranslator *>())
        QCoreApplication::removeTranslator(translator);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_FALSE(texts.contains(QStringLiteral("&Basic colors"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), hasChinese)) << texts.join(u'|').toStdString();
}

} // namespace uilook_test
