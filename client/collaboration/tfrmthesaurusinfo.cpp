// The knowledge card.
#include "client/collaboration/tfrmthesaurusinfo.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/cardgrid.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/handover/todowriter.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/richtexteditor.h"
#include "platform/widgets/scopedflag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

constexpr int kThesaurusCardForm = 4001;
// One grid serves both pages of the card. The two numbers after a caption are column and row,
// counted from 0, so all fields line up in the same steps.
constexpr CardGrid kThesGrid{};

} // namespace

TFrmThesaurusInfo::TFrmThesaurusInfo(QWidget *parent)
    : TZKRDataInfo(parent, "FrmThesaurusInfo", kThesaurusCardForm, QStringLiteral("知识宝库"))
{
    dtThesaurusInfo = MainRemoteTable("dtThesaurusInfo", QStringLiteral("THESAURUSINFO"), QStringLiteral("ID"));
    // An item saved as new (another user deleted it) gets its own number, its
    // creator and time, as a new item does.
    SetCreatorFields({QStringLiteral("CREATEUSER"), QStringLiteral("USERNAME"), {}, {}, QStringLiteral("CREATETIME")});
    // Works on the row that is about to be stored as new. The creator stamp comes first, then a
    // fresh number replaces the one copied from the deleted item. If no number could be drawn, or
    // the table has no THNO field, the row keeps what it had.
    dtThesaurusInfo->setNewRecordPreparer([this](data::Row &values) {
        StampSavedAsNew(values);
        QString number;
        GetNewNumber(1, number);
        const int f = dtThesaurusInfo->fieldIndex(QStringLiteral("THNO"));
        if (f >= 0 && !number.isEmpty())
            values[f] = number;
    });
    buildUi();
}

// ---------------------------------------------------------------- the look

