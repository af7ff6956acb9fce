// The base list and card forms through small subclasses over the account's
// data dictionary (DATADICTINFO) on the real server: the right gates, the
// column layout stored at each change, the card pattern (required fields,
// first save to mode 2, walking with its notices, the questions before
// losing edits, the input kept after a failed save).
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"

#include "client/framework/data/errorlog.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/framework/layout/billconfig.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace baseforms_test {

using zelkor::client::DM;
using zelkor::client::OperData;
using zelkor::client::TZKRDataInfo;
using zelkor::client::TZKRDataList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::NoRightBox;
using zelkor::client::testing::NoticeShown;
using zelkor::data::MemTable;

using Driver = zelkor::client::testing::ModalDriver<TZKRDataInfo>;

// A card over one data-dictionary row: its value is required.
class DictCard : public TZKRDataInfo
{
public:
    // The card and its list carry the same tag, 8801. The table is created with the card as its
    // parent, so Qt deletes it together with the card and no destructor is needed.
    DictCard()
    {
        setTag(8801);
        setWindowTitle(QStringLiteral("测试资料"));
        m_table = new MemTable(this);
        m_table->setDataSource(&DM->RemoteDataAdapter());
        m_table->setLogicalName(QStringLiteral("DATADICTINFO"));
        auto *layout = new QVBoxLayout(cxNormal);
        auto *label = new QLabel(QStringLiteral("*资料值："), cxNormal);
        label->setObjectName(QStringLiteral("lblDTVALUE"));
        edValue = new QLineEdit(cxNormal);
        edValue->setObjectName(QStringLiteral("edtDTVALUE"));
        // The property is the only link between this editor and its column. No code in this class
        // copies the text into the table, yet the tests find what was entered here stored in
        // DTVALUE.
        edValue->setProperty("DataField", QStringLiteral("DTVALUE"));
        edNote = new QLineEdit(cxNormal);
        edNote->setObjectName(QStringLiteral("edtDTNOTE"));
        edNote->setProperty("DataField", QStringLiteral("DTNOTE"));
        layout->addWidget(label);
        layout->addWidget(edValue);
        layout->addWidget(edNote);
    }
    // Public so that the callbacks of the tests can enter text and read it back after they have
    // cast the card they are handed.
    QLineEdit *edValue;
    QLineEdit *edNote;

protected:
    MemTable *MainTable() const override { return m_table; }
    QString KeyField() const override { return QStringLiteral("DTID"); }
    QString Noun() const override { return QStringLiteral("资料"); }
    // The table is closed before its condition changes, so that opening it reads the row of the
    // new id: id 9001 gives "DTID = 9001". The condition is replaced as a whole, so nothing of the
    // previous record's condition remains.
    void OpenRecord(int id) override
    {
        m_table->close();
        m_table->setWhere(QStringLiteral("DTID = %1").arg(id));
        m_table->open();
    }
    // DTTYPE has no editor on this card, so a new record can only get its type from here. The
    // value is the one seedDict writes, which puts added and seeded rows in the same category.
    void SetDefaults() override { m_table->setValue(QStringLiteral("DTTYPE"), QStringLiteral("测试类别")); }
    void FillPickLists() override
    {
        // The value is required, as an edit layout marks it.
        RequiredEdits = {edValue};
        // The caption belongs to the single edit listed above. The notice for a blank value names
        // the field without the star and the colon: "*资料值：" appears there as [资料值].
        RequiredLabels = {QStringLiteral("*资料值：")};
    }

private:
    MemTable *m_table;
};

// A list over the data module's cached data dictionary, read afresh.
class DictionaryList : public TZKRDataList
{
protected:
    // The dictionary table belongs to the data module and outlives the list, so rows read earlier
    // could still be in it. Closing and opening it fetches them again. Rows seeded by direct SQL
    // must therefore be in place before a list is constructed, or the list will not show them.
    DictionaryList()
    {
        setTag(8801);
        FormCreate();
        setWindowTitle(QStringLiteral("测试资料列表"));
        // The tests keep their lists on the stack. With the attribute set, closing a window would
        // delete an object that was never allocated with new.
        setAttribute(Qt::WA_DeleteOnClose, false);
        DM->dtDataDictInfo->close();
        DM->dtDataDictInfo->open();
        SetListTable(DM->dtDataDictInfo);
    }
};

