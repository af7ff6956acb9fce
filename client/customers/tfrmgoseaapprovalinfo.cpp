// The delay application card.
#include "client/customers/tfrmgoseaapprovalinfo.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/layout/editlayout.h"
#include "common/gbk.h"
#include "common/messagebox.h"
#include "common/msgform.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>

#include <memory>

namespace zelkor::client {

namespace {

// Counted in GBK bytes, where a Chinese character takes two: 250 of them fill the limit, as do 500
// ASCII letters.
constexpr int kMaxTextBytes = 500;
constexpr int kMaxDelayDays = 3650;

// An invalid time gives an empty text, so a step that has no date yet leaves its line blank.
QString dateTimeText(const QDateTime &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

} // namespace

TFrmGoSeaApprovalInfo::TFrmGoSeaApprovalInfo(QWidget *parent) : TZKRDataInfo(parent)
{
    setObjectName(QStringLiteral("FrmGoSeaApprovalInfo"));
    setWindowTitle(QStringLiteral("【自动归海】延期申请"));
    setTag(2002);
    Mode = ModeBrowse;  // the base's questions about unsaved rows do not apply: the record is no bound row
    for (QAction *hidden : {tbAdd, tbAddCopy, tbSaveAdd, tbSaveClose, tbLast, tbNext})
        hidden->setVisible(false);
    buildEditors();
    resize(600, 430);
    // Comes after buildEditors, because the layout is applied to a page that must already hold its
    // editors.
    ApplyFormLayoutConfig(LayoutKey(), this, cxPageCtl, RequiredEdits, RequiredLabels);
}

TFrmGoSeaApprovalInfo::~TFrmGoSeaApprovalInfo() = default;

// Answers the base only: the editors are filled from Application and read back into it, not
// through this table.
data::MemTable *TFrmGoSeaApprovalInfo::MainTable() const
{
    return DM->dtGoSeaApp;
}

void TFrmGoSeaApprovalInfo::buildEditors()
{
    QWidget *page = cxNormal;
    int row = 0;
    // Works with the shared row counter, which moves on only after an editor in column 1 or a tall
    // one. A pair is therefore placed left first, then right: CLIENTNAME lands at x 80 and
    // APPLYTIME at x 370, both at y 10, and only then does row become 1.
    const auto place = [page, &row](QWidget *editor, const char *field, const QString &caption, int col,
                                    int height = 1) -> QLabel * {
        editor->setParent(page);
        editor->setObjectName(QStringLiteral("Edt") + QLatin1String(field));
        auto *label = new QLabel(caption, page);
        label->setObjectName(QStringLiteral("Lbl_Edt") + QLatin1String(field));
        label->setGeometry(10 + col * 290, 12 + row * 30, 70, 22);
        // A tall editor spans both columns: 80 + 490 = 570, the right edge of column 1 (370 +
        // 200). With height 3 it is 24 + 2 * 30 = 84 pixels high.
        const int width = height > 1 ? 490 : 200;
        editor->setGeometry(80 + col * 290, 10 + row * 30, width, 24 + (height - 1) * 30);
        if (col == 1 || height > 1)
            row += height;
        return label;
    };
    const auto readOnlyLine = [] {
        auto *edit = new QLineEdit;
        edit->setReadOnly(true);
        return edit;
    };
    EdtCLIENTNAME = readOnlyLine();
    place(EdtCLIENTNAME, "CLIENTNAME", QStringLiteral("客户名称*"), 0);
    EdtAPPLYTIME = readOnlyLine();
    place(EdtAPPLYTIME, "APPLYTIME", QStringLiteral("申请日期"), 1);
    EdtAPPLYUSER = readOnlyLine();
    place(EdtAPPLYUSER, "APPLYUSER", QStringLiteral("申 请 人"), 0);
    EdtAPPLYDAYS = new QSpinBox;
    // Wider than what may be applied for, since a spin box clamps the value it is given: a stored
    // 0 or 5000 days still shows as it is. ValidateInput enforces 1 to 3650.
    EdtAPPLYDAYS->setRange(0, 99999);
    place(EdtAPPLYDAYS, "APPLYDAYS", QStringLiteral("申请天数*"), 1);
    EdtCURPHASENAME = readOnlyLine();
    place(EdtCURPHASENAME, "CURPHASENAME", QStringLiteral("审批状态"), 0);
    // CURPHASENAME stands alone in column 0, so place has not moved the row on; without this step
    // the reasons memo would cover it. The memo then takes rows 3 to 5 and the next pair row 6.
    ++row;
    EdtAPPLYREASONS = new QPlainTextEdit;
    place(EdtAPPLYREASONS, "APPLYREASONS", QStringLiteral("申请理由*"), 0, 3);
    EdtCURPHASEDATE = readOnlyLine();
    LblCURPHASEDATE = place(EdtCURPHASEDATE, "CURPHASEDATE", QStringLiteral("审批日期"), 0);
    EdtCURPHASEUSER = readOnlyLine();
    LblCURPHASEUSER = place(EdtCURPHASEUSER, "CURPHASEUSER", QStringLiteral("审 批 人"), 1);
    EdtAPPROVALIDEA = new QPlainTextEdit;
    LblAPPROVALIDEA = place(EdtAPPROVALIDEA, "APPROVALIDEA", QStringLiteral("审批意见*"), 0, 3);
}

void TFrmGoSeaApprovalInfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Filling the card again then would overwrite what the operator has typed, so it is
    // filled at the first real show only.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    ApplyMode();
    ShowApplication();
}

// Opens just the inputs the mode needs: days and reasons in mode 1, the opinion in modes 2 to 4,
// nothing in mode 5. ValidateInput checks the same split, so the two must change together.
void TFrmGoSeaApprovalInfo::ApplyMode()
{
    const bool applying = FormMode == 1;
    const bool stepping = FormMode >= 2 && FormMode <= 4;
    EdtAPPLYDAYS->setReadOnly(!applying);
    EdtAPPLYREASONS->setReadOnly(!applying);
    EdtAPPROVALIDEA->setReadOnly(!stepping);
    if (applying)
        EdtAPPLYDAYS->setFocus();
    else if (stepping)
        EdtAPPROVALIDEA->setFocus();
    if (FormMode == 5) {
        tbSave->setVisible(false);
        tbSaveClose->setVisible(false);
    }
}

// Runs at the first show and again after each successful step, so it must cope with a record whose
// state has changed in between.
void TFrmGoSeaApprovalInfo::ShowApplication()
{
    if (!Application)
        return;
    const TGoSeaApprovalData &a = *Application;
    EdtCLIENTNAME->setText(a.CLIENTNAME);
    EdtCURPHASENAME->setText(a.CURPHASENAME);
    EdtAPPLYTIME->setText(dateTimeText(a.APPLYTIME));
    EdtAPPLYUSER->setText(a.APPLYUSER);
    EdtAPPLYDAYS->setValue(a.APPLYDAYS);
    EdtAPPLYREASONS->setPlainText(a.APPLYREASONS);
    // Only viewing shows the stored step here. In modes 2 to 4 these lines stay empty until
    // tbSaveClick has stored the new step, so an earlier one is not taken for it.
    if (FormMode == 5) {
        EdtCURPHASEDATE->setText(dateTimeText(a.CURPHASEDATE));
        EdtCURPHASEUSER->setText(a.CURPHASEUSER);
        EdtAPPROVALIDEA->setPlainText(a.APPROVALIDEA);
    }
    // The wording of the lower labels and the button follows the state and the mode.
    enum class Words { Unchanged, Approve, Void, TakeBack };
    Words words = Words::Unchanged;
    QString button;
    // In state 1 the mode chooses the words; states 2 and 3 fix them whatever the mode. A card in
    // mode 3 whose record comes back with state 3 thus keeps its 作废 wording. Viewing in state 1
    // leaves the captions from buildEditors.
    if (a.APPLYSTATE == 1) {
        switch (FormMode) {
        case 1: words = Words::Approve; button = QStringLiteral("保存(&S)"); break;
        case 2: words = Words::Approve; button = QStringLiteral("审批(&S)"); break;
        case 3: words = Words::Void; button = QStringLiteral("作废(&S)"); break;
        case 4: words = Words::TakeBack; button = QStringLiteral("反审(&S)"); break;
        default: break;
        }
    } else if (a.APPLYSTATE == 2) {
        words = Words::Approve;
        button = QStringLiteral("审批(&S)");
    } else if (a.APPLYSTATE == 3) {
        words = Words::Void;
        button = QStringLiteral("作废(&S)");
    }
    // The reason caption is also kept as the subject of the warnings: an empty opinion in mode 3
    // is reported as "作废原因 不能为空！".
    const auto say = [this](const QString &time, const QString &who, const QString &why) {
        LblCURPHASEDATE->setText(time);
        LblCURPHASEUSER->setText(who);
        LblAPPROVALIDEA->setText(why);
        m_subject = why;
    };
    switch (words) {
    case Words::Approve: say(QStringLiteral("审批时间"), QStringLiteral("审 批 人"), QStringLiteral("审批原因")); break;
    case Words::Void: say(QStringLiteral("作废时间"), QStringLiteral("作 废 人"), QStringLiteral("作废原因")); break;
    case Words::TakeBack: say(QStringLiteral("反审时间"), QStringLiteral("反 审 人"), QStringLiteral("反审原因")); break;
    case Words::Unchanged: m_subject.clear(); break;
    }
    if (!button.isEmpty())
        tbSave->setText(button);
}

// Stops at the first failure, warns and puts the focus on the input concerned. In mode 1 the days
// are checked before the reasons.
bool TFrmGoSeaApprovalInfo::ValidateInput()
{
    const auto check = [](QPlainTextEdit *memo, const QString &subject) {
        const QString text = memo->toPlainText();
        // Trimming serves this test alone: blanks count as empty, but the text is measured and
        // stored with its outer spaces.
        if (text.trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("%1 不能为空！").arg(subject));
            memo->setFocus();
            return false;
        }
        if (GbkByteLength(text) > kMaxTextBytes) {
            ShowWarning(subject + QStringLiteral("过长，超过500个字，请修改！"));
            memo->setFocus();
            return false;
        }
        return true;
    };
    if (FormMode == 1) {
        const int days = EdtAPPLYDAYS->value();
        if (days <= 0 || days > kMaxDelayDays) {
            ShowWarning(QStringLiteral("申请天数必须在1到%1天之间！").arg(kMaxDelayDays));
            EdtAPPLYDAYS->setFocus();
            return false;
        }
        return check(EdtAPPLYREASONS, QStringLiteral("申请理由"));
    }
    return check(EdtAPPROVALIDEA, m_subject.isEmpty() ? QStringLiteral("审批意见") : m_subject);
}

