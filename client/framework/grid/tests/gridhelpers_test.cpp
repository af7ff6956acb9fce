// The grid, tree and combo helpers: file sizes, tree values, combo filling
// and the required-field check of the cards.
#include "client/framework/testing/uitesting.h"
#include "client/framework/testing/modaltesting.h"

#include "client/framework/grid/gridhelpers.h"
#include "common/msgform.h"
#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <functional>

namespace gridhelpers_test {

using zelkor::client::testing::NoticeShown;

using zelkor::client::GridExportFormat;
using zelkor::client::testing::AnswerModal;
using zelkor::data::FieldType;

// ---- File sizes and names ----

TEST(FormatFileSize, RoundsUpToKilobytesThenMegabytesThenGigabytes)
{
    // The cases stand on both sides of each limit. 1025 bytes are rounded up to 2 K; 1048576 is
    // still 1024 K and one byte more is 1.0 M. 1073741824 is still 1024.0 M, while 1074790400,
    // which is 1025 M, turns into 1.00 G. Zero shows as 1 K, and 5120.00 G shows that no larger
    // unit follows.
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "1 K"},
        {1, "1 K"},
        {1024, "1 K"},
        {1025, "2 K"},
        {1048576, "1024 K"},
        {1048577, "1.0 M"},
        {1073741824, "1024.0 M"},
        {1074790400, "1.00 G"},
        {5497558138880, "5120.00 G"},
        {-1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::client::FormatFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// Three outcomes in one temporary directory: an existing file loses its content, a new one with a
// non-ASCII name appears, and a path below a directory that does not exist gives false.
TEST(CreateEmptyFile, CreatesOrTruncatesAndFailsWhereItCannotWrite)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.txt"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Without content in the file beforehand, the size of 0 checked below would prove nothing
    // about truncation.
    file.write("content");
    file.close();
    EXPECT_TRUE(zelkor::client::CreateEmptyFile(existing));
    EXPECT_EQ(QFileInfo(existing).size(), 0);
    const QString fresh = dir.filePath(QStringLiteral("新文件.txt"));
    EXPECT_TRUE(zelkor::client::CreateEmptyFile(fresh));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_FALSE(zelkor::client::CreateEmptyFile(dir.filePath(QStringLiteral("missing/x.txt"))));
}

// ---- Tree values ----

// A(A1(A11), A2), B(B1), C with codes in column 1.
void fillSampleTree(QTreeWidget &tree)
{
    // An item built with its parent is appended there and owned by it, so the order of these lines
    // is the order the walk must follow. Column 0 holds the names, column 1 the codes; the quote
    // in O'A11 is there to test the quoting.
    auto *a = new QTreeWidgetItem(&tree, {QStringLiteral("A"), QStringLiteral("1")});
    auto *a1 = new QTreeWidgetItem(a, {QStringLiteral("A1"), QStringLiteral("11")});
    new QTreeWidgetItem(a1, {QStringLiteral("O'A11"), QStringLiteral("111")});
    new QTreeWidgetItem(a, {QStringLiteral("A2"), QStringLiteral("12")});
    auto *b = new QTreeWidgetItem(&tree, {QStringLiteral("B"), QStringLiteral("2")});
    new QTreeWidgetItem(b, {QStringLiteral("B1"), QStringLiteral("21")});
    new QTreeWidgetItem(&tree, {QStringLiteral("C"), QStringLiteral("3")});
}

// Runs each case through both overloads, by tree item and by model index, and holds them to the
// same text.
TEST(CollectTreeListValues, VisitsNodeSubtreeThenFollowingSiblingsInBothModes)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    fillSampleTree(tree);
    QTreeWidgetItem *a = tree.topLevelItem(0);
    QTreeWidgetItem *b = tree.topLevelItem(1);
    // "before" is what the list already holds when the walk starts. In the first case the walk
    // starts at A1 with 'A' in the list: A1, its child O'A11 with the quote doubled, then the
    // sibling A2. B is not reached, because the walk does not climb to the parent's siblings.
    const struct {
        const char *name;
        QTreeWidgetItem *start;
        const char *before;
        int mode;
        const char *expected;
    } cases[] = {
        {"a department and all below it", a->child(0), "'A'", 0, "'A','A1','O''A11','A2'"},
        {"from a top-level node on", b, "", 0, "'B','B1','C'"},
        {"codes without quotes", a->child(0), "1", 1, "1,11,111,12"},
        {"the whole tree", a, "", 1, "1,11,111,12,2,21,3"},
        {"a leaf without siblings", b->child(0), "", 0, "'B1'"},
    };
    for (const auto &c : cases) {
        QString list = QString::fromUtf8(c.before);
        zelkor::client::CollectTreeListValues(c.start, list, c.mode);
        EXPECT_EQ(list, QString::fromUtf8(c.expected)) << c.name;
        // The same walk over the tree's model.
        QString viaModel = QString::fromUtf8(c.before);
        zelkor::client::CollectTreeListValues(tree.indexFromItem(c.start), viaModel, c.mode);
        EXPECT_EQ(viaModel, QString::fromUtf8(c.expected)) << c.name << " (model)";
    }
}