// The dictionary list whose 增加 a subclass runs itself.
class DictList : public DictionaryList
{
public:
    // Counts the add, modify and delete handlers that got past the call to their base version. It
    // stays 0 as long as each of those clicks is refused.
    int subclassRan = 0;
    // The base handler returns no value that could be checked here. A refusal ends this method
    // from within that call, so neither the count nor AddRecord is reached. The call to the base
    // must stay first, or the card would open before the right is checked.
    void dxBLBAddClick() override
    {
        TZKRDataList::dxBLBAddClick();
        ++subclassRan;
        AddRecord();
    }
    void dxBLBModifyClick() override
    {
        TZKRDataList::dxBLBModifyClick();
        ++subclassRan;
        ModifyRecord();
    }
    void dxBLBDeleteClick() override
    {
        TZKRDataList::dxBLBDeleteClick();
        ++subclassRan;
        DeleteSelectedRows();
    }
    // Unlike the three handlers above, this one neither calls its base version nor counts, so
    // browsing leaves subclassRan as it was.
    void dxBLBBrowserClick() override { BrowseRecord(); }

protected:
    // The callbacks of the tests cast the card to DictCard with static_cast, which is valid only
    // as long as this creates one.
    TZKRDataInfo *CreateCard() override { return new DictCard; }
    QString KeyField() const override { return QStringLiteral("DTID"); }
};

// Ids count up from 9001 and TAG repeats the id: {甲, 乙} becomes 9001/甲 and 9002/乙. Each call
// starts at 9001 again, so a test can seed only once unless it deletes the rows in between. The
// values go between the quotes as they are and must not contain a quote themselves.
void seedDict(ClientFixture &f, const QStringList &values)
{
    int id = 9000;
    for (const QString &value : values)
        f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, TAG) VALUES (%1, '测试类别', '%2', %1)")
                            .arg(++id)
                            .arg(value));
}

// Counts through a table of its own, so the answer is what the database holds and not what a list
// or card still has in memory. The -1 for a missing result row cannot be mistaken for a true count
// of 0.
int storedCount(const QString &where)
{
    MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT COUNT(*) AS N FROM DATADICTINFO WHERE %1").arg(where), &table));
    return table.isEmpty() ? -1 : table.value(0, 0).toInt();
}

// Ordered by LOGID, so that a test can compare the notes as a sequence and not merely as a set.
QStringList storedLogNotes()
{
    MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(QStringLiteral("SELECT OPERNOTE FROM OPERLOGINFO ORDER BY LOGID"), &table));
    QStringList notes;
    for (int r = 0; r < table.rowCount(); ++r)
        notes << table.value(r, 0).toString();
    return notes;
}

// Takes every right of the operator away: the operator 张三 of the fixture holds none.
bool logInWithoutRights(ClientFixture &f)
{
    return f.LogIn(2, QStringLiteral("secret"));
}

TEST(BaseListGates, EachGateRefusesWithoutItsRightAndStopsTheSubclassHandler)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(logInWithoutRights(f));
    // Modify and delete have notices of their own for an empty list. With a row present, the box
    // about the missing right is the only answer to expect.
    seedDict(f, {QStringLiteral("甲")});
    DictList list;
    // Each refusal names the right it needs, as the rights catalogue calls it.
    const struct {
        const char *code;
        const char *name;
        QAction *action;
    } gates[] = {
        {"9001", "新增", list.dxBLBAdd},       {"9002", "修改", list.dxBLBModify},
        {"9003", "删除", list.dxBLBDelete},    {"9004", "导入", list.dxBBImp},
        {"9005", "导出", list.dxBBExp},        {"9006", "打印模板设置", list.dxBBDesign},
        {"9007", "打印", list.dxBBPrint},      {"9008", "列表栏目配置", list.dxBBCfg},
    };
    for (const auto &gate : gates) {
        SCOPED_TRACE(gate.code);
        // A new driver for each gate starts with no warnings, so the comparison below sees only
        // the box of this one action.
        Driver driver;
        gate.action->trigger();
        EXPECT_EQ(driver.warnings, QStringList{NoRightBox(QLatin1String(gate.code), QString::fromUtf8(gate.name))});
        EXPECT_EQ(driver.windows, 0);
    }
    // Of the eight gates, three have handlers in DictList that count: add, modify and delete. All
    // three must have stopped at their base call for this to stay 0.
    EXPECT_EQ(list.subclassRan, 0) << "a refused base handler ends the subclass handler";

    // A card's layout button needs 9009.
    DictCard card;
    Driver driver;
    card.tbConfig->trigger();
    EXPECT_EQ(driver.warnings, QStringList{NoRightBox(QStringLiteral("9009"), QStringLiteral("编辑界面配置"))});
}

