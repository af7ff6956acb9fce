// The suggestion card.
#include "client/collaboration/tfrm_suggestinfo.h"

#include "client/framework/data/actionguard.h"

#include "client/collaboration/suggestweek.h"
#include "client/collaboration/tfrm_vote.h"
#include "client/framework/controls/inputmask.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/datadictlauncher.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/forms/cardgrid.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/handover/assigneetransfer.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/pendingrewrite.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/scopedflag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>

namespace zelkor::client {

namespace {

// Shows, edits and saves one row of SUGGESTINFO and starts what follows from it: a vote, a
// transfer to assignees, or a bug. Open checks that the row still exists, sets up a card and runs
// it modally; RecordLoaded then fits the controls to the mode, the user's rights and the row's
// flags. The handlers for user input write those flags back into dtSuggestInfo. Transfers and bugs
// go through ensureSaved first, because both are built from the stored suggestion and need its
// RecordID. A card with RecordID 0 has no stored row yet.
constexpr int kSuggestCardForm = 5007;
constexpr CardGrid kSugGrid{};
// These limits count UTF-16 units, as QString does, and are applied through cutToColumn before a
// value goes into its field.
constexpr int kBugSubjectLength = 500;
constexpr int kBugDataLength = 2000;
constexpr int kOwnerNamesLength = 200;

// A text as a column of that many characters holds it, never half a character.
QString cutToColumn(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    // A character outside the basic plane takes two units. With length 200 and such a pair at
    // indexes 199 and 200, index 199 holds the high surrogate, so 199 units are kept. The length
    // must be at least 1, or the index below would be negative.
    int keep = length;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

} // namespace

TFrm_SuggestInfo::TFrm_SuggestInfo(QWidget *parent)
    : TZKRDataInfo(parent, "Frm_SuggestInfo", kSuggestCardForm, QStringLiteral("建议信息"))
{
    dtSuggestInfo = MainRemoteTable("dtSuggestInfo", QStringLiteral("SUGGESTINFO"), QStringLiteral("id"));
    // A suggestion saved as new is shown and has no bug filed for it yet (the
    // mark of the deleted one named that one's bug).
    SetCreatorFields({QStringLiteral("CREATEUSER"), QStringLiteral("USERNAME"), QStringLiteral("DEPTID"),
                      QStringLiteral("DEPTNAME"), QStringLiteral("CREATETIME")});
    dtSuggestInfo->setNewRecordPreparer([this](data::Row &values) {
        StampSavedAsNew(values);  // the saver's, made now
        for (const char *field : {"ISDELETE", "EXCHECK2"}) {
            // A field the table does not have gives a negative index and is skipped, which keeps
            // the write into the row within its bounds.
            const int f = dtSuggestInfo->fieldIndex(QLatin1String(field));
            if (f >= 0)
                values[f] = 0;
        }
    });
    buildUi();
}

// ---------------------------------------------------------------- the look

void TFrm_SuggestInfo::buildUi()
{
    NotOffered({tbAddCopy, tbSaveAdd});
    tbGenBug = new QAction(QIcon::fromTheme(QStringLiteral("tools-report-bug")), QStringLiteral("生成bug"), this);
    tbGenBug->setObjectName(QStringLiteral("tbGenBug"));
    dxBarManager1Bar1->insertAction(tbSaveClose, tbGenBug);
    ConnectAction(tbGenBug, this, [this] { GenerateBug(); });

    cxPageCtl->setTabText(0, QStringLiteral("建议信息"));
    QWidget *p = cxNormal;
    EdtUSERNAME = kSugGrid.editor<QLineEdit>(p, "EdtUSERNAME", "USERNAME", QStringLiteral("员工姓名"), 0, 0);
    EdtDEPTNAME = kSugGrid.editor<QLineEdit>(p, "EdtDEPTNAME", "DEPTNAME", QStringLiteral("所属部门"), 1, 0);
    EdtCREATETIME = kSugGrid.editor<QLineEdit>(p, "EdtCREATETIME", "CREATETIME", QStringLiteral("创建时间"), 2, 0);
    for (QLineEdit *edit : {EdtUSERNAME, EdtDEPTNAME, EdtCREATETIME})
        edit->setReadOnly(true);
    // The editor is made 26 narrower than a full column to leave room for the picker button placed
    // beside it.
    EdtSUGGESTTYPE = kSugGrid.editor<QLineEdit>(p, "EdtSUGGESTTYPE", "SUGGESTTYPE", QStringLiteral("建议类别"), 0, 1,
                                               kSugGrid.editWidth - 26);
    EdtSUGGESTTYPE->setReadOnly(true);
    Btn_EdtSUGGESTTYPE = PlacePickerButton(p, EdtSUGGESTTYPE, QStringLiteral("选择建议类别"));
    EdtKEYWORD = kSugGrid.editor<QLineEdit>(p, "EdtKEYWORD", "KEYWORD", QStringLiteral("建议分类"), 1, 1);
    EdtKEYWORD->setReadOnly(true);
    EdtVISIBLERIGHT = kSugGrid.editor<QComboBox>(p, "EdtVISIBLERIGHT", "VISIBLERIGHT", QStringLiteral("授权可见"), 2, 1);
    EdtEXTEXT8 = kSugGrid.editor<QLineEdit>(p, "EdtEXTEXT8", "EXTEXT8", QStringLiteral("授权部门"), 2, 2,
                                           kSugGrid.editWidth - 26);
    EdtEXTEXT8->setReadOnly(true);
    Btn_EdtEXTEXT8 = PlacePickerButton(p, EdtEXTEXT8, QStringLiteral("选择部门"));
    // This box and EdtReClass are created by hand and name no field. RecordLoaded must therefore
    // fill them from ISRETURN and SUGGESTTYPE, and cbISRETURNClick must write the tick back
    // itself.
    cbISRETURN = new QCheckBox(QStringLiteral("重新分类"), p);
    cbISRETURN->setObjectName(QStringLiteral("cbISRETURN"));
    cbISRETURN->setGeometry(10 + kSugGrid.labelWidth + 4, 10 + 2 * kSugGrid.rowStep, 80, 24);
    EdtReClass = new QLineEdit(p);
    EdtReClass->setObjectName(QStringLiteral("EdtReClass"));
    EdtReClass->setReadOnly(true);
    EdtReClass->setGeometry(10 + kSugGrid.labelWidth + 90, 10 + 2 * kSugGrid.rowStep, 130, 24);
    BtnReClass = PlacePickerButton(p, EdtReClass, QStringLiteral("重新分类"), QStringLiteral("BtnReClass"));
    edtBusiuser_id = kSugGrid.editor<QLineEdit>(p, "edtBusiuser_id", "EXTEXT2", QStringLiteral("转 交 给"), 1, 2,
                                               kSugGrid.editWidth - 26);
    // The same limit cuts the names that pickAssignees returns, so typed and picked assignees obey
    // one length.
    edtBusiuser_id->setMaxLength(kOwnerNamesLength);
    btn_edtBusiuser_id = PlacePickerButton(p, edtBusiuser_id, QStringLiteral("选择人员"), QStringLiteral("btn_edtBusiuser_id"));
    EdtEXTEXT1 = kSugGrid.editor<QComboBox>(p, "EdtEXTEXT1", "EXTEXT1", QStringLiteral("建议状态"), 0, 3,
                                           kSugGrid.editWidth - 66);
    BtnStateMaintain = new QPushButton(QStringLiteral("维护"), p);
    BtnStateMaintain->setObjectName(QStringLiteral("BtnStateMaintain"));
    BtnStateMaintain->setToolTip(QStringLiteral("维护建议状态"));
    BtnStateMaintain->setGeometry(EdtEXTEXT1->geometry().right() + 2, EdtEXTEXT1->y(), 60, 24);
    lblVote = new QLabel(p);
    lblVote->setObjectName(QStringLiteral("lblVote"));
    lblVote->setGeometry(10 + kSugGrid.columnStep + kSugGrid.labelWidth + 4, 10 + 3 * kSugGrid.rowStep, 240, 24);
    Button1 = new QPushButton(QStringLiteral("批注"), p);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(10 + 2 * kSugGrid.columnStep + kSugGrid.labelWidth + 4, 10 + 3 * kSugGrid.rowStep, 80, 24);
    btnVote = new QPushButton(QStringLiteral("表决"), p);
    btnVote->setObjectName(QStringLiteral("btnVote"));
    btnVote->setGeometry(10 + 2 * kSugGrid.columnStep + kSugGrid.labelWidth + 90, 10 + 3 * kSugGrid.rowStep, 80, 24);
    EdtQUESTION = kSugGrid.editor<QPlainTextEdit>(p, "EdtQUESTION", "QUESTION", QStringLiteral("详细内容"), 0, 4,
                                                 2 * kSugGrid.columnStep + kSugGrid.editWidth, 130);
    EdtANSWER = kSugGrid.editor<QPlainTextEdit>(p, "EdtANSWER", "ANSWER", QStringLiteral("批  注"), 0, 9,
                                               2 * kSugGrid.columnStep + kSugGrid.editWidth, 80);
    EdtEXTEXT7 = kSugGrid.editor<QPlainTextEdit>(p, "EdtEXTEXT7", "EXTEXT7", QStringLiteral("执行回复"), 0, 12,
                                                2 * kSugGrid.columnStep + kSugGrid.editWidth, 60);
    resize(980, 560);

    // Both category boxes use the same picker but pass themselves in, so that each one's own
    // enabled state decides whether it may open.
    AttachPicker(EdtSUGGESTTYPE, [this] { return pickCategory(EdtSUGGESTTYPE); }, PickerKeys::Enter);
    AttachPicker(EdtReClass, [this] { return pickCategory(EdtReClass); }, PickerKeys::Enter, BtnReClass);
    AttachPicker(EdtEXTEXT8, [this] { return pickDepartment(); });
    // The assignees: the typed text marks the one operator it names.
    AttachPicker(edtBusiuser_id, [this] { return pickAssignees(); }, PickerKeys::Enter, btn_edtBusiuser_id);
    connect(BtnStateMaintain, &QPushButton::clicked, this, Guarded(this, &TFrm_SuggestInfo::BtnStateMaintainClick));
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TFrm_SuggestInfo::Button1Click));
    connect(btnVote, &QPushButton::clicked, this, Guarded(this, &TFrm_SuggestInfo::Button1Click));
    // The activated signal, like clicked on the check box, comes from the user's action and not
    // from setCurrentIndex or setChecked, so filling the card does not run these handlers as if
    // someone had made a choice.
    connect(EdtVISIBLERIGHT, &QComboBox::activated, this,
            Guarded(this, &TFrm_SuggestInfo::EdtVISIBLERIGHTPropertiesEditValueChanged));
    connect(EdtEXTEXT1, &QComboBox::activated, this, Guarded(this, &TFrm_SuggestInfo::EdtEXTEXT1PropertiesChange));
    connect(cbISRETURN, &QCheckBox::clicked, this, Guarded(this, &TFrm_SuggestInfo::cbISRETURNClick));
}