// ---- Combo boxes ----

void fillNames(zelkor::data::MemTable &table, const QStringList &names)
{
    // Field 0 is a running number from 1 and field 1 the name, so the callers can fill from a
    // number as well as from a text. Without names the table has its fields but no rows.
    table.setFields({{QStringLiteral("ID"), FieldType::Integer, 0, 0}, {QStringLiteral("DTVALUE"), FieldType::Text, 50, 0}});
    for (int i = 0; i < names.size(); ++i) {
        table.insert();
        table.setValue(0, i + 1);
        table.setValue(1, names[i]);
        table.post();
    }
}

// Covers the combo and the item list, then the two edge cases: a table without rows and a field
// name the table does not have.
TEST(FillComboFromTable, ReplacesTheItemsInTableOrderAndLeavesTheTableOnItsLastRow)
{
    zelkor::data::MemTable table;
    const QStringList names{QStringLiteral("电话"), QStringLiteral("上门"), QStringLiteral("邮件")};
    fillNames(table, names);
    // Puts the table on row 0, so that currentRow() being 2 afterwards can only come from the
    // fill.
    table.first();
    QComboBox combo;
    combo.addItem(QStringLiteral("旧的"));
    // The field is asked for in lower case though it is defined as DTVALUE: the lookup must not
    // depend on case.
    zelkor::client::FillComboFromTable(&combo, &table, QStringLiteral("dtvalue"));
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    EXPECT_EQ(items, names);
    EXPECT_EQ(table.currentRow(), 2);

    QStringList properties{QStringLiteral("旧的")};
    zelkor::client::FillComboPropertiesFromTable(properties, &table, QStringLiteral("ID"));
    // The integer field arrives as text, and the item that was in the list before is gone.
    EXPECT_EQ(properties, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    zelkor::data::MemTable empty;
    fillNames(empty, {});
    zelkor::client::FillComboFromTable(&combo, &empty, QStringLiteral("DTVALUE"));
    // The combo still held the three names here, so a count of 0 shows that the old items go even
    // when no row replaces them.
    EXPECT_EQ(combo.count(), 0);
    EXPECT_THROW(zelkor::client::FillComboFromTable(&combo, &table, QStringLiteral("NOSUCH")), zelkor::data::DataError);
}

// ---- Required fields ----

// A card with two pages and one editor of each kind the check knows.
struct SampleCard {
    // The window must stay the first member: the tab widget below takes its address, and the pages
    // must likewise exist before the editors built on them. The raw pointers need no delete, as
    // the window owns them all once the pages are added as tabs.
    QWidget window;
    QTabWidget *pages = new QTabWidget(&window);
    QWidget *page0 = new QWidget;
    QWidget *page1 = new QWidget;
    QLineEdit *name = new QLineEdit(page1);
    QComboBox *phone = new QComboBox(page0);
    QPlainTextEdit *memo = new QPlainTextEdit(page1);
    QDateEdit *birthday = new QDateEdit(page0);
    QTextEdit *intro = new QTextEdit(page1);
    QLineEdit *other = new QLineEdit(page0);

    SampleCard()
    {
        pages->addTab(page0, QStringLiteral("基本"));
        pages->addTab(page1, QStringLiteral("其他"));
        new QVBoxLayout(page0);
        new QVBoxLayout(page1);
        for (QWidget *w : {static_cast<QWidget *>(phone), static_cast<QWidget *>(birthday), static_cast<QWidget *>(other)})
            page0->layout()->addWidget(w);
        for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(memo), static_cast<QWidget *>(intro)})
            page1->layout()->addWidget(w);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pages);
        // The tags repeat the page each editor really sits on, 1 for page1 and 0 for page0, in the
        // order of the addTab calls above.
        name->setProperty("tag", 1);
        phone->setProperty("tag", 0);
        phone->setEditable(true);
        birthday->setProperty("tag", 0);
        // A date edit shows its special text while it stands on its minimum date. That is how this
        // one can be blank: set to 1900-01-01, it reads as a single space.
        birthday->setSpecialValueText(QStringLiteral(" "));
        birthday->setMinimumDate(QDate(1900, 1, 1));
        // The memo and the rich editor carry no tag: the page that holds them counts.
        fill();
        window.show();
    }

    // Gives each required editor a value. The tests call it before blanking, so that what is
    // reported comes from the blanking alone.
    void fill()
    {
        name->setText(QStringLiteral("甲公司"));
        phone->setEditText(QStringLiteral("010-1234"));
        memo->setPlainText(QStringLiteral("备注"));
        birthday->setDate(QDate(1990, 5, 1));
        intro->setPlainText(QStringLiteral("简介"));
        other->clear(); // not required
    }

    // The order counts twice: labels() is matched to it by position, and the first blank editor in
    // it is the one reported. "other" is empty and left out, so a blank editor that is not
    // required must raise no warning.
    QList<QWidget *> edits() const { return {phone, name, memo, birthday, intro}; }
    // The labels carry the decorations a card uses, which the message must drop: "电 话:" has to
    // come out as 电话 and "*客户名称：" as 客户名称.
    static QStringList labels()
    {
        return {QStringLiteral("电 话:"), QStringLiteral("*客户名称："), QStringLiteral("*备注:"),
                QStringLiteral("* 生日："), QStringLiteral("简介")};
    }
};