// With export hidden, 导入资料 is a button: one click runs the import (here
// its gate, which refuses the operator without rights) and opens no menu.
TEST(BaseListGates, TheSingleImportItemIsAButton)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(logInWithoutRights(f));
    DictList list;
    list.show();
    // The click below goes to a real button, which needs the geometry it gets once the window is
    // on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    auto *button = qobject_cast<QToolButton *>(list.dxToolBar->widgetForAction(list.dxBLBImpExp));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("导入资料"));
    EXPECT_EQ(list.dxBLBImpExp->menu(), nullptr);
    bool menuOpened = false;
    // A menu opened by the click would hold the test: close it and say so.
    QTimer::singleShot(0, &list, [&menuOpened] {
        // The timer is set before the click because a menu running its own event loop would keep
        // mouseClick from returning. In that case the timer fires inside the menu's loop. Without
        // a menu it fires at the latest in processEvents below.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
    });
    Driver driver;
    QTest::mouseClick(button, Qt::LeftButton);
    // Gives the timer its turn before the flag is read. Otherwise a menu that did not block could
    // go unnoticed.
    QApplication::processEvents();
    EXPECT_FALSE(menuOpened);
    EXPECT_EQ(driver.warnings, QStringList{NoRightBox(QStringLiteral("9004"), QStringLiteral("导入"))});

    // Shown again, export makes it a drop-down of the two.
    list.dxBBExp->setVisible(true);
    // Making the export action visible is all that happens in between, so the base has to react to
    // that change at once: the item gets its menu, and a click on the button now opens it instead
    // of importing.
    EXPECT_EQ(list.dxBLBImpExp->menu(), list.ImpExpMenu);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
}

TEST(BaseListGates, TheCaptionsDropDownsAndHiddenButtonsOfTheBase)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    DictList list;
    EXPECT_EQ(list.dxBLBAdd->text(), QStringLiteral("增加(A)"));
    EXPECT_EQ(list.dxBLBAdd->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(list.dxBLBImpExp->text(), QStringLiteral("导入资料"));
    // For an action, isVisible is its own setting and does not depend on the window being shown,
    // so these checks hold before show().
    EXPECT_FALSE(list.dxBBExp->isVisible());
    EXPECT_FALSE(list.dxBLBPrint->isVisible());
    EXPECT_FALSE(list.dxBLBBtn5->isVisible());
    // The print button is hidden, but its menu is already filled, with the print action first.
    EXPECT_EQ(list.dxBLBPrint->menu()->actions().first(), list.dxBBPrint);
    EXPECT_EQ(list.cxGrid1DBTableView1->emptyText(), QStringLiteral("没有可以显示的数据"));
    // The window's entry and exit go to the operation log by its caption.
    list.show();
    // The list still exists after this because it does not delete itself on closing.
    list.close();
    // The filter keeps the notes that contain this window's caption, so other entries in the log
    // do not matter. The order does: entry first, then exit.
    EXPECT_EQ(storedLogNotes().filter(QStringLiteral("测试资料列表")),
              (QStringList{QStringLiteral("进入测试资料列表"), QStringLiteral("退出测试资料列表")}));
    DictCard card;
    EXPECT_EQ(card.tbAdd->text(), QStringLiteral(" 新增(N)"));
    EXPECT_EQ(card.tbClose->text(), QStringLiteral(" 关闭(Q)"));
    EXPECT_EQ(card.tbLast->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_FALSE(card.tbBtn1->isVisible());
    EXPECT_EQ(card.cxPageCtl->tabText(0), QStringLiteral("常规"));
}

TEST(BaseList, EmptyListsRefuseModifyAndDeleteWithTheirNotices)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // The rows must go before the list is constructed, since the constructor is what reads the
    // table.
    f.execOnAccount(QStringLiteral("DELETE FROM DATADICTINFO"));
    DictList list;
    ASSERT_TRUE(list.ListTable()->isEmpty());
    Driver driver;
    list.dxBLBModify->trigger();
    EXPECT_TRUE(NoticeShown(QStringLiteral("列表中无有效记录，无法执行修改操作！")));
    list.dxBLBDelete->trigger();
    EXPECT_TRUE(NoticeShown(QStringLiteral("列表中无有效记录，无法执行删除操作！")));
    // The refusals come as notices, and no card was opened for either click.
    EXPECT_EQ(driver.windows, 0);
}