// ---------------------------------------------------------------- opening

void TFrm_SuggestInfo::InitForm()
{
    Initialize();
}

void TFrm_SuggestInfo::fillStates()
{
    // Refilling the list loses the selection, so it is kept as text and looked up again. If that
    // state is no longer in the dictionary, findText gives -1 and no item is selected.
    const QString current = EdtEXTEXT1->currentText();
    FillComboFromDictionary(EdtEXTEXT1, QStringLiteral("建议状态"), true);
    EdtEXTEXT1->setCurrentIndex(EdtEXTEXT1->findText(current));
}

void TFrm_SuggestInfo::FillPickLists()
{
    // The numbers are what VISIBLERIGHT holds: SetDefaults starts with 2, and 1 is the value that
    // brings up the department picker.
    widgets::DataBinder::setValueTexts(EdtVISIBLERIGHT, {{0, QStringLiteral("全部可见")},
                                                         {1, QStringLiteral("部门可见")},
                                                         {2, QStringLiteral("仅提交人可见")}});
    fillStates();
}

bool TFrm_SuggestInfo::SuggestionExists(int id)
{
    // An id of zero or less belongs to no stored row and is answered without asking the server.
    if (id <= 0)
        return false;
    data::MemTable found;
    // The NULL test is needed because in SQL a comparison of NULL with 1 is not true; without it,
    // a suggestion whose ISDELETE was never set would count as deleted.
    if (!OpenTableBySQL(QStringLiteral("SELECT ID FROM SUGGESTINFO WHERE ID = %1 AND (ISDELETE IS NULL OR ISDELETE <> 1)").arg(id),
                        &found)) {
        // Unread is not deleted: without the server the action asks to log in
        // again and ends here, before any word of a deleted suggestion.
        StopIfLostConnection();
        return false;
    }
    return !found.isEmpty();
}