void TFrmThesaurusInfo::buildUi()
{
    NotOffered({tbAddCopy});
    // The fields use rows 0 to 3, hence four row steps plus the margins; a fifth row would need a
    // larger factor here.
    QWidget *top = FieldPanel(QStringLiteral("记录信息"), 12 + 4 * kThesGrid.rowStep + 6);
    EdtVISIBLERIGHT = kThesGrid.editor<QComboBox>(top, "EdtVISIBLERIGHT", "VISIBLERIGHT", QStringLiteral("授权分类*"), 0, 0);
    // The editor is 26 narrower than its column to leave room for the picker button placed beside
    // it; the department and the responsible person do the same.
    EdtTHESAURUSTYPENAME = kThesGrid.editor<QLineEdit>(top, "EdtTHESAURUSTYPENAME", "THESAURUSTYPENAME",
                                                  QStringLiteral("知识类别*"), 1, 0, kThesGrid.editWidth - 26);
    Btn_EdtTHESAURUSTYPENAME =
        PlacePickerButton(top, EdtTHESAURUSTYPENAME, QStringLiteral("选择知识类别"), QStringLiteral("Btn_EdtTHESAURUSTYPENAME"));
    EdtDEPTNAME = kThesGrid.editor<QLineEdit>(top, "EdtDEPTNAME", "DEPTNAME", QStringLiteral("授权部门"), 2, 0, kThesGrid.editWidth - 26);
    // The label is looked up by its object name, "Lbl_" before the editor's name. CheckModule uses
    // its text without a null check, so renaming the editor means changing this name too.
    LblDEPTNAME = top->findChild<QLabel *>(QStringLiteral("Lbl_EdtDEPTNAME"));
    Btn_EdtDEPTNAME = PlacePickerButton(top, EdtDEPTNAME, QStringLiteral("选择部门"), QStringLiteral("Btn_EdtDEPTNAME"));
    // One column step plus one editor width makes the field cover columns 0 and 1, which is why
    // the next field of this row starts in column 2.
    EdtQUESTION = kThesGrid.editor<QLineEdit>(top, "EdtQUESTION", "QUESTION", QStringLiteral("知识问题*"), 0, 1,
                                         kThesGrid.columnStep + kThesGrid.editWidth);
    EdtQUESTION->setMaxLength(200);
    cxDBComboBoxState = kThesGrid.editor<QComboBox>(top, "cxDBComboBoxState", "EXTEXT4", QStringLiteral("状   态"), 2, 1);
    EDTKEYWORD = kThesGrid.editor<QLineEdit>(top, "EDTKEYWORD", "KEYWORD", QStringLiteral("关 键 词*"), 0, 2,
                                        kThesGrid.columnStep + kThesGrid.editWidth);
    EDTKEYWORD->setMaxLength(200);
    cxDBTextEdit2 = kThesGrid.editor<QLineEdit>(top, "cxDBTextEdit2", "THNO", QStringLiteral("编    号"), 2, 2);
    cxDBTextEdit2->setReadOnly(true);
    cxDBTextEdit1 = kThesGrid.editor<QLineEdit>(top, "cxDBTextEdit1", "EXTEXT3", QStringLiteral("负 责 人"), 0, 3,
                                           kThesGrid.editWidth - 26);
    cxDBTextEdit1->setReadOnly(true);
    SpeedButton1 = PlacePickerButton(top, cxDBTextEdit1, QStringLiteral("选择人员"), QStringLiteral("SpeedButton1"));
    EdtUSERNAME = kThesGrid.editor<QLineEdit>(top, "EdtUSERNAME", "USERNAME", QStringLiteral("创 建 人"), 1, 3);
    EdtCREATETIME = kThesGrid.editor<QLineEdit>(top, "EdtCREATETIME", "CREATETIME", QStringLiteral("创建时间"), 2, 3);
    EdtUSERNAME->setReadOnly(true);
    EdtCREATETIME->setReadOnly(true);

    // The answer is a document and not a plain text field, so KeepDocument ties the editor to
    // ANSWER instead of the grid's field binding.
    rve = NewDocumentEditor(cxNormal, "rve");
    KeepDocument(rve, {.field = QStringLiteral("ANSWER"), .unreadablePurpose = QStringLiteral("读取知识答案"),
                       .caption = QStringLiteral("知识答案")});
    QVBoxLayout *page = NormalLayout();
    page->addWidget(rve, 1);
    auto *bottom = new QHBoxLayout;
    cxCheckBox1 = new QCheckBox(QStringLiteral("重新学习"), cxNormal);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxCheckBox1->setProperty("tag", -10);
    cxButton1 = new QPushButton(QStringLiteral("跟帖"), cxNormal);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setProperty("tag", -10);
    bottom->addWidget(cxCheckBox1);
    bottom->addStretch(1);
    bottom->addWidget(cxButton1);
    page->addLayout(bottom);

    cxExtralInfo = new QWidget;
    cxExtralInfo->setObjectName(QStringLiteral("cxExtralInfo"));
    cxPageCtl->addTab(cxExtralInfo, QStringLiteral("附加信息"));
    EdtEXTEXT1 = kThesGrid.editor<QLineEdit>(cxExtralInfo, "EdtEXTEXT1", "EXTEXT1", QStringLiteral("附加文本1"), 0, 0,
                                        2 * kThesGrid.columnStep);
    EdtEXTEXT2 = kThesGrid.editor<QLineEdit>(cxExtralInfo, "EdtEXTEXT2", "EXTEXT2", QStringLiteral("附加文本2"), 0, 1,
                                        2 * kThesGrid.columnStep);
    for (QLineEdit *edit : {EdtEXTEXT1, EdtEXTEXT2})
        edit->setMaxLength(200);
    resize(930, 640);

    AttachPicker(EdtTHESAURUSTYPENAME, [this] { return pickCategory(); });
    AttachPicker(EdtDEPTNAME, [this] { return pickDepartment(); });
    AttachPicker(cxDBTextEdit1, [this] { return pickResponsible(); }, PickerKeys::Typing, SpeedButton1);
    // The activated signal comes from the user's own choice and not from an index set by code, so
    // loading a record does not go through this handler; RecordLoaded sets the department picker
    // itself.
    connect(EdtVISIBLERIGHT, &QComboBox::activated, this,
            Guarded(this, &TFrmThesaurusInfo::EdtVISIBLERIGHTPropertiesEditValueChanged));
    connect(cxButton1, &QPushButton::clicked, this, Guarded(this, &TFrmThesaurusInfo::cxButton1Click));
    connect(cxCheckBox1, &QCheckBox::clicked, this, Guarded(this, &TFrmThesaurusInfo::cxCheckBox1Click));
}

// ---------------------------------------------------------------- opening

void TFrmThesaurusInfo::InitForm()
{
    Initialize();
}