TEST(BaseList, AColumnChangeReachesTheLocalLayoutFileOncePerChange)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDict(f, {QStringLiteral("甲"), QStringLiteral("乙")});
    DictList list;
    list.show();
    QFile file(zelkor::client::BillCfgLocalFile());
    // Gives the size of the layout file, or -1 when there is none. The check for at least 0
    // further down therefore only asks whether the file exists.
    const auto stamp = [&file] {
        file.close();
        return file.exists() ? file.size() : -1;
    };
    int saves = 0;
    QObject::connect(list.cxGrid1DBTableView1, &zelkor::widgets::DataGrid::columnLayoutChanged, [&saves] { ++saves; });
    QHeaderView *header = list.cxGrid1DBTableView1->horizontalHeader();
    // This is the logical index, which stays with the column when it is moved. Only its visual
    // index changes, and that is what the test compares after the drag.
    const int value = list.cxGrid1DBTableView1->columnOf(QStringLiteral("DTVALUE"));
    // The user drags the column's header to the front.
    const auto centre = [header](int logical) {
        // The middle of a section in viewport coordinates: a section that starts at 100 and is 80
        // wide gives x = 140.
        return QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, header->height() / 2);
    };
    const QPoint from = centre(value);
    // Two pixels from the left edge lies within the first section, so releasing there puts the
    // column in front of it.
    const QPoint to(2, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step) {
        // The way is split into eighths: from x = 202 to x = 2 the first move goes to 177 and the
        // last to 2. The header starts moving a section only when the pointer has travelled some
        // distance with the button held. That is why the left button is given as held, while no
        // button is given as the cause of the event.
        QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 8, header->viewport()->mapToGlobal(from + (to - from) * step / 8),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
    }
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(header->visualIndex(value), 0);
    // The eight moves and the release make one change of the layout, not one for each step.
    EXPECT_EQ(saves, 1);
    EXPECT_GE(stamp(), 0);
    // The stored row of the moved column has it first.
    ASSERT_TRUE(zelkor::client::LoadLocalGridConfig());
    MemTable *local = DM->dtBillCfgLocal;
    zelkor::client::FilterBillCfg(local, 0, list.FormNo());
    // Besides finding the row, locate makes it the current one, which the value read below relies
    // on.
    ASSERT_TRUE(local->locate({QStringLiteral("COLUMNNAME")}, {QStringLiteral("DTVALUE")}));
    // The stored order counts from 1, so visual index 0 is found here as 1.
    EXPECT_EQ(local->value(QStringLiteral("COLUMNORDER")).toInt(), 1);
}