int TFrm_SuggestInfo::Open(QWidget *owner, int id, int mode, data::MemTable *list)
{
    // ModeAdd skips this check and ignores the id passed in. In the other modes a missing
    // suggestion gives 0 without a card being built; otherwise the result is that of exec.
    if (mode != ModeAdd && !SuggestionExists(id)) {
        ShowMsg(QStringLiteral("该建议已被删除或隐藏！"), 1);
        return 0;
    }
    TFrm_SuggestInfo card(owner);
    card.RecordID = mode == ModeAdd ? 0 : id;
    card.Mode = mode;
    card.ListTable = list;
    card.InitForm();
    return card.exec();
}

void TFrm_SuggestInfo::OpenRecord(int id)
{
    ReadRecord(QStringLiteral("id"), id, QStringLiteral("读取建议"));
}

// Gives a new suggestion its starting values: visible to the submitter alone, and not checked,
// re-classified or deleted. The subject comes from the client's own date, whereas GenerateBug asks
// the server for the time.
void TFrm_SuggestInfo::SetDefaults()
{
    data::MemTable *t = dtSuggestInfo;
    StampCreator();
    t->setValue(QStringLiteral("VISIBLERIGHT"), 2);
    t->setValue(QStringLiteral("ISCHECK"), 0);
    t->setValue(QStringLiteral("ISRETURN"), 0);
    t->setValue(QStringLiteral("ISDELETE"), 0);
    t->setValue(QStringLiteral("KEYWORD"), SuggestionWeekSubject(QDate::currentDate()));
}