// The numbers are what VISIBLERIGHT stores. The value 1, department knowledge, is also tested in
// RecordLoaded, CheckModule and the handler of this combo box, so renumbering the entries means
// changing those places as well.
void TFrmThesaurusInfo::FillPickLists()
{
    widgets::DataBinder::setValueTexts(EdtVISIBLERIGHT, {{0, QStringLiteral("公司知识")},
                                                         {1, QStringLiteral("部门知识")},
                                                         {2, QStringLiteral("客户知识")}});
    FillComboFromDictionary(cxDBComboBoxState, QStringLiteral("任务状态"), true);
}

// An open but empty table means that the read worked and found no item, which is reported as
// deleted. A table that is not open proves nothing about the item, so no such message appears
// then.
void TFrmThesaurusInfo::OpenRecord(int id)
{
    ReadRecord(QStringLiteral("ID"), id, QStringLiteral("读取知识"));
    if (id > 0 && dtThesaurusInfo->isOpen() && dtThesaurusInfo->isEmpty() && Mode != ModeAdd)
        ShowMsg(QStringLiteral("该知识已被删除！"), 1);
}

// A new item starts as department knowledge (1) with department 0, so the user has to pick a
// department or change the category before CheckModule lets the card be saved.
void TFrmThesaurusInfo::SetDefaults()
{
    data::MemTable *t = dtThesaurusInfo;
    StampCreator();
    t->setValue(QStringLiteral("VISIBLERIGHT"), 1);
    t->setValue(QStringLiteral("VISIBLEDEPT"), 0);
}

// Tells a save under a new id from an ordinary one by comparing the id loaded with the id now
// held. Loaded as 12 and stored as 57, the mark in m_relearned moves from 12 to 57 and
// savedAsNew(12, 57) is emitted. A first save has 0 as its loaded id and an ordinary save has
// equal ids; both return early.
void TFrmThesaurusInfo::RecordSaved()
{
    // Saved as new: the learned marks follow the item that was stored.
    const int from = m_loadedId;
    // Updated before the early returns, so that a second save in the same card is compared with
    // the id just stored.
    m_loadedId = RecordID;
    if (from <= 0 || from == RecordID)
        return;
    if (m_relearned.remove(from)) {
        m_relearned.insert(RecordID);
        emit relearnedItemsChanged();
    }
    emit savedAsNew(from, RecordID);
}

// Brings the card's own state in line with the record just shown. In ModeAdd the loaded id is 0,
// so RecordSaved does not take the first save for a change of id.
void TFrmThesaurusInfo::RecordLoaded()
{
    m_loadedId = Mode == ModeAdd ? 0 : RecordID;
    // The flag holds until the method ends and keeps the handler of EdtVISIBLERIGHT from clearing
    // the department while the record is being set up.
    const widgets::ScopedFlag loading(m_loading);
    const bool browse = Mode == ModeBrowse;
    data::MemTable *t = dtThesaurusInfo;
    // A row still being inserted counts as a row even if the table reports itself empty, so a new
    // item gets its department picker too.
    const bool hasRow = t->isOpen() && (!t->isEmpty() || t->state() == data::MemTable::State::Insert);
    // A follow-up goes into the answer, which browsing cannot save.
    cxButton1->setEnabled(!browse);
    showDepartmentPicker(!browse && hasRow && t->value(QStringLiteral("VISIBLERIGHT")).toInt() == 1);
    // Cleared with every load so that the person chosen for one item is not carried over to the
    // next; -1 stands for nobody.
    Responsible = TUserData();
    Responsible.USERID = -1;
}

// The name is read-only in both cases and is filled by picking. Hiding the button would not stop
// other ways into the picker, so the state is also kept in the pickerOn property, which
// pickDepartment checks.
void TFrmThesaurusInfo::showDepartmentPicker(bool on)
{
    Btn_EdtDEPTNAME->setVisible(on);
    EdtDEPTNAME->setReadOnly(true);
    EdtDEPTNAME->setProperty("pickerOn", on);
}

void TFrmThesaurusInfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored; page, focus and cursor then stay where the user left them.
    if (event->spontaneous())
        return;
    cxPageCtl->setCurrentIndex(0);
    // This focus lasts only for a read-only answer. Otherwise it moves on to the end of the
    // answer, where typing and follow-ups continue.
    EdtTHESAURUSTYPENAME->setFocus(Qt::OtherFocusReason);
    if (!rve->IsReadOnly()) {
        rve->rve->setFocus(Qt::OtherFocusReason);
        rve->rve->moveCursor(QTextCursor::End);
    }
}

// ---------------------------------------------------------------- field behaviour