TEST(BaseCard, ARequiredFieldThenFirstSaveToModeTwoThenTheSameRowUpdated)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDict(f, {QStringLiteral("甲")});
    DictList list;
    int modeAfterFirst = 0, idAfterFirst = 0, idAfterSecond = -1;
    QStringList requiredWarnings;
    // The callback runs while the click on 增加 further down is still being handled, when the driver
    // is fully constructed, so it may use the driver it is passed to. Its findings go into the
    // locals above because the card is closed by the time they are checked.
    Driver driver([&](TZKRDataInfo *card) {
        auto *dict = static_cast<DictCard *>(card);
        EXPECT_EQ(card->Mode, TZKRDataInfo::ModeAdd);
        // Blank value: refused, nothing saved.
        card->tbSaveAdd->trigger();
        // Copied at this point to hold what the refused save alone produced, apart from anything
        // the later steps might add.
        requiredWarnings = driver.warnings;
        dict->edValue->setText(QStringLiteral("新值"));
        // QLineEdit emits textEdited only for input by the user, not for setText. The signal is
        // sent by hand so that the card takes the text as typed.
        emit dict->edValue->textEdited(QStringLiteral("新值"));
        card->tbSave->trigger();
        modeAfterFirst = card->Mode;
        idAfterFirst = card->RecordID;
        dict->edNote->setText(QStringLiteral("备注"));
        emit dict->edNote->textEdited(QStringLiteral("备注"));
        // The card has been in modify mode since the first save, so this one has to update the
        // row. A second insert would show as another id or as two rows with this value.
        card->tbSave->trigger();
        idAfterSecond = card->RecordID;
        // Everything has been saved by now, so closing must not ask. The empty list of questions
        // at the end checks that.
        card->tbClose->trigger();
    });
    list.dxBLBAdd->trigger();
    EXPECT_EQ(driver.windows, 1);
    EXPECT_EQ(requiredWarnings, QStringList{QStringLiteral("数据项[资料值]不能为空，请输入！")});
    EXPECT_EQ(modeAfterFirst, TZKRDataInfo::ModeModify);
    EXPECT_GT(idAfterFirst, 0);
    EXPECT_EQ(idAfterSecond, idAfterFirst);
    EXPECT_EQ(storedCount(QStringLiteral("DTVALUE = '新值'")), 1);
    // Value, note and id together show that both saves went into the one row whose id the card
    // reported.
    EXPECT_EQ(storedCount(QStringLiteral("DTVALUE = '新值' AND DTNOTE = '备注' AND DTID = %1").arg(idAfterFirst)), 1);
    EXPECT_TRUE(driver.questions.isEmpty()) << driver.questions.join('|').toStdString();
}

TEST(BaseCard, WalkingStopsAtBothEndsWithItsNotices)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // With all other rows gone, 甲 is the first record and 乙 the last, so one step in either
    // direction reaches an end.
    f.execOnAccount(QStringLiteral("DELETE FROM DATADICTINFO"));
    seedDict(f, {QStringLiteral("甲"), QStringLiteral("乙")});
    DictList list;
    list.ListTable()->first();
    QStringList shown;
    Driver driver([&](TZKRDataInfo *card) {
        auto *dict = static_cast<DictCard *>(card);
        shown << dict->edValue->text();
        // Despite its name, tbLast steps to the previous record. On the first record it stays
        // where it is and says so.
        card->tbLast->trigger();
        shown << dict->edValue->text();
        card->tbNext->trigger();
        shown << dict->edValue->text();
        card->tbNext->trigger();
        shown << dict->edValue->text();
        card->tbClose->trigger();
    });
    list.dxBLBModify->trigger();
    EXPECT_EQ(driver.windows, 1);
    // The card opens on 甲, stepping back stays on 甲, stepping on shows 乙, and another step on
    // stays on 乙.
    EXPECT_EQ(shown, (QStringList{"甲", "甲", "乙", "乙"}));
    EXPECT_TRUE(NoticeShown(QStringLiteral("当前已是第一条记录")));
    EXPECT_TRUE(NoticeShown(QStringLiteral("当前已是最后一条记录")));
}

TEST(BaseCard, ClosingWithUnsavedEditsAsksAndNoKeepsTheCardOpen)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDict(f, {QStringLiteral("甲")});
    DictList list;
    bool openAfterNo = false;
    Driver driver([&](TZKRDataInfo *card) {
        auto *dict = static_cast<DictCard *>(card);
        dict->edValue->setText(QStringLiteral("改过"));
        emit dict->edValue->textEdited(QStringLiteral("改过"));
        // The answer can be changed while the card is open, so one callback covers both outcomes:
        // first No, which must leave the card visible, then Yes, which closes it.
        driver.answerYes = false;
        card->tbClose->trigger();
        openAfterNo = card->isVisible();
        driver.answerYes = true;
        card->tbClose->trigger();
    });
    // Modify opens the list's current record, so the list has to stand on the seeded row before
    // the click.
    list.ListTable()->locate({QStringLiteral("DTVALUE")}, {QStringLiteral("甲")});
    list.dxBLBModify->trigger();
    EXPECT_TRUE(openAfterNo);
    // The same question twice: refusing to close does not count as having dealt with the edit, so
    // the next attempt asks again.
    EXPECT_EQ(driver.questions, (QStringList{QStringLiteral("当前资料信息还未保存，继续关闭当前窗口吗？"),
                                             QStringLiteral("当前资料信息还未保存，继续关闭当前窗口吗？")}));
    EXPECT_EQ(storedCount(QStringLiteral("DTVALUE = '改过'")), 0);
}