void TFrm_SuggestInfo::RecordLoaded()
{
    // While this flag is set, the handlers of the visibility, state and re-classify boxes return
    // at once, so showing a record cannot turn into an edit of it. The flag ends with this
    // method's scope.
    const widgets::ScopedFlag loading(m_loading);
    const bool browse = Mode == ModeBrowse;
    const bool manage = HoldsRight(QStringLiteral("9025"));
    data::MemTable *t = dtSuggestInfo;
    // A new row that is still being inserted may not count in isEmpty yet, so the Insert state
    // also means there are values to read.
    const bool hasRow = t->isOpen() && (!t->isEmpty() || t->state() == data::MemTable::State::Insert);
    // The subject of a new suggestion has the account's mask; stored subjects are shown as they are.
    if (Mode == ModeAdd)
        ApplyStoredMask(EdtKEYWORD, QStringLiteral("cxEditRepositoryMaskSuggest"));
    else
        EdtKEYWORD->setInputMask(QString());

    BtnStateMaintain->setVisible(!browse && HoldsRight(QStringLiteral("9024")));
    Button1->setVisible(!browse && manage);
    // Right 9025 decides these controls first. The re-classify step below must come after this
    // loop, since it disables EdtReClass again when ISRETURN is not 1, even for a user who holds
    // the right.
    for (QWidget *w : std::initializer_list<QWidget *>{btn_edtBusiuser_id, EdtVISIBLERIGHT, Btn_EdtEXTEXT8, cbISRETURN,
                                                       EdtReClass, BtnReClass, edtBusiuser_id, EdtEXTEXT1, EdtANSWER})
        w->setEnabled(manage);

    const bool reclassify = hasRow && t->value(QStringLiteral("ISRETURN")).toInt() == 1;
    cbISRETURN->setChecked(reclassify);
    // Both category boxes show SUGGESTTYPE; there is no separate field for the new category.
    // ISRETURN only decides which of the two may be used to change it.
    EdtReClass->setText(hasRow ? t->value(QStringLiteral("SUGGESTTYPE")).toString() : QString());
    if (reclassify) {
        Btn_EdtSUGGESTTYPE->setVisible(false);
        EdtSUGGESTTYPE->setEnabled(false);
    } else {
        EdtSUGGESTTYPE->setEnabled(true);
        EdtReClass->setEnabled(false);
        BtnReClass->setVisible(false);
    }

    // The vote shows only on a stored suggestion whose EXCHECK1 is 1, the value that choosing the
    // state 表决 sets.
    const bool voting = Mode != ModeAdd && hasRow && t->value(QStringLiteral("EXCHECK1")).toInt() == 1;
    btnVote->setVisible(voting);
    lblVote->setVisible(voting);
    if (voting)
        showTally();
    showDepartmentPicker(!browse && hasRow && t->value(QStringLiteral("VISIBLERIGHT")).toInt() == 1);
}

