// The windows a person found cut on a 1024×700 screen, opened in the main
// window at that size as the menus open them: their search controls whole
// and in sight without scrolling, the hints of the search boxes whole, the
// names of the category trees whole, the week dates of the progress chart
// whole, and the status bar's phone-device panel whole at the first size.
#include "pellardfixture.h"

#include "client/collaboration/tfrmdocmgrinfo.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "platform/widgets/schedulerview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTreeView>

#include <functional>

namespace smallscreen_test {

using zelkor::client::TFrmMainForm;
using zelkor::widgets::SchedulerView;
using namespace zelkor::client::testing;

void seed(ClientFixture &f)
{
    for (const char *sql : {
             "INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('知识类别', '001', '产品知识与售后服务')",
             "INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, PARENTCODE, NAME) VALUES ('知识类别', '001001', '001', '产品安装与使用说明')",
             "INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('文档类别', '001', '产品资料与合同范本')",
             "INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, PARENTCODE, NAME) VALUES ('文档类别', '001001', '001', '产品说明书与彩页')",
             // A task of one Monday morning: the chart is a single day wide.
             "INSERT INTO TASKINFO (TASKID, TASKSUBJECT, TASKTYPE, OWNERID, IS_VALID, PRODONETIME, CLOSETIME, TASKPERCENT) "
             "VALUES (GEN_ID(GEN_TASKINFO_ID, 1), '一天的任务', 1, 1, 1, '2030-04-01 00:00:00', '2030-04-01 12:00:00', 40)",
         })
        f.execOnAccount(QString::fromUtf8(sql));
}

// The whole widget shows: nothing of it lies outside its window's page or
// under a scrolled-away part of it.
::testing::AssertionResult wholeInSight(const QWidget *w, const char *name)
{
    if (!w)
        return ::testing::AssertionFailure() << name << " is missing";
    if (!w->isVisible())
        return ::testing::AssertionFailure() << name << " is hidden";
    const QRect shown = w->visibleRegion().boundingRect();
    if (shown != w->rect())
        return ::testing::AssertionFailure() << name << " shows " << shown.width() << "x" << shown.height() << " of "
                                             << w->width() << "x" << w->height();
    return ::testing::AssertionSuccess();
}

template <typename T>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// A search box in sight, wide enough for its hint.
::testing::AssertionResult hintWhole(QWidget *window, const char *name)
{
    auto *box = child<QLineEdit>(window, name);
    if (::testing::AssertionResult inSight = wholeInSight(box, name); !inSight)
        return inSight;
    const int text = box->fontMetrics().horizontalAdvance(box->placeholderText());
    // The box's frame and margins take a few pixels on each side.
    if (box->width() < text + 8)
        return ::testing::AssertionFailure() << name << " is " << box->width() << " wide for a hint of " << text;
    return ::testing::AssertionSuccess();
}

// Every name of the category tree, at every depth, fits its column.
::testing::AssertionResult treeNamesWhole(QWidget *window, const char *)
{
    auto *tree = child<QTreeView>(window, "TreeList");
    if (!tree)
        return ::testing::AssertionFailure() << "no category tree";
    tree->expandAll();
    QApplication::processEvents();
    if (tree->model()->rowCount() == 0 || tree->model()->rowCount(tree->model()->index(0, 0)) == 0)
        return ::testing::AssertionFailure() << "the tree shows no categories";
    // What the view itself would give the column for its widest name, indentation and image included.
    const int needed = static_cast<const QAbstractItemView *>(tree)->sizeHintForColumn(0);
    if (tree->columnWidth(0) < needed)
        return ::testing::AssertionFailure() << "the names' column is " << tree->columnWidth(0) << " wide for " << needed;
    return ::testing::AssertionSuccess();
}

// The progress chart's week date above its first day shows whole.
::testing::AssertionResult weekDateWhole(QWidget *window, const char *)
{
    auto *chart = child<SchedulerView>(window, "cxScheduler1");
    if (!chart || chart->placements().isEmpty())
        return ::testing::AssertionFailure() << "no task in the chart";
    const QDate first = chart->ganttDays().first();
    const int day = int(chart->placements().first().rect.left());
    const QString date = first.toString(QStringLiteral("yyyy-MM-dd"));
    const int needed = day + 3 + chart->canvas()->fontMetrics().horizontalAdvance(date);
    if (chart->canvas()->width() < needed)
        return ::testing::AssertionFailure() << "the chart ends at " << chart->canvas()->width() << ", the date "
                                             << date.toStdString() << " at " << needed;
    return ::testing::AssertionSuccess();
}

struct Case {
    const char *className;
    const char *what;
    std::function<::testing::AssertionResult(QWidget *)> check;
};

// The panel shows its text without cutting it.
bool panelWhole(const QLabel *panel)
{
    return panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text());
}

