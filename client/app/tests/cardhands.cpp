// The card sweep's hands on a card.
#include "cardhands.h"

#include "conflictsweep.h"

#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/gridcolumndelegate.h"
#include "platform/widgets/richtexteditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <optional>

namespace cardsweep {

using zelkor::data::FieldDef;
using zelkor::data::MemTable;
using zelkor::widgets::DateTimeEditor;
using namespace zelkor::client::testing;
using conflictsweep::BringToFront;
using conflictsweep::Click;
using conflictsweep::TypeInto;

// ---------------------------------------------------------------- picker dialogs

// Chooses the first row (a tree's first leaf; a list's row ticked where it
// has a tick column) and presses 选择. The dialog's class when it offered nothing.
void PickFirstRow(QDialog *dialog, QStringList &failures)
{
    // A result of 0 means the dialog had no row to take. The failure is only appended to the list,
    // because this runs inside a handler while the dialog is open, and the caller reports it
    // afterwards.
    if (conflictsweep::PickRowAt(dialog, 0) == 0)
        failures << QStringLiteral("%1 offered no row to choose").arg(QLatin1String(dialog->metaObject()->className()));
}

// ---------------------------------------------------------------- the editors

// What an editor shows, as text.
QString CardShownText(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->currentText();
    if (const auto *whole = qobject_cast<const QSpinBox *>(editor))
        return QString::number(whole->value());
    // QString::number drops trailing zeros, so 12.0 reads "12" and 12.5 reads "12.5" whatever
    // number of decimals the box displays. fill formats its expected text the same way, so the two
    // strings can be compared directly.
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(editor))
        return QString::number(real->value());
    if (const auto *box = qobject_cast<const QCheckBox *>(editor))
        return box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(editor))
        return rich->toPlainText();
    // A null pointer or an editor of another class ends here with a null string, since each failed
    // cast just falls through.
    return {};
}

// A text for a field of that size: Chinese first, then Latin from the field's name.
std::pair<QString, QString> textFor(const QString &field, int size)
{
    // The length is held between 2 and 14, and a size of 0 or less counts as 20 and so becomes 14.
    // For CLIENTNAME, size 6 gives room 6 and the Latin part "clie", six characters with the
    // Chinese. The lower bound also keeps left() from a negative count, which would return the
    // whole name.
    const int room = qBound(2, size > 0 ? size : 20, 14);
    return {QStringLiteral("测试"), field.toLower().left(room - 2)};
}