// Counts the votes in one query: votestate 1 is for, 2 against and 3 neutral, which is why T3 is
// shown before T2. Votes of 1, 1 and 3 give 赞成:2中立:1反对:0. With no votes the sums are NULL, which
// toInt turns into 0.
void TFrm_SuggestInfo::showTally()
{
    data::MemTable tally;
    const QString sql = QStringLiteral(
        "select  sum( case  when  votestate=1 then  1 else 0 end)  t1, sum( case  when  votestate=2 then  1 else 0 end)  "
        "t2,sum( case  when  votestate=3 then  1 else 0 end)  t3 from suggvote   where SUGID= %1").arg(RecordID);
    if (!OpenTableBySQL(sql, &tally) || tally.isEmpty())
        return;
    const auto count = [&](const char *field) { return QString::number(tally.value(QLatin1String(field)).toInt()); };
    lblVote->setText(QStringLiteral("赞成:") + count("T1") + QStringLiteral("中立:") + count("T3") +
                     QStringLiteral("反对:") + count("T2"));
}

void TFrm_SuggestInfo::showDepartmentPicker(bool on)
{
    Btn_EdtEXTEXT8->setVisible(on);
    // Hiding the button does not by itself stop the picker from being called, so the same state is
    // kept on the box, where pickDepartment reads it and refuses.
    EdtEXTEXT8->setProperty("pickerOn", on);
}

// ---------------------------------------------------------------- field behaviour

void TFrm_SuggestInfo::EdtVISIBLERIGHTPropertiesEditValueChanged()
{
    if (m_loading || Mode == ModeBrowse)
        return;
    showDepartmentPicker(EdtVISIBLERIGHT->currentData().toInt() == 1);
}