TEST(BaseCard, AFailedSaveKeepsTheInputAndSaysSo)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDict(f, {QStringLiteral("甲")});
    DictList list;
    QString kept;
    bool open = false;
    Driver driver([&](TZKRDataInfo *card) {
        auto *dict = static_cast<DictCard *>(card);
        dict->edValue->setText(QStringLiteral("未保存的值"));
        emit dict->edValue->textEdited(QStringLiteral("未保存的值"));
        // The ports are stopped only now, because the list and the card need the server to open.
        // The save is then the step that fails.
        f.server().core().stopPorts();
        card->tbSaveClose->trigger();
        open = card->isVisible();
        // Read while the card is still open, as the close below ends it.
        kept = dict->edValue->text();
        EXPECT_TRUE(card->HasUnsavedData());
        card->tbClose->trigger();  // the question is answered Yes
    });
    list.dxBLBAdd->trigger();
    EXPECT_TRUE(open);
    EXPECT_EQ(kept, QStringLiteral("未保存的值"));
    // Asks for this warning among others and not for an exact list, so further warnings about the
    // lost connection do not fail the test.
    EXPECT_TRUE(driver.warnings.contains(QStringLiteral("保存失败，请检查后重试！")))
        << driver.warnings.join('|').toStdString();
}

TEST(BaseCard, BrowsingHidesTheSaveButtonsAndNeverAsks)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDict(f, {QStringLiteral("甲")});
    DictList list;
    bool saveHidden = false, readOnly = false;
    Driver driver([&](TZKRDataInfo *card) {
        auto *dict = static_cast<DictCard *>(card);
        saveHidden = !card->tbSave->isVisible() && !card->tbAdd->isVisible() && !card->tbSaveClose->isVisible();
        readOnly = dict->edValue->isReadOnly();
        card->tbClose->trigger();
    });
    list.ListTable()->locate({QStringLiteral("DTVALUE")}, {QStringLiteral("甲")});
    // The signal is emitted directly, with the index locate has just moved the grid to, so no
    // mouse position has to be worked out. It must lead to a card opened for browsing.
    list.cxGrid1DBTableView1->doubleClicked(list.cxGrid1DBTableView1->currentIndex());
    EXPECT_EQ(driver.windows, 1);
    EXPECT_TRUE(saveHidden);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(driver.questions.isEmpty());
}

TEST(BaseList, DeletingAsksThenDeletesAndSaysSo)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDict(f, {QStringLiteral("删甲"), QStringLiteral("删乙")});
    DictList list;
    ASSERT_TRUE(list.ListTable()->locate({QStringLiteral("DTVALUE")}, {QStringLiteral("删甲")}));
    // Nothing is selected but the list still has a current row. Deleting then applies to that row,
    // and the question speaks of the current record.
    list.cxGrid1DBTableView1->clearSelection();
    Driver no;
    no.answerYes = false;
    list.dxBLBDelete->trigger();
    EXPECT_EQ(no.questions, QStringList{QStringLiteral("您确定要删除当前记录吗？")});
    EXPECT_EQ(storedCount(QStringLiteral("DTVALUE = '删甲'")), 1);
    // The same driver now answers Yes. The first click has shown that No leaves the row stored, so
    // its disappearance is due to this one.
    no.answerYes = true;
    list.dxBLBDelete->trigger();
    EXPECT_EQ(storedCount(QStringLiteral("DTVALUE = '删甲'")), 0);
    // The neighbouring row must survive, which shows that only the current record was deleted.
    EXPECT_EQ(storedCount(QStringLiteral("DTVALUE = '删乙'")), 1);
    EXPECT_TRUE(NoticeShown(QStringLiteral("删除成功！")));
}