// Phone and QQ numbers take digits only.
bool isPhone(const QString &field)
{
    // The parts match anywhere in the name and in either case, so MOBILEPHONE and a lower-case
    // "usertel" both count.
    for (const char *part : {"PHONE", "TEL", "FAX", "MOBILE", "QQ"}) {
        if (field.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isNumber(FieldType type)
{
    return zelkor::data::isNumericType(type);
}

// The value typed into a date editor, by kind, and the value it stands for.
std::pair<QString, QVariant> dateFor(DateTimeEditor::Kind kind)
{
    // The date and the time are typed as bare digits, the date-time with its separators. The
    // second value is what the database must hold, and has no seconds because none are typed. A
    // kind outside these three would give an empty text and an invalid value.
    switch (kind) {
    case DateTimeEditor::Kind::Date:
        return {QStringLiteral("20300312"), QDate(2030, 3, 12)};
    case DateTimeEditor::Kind::DateTime:
        return {QStringLiteral("2030-03-12 09:30"), QDateTime(QDate(2030, 3, 12), QTime(9, 30))};
    case DateTimeEditor::Kind::Time:
        return {QStringLiteral("0930"), QTime(9, 30)};
    }
    return {};
}

QString shownDate(const DateTimeEditor *editor, const QVariant &value)
{
    // The expected text follows the editor's own display format, so a card that shows dates
    // differently needs no change here. Whatever is neither a date nor a time is formatted as a
    // date-time.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(editor->displayFormat());
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().toString(editor->displayFormat());
    return value.toDateTime().toString(editor->displayFormat());
}

// Fills one editor by its kind; the reason when it is passed over.
std::optional<QString> fill(QWidget *editor, const FieldDef &field, const QString &choice, Entry &entry)
{
    // The date editor is tried before the general Qt classes, so that it gets a date even if a
    // later branch would also accept it.
    if (auto *date = qobject_cast<DateTimeEditor *>(editor)) {
        const auto [typed, value] = dateFor(date->kind());
        TypeInto(date, QString(), typed);
        QTest::keyClick(date, Qt::Key_Return);
        // The expectation is computed from the known value and not read back from the editor, so
        // digits the editor misread show up as a difference when the card is reopened.
        entry.shown = shownDate(date, value);
        entry.stored = value;
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (!line->inputMask().isEmpty()) {
            // The mask places the digits; the text is what it shows then.
            TypeInto(line, QString(), QStringLiteral("203003120930"));
            // This text is read back after typing, so the later comparisons prove that the card
            // keeps what the mask let through, not that every digit was accepted.
            entry.shown = line->text();
            entry.stored = entry.shown;
        } else if (isNumber(field.type) || line->validator()) {
            // A line with a validator gets a number too, whatever its field's type. The stored
            // value is kept as an int so that the test compares it as a number, and 85 equals a
            // stored 85.00.
            TypeInto(line, QString(), QStringLiteral("85"));
            entry.shown = QStringLiteral("85");
            entry.stored = 85;
        } else if (isPhone(field.name)) {
            // The number is cut to the smaller of the field's size and the editor's limit, but to
            // one digit at least: size 20 keeps all eleven digits, size 8 gives "13800138", size 0
            // gives "1".
            const QString digits = QStringLiteral("13800138000").left(qMax<int>(1, qMin<int>(field.size, line->maxLength())));
            TypeInto(line, QString(), digits);
            entry.shown = digits;
            entry.stored = digits;
        } else {
            const auto [chinese, latin] = textFor(field.name, qMin<int>(field.size, line->maxLength()));
            TypeInto(line, chinese, latin);
            entry.shown = chinese + latin;
            entry.stored = entry.shown;
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The wanted item is looked up by its text; when there is none, or it is not found, -1
        // lets the loop below choose. That takes the last item that is neither blank nor current,
        // so the choice changes something: with "", A, B, C and C current, it takes B.
        int item = choice.isEmpty() ? -1 : combo->findText(choice);
        for (int i = combo->count() - 1; i >= 0 && item < 0; --i) {
            if (!combo->itemText(i).trimmed().isEmpty() && i != combo->currentIndex())
                item = i;
        }
        if (item >= 0) {
            combo->setFocus(Qt::TabFocusReason);
            combo->showPopup();
            // The item is clicked in the opened popup instead of being set by index, so the combo
            // goes through the same signals as for a person. The index uses the combo's model
            // column, the one its view shows.
            Click(combo->view(), combo->model()->index(item, combo->modelColumn()));
            entry.shown = combo->itemText(item);
            const bool valueTexts = combo->property("ValueTexts").toBool();
            // With ValueTexts set, the field holds the item's data and not its caption, so the
            // shown and the stored expectation differ. Without the property they are the same
            // text.
            entry.stored = valueTexts ? combo->itemData(item) : QVariant(entry.shown);
        } else if (combo->isEditable() && !combo->property("ListOnly").toBool()) {
            // Reached only when no item could be chosen, for instance because the list is empty or
            // its one item is already current. The text is then typed into the combo's line edit.
            const auto [chinese, latin] = textFor(field.name, field.size);
            TypeInto(combo->lineEdit(), chinese, latin);
            entry.shown = chinese + latin;
            entry.stored = entry.shown;
        } else {
            return QStringLiteral("a list-only drop-down without items");
        }
    } else if (auto *whole = qobject_cast<QSpinBox *>(editor)) {
        // 42 is moved into the box's range, so a range of 0 to 10 gives 10 and one of 50 to 100
        // gives 50. A value outside the range could not be typed and kept.
        const int value = qBound(whole->minimum(), 42, whole->maximum());
        TypeInto(whole, QString(), QString::number(value));
        entry.shown = QString::number(value);
        entry.stored = value;
    } else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor)) {
        // The half is used only where the box has decimals, so that losing the fraction is
        // noticed; a box without decimals could not hold it and gets 12. The range is applied
        // afterwards, as for whole numbers.
        const double value = qBound(real->minimum(), real->decimals() > 0 ? 12.5 : 12.0, real->maximum());
        TypeInto(real, QString(), QString::number(value));
        entry.shown = QString::number(value);
        entry.stored = value;
    } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        // The click lands near the left edge, on the tick itself. A QCheckBox reacts only over its
        // indicator and caption, so the centre of a box stretched by its layout could miss both.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        // The click toggles, so the result depends on the state the card opened with. It is
        // therefore read afterwards, and the stored value below follows from it: the box's own
        // CheckedValue or UncheckedValue, else 1 or 0.
        entry.shown = CardShownText(box);
        const QVariant checked = box->property("CheckedValue"), clear = box->property("UncheckedValue");
        entry.stored = box->isChecked() ? (checked.isValid() ? checked : 1) : (clear.isValid() ? clear : 0);
    } else if (qobject_cast<QPlainTextEdit *>(editor) || qobject_cast<QTextEdit *>(editor)) {
        const auto [chinese, latin] = textFor(field.name, field.size);
        TypeInto(editor, chinese, latin);
        entry.shown = chinese + latin;
        // A rich text's field need not hold the plain text typed, so its stored value stays
        // invalid and the database comparison skips it. Only the text shown on the reopened card
        // is compared.
        entry.stored = qobject_cast<QTextEdit *>(editor) ? QVariant() : QVariant(entry.shown);
    } else {
        return QStringLiteral("an editor kind the sweep does not know");
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- the cards

// The list's own tool-bar action with that caption.
Opener Action(const QString &caption)
{
    // The caption is captured by value because the opener is kept in the table of cards and runs
    // long after this call has returned.
    return [caption](QWidget *list) {
        if (QAction *own = OwnAction(list, caption))
            Press(own);
        else
            ADD_FAILURE() << "the list has no " << caption.toStdString();
    };
}

// A button of the list (on a page the person turns to first).
Opener Button(const char *name)
{
    // Only the pointer is captured, so the name must outlive the opener; the string literals in
    // the table do. A missing button is a non-fatal failure, and the test goes on to report that
    // no card was seen.
    return [name](QWidget *list) {
        auto *pressed = list->findChild<QAbstractButton *>(QLatin1String(name));
        if (!pressed) {
            ADD_FAILURE() << "the list has no button " << name;
            return;
        }
        // The button may sit on a page that is not the current one, so its page is shown before it
        // is pressed.
        BringToFront(pressed);
        Press(pressed);
    };
}

Opener Tick(const char *name)
{
    return [name](QWidget *list) {
        auto *box = list->findChild<QAbstractButton *>(QLatin1String(name));
        if (!box) {
            ADD_FAILURE() << "the list has no check box " << name;
            return;
        }
        BringToFront(box);
        if (!box->isChecked())
            Press(box);
    };
}

const QString kFilledByRule = QStringLiteral("the card's rule fills it from another field");

// What the cards need beyond their editors, by list; every other registered
// list whose 增加 opens a card is swept as it is (SweptCards).
const QList<SweptCard> &CardNotes()
{
    // The entries are filled by position, so an empty brace keeps a place for a later member.
    // Leave save out where 保存 is meant, since an empty brace there would give an empty function
    // and not the default. The order of the two TFRMCLIENTLIST entries matters: NotesOfList
    // returns the first, and the card test names the second "#2" and saves a card of the first
    // before it.
    static const QList<SweptCard> table{
        {"系统公告", "TFRMANNOUNCELIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        {"客户", "TFRMCLIENTLIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1",
         {{QStringLiteral("CLIENTPYM"), kFilledByRule}},
         // A customer turned 成交客户 is pushed to the web shop, which the tests have not.
         {{QStringLiteral("CLIENTSTATE"), QStringLiteral("意向客户")},
          {QStringLiteral("CLIENTFINISH"), QStringLiteral("了解客户需求-20%")}}},
        {"联系人", "TFRMCLIENTLIST", Button("btnLinkAdd"), Button("btnLinkModify"), "grdLinkMan", {}, {}, "USERINFO"},
        {"文档", "TFRMDOCMGRLIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        {"办公日志", "TFRMOFFICELOGLIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        // Department knowledge: its department is picked.
        {"知识", "TFRMTHESAURUSLIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1", {},
         {{QStringLiteral("VISIBLERIGHT"), QStringLiteral("部门知识")}}},
        {"工作计划", "TFRMWORKPLANLIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        {"工作总结", "TFRMWORKSUMMARYLIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        {"BUG", "TFRM_BUGLIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1", {}, {},
         nullptr, [](TZKRDataInfo *card) {
             // A customisation is described on the pages before and after it.
             for (auto *page : card->findChildren<zelkor::widgets::RichTextEditor *>()) {
                 // These texts go straight into the inner editor of each page and leave no Entry,
                 // so they let the card save but are not compared afterwards.
                 BringToFront(page);
                 TypeInto(page->rve, QStringLiteral("界面"), QStringLiteral("ok"));
             }
         }},
        // Seen by all; answered, so it is among the answered ones of the list.
        {"建议", "TFRM_SUGGESTLIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1", {},
         {{QStringLiteral("VISIBLERIGHT"), QStringLiteral("全部可见")}}, nullptr, {}, Tick("cxIsCheck")},
        {"任务", "TFRM_TASKLIST", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1"},
        // 备用任务 shows the tasks not passed yet: a task ticked 是否通过 leaves it.
        {"备用任务", "TFRM_TASKBETA", Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1",
         {{QStringLiteral("IS_VALID"), QStringLiteral("a task passed leaves the list of tasks not passed yet")}}},
        {"人员", "TFRMUSERLIST", Action(QStringLiteral("增加人员")), Action(QStringLiteral("修改人员")), "cxGrid1DBTableView1"},
        {"短消息", "TFRMNEWSCOMMLIST", Action(QStringLiteral("发送")), Action(QStringLiteral("阅读")), "cxGrid1DBTableView1", {}, {},
         nullptr, {}, {}, [](TZKRDataInfo *card) { return card->tbAdd; }},
    };
    return table;
}

// Fields a card's own rule sets whichever list opened it, by the card's class.
const QMap<QString, QMap<QString, QString>> &cardRules()
{
    // The outer keys are class names in upper case without their namespace, as CardRules builds
    // them, and the inner keys are upper-case field names, as FillCard looks them up. A key in
    // another case would not match.
    static const QMap<QString, QMap<QString, QString>> rules{
        {QStringLiteral("TFRM_TASKINFO"),
         {{QStringLiteral("TASKSTATE"), QStringLiteral("the first owner picked makes the task 已分派")}}},
        {QStringLiteral("TFRMLINKMANINFO"), {{QStringLiteral("USERPYM"), kFilledByRule}}},
    };
    return rules;
}

QMap<QString, QString> CardRules(const QWidget *card)
{
    // The part after the last colon is kept and put in upper case, so a class
    // "zelkor::client::Tfrm_TaskInfo" finds TFRM_TASKINFO. A class without rules gives an empty
    // map.
    return cardRules().value(QString::fromLatin1(card->metaObject()->className()).section(QLatin1Char(':'), -1).toUpper());
}

const QSet<QString> &ListsWhoseAddOpensNoWindow()
{
    // The lookup is case-sensitive, so a caller must convert the class name to upper case first.
    // SweptCards does not apply this set; whoever runs through its cards has to.
    static const QSet<QString> lists = {
        QStringLiteral("TFRMCALLING"),          QStringLiteral("TFRMCALLLOGMANAGE"),      QStringLiteral("TFRMCALLMSG"),
        QStringLiteral("TFRMDATADICTLIST"),     QStringLiteral("TFRMGOSEAAPPLIST"),       QStringLiteral("TFRMNAV"),
        QStringLiteral("TFRMOPERLOG"),          QStringLiteral("TFRMQUERYCLIENTCLASSIFY"), QStringLiteral("TFRMQUERYCLIENTINFO"),
        QStringLiteral("TFRMQUERYCLIENTLINKMAN"), QStringLiteral("TFRMQUERYCLIENTRELATION"), QStringLiteral("TFRMQUERYCLIENTSTATE"),
        QStringLiteral("TFRMQUERYRELATIONRECORD"), QStringLiteral("TFRMQUERYWORKEDPLAN"), QStringLiteral("TFRM_ALLTASKLIST"),
        QStringLiteral("TFRM_LAOBAN"),          QStringLiteral("TFRM_PLAT"),              QStringLiteral("TFRM_MEMBERCENTER"),
        QStringLiteral("TFRM_TASKALARM"),
    };
    return lists;
}

const QSet<QString> &WindowsWithoutAReadOfTheirOwn()
{
    static const QSet<QString> windows = {
        QStringLiteral("TFRMCALLING"),      QStringLiteral("TFRMCALLMSG"),       QStringLiteral("TFRMNAV"),
        QStringLiteral("TFRM_ALLTASKLIST"), QStringLiteral("TFRM_MEMBERCENTER"), QStringLiteral("TFRM_PLAT"),
        QStringLiteral("TFRM_TASKBETA"),    QStringLiteral("TFRM_TASKLIST"),     QStringLiteral("TFRM_TASKLISTSELF"),
    };
    return windows;
}

QList<SweptCard> SweptCards()
{
    // The notes are copied first and keep their order, then the registry's lists follow. Class
    // names are compared in upper case, so that a list spelled differently in the registry is not
    // swept a second time.
    QList<SweptCard> all = CardNotes();
    QSet<QString> noted;
    for (const SweptCard &c : all)
        noted.insert(c.list.toUpper());
    for (const QString &list : PellardFixture::TabClasses()) {
        if (noted.contains(list.toUpper()))
            continue;
        SweptCard c{list, list, Action(QStringLiteral("增加")), Action(QStringLiteral("修改")), "cxGrid1DBTableView1"};
        // The mark lets the card test skip this list when its 增加 opens no card, where a card from
        // the notes would fail.
        c.fromRegistry = true;
        all.append(c);
    }
    return all;
}

const SweptCard *NotesOfList(const QString &listClass)
{
    // The pointer refers to an element of the static table, so it stays valid for the rest of the
    // run. Searching the list from SweptCards instead would leave it pointing into a destroyed
    // copy.
    for (const SweptCard &c : CardNotes()) {
        if (c.list.compare(listClass, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}


// The caller must have its modal handler in place before this runs, because a picker's dialog is
// answered while the click that opened it is still in progress. Each editor ends either as an
// entry to compare or as a reason in passedOver.
void FillCard(TZKRDataInfo *card, const SweptCard &c, Sweep &sweep)
{
    MemTable *table = card->Binder()->table();
    // A note's table name wins over the dataset's: contacts are looked up in USERINFO. This name
    // and the key found below form the query that later reads the saved record.
    sweep.table = c.storedIn ? QLatin1String(c.storedIn) : table->logicalName();
    for (const FieldDef &f : table->fields()) {
        // One key name is kept, and with several key fields the last one stands. Finding the saved
        // row in the list and in the database both depend on it.
        if (f.has(zelkor::data::FieldKey))
            sweep.key = f.name;
    }
    QMap<QWidget *, QAbstractButton *> pickers;
    for (const auto &[edit, opens] : card->PickerEdits())
        pickers.insert(edit, opens);
    // The pickers last, as a person picks once the rest is filled (some save the card first).
    QList<QWidget *> editors;
    // An edit that is both bound and a picker is left out here, so it is handled once, as a
    // picker.
    for (QWidget *editor : card->Binder()->editors()) {
        if (!pickers.contains(editor))
            editors << editor;
    }
    // The pickers are appended from the card's list and not from the map, whose order follows the
    // pointers' addresses and would change from run to run.
    for (const auto &[edit, opens] : card->PickerEdits())
        editors << edit;
    const QMap<QString, QString> cardRule = CardRules(card);
    bool restTyped = false;
    for (QWidget *editor : editors) {
        // The unbound texts are typed just before the first picker, as that pick may save the card
        // and the save may need them. The flag keeps later pickers from typing them again.
        if (!restTyped && pickers.contains(editor) && c.typeTheRest) {
            c.typeTheRest(card);
            restTyped = true;
        }
        const QString field = editor->property("DataField").toString().toUpper();
        const QString name = editor->objectName();
        // An editor bound to no field, or to one the table lacks, gets -1 and a default field
        // definition. It is still filled and its text compared, but not its stored value.
        const int index = field.isEmpty() ? -1 : table->fieldIndex(field);
        const FieldDef def = index >= 0 ? table->fields()[index] : FieldDef{};
        const auto passOver = [&](const QString &why) { sweep.passedOver << name + QStringLiteral(": ") + why; };
        // When both the list's note and the card's rule name the field, the note's reason is the
        // one reported.
        if (c.notRoundTrip.contains(field) || cardRule.contains(field)) {
            passOver(c.notRoundTrip.value(field, cardRule.value(field)));
            continue;
        }
        // This has to come before the visibility check: an editor on a page not turned to is not
        // visible and would be passed over wrongly.
        BringToFront(editor);
        if (!editor->isVisible() || !editor->isEnabled()) {
            passOver(QStringLiteral("the card's layout does not offer it"));
            continue;
        }
        // The class name loses its namespace, so "zelkor::widgets::DateTimeEditor" becomes
        // "DateTimeEditor", the form in which the card test lists the kinds it must reach.
        const QString kind = pickers.contains(editor) ? QStringLiteral("picker")
                                                      : QString::fromLatin1(editor->metaObject()->className()).section(QLatin1Char(':'), -1);
        Entry entry{kind, name, index >= 0 ? field : QString(), def.type, {}, {}};
        if (pickers.contains(editor)) {
            auto *edit = qobject_cast<QLineEdit *>(editor);
            // The count is taken before the click, and the handler raises it for each dialog it
            // answers. If it is unchanged after the click, no dialog opened and there is no pick
            // to compare.
            const int dialogs = sweep.pickerDialogs;
            if (QAbstractButton *opens = pickers.value(editor); opens && opens->isVisible() && opens->isEnabled())
                QTest::mouseClick(opens, Qt::LeftButton);
            else
                QTest::mouseDClick(edit, Qt::LeftButton);
            if (sweep.pickerDialogs == dialogs) {
                passOver(QStringLiteral("the card offers no pick with the other choices made"));
                continue;
            }
            // Which row the dialog offers first is not known beforehand, so the expectation is
            // what the edit shows after the pick. An empty text is recorded as a failure, since
            // comparing it later would prove nothing.
            entry.shown = edit->text();
            entry.stored = entry.shown;
            if (entry.shown.isEmpty())
                sweep.failures << name + QStringLiteral(": the pick shows nothing");
        } else if (conflictsweep::EditorReadOnly(editor)) {
            // Asked only after the picker branch, so that a picker's edit that takes no typing is
            // still filled through its dialog.
            passOver(QStringLiteral("read-only: the card fills it"));
            continue;
        } else if (const std::optional<QString> why = fill(editor, def, c.choose.value(field), entry)) {
            passOver(*why);
            continue;
        }
        // An invalid value tells the database comparison to skip the entry, because the card does
        // not write this field. What the editor shows is still compared.
        if (index < 0 || !def.writable())
            entry.stored = QVariant();
        sweep.entries << entry;
    }
    // A card without pickers never reached the typing in the loop, so it is done here.
    if (!restTyped && c.typeTheRest)
        c.typeTheRest(card);
}
} // namespace cardsweep