void TFrm_SuggestInfo::EdtEXTEXT1PropertiesChange()
{
    if (m_loading || Mode == ModeBrowse)
        return;
    // "表决" opens the vote; nothing closes it again.
    if (EdtEXTEXT1->currentText() == QStringLiteral("表决")) {
        // The row is put into editing before the value is written, as in the other handlers that
        // change a flag directly.
        EditMainRow();
        dtSuggestInfo->setValue(QStringLiteral("EXCHECK1"), 1);
    }
}

// Stores the tick in ISRETURN and opens or closes the re-classification box to match. The category
// itself stays as it is until pickCategory returns a new one.
void TFrm_SuggestInfo::cbISRETURNClick()
{
    if (m_loading || Mode == ModeBrowse)
        return;
    const bool on = cbISRETURN->isChecked();
    EditMainRow();
    dtSuggestInfo->setValue(QStringLiteral("ISRETURN"), on ? 1 : 0);
    EdtReClass->setEnabled(on);
    BtnReClass->setVisible(on);
}

// The category, picked beside the category box or, when re-classifying, beside the re-classification box.
std::optional<TZKRDataInfo::Picked> TFrm_SuggestInfo::pickCategory(const QLineEdit *box)
{
    if (!box->isEnabled())
        return std::nullopt;
    QString names, codes;
    SelectFromTree(QStringLiteral("建议类别"), names, codes);
    // The codes serve only to tell a choice from a cancelled dialog; what goes into SUGGESTTYPE is
    // the names.
    if (codes.isEmpty())
        return std::nullopt;
    return Picked{{{QStringLiteral("SUGGESTTYPE"), names}}, names};
}

std::optional<TZKRDataInfo::Picked> TFrm_SuggestInfo::pickDepartment()
{
    if (!EdtEXTEXT8->property("pickerOn").toBool() || !EdtEXTEXT8->isEnabled())
        return std::nullopt;
    return PickFromTree(QStringLiteral("部门信息"), QStringLiteral("VISIBLEDEPT"), QStringLiteral("EXTEXT8"), true);
}

// The dictionary dialog may have changed the states, so the list is read again before it drops
// down for a choice.
void TFrm_SuggestInfo::BtnStateMaintainClick()
{
    ShowDataDictInfo(QStringLiteral("建议状态"));
    fillStates();
    EdtEXTEXT1->showPopup();
}

// ---------------------------------------------------------------- checks and saving

bool TFrm_SuggestInfo::CheckModule()
{
    if (Mode == ModeAdd || SuggestionExists(RecordID))
        return true;
    // Deleted or hidden by another user meanwhile: the card, which adds
    // suggestions, may keep what it shows as a new one.
    if (Mode == ModeBrowse || !tbAdd->isVisible()) {
        ShowWarning(QStringLiteral("该建议已被他人删除或隐藏，无法保存！"));
        return false;
    }
    if (!ShowQuestion(QStringLiteral("该记录已被他人删除，是否将当前内容另存为一条新记录？")))
        return false;
    if (!data::TurnCurrentIntoInsert(*dtSuggestInfo)) {
        ShowWarning(QStringLiteral("该建议已被他人删除或隐藏，无法保存！"));
        return false;
    }
    // Mode and RecordID change only after the row has become an insert. If that step fails, the
    // card still belongs to its old record; once it succeeds, the following steps treat the
    // content as a new suggestion.
    Mode = ModeAdd;
    RecordID = 0;
    return true;
}

void TFrm_SuggestInfo::BeforeSave()
{
    data::MemTable *t = dtSuggestInfo;
    // A remark or a chosen state marks the suggestion as checked; a remark of spaces alone does
    // not count. The flag is only ever raised here, so clearing both later leaves ISCHECK at 1.
    const bool answered = !EdtANSWER->toPlainText().trimmed().isEmpty() || !EdtEXTEXT1->currentText().isEmpty();
    if (answered && t->value(QStringLiteral("ISCHECK")).toInt() != 1) {
        EditMainRow();
        t->setValue(QStringLiteral("ISCHECK"), 1);
    }
}