void TFrmThesaurusInfo::EdtVISIBLERIGHTPropertiesEditValueChanged()
{
    // Reacts to the user's change of category. Choosing department knowledge (1) just shows the
    // picker and leaves the row alone; choosing 0 or 2 hides it and clears both the department's
    // id and its name, so that no department stays on an item that is not limited to one.
    if (m_loading || Mode == ModeBrowse)
        return;
    const bool department = EdtVISIBLERIGHT->currentData().toInt() == 1;
    showDepartmentPicker(department);
    if (department)
        return;
    // The row has to be in edit state before the two values are set.
    EditMainRow();
    dtThesaurusInfo->setValue(QStringLiteral("VISIBLEDEPT"), 0);
    dtThesaurusInfo->setValue(QStringLiteral("DEPTNAME"), QString(""));
}

std::optional<TZKRDataInfo::Picked> TFrmThesaurusInfo::pickCategory()
{
    return PickFromTree(QStringLiteral("知识类别"), QStringLiteral("THESAURUSTYPE"), QStringLiteral("THESAURUSTYPENAME"));
}

std::optional<TZKRDataInfo::Picked> TFrmThesaurusInfo::pickDepartment()
{
    // Returning no value leaves the department fields as they are.
    if (!EdtDEPTNAME->property("pickerOn").toBool())
        return std::nullopt;
    return PickFromTree(QStringLiteral("部门信息"), QStringLiteral("VISIBLEDEPT"), QStringLiteral("DEPTNAME"), true);
}

// ---------------------------------------------------------------- checks and saving