// The opinion is not copied into the record; tbSaveClick hands it to Save as a separate argument.
void TFrmGoSeaApprovalInfo::ReadInput()
{
    Application->APPLYDAYS = EdtAPPLYDAYS->value();
    Application->APPLYREASONS = EdtAPPLYREASONS->toPlainText();
}

void TFrmGoSeaApprovalInfo::tbSaveClick()
{
    // The button's state is tested too, as this method can be called without the button; after a
    // stored step in modes 2 to 4 it is disabled, and a second call ends here.
    if (!Application || FormMode < 1 || FormMode > 4 || !tbSave->isEnabled())
        return;
    if (!ValidateInput())
        return;
    // Asked before ReadInput, so a refusal leaves the opener's record unchanged.
    if (!ShowQuestion(QStringLiteral("你确定要执行当前操作吗？")))
        return;
    ReadInput();
    QString result;
    Application->SaveRoad = ConflictRoad(SaveContext(this));
    Application->Save(FormMode, FormMode == 1 ? Application->APPLYREASONS : EdtAPPROVALIDEA->toPlainText(), result);
    if (result != QLatin1String("0")) {
        // A failure may carry the prefix "-1~", which is cut off: "-1~abc" is shown as "abc". Any
        // other result is shown whole. The card stays open with its input for another try.
        const QString message = result.startsWith(QLatin1String("-1~")) ? result.mid(3) : result;
        ShowWarning(QStringLiteral("操作失败！\r\n\r\n") + message);
        return;
    }
    const QString opinion = EdtAPPROVALIDEA->toPlainText();
    // Application points to the opener's object, so this refreshes the opener's record as well as
    // the card.
    Application->Load(Application->ID);
    ShowApplication();
    // The step is stored: its time and operator are shown as stored, as the list shows them.
    if (FormMode >= 2 && FormMode <= 4) {
        EdtCURPHASEDATE->setText(dateTimeText(Application->CURPHASEDATE));
        EdtCURPHASEUSER->setText(Application->CURPHASEUSER);
    }
    if (FormMode != 5 && FormMode != 1)
        EdtAPPROVALIDEA->setPlainText(opinion);
    ShowMsg(QStringLiteral("操作成功！"), 1);
    // Mode 1 keeps its button, so an application can be changed and saved again while the card is
    // open.
    if (FormMode >= 2 && FormMode <= 4)
        tbSave->setEnabled(false);
}

void TFrmGoSeaApprovalInfo::tbSaveCloseClick()
{
    // Not offered on this card.
}

void TFrmGoSeaApprovalInfo::tbCloseClick()
{
    reject();
}

void TFrmGoSeaApprovalInfo::reject()
{
    // The record is the opener's and is stored only by the action button.
    TZKRForm::reject();
}

// The record must outlive the modal run, as the card only borrows it. Mode and record are set
// before exec because the first show reads them. Saving does not close the card, so the result
// does not tell whether a step was stored.
int TFrmGoSeaApprovalInfo::Run(QWidget *owner, int mode, TGoSeaApprovalData *application)
{
    auto card = std::make_unique<TFrmGoSeaApprovalInfo>(owner);
    card->FormMode = mode;
    card->Application = application;
    return card->exec();
}

} // namespace zelkor::client