// What an action derives from the card (a bug, a transfer) is built from the
// suggestion as stored: typing not saved yet is saved first, the conflict
// with another operator's save included; its 取消 ends the action.
bool TFrm_SuggestInfo::ensureSaved()
{
    if (Mode != ModeAdd && RecordID > 0) {
        // Even with nothing to save, the row is looked up again, because another user may have
        // deleted it while the card was open.
        if (!SuggestionExists(RecordID)) {
            ShowWarning(QStringLiteral("该建议已被他人删除或隐藏！"));
            return false;
        }
        if (Mode != ModeBrowse && HasUnsavedData())
            return CheckInput() && SaveData(false);
        return true;
    }
    // A new suggestion has to be saved to get an id, so callers read RecordID only after this
    // method has returned true. A failed CheckInput stops before SaveData.
    return CheckInput() && SaveData(false);
}

// ---------------------------------------------------------------- assignees

std::optional<int> TFrm_SuggestInfo::FindOwnersByText() const
{
    // Only the last name of a list is searched: "A, B" gives "B". Spaces split the text only when
    // it also has a comma, so "A B" is searched whole, and a lone comma gives nothing.
    QString text = edtBusiuser_id->text().trimmed();
    if (text.contains(QLatin1Char(','))) {
        const QStringList items = text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
        text = items.isEmpty() ? QString() : items.last();
    }
    if (text.isEmpty())
        return std::nullopt;
    // This operator table is shared through DM, so its filter is borrowed: the old filter and its
    // on/off state are noted first, and attached controls are held still meanwhile.
    data::MemTable *operators = DM->dtOperInfo;
    const data::ControlsDisabled off(operators);
    const QString filterBefore = operators->filter();
    const bool filteredBefore = operators->filtered();
    if (!operators->isOpen())
        operators->open();
    operators->setFilter(TFrmFindOperator::SearchFilter(text));
    operators->setFiltered(true);
    std::optional<int> one;
    // Only a single match counts. With none or several, the text does not say who is meant, and no
    // operator is marked in advance.
    if (operators->rowCount() == 1)
        one = operators->value(0, operators->fieldIndex(QStringLiteral("OPERID"))).toInt();
    // Both settings must go back on every path after the filter is set, or other users of the
    // table would see only the operators matching this search.
    operators->setFilter(filterBefore);
    operators->setFiltered(filteredBefore);
    return one;
}

std::optional<TZKRDataInfo::Picked> TFrm_SuggestInfo::pickAssignees()
{
    if (!edtBusiuser_id->isEnabled())
        return std::nullopt;
    // The text is resolved before ensureSaved, so it counts as it stood when the picker was
    // called, whatever saving does to the card.
    const std::optional<int> typed = FindOwnersByText();
    if (!ensureSaved())
        return std::nullopt;
    TransferRecord record;
    record.recordId = RecordID;
    const QString question = dtSuggestInfo->value(QStringLiteral("QUESTION")).toString();
    record.subject = QStringLiteral("建议:") + question;
    // The codec opens UTF-8 text as plain text.
    record.content = question.toUtf8();
    QList<int> alsoMarked;
    if (typed)
        alsoMarked << *typed;
    const std::optional<QString> names =
        TransferAssignees(this, AssigneeKind::Suggestion(), record, alsoMarked);
    // No value means the transfer did not give a list of names, and EXTEXT2 is left alone.
    if (!names)
        return std::nullopt;
    return Picked{{{QStringLiteral("EXTEXT2"), cutToColumn(*names, kOwnerNamesLength)}}, {}};
}

// ---------------------------------------------------------------- votes

void TFrm_SuggestInfo::Button1Click()
{
    // Votes are kept by suggestion id, so a suggestion not stored yet cannot be voted on.
    if (RecordID <= 0)
        return;
    TFrm_Vote dialog(this);
    dialog.InitVote(QString::number(OperData->OperID), QString::number(RecordID));
    dialog.exec();
}

