// The base form: form number, look, Enter and Escape, and the drop-down habits
// of date and combo editors, on real widgets.
#include "common/tzkrform.h"
#include "platform/widgets/datetimeeditor.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QVBoxLayout>

#include <memory>

namespace tzkrform_test {

using zelkor::TZKRForm;
using Border = TZKRForm::BorderStyle;

// A card-like form: two line edits, an empty date editor, a combo, a memo, a
// rich-text editor and a line edit, in tab order.
struct CardForm
{
    TZKRForm form;
    QLineEdit *first = new QLineEdit(&form);
    QLineEdit *second = new QLineEdit(&form);
    zelkor::widgets::DateTimeEditor *date = new zelkor::widgets::DateTimeEditor(&form);
    QComboBox *combo = new QComboBox(&form);
    QPlainTextEdit *memo = new QPlainTextEdit(&form);
    QTextEdit *rich = new QTextEdit(&form);
    QLineEdit *last = new QLineEdit(&form);

    explicit CardForm(Border border = Border::Dialog)
    {
        auto *layout = new QVBoxLayout(&form);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                           static_cast<QWidget *>(date), static_cast<QWidget *>(combo),
                           static_cast<QWidget *>(memo), static_cast<QWidget *>(rich),
                           static_cast<QWidget *>(last)})
            layout->addWidget(w);
        form.setBorderStyle(border);
        combo->addItems({QStringLiteral("新建客户"), QStringLiteral("意向客户"), QStringLiteral("成交客户")});
        combo->setCurrentIndex(-1);
        form.AttachDropDownEdit(date);
        form.AttachDropDownEdit(combo);
    }

    void showActive()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Puts the focus on a widget and sends it a key, as the keyboard would.
    static void press(QWidget *target, Qt::Key key)
    {
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, key);
    }
};

TEST(TZKRForm, FormNumberFollowsTheTag)
{
    TZKRForm form;
    EXPECT_EQ(form.FormNo(), QStringLiteral("0"));
    form.setTag(1203);
    EXPECT_EQ(form.FormNo(), QStringLiteral("1203"));
    // The tag is a Qt property, as a window description loaded at run time sets it.
    form.setProperty("tag", -10);
    EXPECT_EQ(form.tag(), -10);
    EXPECT_EQ(form.property("FormNo").toString(), QStringLiteral("-10"));
}

TEST(TZKRForm, SharedColourAndFont)
{
    TZKRForm form;
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xD6, 0xDE, 0xEF));
    EXPECT_EQ(form.font().pixelSize(), 13);
    ASSERT_FALSE(form.font().families().isEmpty());
    EXPECT_EQ(form.font().families().first(), QStringLiteral("SimSun"));
    EXPECT_TRUE(form.font().families().contains(QStringLiteral("Noto Sans CJK SC")));
}

TEST(TZKRForm, EnterMovesToTheNextControlAndStillReachesIt)
{
    CardForm card;
    card.showActive();
    QSignalSpy returns(card.first, &QLineEdit::returnPressed);
    CardForm::press(card.first, Qt::Key_Return);
    EXPECT_EQ(card.form.focusWidget(), card.second);
    EXPECT_EQ(returns.count(), 1) << "the key itself goes on to the control";
    card.date->setDate(QDate(2024, 5, 10)); // keeps its calendar closed
    CardForm::press(card.second, Qt::Key_Enter);
    EXPECT_EQ(card.form.focusWidget(), card.date) << "keypad Enter";
    CardForm::press(card.date, Qt::Key_Return);
    EXPECT_EQ(card.form.focusWidget(), card.combo) << "Enter moves on from a date editor, not to its next section";
    CardForm::press(card.last, Qt::Key_Return);
    EXPECT_NE(card.form.focusWidget(), card.last);
}

TEST(TZKRForm, EnterInMemoOrRichTextKeepsTheFocus)
{
    CardForm card;
    card.showActive();
    CardForm::press(card.memo, Qt::Key_Return);
    EXPECT_EQ(card.form.focusWidget(), card.memo);
    EXPECT_EQ(card.memo->toPlainText(), QStringLiteral("\n"));
    CardForm::press(card.rich, Qt::Key_Return);
    EXPECT_EQ(card.form.focusWidget(), card.rich);
    // Even a read-only memo, which lets the key pass, keeps it.
    card.memo->setReadOnly(true);
    CardForm::press(card.memo, Qt::Key_Return);
    EXPECT_EQ(card.form.focusWidget(), card.memo);
}