// A list that leaves its tool bar's card buttons to the base and reads itself
// again after a saving card; its grid selects several rows.
class FollowingDictList : public DictionaryList
{
public:
    // The grid already exists here, as the base constructor has run FormCreate. This class
    // overrides none of the button handlers; add and modify open a card because of
    // OpenCardFromToolBar.
    FollowingDictList()
    {
        cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
        OpenCardFromToolBar();
        SetCardFollowUp(CardFollowUp::ReloadAfterSave);
    }

protected:
    TZKRDataInfo *CreateCard() override { return new DictCard; }
    QString KeyField() const override { return QStringLiteral("DTID"); }
};

// While the card runs the grid holds its current row alone; after it the grid
// selects as before, and the list, read again, stands on the saved record: the
// last row after an add, the modified record after a modify.
TEST(BaseList, TheCardHoldsTheGridsSelectionAndTheListStandsOnTheSavedRecordAfter)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDict(f, {QStringLiteral("甲"), QStringLiteral("乙")});
    FollowingDictList list;
    MemTable *t = list.ListTable();
    // Starts with a mode that neither the list nor the card is expected to set, so the check below
    // also fails if the callback never ran.
    auto selectionWhileOpen = QAbstractItemView::NoSelection;
    {
        // The block ends this driver before the one for modifying is created, so the two never
        // wait for a card at the same time.
        Driver adding([&](TZKRDataInfo *card) {
            selectionWhileOpen = list.cxGrid1DBTableView1->selectionMode();
            auto *dict = static_cast<DictCard *>(card);
            dict->edValue->setFocus();
            // Simulated key presses make the edit emit textEdited by itself, so nothing has to be
            // emitted by hand here.
            QTest::keyClicks(dict->edValue, QStringLiteral("bing"));
            card->tbSave->trigger();
            card->tbClose->trigger();
        });
        list.dxBLBAdd->trigger();
        EXPECT_EQ(adding.windows, 1);
    }
    EXPECT_EQ(selectionWhileOpen, QAbstractItemView::SingleSelection);
    EXPECT_EQ(list.cxGrid1DBTableView1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(storedCount(QStringLiteral("DTVALUE = 'bing'")), 1);
    EXPECT_EQ(t->currentRow(), t->rowCount() - 1);

    ASSERT_TRUE(t->locate({QStringLiteral("DTVALUE")}, {QStringLiteral("甲")}));
    // The id is kept before the card opens. The list is read again after the save, and only the id
    // shows that it returned to the same record.
    const QVariant modified = t->value(QStringLiteral("DTID"));
    Driver modifying([&](TZKRDataInfo *card) {
        auto *dict = static_cast<DictCard *>(card);
        dict->edNote->setFocus();
        QTest::keyClicks(dict->edNote, QStringLiteral("note"));
        card->tbSave->trigger();
        card->tbClose->trigger();
    });
    list.dxBLBModify->trigger();
    EXPECT_EQ(modifying.windows, 1);
    EXPECT_EQ(storedCount(QStringLiteral("DTNOTE = 'note' AND DTID = %1").arg(modified.toInt())), 1);
    EXPECT_EQ(t->value(QStringLiteral("DTID")), modified);
    EXPECT_EQ(list.cxGrid1DBTableView1->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// A card designed narrower than its tool bar widens when it first shows, so
// every button of the bar stands in it (none behind the bar's overflow), and
// stays within the screen.
TEST(BaseCard, ANarrowCardWidensToShowEveryToolButton)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    DictCard card;
    // The test screen is 800 pixels wide: the bar without three buttons fits it.
    for (QAction *action : {card.tbAddCopy, card.tbSaveAdd, card.tbConfig})
        action->setVisible(false);
    card.resize(300, 200);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // Lets pending resize and layout events run, so that the sizes and the buttons checked below
    // are final.
    QApplication::processEvents();
    EXPECT_GT(card.width(), 300);
    EXPECT_LE(card.width(), card.screen()->availableGeometry().width());
    for (QAction *action : card.dxBarManager1Bar1->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QWidget *button = card.dxBarManager1Bar1->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->text().toStdString();
        // A tool bar hides the buttons it has no room for and offers them behind its extension
        // arrow. A button that is visible therefore has its place in the bar.
        EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
    }
}

} // namespace baseforms_test
