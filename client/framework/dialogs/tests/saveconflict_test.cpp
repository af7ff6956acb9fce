// The merge of a record two users saved: what is merged without asking, what
// the conflict dialog shows, and what each of its choices writes.
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/testing/modaltesting.h"
#include "platform/widgets/richtextcodec.h"
#include "testing/screensize.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <optional>

namespace saveconflict_test {

using zelkor::client::FieldVersions;
using zelkor::client::MergeFieldVersions;
using zelkor::client::TFrmSaveConflict;
using zelkor::client::ToldFailure;
using zelkor::client::testing::AnswerModal;
using zelkor::data::FieldType;

// A window with a captioned editor per field, as a card lays them out.
struct Window {
    // Owns the editors and labels made below, which is why they are created with new and not
    // deleted here.
    QDialog form;
    Window()
    {
        // The trailing colon and the leading asterisk are there to be stripped: the dialog is
        // expected to show 客户电话 and 备注.
        for (const auto &[field, caption] : {std::pair{"TELEPHONE", "客户电话："}, std::pair{"NOTE", "*备注"}}) {
            auto *edit = new QLineEdit(&form);
            edit->setObjectName(QStringLiteral("edt") + QLatin1String(field));
            // The DataField property ties an editor to its field. The label is tied to the editor
            // by name, "Lbl_" plus the editor's object name.
            edit->setProperty("DataField", QLatin1String(field));
            auto *label = new QLabel(QString::fromUtf8(caption), &form);
            label->setObjectName(QStringLiteral("Lbl_edt") + QLatin1String(field));
        }
    }
};

// Yours presses Save without touching a choice, so it also proves that the user's own value is
// preselected.
enum class Choice { None, Yours, Stored, Cancel };

struct Shown {
    QStringList rows;  // "caption|yours|stored|original"
};

// Answers the conflict dialog as a person: reads what it shows, clicks the choice.
void answer(Choice choice, Shown *shown)
{
    // The choice and the pointer are captured by value, as this function returns before the dialog
    // opens. What shown points to must live until the merge is over.
    AnswerModal<TFrmSaveConflict>([choice, shown](TFrmSaveConflict *dialog) {
        QTableWidget *grid = dialog->gridConflict;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells{grid->item(r, 0)->text()};
            for (int c = 1; c < 4; ++c) {
                QWidget *cell = grid->cellWidget(r, c);
                const auto *box = cell->findChild<QTextEdit *>();
                const auto *radio = cell->findChild<QRadioButton *>();
                const auto *label = cell->findChild<QLabel *>();
                // A long value sits in a text box, a short one that can be chosen is the text of
                // its radio button, and the original is a plain label. The box is asked first, so
                // its text wins where a cell holds a button as well.
                cells << (box ? box->toPlainText() : radio ? radio->text() : label->text());
            }
            shown->rows << cells.join(QLatin1Char('|'));
        }
        if (choice == Choice::Stored) {
            for (QRadioButton *radio : dialog->findChildren<QRadioButton *>()) {
                // Every row has its own pair of choices, so the stored side is clicked in each of
                // them.
                if (radio->objectName().startsWith(QStringLiteral("stored_")))
                    QTest::mouseClick(radio, Qt::LeftButton);
            }
        }
        // Anything but Cancel ends with Save.
        QTest::mouseClick(dialog->findChild<QPushButton *>(choice == Choice::Cancel ? QStringLiteral("btnCancel")
                                                                                    : QStringLiteral("btnSave")),
                          Qt::LeftButton);
    });
}