bool TFrmThesaurusInfo::CheckModule()
{
    // Department knowledge is the one category that needs a department. The message takes the
    // field's name from the label, so both show the same caption.
    if (EdtVISIBLERIGHT->currentData().toInt() == 1 && EdtDEPTNAME->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("数据项[") + LblDEPTNAME->text() + QStringLiteral("]不能为空，请输入！"));
        EdtDEPTNAME->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Draws a number only for an item that has none: an existing item keeps its number through later
// saves, and a new card closed without saving uses none up. When no number comes back, THNO is
// left as it is.
void TFrmThesaurusInfo::BeforeSave()
{
    if (cxDBTextEdit2->text().trimmed().isEmpty()) {
        QString number;
        GetNewNumber(1, number);
        if (!number.isEmpty())
            dtThesaurusInfo->setValue(QStringLiteral("THNO"), number);
    }
}

// ---------------------------------------------------------------- the responsible person

std::optional<TZKRDataInfo::Picked> TFrmThesaurusInfo::pickResponsible()
{
    TUserData user;
    // The picker opens at the lower left corner of the field, converted to screen coordinates.
    const QPoint below = cxDBTextEdit1->mapToGlobal(QPoint(0, cxDBTextEdit1->height()));
    TFrmFindUserInfo::PickUser(below.x(), below.y(), 1, QString(), user);
    // An id of 0 or less means that no user was chosen; the field keeps its name and no to-do is
    // written.
    if (user.USERID <= 0)
        return std::nullopt;
    return responsibleNamed(user);
}

// Sets the responsible person without the picker. It goes through responsibleNamed like a pick
// does, so a to-do is written here as well.
void TFrmThesaurusInfo::SetResponsible(const TUserData &user)
{
    FillPicked(responsibleNamed(user), cxDBTextEdit1);
}

// Does more than build the field value: it remembers the user and calls WriteToDo for him before
// the name is returned, so each call means another to-do request. EXTEXT3 receives only the name;
// the full user data lives in Responsible until the next load.
TZKRDataInfo::Picked TFrmThesaurusInfo::responsibleNamed(const TUserData &user)
{
    Responsible = user;
    ToDoAssignee assignee{user.USERID, user.USERNAME, user.USERDEPT, user.DEPTNAME};
    ToDoSource source;
    source.recordId = RecordID;
    // Number and question are joined without a separator, so "K12" and "How to pay" give "K12How
    // to pay".
    source.subject = cxDBTextEdit2->text() + EdtQUESTION->text();
    WriteToDo(assignee, source);
    return Picked{{{QStringLiteral("EXTEXT3"), user.USERNAME}}, {}};
}

// ---------------------------------------------------------------- follow-ups and learning

void TFrmThesaurusInfo::cxButton1Click()
{
    const std::optional<QString> text = TFrmAddText::Ask(this, QStringLiteral("跟帖内容"), 500);
    if (!text || text->trimmed().isEmpty())
        return;
    AppendFollowUp(text->trimmed());
}

// Writes a rule and a signed line into the answer at the editor's cursor, which showEvent places
// at the end of an editable answer. The editor is opened for writing meanwhile and gets its former
// read-only state back.
void TFrmThesaurusInfo::AppendFollowUp(const QString &text)
{
    const bool readOnly = rve->IsReadOnly();
    rve->SetReadOnly(false);
    rve->rve->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = rve->rve->textCursor();
    // A break line, then who wrote what when.
    // The rule is a block of its own: the blocks after it take a plain format,
    // or they would inherit the rule (and a rule block keeps no text).
    cursor.insertHtml(QStringLiteral("<hr style=\"height:2px\"/>"));
    cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
    // The line reads time:department-name:text, with the time taken from the server and not from
    // the local clock.
    cursor.insertText(GetServerTimeText() + QStringLiteral(":") + OperData->DeptName + QStringLiteral("-") +
                      OperData->OperName + QStringLiteral(":") + text);
    cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
    rve->rve->setTextCursor(cursor);
    rve->SetReadOnly(readOnly);
    // The text was inserted by code, so the main row is put into edit state explicitly for the
    // card to be saved with it.
    if (Mode != ModeBrowse)
        EditMainRow();
}

void TFrmThesaurusInfo::cxCheckBox1Click()
{
    // The stored item the card shows (one saved as new under its new id), else the list's.
    const int itemId = RecordID > 0 ? RecordID
                       : ListTable && ListTable->isOpen() && !ListTable->isEmpty()
                           ? ListTable->value(QStringLiteral("ID")).toInt()
                           : 0;
    if (itemId <= 0)
        return;
    // Closing the card marks what it showed last as learned; an item to be
    // learned again is marked only when it is read anew.
    m_relearned.insert(itemId);
    emit relearnedItemsChanged();
    data::MemTable learn;
    UseRemoteSource(learn, QStringLiteral("THESLEARN"));
    // The condition names one operator and one item, so the learning records of other users stay
    // untouched.
    learn.setWhere(QStringLiteral("USERID = %1 And THID = %2").arg(OperData->OperID).arg(itemId));
    learn.open();
    // Without a learning record there is nothing to delete, but the mark set above remains.
    if (learn.isEmpty())
        return;
    learn.deleteCurrent();
    // The row is deleted in the local table first; this call is what saves the deletion.
    SaveTablesIn(SavingContext(), {&learn});
}

// Takes back the mark that cxCheckBox1Click set, once the walk has reached the item again. The
// signal is sent only if the item was really marked.
void TFrmThesaurusInfo::shownAnew()
{
    // A walk that comes back to an item reads it anew.
    if (m_relearned.remove(RecordID))
        emit relearnedItemsChanged();
}

// ---------------------------------------------------------------- walking

void TFrmThesaurusInfo::refreshListIfChanged()
{
    // The list comes from the knowledge query: another client's save is read first.
    if (!ListTable || ListTable != DM->dtThesaurusList || !DM->TableChanged(QStringLiteral("THESAURUSINFO")) ||
        !ListTable->isOpen())
        return;
    // The key is taken before the refresh, which can move the cursor, and is used afterwards to
    // return to the same item. An empty list gives an invalid key, and the locate is skipped.
    const QVariant key = ListTable->isEmpty() ? QVariant() : ListTable->value(QStringLiteral("ID"));
    RefreshCachedTable(QStringLiteral("THESAURUSINFO"));
    if (key.isValid())
        ListTable->locate({QStringLiteral("ID")}, {key});
}

void TFrmThesaurusInfo::tbLastClick()
{
    // The list is refreshed before the step, so the base class moves within the current rows and
    // not within outdated ones.
    refreshListIfChanged();
    const int before = RecordID;
    TZKRDataInfo::tbLastClick();
    // At the end of a walk the id stays the same, say 12 before and 12 after. Nothing was read
    // anew then, so the mark of the item has to stay.
    if (RecordID != before)
        shownAnew();
}

// Mirrors tbLastClick: refresh, step, then clear the mark only if another item is shown. A change
// to one of them belongs in the other too.
void TFrmThesaurusInfo::tbNextClick()
{
    refreshListIfChanged();
    const int before = RecordID;
    TZKRDataInfo::tbNextClick();
    if (RecordID != before)
        shownAnew();
}

} // namespace zelkor::client