TEST(TZKRForm, EnterOnAButtonClicksItAndKeepsTheFocus)
{
    CardForm card;
    auto *save = new QPushButton(QStringLiteral("保存"), &card.form);
    card.form.layout()->addWidget(save);
    card.showActive();
    QSignalSpy clicks(save, &QPushButton::clicked);
    CardForm::press(save, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(card.form.focusWidget(), save);
}

TEST(TZKRForm, WindowsAppearCentredOnTheScreen)
{
    TZKRForm centred;
    centred.resize(300, 200);
    centred.show();
    const QRect screen = centred.screen()->geometry();
    EXPECT_EQ(centred.frameGeometry().center(), screen.center());

    TZKRForm designed;
    designed.setPosition(TZKRForm::Position::Designed);
    designed.setGeometry(10, 20, 300, 200);
    designed.show();
    EXPECT_EQ(designed.geometry().topLeft(), QPoint(10, 20));
}

// A window designed for a larger screen than the user's (a 960×720 card on
// 1024×700) shrinks and moves until its frame lies on the screen's free area,
// its tool bar and bottom buttons in reach; one that fits keeps its size.
TEST(TZKRForm, WindowsTallerOrWiderThanTheScreenFitIntoIt)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *name;
        QSize size;
        TZKRForm::Position position;
        QPoint designedAt;
    };
    const Case cases[] = {
        {"taller", QSize(room.width() / 2, room.height() + 120), TZKRForm::Position::ScreenCenter, {}},
        {"wider", QSize(room.width() + 200, room.height() / 2), TZKRForm::Position::ScreenCenter, {}},
        {"both", room.size() + QSize(300, 300), TZKRForm::Position::ScreenCenter, {}},
        {"designed past the bottom", QSize(300, 200), TZKRForm::Position::Designed,
         room.bottomRight() - QPoint(100, 50)},
    };
    for (const Case &c : cases) {
        TZKRForm form;
        auto *layout = new QVBoxLayout(&form);
        auto *ok = new QPushButton(QStringLiteral("确定"), &form);
        layout->addWidget(new QPlainTextEdit(&form), 1);
        layout->addWidget(ok);
        form.setPosition(c.position);
        form.resize(c.size);
        if (c.position == TZKRForm::Position::Designed)
            form.move(c.designedAt);
        form.show();
        EXPECT_TRUE(room.contains(form.frameGeometry())) << c.name;
        EXPECT_TRUE(room.contains(ok->mapToGlobal(ok->rect().bottomRight()))) << c.name;
        EXPECT_LE(form.height(), room.height()) << c.name;
    }

    TZKRForm small;
    small.resize(300, 200);
    small.show();
    EXPECT_EQ(small.size(), QSize(300, 200));
}

// Entered with Enter or Tab, a box whose text is longer than the box shows
// the text's beginning, still wholly selected so that typing replaces it.
TEST(TZKRForm, AnEnteredLongTextShowsItsBeginningStillSelected)
{
    CardForm card;
    const QString name = QStringLiteral("上海市浦东新区长江软件技术有限公司第一分公司销售服务中心");
    card.second->setText(name);
    card.second->setFixedWidth(80);
    card.showActive();
    CardForm::press(card.first, Qt::Key_Return);
    ASSERT_TRUE(card.second->hasFocus());
    QApplication::processEvents();
    EXPECT_EQ(card.second->selectedText(), name);
    EXPECT_EQ(card.second->cursorPosition(), 0);
    QTest::keyClicks(card.second, "A");
    EXPECT_EQ(card.second->text(), QStringLiteral("A"));
}