TEST(SaveConflict, FieldsOneSideChangedMergeAndFieldsBothChangedAreTheUsersChoice)
{
    const QString read = QStringLiteral("010-1"), mine = QStringLiteral("010-2"), theirs = QStringLiteral("010-3");
    // In `written`, nullopt and an empty QVariant differ: the first means the merge was cancelled
    // and wrote nothing, the second that an emptied field is written as empty. The last case needs
    // this, where the dialog shows （空） for the value the other user removed.
    const struct {
        const char *what;
        QVariant yours, stored, original;
        Choice choice;  // None: no dialog may show
        std::optional<QVariant> written;  // nullopt: cancelled
        QString shown;
    } cases[] = {
        {"only I changed it", mine, read, read, Choice::None, mine, {}},
        {"only the other changed it", read, theirs, read, Choice::None, theirs, {}},
        {"both wrote the same", mine, mine, read, Choice::None, mine, {}},
        {"both changed it, mine kept", mine, theirs, read, Choice::Yours, mine, "客户电话|010-2|010-3|010-1"},
        {"both changed it, theirs chosen", mine, theirs, read, Choice::Stored, theirs, "客户电话|010-2|010-3|010-1"},
        {"both changed it, cancelled", mine, theirs, read, Choice::Cancel, std::nullopt, "客户电话|010-2|010-3|010-1"},
        {"emptied by the other", mine, QVariant(), read, Choice::Stored, QVariant(), "客户电话|010-2|（空）|010-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        Shown shown;
        // For None no handler is set up, as those merges must finish without asking.
        if (c.choice != Choice::None)
            answer(c.choice, &shown);
        // NOTE is the same on all three sides. It must come back unchanged in second place and
        // must not add a row to the dialog.
        const QList<FieldVersions> fields{{QStringLiteral("TELEPHONE"), c.yours, c.stored, c.original},
                                          {QStringLiteral("NOTE"), QStringLiteral("a"), QStringLiteral("a"),
                                           QStringLiteral("a")}};
        try {
            const QVariantList written = MergeFieldVersions(&window.form, fields);
            ASSERT_TRUE(c.written.has_value()) << "a cancelled merge wrote";
            EXPECT_EQ(written.value(0), *c.written);
            EXPECT_EQ(written.value(1), QVariant(QStringLiteral("a")));
        } catch (const ToldFailure &) {
            EXPECT_FALSE(c.written.has_value()) << "the merge was cancelled where it should write";
        }
        // Comparing the whole list also catches surplus rows, such as one for the unchanged NOTE.
        EXPECT_EQ(shown.rows, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
    }
}

TEST(SaveConflict, LongTextsAndDocumentsShowTheirPlainText)
{
    Window window;
    auto *memo = new QPlainTextEdit(&window.form);
    memo->setObjectName(QStringLiteral("memAnswer"));
    memo->setProperty("DataField", QStringLiteral("ANSWER"));
    (new QLabel(QStringLiteral("答案"), &window.form))->setObjectName(QStringLiteral("Lbl_memAnswer"));
    const auto document = [](const QString &html) {
        return zelkor::widgets::EncodeRichText({html, {}});
    };
    // Sixty wide characters do not fit on one line of a column, so the value has to appear in a
    // text box.
    const QString longLine = QString(60, QChar(0x6C49));
    Shown shown;
    answer(Choice::Stored, &shown);
    // ANSWER is passed as a Blob holding an encoded document, which the dialog has to decode for
    // display. NOTE is ordinary text, and its versions differ in the last character alone.
    const QVariantList written = MergeFieldVersions(
        &window.form, {{QStringLiteral("ANSWER"), document(QStringLiteral("<p>第一行</p><p>我加的</p>")),
                        document(QStringLiteral("<p>第一行</p><p>他加的</p>")), document(QStringLiteral("<p>第一行</p>")),
                        FieldType::Blob},
                       {QStringLiteral("NOTE"), longLine + QStringLiteral("甲"), longLine + QStringLiteral("乙"), longLine}});
    // Paragraphs show as lines without their markup. The placeholder %1 occurs three times in the
    // second row and one arg call fills all three.
    EXPECT_EQ(shown.rows, (QStringList{QStringLiteral("答案|第一行\n我加的|第一行\n他加的|第一行"),
                                       QStringLiteral("备注|%1甲|%1乙|%1").arg(longLine)}));
    // The encoded document is written, not the plain text shown in the dialog, so formatting
    // survives the merge.
    EXPECT_EQ(written.value(0).toByteArray(), document(QStringLiteral("<p>第一行</p><p>他加的</p>")));
    EXPECT_EQ(written.value(1).toString(), longLine + QStringLiteral("乙"));
}

TEST(SaveConflict, AFieldGoesByTheCaptionItsWindowShowsItUnder)
{
    QDialog window;
    auto *grid = new QGridLayout(&window);
    // Makes an editor bound to a field and leaves its placing to the caller, so each field below
    // can get its caption in a different way.
    const auto bound = [&](const char *name, const char *field) {
        auto *edit = new QLineEdit(&window);
        edit->setObjectName(QLatin1String(name));
        edit->setProperty("DataField", QLatin1String(field));
        return edit;
    };
    grid->addWidget(new QLabel(QStringLiteral("部门电话"), &window), 0, 0);
    grid->addWidget(bound("cxPhone", "DEPTPHONE"), 0, 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("描    述"), bound("cxNote", "NOTE"));
    // The form sits inside the grid, so the search for NOTE must look into nested layouts to find
    // the row that holds its editor.
    grid->addLayout(form, 1, 0, 1, 2);
    (new QLabel(QStringLiteral("*客户名称："), &window))->setObjectName(QStringLiteral("Lbl_cxName"));
    // This editor is in no layout at all; only the label's name, Lbl_cxName, links the two.
    bound("cxName", "CLIENTNAME");
    const struct {
        const char *field;
        const char *caption;
    } cases[] = {
        {"DEPTPHONE", "部门电话"},   // the label before it in its grid row
        {"NOTE", "描述"},            // its form row's label, spaces of the layout dropped
        {"clientname", "客户名称"},  // its named label, marks dropped; any case of the name
        {"ELSEWHERE", ""},           // a field the window shows nowhere
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::client::FieldCaptionIn(&window, QLatin1String(c.field)), QString::fromUtf8(c.caption)) << c.field;
}

// How a value of the conflict dialog shows: whole in a choice or caption of
// one line, or wrapped in a box as tall as its text; a box scrolls only when
// its text is longer than a sensible height (at least six lines) allows.
::testing::AssertionResult valueWhole(QWidget *cell, const QString &value)
{
    // Both kinds of text box derive from QAbstractScrollArea, so one lookup finds either. A cell
    // without one falls through to the check of buttons and labels below.
    if (const auto *box = cell->findChild<QAbstractScrollArea *>()) {
        const auto *rich = qobject_cast<const QTextEdit *>(box);
        const auto *plain = qobject_cast<const QPlainTextEdit *>(box);
        const QString shown = rich ? rich->toPlainText() : plain ? plain->toPlainText() : QString();
        if (shown != value)
            return ::testing::AssertionFailure() << "the box shows another text";
        if (box->horizontalScrollBar()->maximum() > 0)
            return ::testing::AssertionFailure() << "the box scrolls sideways";
        // Measured in the box's own font, so the limit follows the font size. A box four lines
        // high that scrolls is refused, and one eight lines high may scroll.
        const int sixLines = 6 * box->fontMetrics().lineSpacing();
        if (box->verticalScrollBar()->maximum() > 0 && box->viewport()->height() < sixLines)
            return ::testing::AssertionFailure() << "a box of " << box->viewport()->height()
                                                 << " pixels scrolls a text of " << value.size() << " characters";
        return ::testing::AssertionSuccess();
    }
    for (const QWidget *shown : cell->findChildren<QWidget *>()) {
        const auto *radio = qobject_cast<const QRadioButton *>(shown);
        const auto *label = qobject_cast<const QLabel *>(shown);
        // Widgets with another text are passed over, as a cell may hold containers and other
        // controls besides the one that shows the value.
        if ((radio ? radio->text() : label ? label->text() : QString()) != value)
            continue;
        // A wrapping label is cut when it is lower than its text needs at its present width. A
        // widget of one line is cut when it is narrower than its size hint.
        if (label && label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                       : shown->width() < shown->sizeHint().width())
            return ::testing::AssertionFailure() << "cut: " << shown->width() << " of " << shown->sizeHint().width()
                                                 << " pixels";
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the value is nowhere in its cell";
}

// The widget shows whole: nothing of it lies outside its row, the grid's view or the dialog.
::testing::AssertionResult inSight(const QWidget *w)
{
    // The visible region is clipped by all parents, including a scrolled viewport, and is empty
    // for a hidden widget. Taking its bounding rectangle ignores holes inside it, so just clipped
    // edges make it differ from the widget's own rectangle.
    const QRect shown = w->visibleRegion().boundingRect();
    if (shown != w->rect())
        return ::testing::AssertionFailure() << "shows " << shown.width() << "x" << shown.height() << " of "
                                             << w->width() << "x" << w->height();
    return ::testing::AssertionSuccess();
}

// Values of about twenty characters, and a notebook of two thousand, on a
// small and a large screen: every value readable whole in its cell, the
// dialog as wide as the screen allows where values need it, as tall as its
// rows and never taller than the screen; rows beyond it scroll.
TEST(SaveConflict, EveryValueShowsWholeAndTheDialogFitsItsRowsAndTheScreen)
{
    const QString address = QStringLiteral("北京市海淀区中关村大街二十七号中关村大厦");
    const QString day = QStringLiteral("今天拜访了客户，讨论了新产品的价格与交货期。");
    const QString notebook = day.repeated(91);  // 2,002 characters
    QDialog window;
    for (const auto &[field, caption] : {std::pair{"CLIENTNAME", "客户名称"}, std::pair{"ADDRESS", "详细地址"},
                                         std::pair{"NOTE", "备注"}, std::pair{"MEMO", "记事本"},
                                         std::pair{"MEMO2", "处理意见"}, std::pair{"MEMO3", "回访记录"}}) {
        // The cast gives both branches the common type QWidget, without which the conditional
        // would not compile.
        QWidget *edit = QLatin1String(field).startsWith(QLatin1String("MEMO")) ? static_cast<QWidget *>(new QPlainTextEdit(&window))
                                                                                : new QLineEdit(&window);
        edit->setObjectName(QStringLiteral("edt") + QLatin1String(field));
        edit->setProperty("DataField", QLatin1String(field));
        (new QLabel(QString::fromUtf8(caption), &window))->setObjectName(QStringLiteral("Lbl_edt") + QLatin1String(field));
    }
    // All three versions differ in each field, so every field is a real conflict and gets its own
    // row.
    const QList<FieldVersions> twenty{
        {QStringLiteral("CLIENTNAME"), QStringLiteral("北京中关村科技发展股份有限公司销售部"),
         QStringLiteral("北京中关村科技发展股份有限公司市场部"), QStringLiteral("北京中关村科技发展股份有限公司")},
        {QStringLiteral("ADDRESS"), address + QStringLiteral("东座"), address + QStringLiteral("西座"), address},
        {QStringLiteral("NOTE"), QStringLiteral("客户要求下周三之前送货上门并安装调试完毕"),
         QStringLiteral("客户要求本周五之前送货上门，安装调试另行约定"), QStringLiteral("客户要求送货上门")},
    };
    QList<FieldVersions> withNotebook = twenty;
    // The difference stands at the very end here and at the very start in the two notebooks below.
    // Text cut off at either end would therefore be noticed.
    withNotebook.append({QStringLiteral("MEMO"), notebook + QStringLiteral("甲"), notebook + QStringLiteral("乙"), notebook});
    QList<FieldVersions> threeNotebooks = withNotebook;
    for (const char *field : {"MEMO2", "MEMO3"})
        threeNotebooks.append({QLatin1String(field), QStringLiteral("甲") + notebook, QStringLiteral("乙") + notebook, notebook});
    // One notebook still has to fit on either screen because its boxes scroll inside; three of
    // them at 700 pixels cannot, so there the grid itself scrolls.
    const struct {
        const char *what;
        QSize screen;
        QList<FieldVersions> fields;
        bool rowsFit;  // all rows in sight without scrolling
    } cases[] = {
        {"twenty characters at 1024x700", {1024, 700}, twenty, true},
        {"twenty characters at 1400x900", {1400, 900}, twenty, true},
        {"a notebook at 1024x700", {1024, 700}, withNotebook, true},
        {"a notebook at 1400x900", {1400, 900}, withNotebook, true},
        {"three notebooks at 1024x700", {1024, 700}, threeNotebooks, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The screen size is tied to this object, which must stay alive until the merge of this
        // case has ended.
        const zelkor::testing::ScreenSize screen(c.screen);
        ASSERT_TRUE(screen.ok());
        bool seen = false;
        // The window saved in is on the screen, the dialog opens over it.
        window.show();
        AnswerModal<TFrmSaveConflict>([&](TFrmSaveConflict *dialog) {
            seen = true;
            // Lets pending layout and resize events run first; sizes read earlier could be those
            // from before the dialog was fitted.
            QApplication::processEvents();
            const QRect room = dialog->screen()->availableGeometry();
            EXPECT_EQ(room.size(), c.screen);
            // The frame includes the title bar and borders, which must be on the screen too, not
            // just the dialog's contents.
            const QRect frame = dialog->frameGeometry();
            EXPECT_TRUE(room.contains(frame)) << "the dialog's frame lies on the screen";
            QTableWidget *grid = dialog->gridConflict;
            // The loop below reads c.fields with the grid's row number, so the counts must agree
            // first.
            ASSERT_EQ(grid->rowCount(), c.fields.size());
            bool wrapped = false;
            for (int r = 0; r < grid->rowCount(); ++r) {
                const FieldVersions &f = c.fields[r];
                const QString values[] = {f.yours.toString(), f.stored.toString(), f.original.toString()};
                for (int column = 1; column < 4; ++column) {
                    SCOPED_TRACE(grid->item(r, 0)->text().toStdString() + " column " + std::to_string(column));
                    QWidget *cell = grid->cellWidget(r, column);
                    // Column 0 holds the caption, so columns 1 to 3 map to yours, stored and
                    // original at index 0 to 2.
                    EXPECT_TRUE(valueWhole(cell, values[column - 1]));
                    wrapped = wrapped || cell->findChild<QAbstractScrollArea *>();
                    // With three notebooks some rows lie outside the viewport by design, so being
                    // in sight is asked only where all rows should fit.
                    if (c.rowsFit)
                        EXPECT_TRUE(inSight(cell));
                }
            }
            // Values wrap only where the screen allows the dialog no more width.
            if (wrapped)
                EXPECT_GE(frame.width(), room.width() - 16) << "values wrap in a dialog narrower than the screen";
            int rows = 0;
            for (int r = 0; r < grid->rowCount(); ++r)
                rows += grid->rowHeight(r);
            if (c.rowsFit) {
                EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0) << "every row in sight";
                // The scroll bar check above rules out rows taller than the view; this one limits
                // the empty strip beneath them to 4 pixels.
                EXPECT_LE(grid->viewport()->height() - rows, 4) << "no empty room below the rows";
            } else {
                EXPECT_GT(grid->verticalScrollBar()->maximum(), 0) << "the rows beyond the screen scroll";
                // At 700 pixels the frame must be at least 684 high, so that rows do not scroll
                // while the screen still has room.
                EXPECT_GE(frame.height(), room.height() - 16) << "the dialog takes the screen's height";
            }
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        // The handler cancels, so the merge has to throw. The values themselves are not tested
        // here, just the dialog's look.
        EXPECT_THROW(MergeFieldVersions(&window, c.fields), ToldFailure);
        // Without this, a merge that threw before opening the dialog would pass with none of the
        // checks above having run.
        EXPECT_TRUE(seen);
    }
}

} // namespace saveconflict_test