TEST(SmallScreen, TheWindowsFoundCutShowTheirControlsAndTextsWholeAt1024x700)
{
    PellardFixture f(seed);
    ASSERT_TRUE(f.ok());
    TFrmMainForm &main = f.mainForm();

    // The first size is the screen's work area at least, and the phone
    // device's panel shows each of its states whole there.
    const QRect area = main.screen()->availableGeometry();
    EXPECT_GE(main.width(), area.width());
    for (const char *state : {"来电设备：检测正常", "来电设备：设备已拔出", "来电设备：设备故障"}) {
        main.SetStatusPanel(5, QString::fromUtf8(state));
        QApplication::processEvents();
        EXPECT_TRUE(panelWhole(main.StatusPanel(5))) << state << " at the first size";
    }

    main.setWindowState(Qt::WindowNoState);
    main.resize(1024, 700);
    QApplication::processEvents();
    ASSERT_EQ(main.size(), QSize(1024, 700)) << "the bar and the panels fit the small screen";
    EXPECT_TRUE(panelWhole(main.StatusPanel(5))) << "at 1024x700";

    const Case cases[] = {
        {"TFRMCALLLOGMANAGE", "通话记录管理's 查询 and its number box",
         [](QWidget *w) {
             if (auto r = wholeInSight(child<QAbstractButton>(w, "btnQuery"), "btnQuery"); !r)
                 return r;
             return wholeInSight(child<QLineEdit>(w, "edtLinkName"), "edtLinkName");
         }},
        {"TFRMQUERYCLIENTINFO", "客户信息查询's 快速查找", [](QWidget *w) { return hintWhole(w, "cxFastFind"); }},
        {"TFRMWORKPLANLIST", "工作计划's quick search", [](QWidget *w) { return hintWhole(w, "cxFastFind"); }},
        {"TFRMWORKSUMMARYLIST", "工作总结's quick search", [](QWidget *w) { return hintWhole(w, "cxFastFind"); }},
        {"TFRMTHESAURUSLIST", "知识宝库's categories", [](QWidget *w) { return treeNamesWhole(w, "TreeList"); }},
        {"TFRMDOCMGRLIST", "文档管理's categories", [](QWidget *w) { return treeNamesWhole(w, "TreeList"); }},
        {"TFRM_ALLTASKLIST", "任务进度信息's week dates", [](QWidget *w) { return weekDateWhole(w, "cxScheduler1"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> window = f.OpenTab(QString::fromLatin1(c.className));
        ASSERT_TRUE(window) << c.className;
        QApplication::processEvents();
        EXPECT_TRUE(c.check(window));
        f.CloseTabs();
    }
}

// Beyond the windows found cut: every search box of every window the menus
// open shows its hint whole at 1024x700.
TEST(SmallScreen, EverySearchBoxShowsItsHintWholeAt1024x700)
{
    PellardFixture f(seed);
    ASSERT_TRUE(f.ok());
    TFrmMainForm &main = f.mainForm();
    main.setWindowState(Qt::WindowNoState);
    main.resize(1024, 700);
    QApplication::processEvents();
    int boxes = 0;
    for (const QString &className : PellardFixture::TabClasses()) {
        SCOPED_TRACE(className.toStdString());
        QPointer<QWidget> window = f.OpenTab(className);
        if (!window)
            continue;
        QApplication::processEvents();
        for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
            if (!box->isVisible() || box->placeholderText().isEmpty())
                continue;
            ++boxes;
            const QByteArray name = box->objectName().toUtf8();
            EXPECT_TRUE(hintWhole(window, name.constData())) << box->placeholderText().toStdString();
        }
        f.CloseTabs();
    }
    EXPECT_GE(boxes, 4) << "the sweep saw the search boxes";
}

// The document card's 文档类型 drop-down shows its longest item whole on a
// 1024x700 screen, and has room for four characters at least where every
// type is shorter (not a box a two-character type barely fits).
class DocumentTypes : public ::testing::TestWithParam<std::vector<const char *>>
{
};

TEST_P(DocumentTypes, TheDocumentCardsTypeDropDownFitsItsLongestItem)
{
    const std::vector<const char *> types = GetParam();
    PellardFixture f([&](ClientFixture &client) {
        client.execOnAccount(QStringLiteral("DELETE FROM DATADICTINFO WHERE DTTYPE = '文档类型'"));
        int id = 9300;
        for (const char *type : types)
            client.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, DTPYM, TAG) "
                                                "VALUES (%1, '文档类型', '%2', 'X', 1)")
                                     .arg(id++)
                                     .arg(QString::fromUtf8(type)));
    });
    ASSERT_TRUE(f.ok());
    TFrmMainForm &main = f.mainForm();
    main.setWindowState(Qt::WindowNoState);
    main.resize(1024, 700);
    QWidget *list = f.OpenTab(QStringLiteral("TFRMDOCMGRLIST"));
    ASSERT_TRUE(list);
    QAction *add = OwnAction(list, QStringLiteral("增加"));
    ASSERT_TRUE(add);
    int width = 0, needed = 0, items = 0;
    QSize card;
    ToldUser told(false, [&](QDialog *dialog) {
        auto *doc = qobject_cast<zelkor::client::TFrmDocMgrInfo *>(dialog);
        if (doc) {
            QApplication::processEvents();
            card = doc->size();
            QComboBox *kind = doc->EdtDOCKIND;
            items = kind->count();
            // The longest item, and four characters at least.
            int text = kind->fontMetrics().horizontalAdvance(QStringLiteral("文档类型"));
            for (int i = 0; i < kind->count(); ++i)
                text = std::max(text, kind->fontMetrics().horizontalAdvance(kind->itemText(i)));
            // What the style needs around that text: the frame and the arrow.
            QStyleOptionComboBox option;
            option.initFrom(kind);
            needed = kind->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, kind->fontMetrics().height()), kind).width();
            width = kind->width();
        }
        dialog->reject();
    });
    Press(add);
    EXPECT_EQ(items, int(types.size()));
    EXPECT_LE(card.width(), 1024);
    EXPECT_GE(width, needed) << "the drop-down is " << width << " wide for its longest item's " << needed;
}

INSTANTIATE_TEST_SUITE_P(SmallScreen, DocumentTypes,
                         ::testing::Values(std::vector<const char *>{"合同", "报价"},
                                           std::vector<const char *>{"合同", "报价", "技术方案与投标文件"}),
                         [](const ::testing::TestParamInfo<std::vector<const char *>> &info) {
                             return std::string(info.param.size() == 2 ? "ShortTypes" : "ALongType");
                         });

} // namespace smallscreen_test
