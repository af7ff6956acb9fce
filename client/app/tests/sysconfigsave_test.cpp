// 系统配置 saved inside the running client: the client looks as before the
// save, and the window shows every stored value afterwards, those another
// operator saved meanwhile too.
#include "pellardfixture.h"

#include "client/admin/sysconfigcolorcombo.h"
#include "client/admin/tfrmsysconfig.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/secondsession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sysconfigsave_test {

using zelkor::client::TfrmSysConfig;
using namespace zelkor::client::testing;

QAction *menuOpening(PellardFixture &f, const QString &windowClass)
{
    for (QAction *action : f.mainForm().findChildren<QAction *>()) {
        if (action->property("opensWindow").toString().compare(windowClass, Qt::CaseInsensitive) == 0 && action->isVisible())
            return action;
    }
    return nullptr;
}

std::string fontOf(const QWidget *widget)
{
    return widget->font().toString().toStdString();
}

// A save of a parameter alone, then one of a colour (the application's style
// sheet changes): the application, the main window's bars and the windows
// open meanwhile keep their fonts; so does a window opened after.
TEST(SysConfigSave, TheClientLooksAsBeforeAfterASave)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QAction *opens = menuOpening(f, QStringLiteral("TfrmSysConfig"));
    ASSERT_TRUE(opens);
    const QList<const QWidget *> bars{f.mainForm().MainMenu(), f.mainForm().StatusBar(), f.mainForm().ToolBar()};
    const std::string appBefore = QApplication::font().toString().toStdString();
    std::vector<std::string> barsBefore;
    for (const QWidget *bar : bars)
        barsBefore.push_back(fontOf(bar));
    std::string windowFont;  // a button of the window before any save
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "a colour" : "a parameter");
        const QString sheetBefore = qApp->styleSheet();
        std::vector<std::string> inside;
        ToldUser told(false, [&](QDialog *dialog) {
            auto *window = qobject_cast<TfrmSysConfig *>(dialog);
            if (window) {
                inside.insert(inside.end(), {fontOf(window->btnSave), fontOf(window->chkClientNoRepeat)});
                if (colour)
                    QTest::keyClick(window->cbOddColor, Qt::Key_Down);
                else
                    QTest::mouseClick(window->chkClientNoRepeat, Qt::LeftButton);
                QTest::mouseClick(window->btnSave, Qt::LeftButton);
                inside.insert(inside.end(), {fontOf(window->btnSave), fontOf(window->chkClientNoRepeat)});
            }
            dialog->reject();
        });
        Press(opens);
        EXPECT_EQ(told.boxes(), QStringList{QStringLiteral("保存完成！")});
        EXPECT_EQ(qApp->styleSheet() != sheetBefore, colour);
        EXPECT_EQ(QApplication::font().toString().toStdString(), appBefore);
        for (int i = 0; i < bars.size(); ++i)
            EXPECT_EQ(fontOf(bars[i]), barsBefore[i]) << bars[i]->metaObject()->className();
        ASSERT_EQ(inside.size(), 4u);
        // As the window opened, then after its save; the same as the first window's.
        EXPECT_EQ(inside[2], inside[0]);
        EXPECT_EQ(inside[3], inside[1]);
        if (windowFont.empty())
            windowFont = inside[0];
        EXPECT_EQ(inside[0], windowFont);
        EXPECT_EQ(inside[0], barsBefore[1]) << "the window's buttons take the forms' font";
    }
}

} // namespace sysconfigsave_test
