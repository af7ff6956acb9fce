// The about box and the navigation page.
#include "client/framework/testing/clientfixture.h"
#include "common/applicationtitle.h"
#include "client/framework/testing/modalboxanswerer.h"

#include "client/framework/dialogs/tfrmabout.h"
#include "client/framework/dialogs/tfrmnav.h"
#include "common/version.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace aboutnav_test {

using zelkor::client::FrmAbout;
using zelkor::client::FrmNav;
using zelkor::client::TFrmAbout;
using zelkor::client::TFrmNav;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;

// Three boxes are built in turn, each with its own Title and ProgramFile, and both labels are
// compared once the box is shown. The last case leaves the title empty and names a file without a
// version, so the texts of the design must survive.
TEST(About, ShowsTheTitleAndTheProgramVersion)
{
    QTemporaryFile unstamped;
    ASSERT_TRUE(unstamped.open());
    unstamped.write("no version here");
    // The box opens the file by its name, so the bytes must have left this object's buffer before
    // that.
    unstamped.flush();
    const struct {
        const char *name;
        QString title;
        QString programFile;  // empty: the running program
        QString caption;
        QString version;
    } cases[] = {
        {"stamped program", QStringLiteral("Zelkor客户关系管理软件"), QString(),
         QStringLiteral("Zelkor客户关系管理软件"), QStringLiteral("程序版本：V" ZELKOR_VERSION_TEXT)},
        {"another title", QStringLiteral("客户管理"), QString(), QStringLiteral("客户管理"),
         QStringLiteral("程序版本：V" ZELKOR_VERSION_TEXT)},
        {"no version, no title: the design texts", QString(), unstamped.fileName(),
         QStringLiteral("Zelkor客户关系管理软件"), QStringLiteral("程序版本：V1.0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmAbout about;
        // Both members are set before show(), and the labels are read after it. An empty
        // programFile leaves ProgramFile as the constructor set it.
        about.Title = c.title;
        if (!c.programFile.isEmpty())
            about.ProgramFile = c.programFile;
        about.show();
        EXPECT_EQ(about.windowTitle(), QStringLiteral("关于本系统"));
        EXPECT_EQ(about.lbCaption->text(), c.caption);
        EXPECT_EQ(about.lbVersion->text(), c.version);
    }
}

TEST(About, ExecuteShowsTheApplicationTitleModallyAndFreesTheBox)
{
    // The title belongs to the whole process; it is put back after Execute(), or later tests would
    // run under this one.
    const QString before = zelkor::ApplicationTitle();
    zelkor::SetApplicationTitle(QStringLiteral("Zelkor客户关系管理软件"));
    QString caption;
    QString version;
    bool wasGlobal = false;
    // Execute() returns only when the box has ended and is freed, so the texts are copied out
    // while it is open. ASSERT_NE leaves just this lambda, not the test.
    ModalBoxAnswerer answerer([&](QWidget *modal) {
        auto *about = qobject_cast<TFrmAbout *>(modal);
        ASSERT_NE(about, nullptr);
        wasGlobal = about == FrmAbout;
        caption = about->lbCaption->text();
        version = about->lbVersion->text();
        about->accept();
    });
    TFrmAbout::Execute();
    zelkor::SetApplicationTitle(before);
    EXPECT_EQ(answerer.handled(), 1);
    EXPECT_TRUE(wasGlobal);
    EXPECT_EQ(caption, QStringLiteral("Zelkor客户关系管理软件"));
    EXPECT_EQ(version, QStringLiteral("程序版本：V" ZELKOR_VERSION_TEXT));
    EXPECT_EQ(FrmAbout, nullptr);
}

TEST(Nav, DiagramIsAPaintedPictureTheSameEveryTime)
{
    const QImage diagram = TFrmNav::NavigationDiagram();
    ASSERT_FALSE(diagram.isNull());
    EXPECT_EQ(diagram.size(), QSize(1000, 730));
    // QImage compares the pixels, so a second painting that differs in one of them fails.
    EXPECT_EQ(diagram, TFrmNav::NavigationDiagram());
    // Boxes, text and arrows, not a plain fill: the six module colours show.
    QSet<QRgb> colours;
    // Every third pixel both ways gives 334 x 244 samples; a filled area of 3 x 3 pixels or more
    // cannot slip between them.
    for (int y = 0; y < diagram.height(); y += 3)
        for (int x = 0; x < diagram.width(); x += 3)
            colours.insert(diagram.pixel(x, y));
    EXPECT_GT(colours.size(), 100);
    // The match is exact: qRgb sets full alpha, so a header colour blended with what lies under it
    // would not count.
    for (const QRgb header : {qRgb(0x4A, 0x5F, 0x8C), qRgb(0x2E, 0x86, 0xC1), qRgb(0xD9, 0x82, 0x0B),
                              qRgb(0x1E, 0x9A, 0x5A), qRgb(0x8E, 0x44, 0xAD), qRgb(0xC0, 0x39, 0x2B)})
        EXPECT_TRUE(colours.contains(header)) << std::hex << header;
}

TEST(Nav, PageShowsThePictureAndClearsItsVariableWhenFreed)
{
    // The page must come from the heap, since closing it deletes it. The test sets FrmNav itself
    // and keeps a QPointer, which turns null when the page is destroyed.
    FrmNav = new TFrmNav;
    QPointer<TFrmNav> page = FrmNav;
    EXPECT_EQ(page->windowTitle(), QStringLiteral("系统功能导航图"));
    EXPECT_EQ(page->Image1->pixmap().size(), QSize(1000, 730));
    EXPECT_EQ(page->Image1->alignment(), Qt::AlignCenter);
    page->show();
    page->close();  // closing the tab frees the page
    // The page may be freed only after events have run, so FrmNav is looked at once the page is
    // really gone.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return page.isNull(); }));
    EXPECT_EQ(FrmNav, nullptr);
}

} // namespace aboutnav_test