TEST(CheckRequiredFields, ABlankEditorShowsItsPageTakesTheFocusAndIsNamed)
{
    SampleCard card;
    // One row per kind of editor, each with its own way of being blank: spaces, an empty edit
    // text, a line break with a space, the minimum date, and a cleared document. "page" is where
    // the editor sits and must be on top when the warning appears.
    const struct {
        const char *name;
        QWidget *edit;
        std::function<void()> blank;
        int page;
        const char *message;
    } cases[] = {
        {"line edit of blanks", card.name, [&] { card.name->setText(QStringLiteral("   ")); }, 1,
         "数据项[客户名称]不能为空，请输入！"},
        {"combo box", card.phone, [&] { card.phone->setEditText(QString()); }, 0, "数据项[电话]不能为空，请输入！"},
        {"memo", card.memo, [&] { card.memo->setPlainText(QStringLiteral("\n ")); }, 1, "数据项[备注]不能为空，请输入！"},
        {"date edit without a date", card.birthday, [&] { card.birthday->setDate(card.birthday->minimumDate()); }, 0,
         "数据项[生日]不能为空，请输入！"},
        {"rich text", card.intro, [&] { card.intro->clear(); }, 1, "数据项[简介]不能为空，请输入！"},
    };
    for (const auto &c : cases) {
        card.fill();
        c.blank();
        // Opens the other one of the two pages (0 for 1, 1 for 0), so the right page can only be
        // on top because the check activated it.
        card.pages->setCurrentIndex(1 - c.page);
        QString text;
        int pageAtWarning = -1;
        QWidget *focusAtWarning = nullptr;
        // Set up before the call, because CheckRequiredFields does not return until its box is
        // answered. Page and focus are read inside the box, to show that both were set before the
        // warning and not after it.
        AnswerModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            pageAtWarning = card.pages->currentIndex();
            // Asks the card's window for its own focus widget, since the application's focus
            // belongs to the message box at this moment.
            focusAtWarning = card.window.focusWidget();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_TRUE(zelkor::client::CheckRequiredFields(card.edits(), SampleCard::labels(), card.pages)) << c.name;
        EXPECT_EQ(text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(pageAtWarning, c.page) << c.name;
        EXPECT_EQ(focusAtWarning, c.edit) << c.name;
    }
}

TEST(CheckRequiredFields, FilledEditorsPassWithoutAWord)
{
    SampleCard card;
    card.fill();
    bool boxShown = false;
    // No box is expected here. Should one appear, its modal loop still runs this timer, which
    // notes the box and rejects it, so the test fails instead of hanging.
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->reject();
        }
    });
    guard.start();
    EXPECT_FALSE(zelkor::client::CheckRequiredFields(card.edits(), SampleCard::labels(), card.pages));
    // The page control may be null, and the lists may be empty; with nothing blank both give
    // false.
    EXPECT_FALSE(zelkor::client::CheckRequiredFields(card.edits(), SampleCard::labels(), nullptr));
    EXPECT_FALSE(zelkor::client::CheckRequiredFields({}, {}, nullptr));
    guard.stop();
    EXPECT_FALSE(boxShown);
}

TEST(CheckRequiredFields, TheFirstBlankEditorInListOrderIsReported)
{
    SampleCard card;
    card.fill();
    // The memo is blanked first, but the phone stands first in edits(), so the list decides and
    // not the order of blanking. Without a page control the warning must still come.
    card.memo->clear();
    card.phone->setEditText(QString());
    QString text;
    AnswerModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(zelkor::client::CheckRequiredFields(card.edits(), SampleCard::labels(), nullptr));
    EXPECT_EQ(text, QStringLiteral("数据项[电话]不能为空，请输入！"));
}

} // namespace gridhelpers_test
