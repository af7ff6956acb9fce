// The binder's text editors take at most what their text field holds: typing
// stops at the size, a longer paste, drop, input-method commit or change by
// code is refused whole (the editor keeps its text, the table is not written)
// and reported with the field and its size; memo fields have no limit.
#include "platform/widgets/databinder.h"

#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace databinderlimits_test {

namespace zd = zelkor::data;
using zelkor::widgets::DataBinder;

// A form over one row: a subject of 5 characters in a line edit, a summary
// of 10 in a plain-text editor, a remark of 10 in a text editor that takes
// plain text, and a memo field without a size in a plain-text editor.
struct Form {
    zd::MemTable table;
    QWidget form;
    QLineEdit *subject = new QLineEdit;
    QPlainTextEdit *summary = new QPlainTextEdit;
    QTextEdit *remark = new QTextEdit;
    QPlainTextEdit *memo = new QPlainTextEdit;
    std::unique_ptr<DataBinder> binder;
    std::unique_ptr<QSignalSpy> refused;

    Form()
    {
        using T = zd::FieldType;
        table.setFields({{QStringLiteral("ID"), T::Integer, 0, zd::FieldKey},
                         {QStringLiteral("SUBJECT"), T::Text, 5, 0},
                         {QStringLiteral("SUMMARY"), T::Text, 10, 0},
                         {QStringLiteral("REMARK"), T::Text, 10, 0},
                         {QStringLiteral("MEMO"), T::Memo, 0, 0}});
        table.setLogChanges(false);
        table.insert();
        table.setValue(QStringLiteral("ID"), 1);
        table.post();
        auto *layout = new QVBoxLayout(&form);
        const QList<QPair<QWidget *, const char *>> editors{
            {subject, "SUBJECT"}, {summary, "SUMMARY"}, {remark, "REMARK"}, {memo, "MEMO"}};
        for (const auto &[editor, field] : editors) {
            editor->setProperty("DataField", QString::fromLatin1(field));
            layout->addWidget(editor);
        }
        remark->setAcceptRichText(false);
        binder = std::make_unique<DataBinder>(&table, &form);
        refused = std::make_unique<QSignalSpy>(binder.get(), &DataBinder::lengthRefused);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QString stored(const char *field) const { return table.value(QString::fromLatin1(field)).toString(); }
};

QString textOf(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        return memo->toPlainText();
    return static_cast<QTextEdit *>(editor)->toPlainText();
}

void commitText(QWidget *editor, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(editor, &event);
}

void paste(QWidget *editor, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
}

TEST(DataBinderLimits, TextEditorsTakeAtMostTheirFieldsSize)
{
    const QString emoji = QStringLiteral("😀");
    const struct {
        const char *name;
        const char *field;
        QString before;                              // typed first, within the size
        std::function<void(Form &)> act;
        QString shown;                               // what the editor holds afterwards
        int refusals;
    } cases[] = {
        {"typing up to the size", "SUBJECT", {}, [](Form &f) { QTest::keyClicks(f.subject, "abcde"); }, "abcde", 0},
        {"typing stops at the size", "SUBJECT", "abcde", [](Form &f) { QTest::keyClicks(f.subject, "f"); }, "abcde", 1},
        {"a paste that fits", "SUBJECT", "ab", [](Form &f) { paste(f.subject, QStringLiteral("cde")); }, "abcde", 0},
        {"a longer paste is refused whole", "SUBJECT", "ab", [](Form &f) { paste(f.subject, QStringLiteral("cdef")); }, "ab", 1},
        {"a paste over a selection counts what it replaces", "SUBJECT", "abcde",
         [](Form &f) { f.subject->setSelection(1, 3); paste(f.subject, QStringLiteral("XYZ")); }, "aXYZe", 0},
        {"a paste from the menu is refused whole", "SUBJECT", "ab",
         [](Form &f) { QGuiApplication::clipboard()->setText(QStringLiteral("cdefg")); f.subject->paste(); }, "ab", 1},
        {"an emoji is one character", "SUBJECT", "abcd", [&](Form &f) { commitText(f.subject, emoji); },
         QStringLiteral("abcd") + emoji, 0},
        {"Chinese committed by an input method", "SUMMARY", "一二三四五六七八",
         [](Form &f) { commitText(f.summary, QStringLiteral("九十百")); }, "一二三四五六七八", 1},
        {"Enter in a full summary", "SUMMARY", "0123456789", [](Form &f) { QTest::keyClick(f.summary, Qt::Key_Return); },
         "0123456789", 1},
        {"a change by code", "SUMMARY", "short",
         [](Form &f) { f.summary->setPlainText(QStringLiteral("much too long")); }, "short", 1},
        {"a text editor taking plain text", "REMARK", "012345678",
         [](Form &f) { paste(f.remark, QStringLiteral("9A")); }, "012345678", 1},
        {"a memo field has no limit", "MEMO", {}, [](Form &f) { paste(f.memo, QString(5000, u'长')); },
         QString(5000, u'长'), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        QWidget *editor = nullptr;
        for (QWidget *bound : f.binder->editors()) {
            if (bound->property("DataField").toString() == QLatin1String(c.field))
                editor = bound;
        }
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        if (!c.before.isEmpty())
            commitText(editor, c.before);
        ASSERT_EQ(f.refused->count(), 0);
        c.act(f);
        EXPECT_EQ(textOf(editor), c.shown);
        EXPECT_EQ(f.stored(c.field), c.shown) << "the table holds what the editor shows";
        EXPECT_EQ(f.refused->count(), c.refusals);
        if (c.refusals > 0 && !f.refused->isEmpty()) {
            EXPECT_EQ(f.refused->first().at(0).toString(), QString::fromLatin1(c.field));
            EXPECT_EQ(f.refused->first().at(1).toInt(), f.table.fields()[f.table.fieldIndex(QLatin1String(c.field))].size);
        }
    }
}

// The caret stays where the refused change began, and the editor goes on taking what fits.
TEST(DataBinderLimits, AfterARefusalTheEditorGoesOnFromWhereItWas)
{
    Form f;
    f.subject->setFocus();
    QTest::keyClicks(f.subject, "abcd");
    f.subject->setCursorPosition(2);
    QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
    f.subject->paste();
    EXPECT_EQ(f.subject->text(), QStringLiteral("abcd"));
    EXPECT_EQ(f.subject->cursorPosition(), 2);
    QTest::keyClicks(f.subject, "X");
    EXPECT_EQ(f.stored("SUBJECT"), QStringLiteral("abXcd"));
    EXPECT_EQ(f.refused->count(), 1);

    // A refused key leaves the editor as it was, its undo history too.
    f.summary->setFocus();
    QTest::keyClicks(f.summary, "0123456789");
    QTest::keyClicks(f.summary, "x");
    EXPECT_EQ(f.refused->count(), 2);
    QTest::keyClick(f.summary, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(f.summary->toPlainText().isEmpty()) << "the typing is undone";
    EXPECT_TRUE(f.stored("SUMMARY").isEmpty());

    // A binder that only shows refuses nothing and keeps the editors' own behaviour.
    f.binder->setReadOnly(true);
    QTest::mouseDClick(f.subject, Qt::LeftButton);
    EXPECT_TRUE(f.subject->hasSelectedText()) << "the text can still be selected";
    QTest::keyClicks(f.subject, "Q");
    EXPECT_EQ(f.refused->count(), 2);
    EXPECT_EQ(f.subject->text(), QStringLiteral("abXcd"));
}

// A line edit given a shorter length of its own keeps it as its limit and
// refuses rather than cuts; a longer stored text still shows whole.
TEST(DataBinderLimits, ALineEditsOwnShorterLengthIsItsLimit)
{
    zd::MemTable table;
    table.setFields({{QStringLiteral("ID"), zd::FieldType::Integer, 0, zd::FieldKey},
                     {QStringLiteral("CODE"), zd::FieldType::Text, 10, 0}});
    table.setLogChanges(false);
    table.insert();
    table.setValue(QStringLiteral("ID"), 1);
    table.setValue(QStringLiteral("CODE"), QStringLiteral("ABCDEFG"));
    table.post();
    QWidget form;
    auto *code = new QLineEdit(&form);
    code->setMaxLength(4);
    code->setProperty("DataField", QStringLiteral("CODE"));
    DataBinder binder(&table, &form);
    QSignalSpy refused(&binder, &DataBinder::lengthRefused);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(code->text(), QStringLiteral("ABCDEFG")) << "what is stored shows whole";

    code->selectAll();
    QTest::keyClicks(code, "ab");
    QGuiApplication::clipboard()->setText(QStringLiteral("cde"));
    code->paste();
    EXPECT_EQ(code->text(), QStringLiteral("ab")) << "refused, not cut to \"abcd\"";
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.first().at(1).toInt(), 4);
    QTest::keyClicks(code, "cde");
    EXPECT_EQ(table.value(QStringLiteral("CODE")).toString(), QStringLiteral("abcd"));
    EXPECT_EQ(refused.count(), 2);

    binder.rebind();
    code->selectAll();
    QTest::keyClicks(code, "12345");
    EXPECT_EQ(code->text(), QStringLiteral("1234")) << "bound again, the same limit";
}

} // namespace databinderlimits_test
