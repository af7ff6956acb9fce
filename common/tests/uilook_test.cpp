// Qt's own texts come out in Chinese once the programs load the system's Qt
// translations.
#include "common/uilook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

namespace uilook_test {

TEST(ChineseTranslations, QtsOwnButtonAndMenuTextsReadInChinese)
{
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_EQ(cancel(), QStringLiteral("Cancel"));

    zelkor::UseChineseTranslations();
    EXPECT_EQ(cancel(), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Undo"), QStringLiteral("撤消(&U)"));

    // The other tests of this program read Qt's texts as they are.
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

} // namespace uilook_test