TEST(TZKRForm, CtrlEnterDoesNotMove)
{
    CardForm card;
    card.showActive();
    card.first->setFocus();
    QTest::keyClick(card.first, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(card.form.focusWidget(), card.first);
}

TEST(TZKRForm, EscapeClosesOnlyDialogBorderedWindows)
{
    const struct { const char *name; Border border; bool closes; } cases[] = {
        {"dialog", Border::Dialog, true},
        {"sizeable", Border::Sizeable, false},
        {"none", Border::None, false},
        {"single", Border::Single, false},
    };
    for (const auto &c : cases) {
        CardForm card(c.border);
        card.showActive();
        CardForm::press(card.second, Qt::Key_Escape);
        EXPECT_EQ(card.form.isVisible(), !c.closes) << c.name;
    }
}

TEST(TZKRForm, EscapeEndsAModalCard)
{
    CardForm card(Border::Dialog);
    QTimer::singleShot(0, &card.form, [&card] { CardForm::press(card.second, Qt::Key_Escape); });
    // A watchdog only: without it a failing test would hang instead of failing.
    QTimer::singleShot(5000, &card.form, [&card] { card.form.done(42); });
    EXPECT_EQ(card.form.exec(), int(QDialog::Rejected));
}

TEST(TZKRForm, EscapeInAListWindowEmbeddedInATabDoesNothing)
{
    // The host is itself a dialog-style form: the nearest form decides.
    TZKRForm host;
    host.setBorderStyle(Border::Dialog);
    auto *layout = new QVBoxLayout(&host);
    auto *list = new TZKRForm;
    list->setParent(&host, Qt::Widget);
    layout->addWidget(list);
    auto *search = new QLineEdit(list);
    (new QVBoxLayout(list))->addWidget(search);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    CardForm::press(search, Qt::Key_Escape);
    EXPECT_TRUE(host.isVisible());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(TZKRForm::FormOf(search), list);
}

TEST(TZKRForm, EmptyDateEditorDropsDownWhenEntered)
{
    CardForm card;
    card.showActive();
    CardForm::press(card.second, Qt::Key_Return);
    ASSERT_EQ(card.form.focusWidget(), card.date);
    EXPECT_TRUE(card.date->calendarWidget()->isVisible());
    // An empty date's calendar opens at today, not at the editor's earliest date.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(card.date->calendarWidget()->selectedDate(), today);
    EXPECT_EQ(card.date->calendarWidget()->yearShown(), today.year());
    EXPECT_EQ(card.date->calendarWidget()->monthShown(), today.month());
}

TEST(TZKRForm, DateEditorHoldingADateDoesNotDropDown)
{
    CardForm card;
    card.date->setDate(QDate(2024, 5, 10));
    card.showActive();
    CardForm::press(card.second, Qt::Key_Return);
    ASSERT_EQ(card.form.focusWidget(), card.date);
    EXPECT_FALSE(card.date->calendarWidget()->isVisible());
    // The Down key opens it, and the date does not step as well.
    QTest::keyClick(card.date, Qt::Key_Down);
    EXPECT_TRUE(card.date->calendarWidget()->isVisible());
    EXPECT_EQ(card.date->date(), QDate(2024, 5, 10));
}

TEST(TZKRForm, ComboDropsDownWhenEnteredEmpty)
{
    CardForm card;
    card.date->setDate(QDate(2024, 5, 10));
    card.showActive();
    CardForm::press(card.date, Qt::Key_Return);
    ASSERT_EQ(card.form.focusWidget(), card.combo);
    EXPECT_TRUE(card.combo->view()->isVisible());
}

TEST(TZKRForm, ComboHoldingAValueDropsDownOnlyOnDown)
{
    CardForm card;
    card.date->setDate(QDate(2024, 5, 10));
    card.combo->setCurrentIndex(1);
    card.showActive();
    CardForm::press(card.date, Qt::Key_Return);
    ASSERT_EQ(card.form.focusWidget(), card.combo);
    EXPECT_FALSE(card.combo->view()->isVisible());
    QTest::keyClick(card.combo, Qt::Key_Down);
    EXPECT_TRUE(card.combo->view()->isVisible());
    EXPECT_EQ(card.combo->currentIndex(), 1) << "the value does not step as well";
}

// One click on the arrow of an empty editor that has no focus yet opens its list.
TEST(TZKRForm, OneClickOnTheArrowOfAnEmptyEditorOpensIt)
{
    const struct {
        const char *name;
        bool editable;
    } cases[] = {{"fixed list", false}, {"editable", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CardForm card;
        card.combo->setEditable(c.editable);
        card.combo->setCurrentIndex(-1);
        card.showActive();
        card.first->setFocus();
        ASSERT_FALSE(card.combo->hasFocus());
        QStyleOptionComboBox option;
        option.initFrom(card.combo);
        option.editable = c.editable;
        option.subControls = QStyle::SC_All;
        const QRect arrow = card.combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                QStyle::SC_ComboBoxArrow, card.combo);
        // Through the window, as the window system delivers a click: an open
        // drop-down takes the mouse events that follow.
        const QPoint at = card.combo->mapTo(&card.form, arrow.center());
        QTest::mouseClick(card.form.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        EXPECT_TRUE(card.combo->view()->isVisible());
        card.combo->hidePopup();
        EXPECT_EQ(card.form.focusWidget(), card.combo) << "the click also gave the focus";
    }
}

// A person's click on the window: the press, what it sets off, the release.
void clickOnWindow(QWidget *target, QPoint at = {})
{
    QWindow *window = target->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    if (at.isNull())
        at = target->rect().center();
    const QPoint inWindow = window->mapFromGlobal(target->mapToGlobal(at));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    QApplication::processEvents();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    QApplication::processEvents();
}

// A click beside an open calendar or list closes it and does what it was
// aimed at: a button is clicked, a box takes the focus.
TEST(TZKRForm, AClickBesideAnOpenDropDownClosesItAndReachesWhatItWasAimedAt)
{
    const struct {
        const char *name;
        bool calendar;  // else the combo's list
        bool onButton;  // else on a line edit
    } cases[] = {{"calendar, button", true, true},
                 {"calendar, box", true, false},
                 {"list, button", false, true},
                 {"list, box", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CardForm card;
        auto *save = new QPushButton(QStringLiteral("保存"), &card.form);
        save->setFocusPolicy(Qt::NoFocus);  // as a tool bar's button
        card.form.layout()->addWidget(save);
        card.showActive();
        QSignalSpy clicks(save, &QPushButton::clicked);
        // Entered empty, each drops down.
        QWidget *editor = c.calendar ? static_cast<QWidget *>(card.date) : static_cast<QWidget *>(card.combo);
        if (!c.calendar)
            card.date->setDate(QDate(2024, 5, 10));
        CardForm::press(c.calendar ? card.second : static_cast<QWidget *>(card.date), Qt::Key_Return);
        const auto open = [&] {
            return c.calendar ? card.date->calendarWidget()->isVisible() : card.combo->view()->isVisible();
        };
        ASSERT_TRUE(open());
        clickOnWindow(c.onButton ? static_cast<QWidget *>(save) : static_cast<QWidget *>(card.last));
        EXPECT_FALSE(open());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (c.onButton) {
            EXPECT_EQ(clicks.count(), 1);
            EXPECT_EQ(card.form.focusWidget(), editor) << "the button takes no focus";
        } else {
            EXPECT_EQ(clicks.count(), 0);
            EXPECT_EQ(card.form.focusWidget(), card.last);
        }
    }
}

// A click on the open editor itself (the combo, the date's calendar button)
// only closes its drop-down: it does not open it again.
TEST(TZKRForm, AClickOnTheOpenEditorItselfClosesItsDropDown)
{
    {
        SCOPED_TRACE("calendar button");
        CardForm card;
        card.showActive();
        CardForm::press(card.second, Qt::Key_Return);
        ASSERT_TRUE(card.date->calendarWidget()->isVisible());
        QToolButton *button = card.date->findChild<QToolButton *>();
        ASSERT_NE(button, nullptr);
        clickOnWindow(button);
        EXPECT_FALSE(card.date->calendarWidget()->isVisible());
        EXPECT_EQ(card.form.focusWidget(), card.date);
    }
    {
        SCOPED_TRACE("combo");
        CardForm card;
        card.date->setDate(QDate(2024, 5, 10));
        card.showActive();
        CardForm::press(card.date, Qt::Key_Return);
        ASSERT_TRUE(card.combo->view()->isVisible());
        clickOnWindow(card.combo);
        EXPECT_FALSE(card.combo->view()->isVisible());
        EXPECT_EQ(card.form.focusWidget(), card.combo);
    }
}

TEST(TZKRForm, EditorsNotAttachedKeepTheirHabits)
{
    CardForm card;
    auto *loose = new QComboBox(&card.form);
    loose->addItems({QStringLiteral("一般"), QStringLiteral("良好")});
    loose->setCurrentIndex(-1);
    card.form.layout()->addWidget(loose);
    card.showActive();
    card.last->setFocus();
    QTest::keyClick(card.last, Qt::Key_Tab);
    ASSERT_EQ(card.form.focusWidget(), loose);
    EXPECT_FALSE(loose->view()->isVisible());
}

} // namespace tzkrform_test