// ---------------------------------------------------------------- bugs

bool TFrm_SuggestInfo::GenerateBug()
{
    // Files a bug for the suggestion unless one exists, then marks the suggestion with EXCHECK2.
    // The result is that of the last step, so false can be returned although the bug has been
    // filed.
    if (!dtSuggestInfo->isOpen() || (dtSuggestInfo->isEmpty() && dtSuggestInfo->state() != data::MemTable::State::Insert))
        return false;
    if (!ensureSaved())
        return false;
    const int id = RecordID;
    // The suggestion as stored, not as the card may show it.
    data::MemTable stored;
    UseRemoteSource(stored, QStringLiteral("SUGGESTINFO"));
    stored.setParam(QStringLiteral("id"), id);
    stored.open();
    if (stored.isEmpty()) {
        ShowWarning(QStringLiteral("该建议已被他人删除或隐藏！"));
        return false;
    }
    // The bug carries the suggestion's id as text in EXFIELD5, which is the link searched here. An
    // existing bug is not filed again, but the mark below is still set if it is missing. A failed
    // read ends the action, since taking it for "no bug" could file a second one.
    data::MemTable existing;
    if (!OpenTableBySQL(QStringLiteral("SELECT BUGID FROM BUGINFO WHERE EXFIELD5 = %1").arg(data::QuotedStr(QString::number(id))),
                        &existing))
        return false;
    if (existing.isEmpty()) {
        const QString question = stored.value(QStringLiteral("QUESTION")).toString();
        data::MemTable bug;
        UseRemoteSource(bug, QStringLiteral("BUGINFO"));
        bug.setParam(QStringLiteral("ID"), 0);
        bug.open();
        bug.insert();
        bug.setValue(QStringLiteral("CREATERID"), stored.value(QStringLiteral("CREATEUSER")));
        bug.setValue(QStringLiteral("DEPTID"), stored.value(QStringLiteral("DEPTID")));
        bug.setValue(QStringLiteral("CREATETIME"), GetServerTimeText());
        // The prefix takes 3 of the 500 characters, leaving 497 for the question.
        bug.setValue(QStringLiteral("BUGSUBJECT"), cutToColumn(QStringLiteral("建议:") + question, kBugSubjectLength));
        bug.setValue(QStringLiteral("EXFIELD5"), QString::number(id));
        // Prefix and submitter's name count towards the 2000 as well: with a name of 3 characters,
        // 4 + 3 are used and 1993 remain for the question.
        bug.setValue(QStringLiteral("BUGDATA"),
                     cutToColumn(QStringLiteral("提交人：") + stored.value(QStringLiteral("USERNAME")).toString() + question,
                                 kBugDataLength));
        bug.post();
        // The bug is stored before the mark. If the action ends between the two, the next run
        // finds the bug through EXFIELD5 and only sets the mark.
        SaveTablesIn(SavingContext(), {&bug});
        ShowInfo(QStringLiteral("生成成功"));
    }
    // The mark: with the card's own edits when it may edit, else on the stored row alone.
    if (Mode == ModeBrowse) {
        // In browse mode the card's own table is left untouched; the freshly read row is edited
        // instead, and only when the mark is not there yet.
        if (stored.value(QStringLiteral("EXCHECK2")).toInt() != 1) {
            stored.edit();
            stored.setValue(QStringLiteral("EXCHECK2"), 1);
            stored.post();
            SaveTablesIn(SavingContext(), {&stored});
        }
        return true;
    }
    // With the mark set and nothing unsaved, another save would change nothing, so it is skipped.
    if (dtSuggestInfo->value(QStringLiteral("EXCHECK2")).toInt() == 1 && !HasUnsavedData())
        return true;
    EditMainRow();
    dtSuggestInfo->setValue(QStringLiteral("EXCHECK2"), 1);
    return SaveData(false);
}

} // namespace zelkor::client
