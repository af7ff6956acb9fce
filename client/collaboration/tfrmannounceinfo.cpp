// The announcement card.
#include "client/collaboration/tfrmannounceinfo.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tuserdata.h"
#include "client/framework/forms/cardgrid.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/richtexteditor.h"
#include "platform/widgets/scopedflag.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// Shows one announcement for reading, entry and saving, with pickers for the releaser and the
// department. The overrides supply the parts the base card leaves open: defaults for a new row,
// the fill of the editors after a read, a check of the department and a last write before the
// save. The start and end editors are not bound to fields, so their values pass through one fixed
// text format in both directions. While a loaded record fills them, m_loading is set, so that the
// fill does not count as the user's edit.
constexpr int kAnnounceForm = 1005;
constexpr CardGrid kGrid{};

widgets::DateTimeEditor *timeEditor(widgets::DateTimeEditor *editor)
{
    editor->setKind(widgets::DateTimeEditor::Kind::DateTime);
    editor->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return editor;
}

// The stored text runs from year to second with leading zeros, such as 2024-03-05 09:07:00, so
// comparing two of these texts as strings also compares the times.
QString timeText(const QDateTime &time)
{
    return time.toString(QLatin1String(TFrmAnnounceInfo::kTimeFormat));
}

} // namespace

TFrmAnnounceInfo::TFrmAnnounceInfo(QWidget *parent)
    : TZKRDataInfo(parent, "FrmAnnounceInfo", kAnnounceForm, QStringLiteral("系统公告发布"))
{
    // MainTable() returns this pointer, which is null until here, so the table is made before the
    // creator fields and the editors.
    dtAnnounceInfo = MainRemoteTable("dtAnnounceInfo", QStringLiteral("ANNOUNCEINFO"), QStringLiteral("ANNID"));
    // A new announcement, and one saved as new after another user deleted it, is the saver's, made now.
    SetCreatorFields({QStringLiteral("OPERUSERID"), QStringLiteral("OPERUSER"), {}, {}, QStringLiteral("RELEASETIME")});
    buildUi();
}

void TFrmAnnounceInfo::buildUi()
{
    NotOffered({tbAddCopy});
    // Four row steps, because the editors below stand in rows 0 to 3 and the subject takes the
    // last one.
    QWidget *top = FieldPanel(QStringLiteral("公告信息"), 12 + 4 * kGrid.rowStep + 6);
    // The two numbers are column and row. The width gives up 26 for the picker button placed
    // beside the editor.
    EdtRELEASEUSER = kGrid.editor<QLineEdit>(top, "EdtRELEASEUSER", "RELEASEUSER", QStringLiteral("发 布 人*"), 0, 0,
                                            kGrid.editWidth - 26);
    Btn_EdtRELEASEUSER = PlacePickerButton(top, EdtRELEASEUSER, QStringLiteral("选择发布人"));
    EdtRELEASETIME = kGrid.editor<QLineEdit>(top, "EdtRELEASETIME", "RELEASETIME", QStringLiteral("发布日期"), 1, 0);
    EdtOPERUSER = kGrid.editor<QLineEdit>(top, "EdtOPERUSER", "OPERUSER", QStringLiteral("操 作 员"), 2, 0);
    // The release time and the operator are creator fields, stamped by the card and not typed.
    EdtRELEASETIME->setReadOnly(true);
    EdtOPERUSER->setReadOnly(true);
    EdtANNSTATE = kGrid.editor<QComboBox>(top, "EdtANNSTATE", "ANNSTATE", QStringLiteral("公告状态*"), 0, 1);
    EdtANNTYPE = kGrid.editor<QComboBox>(top, "EdtANNTYPE", "ANNTYPE", QStringLiteral("公告类别*"), 1, 1);
    EdtDEPTNAME = kGrid.editor<QLineEdit>(top, "EdtDEPTNAME", "DEPTNAME", QStringLiteral("发布部门"), 2, 1, kGrid.editWidth - 26);
    Btn_EdtDEPTNAME = PlacePickerButton(top, EdtDEPTNAME, QStringLiteral("选择发布部门"));
    using widgets::DateTimeEditor;
    // The field name is null, so nothing binds this editor: RecordLoaded fills it and BeforeSave
    // writes its value to the row.
    EdtSTARTTIME = timeEditor(kGrid.editor<DateTimeEditor>(top, "EdtSTARTTIME", nullptr, QStringLiteral("开始时间"), 0, 2));
    EdtENDTIME = timeEditor(kGrid.editor<DateTimeEditor>(top, "EdtENDTIME", nullptr, QStringLiteral("截止时间"), 1, 2));
    // The times are written from these editors as the card saves.
    ShowsFields(EdtSTARTTIME, {QStringLiteral("STARTTIME")});
    ShowsFields(EdtENDTIME, {QStringLiteral("ENDTIME")});
    // The subject spans three columns: two column steps plus the width of one editor.
    EdtSUBJECT = kGrid.editor<QLineEdit>(top, "EdtSUBJECT", "SUBJECT", QStringLiteral("公告主题*"), 0, 3,
                                        2 * kGrid.columnStep + kGrid.editWidth);
    EdtSUBJECT->setMaxLength(200);
    rve = NewDocumentEditor(cxNormal, "rve");
    KeepDocument(rve, {.field = QStringLiteral("CONTENT"), .unreadablePurpose = QStringLiteral("读取公告内容"),
                       .caption = QStringLiteral("公告内容")});
    NormalLayout()->addWidget(rve, 1);
    resize(930, 640);

    // The releaser: typing is the search text.
    AttachPicker(EdtRELEASEUSER, [this] { return pickReleaser(); }, PickerKeys::Enter);
    AttachPicker(EdtDEPTNAME, [this] { return pickDepartment(); });
    // The time editors write their text form: the panel compares texts.
    for (widgets::DateTimeEditor *editor : {EdtSTARTTIME, EdtENDTIME})
        connect(editor, &widgets::DateTimeEditor::valueChanged, this, [this] {
            // RecordLoaded sets these editors too, and that can raise the same signal. Without the
            // m_loading test, merely showing a record for modification would put its row into edit
            // and make it look changed.
            if (!m_loading && Mode != ModeBrowse)
                EditMainRow();
        });
}

void TFrmAnnounceInfo::InitForm()
{
    Initialize();
    rve->RefreshEditorToolbar();
}

void TFrmAnnounceInfo::FillPickLists()
{
    widgets::DataBinder::setValueTexts(EdtANNSTATE, {{0, QStringLiteral("发布中")}, {1, QStringLiteral("停止")}});
    // The field keeps the number and the box shows the text. Value 1 is the type for which
    // CheckModule demands a department.
    widgets::DataBinder::setValueTexts(EdtANNTYPE, {{0, QStringLiteral("公司公告")}, {1, QStringLiteral("部门公告")}});
}

void TFrmAnnounceInfo::OpenRecord(int id)
{
    ReadRecord(QStringLiteral("ANNID"), id, QStringLiteral("读取系统公告"));
}

void TFrmAnnounceInfo::SetDefaults()
{
    data::MemTable *t = dtAnnounceInfo;
    // The clock is read once, so a new announcement starts and ends at exactly the same second
    // until the user changes the times.
    const QString now = timeText(QDateTime::currentDateTime());
    StampCreator();
    t->setValue(QStringLiteral("STARTTIME"), now);
    t->setValue(QStringLiteral("ENDTIME"), now);
    t->setValue(QStringLiteral("ANNTYPE"), 0);
    // -1 stands for no department. It passes CheckModule as long as the type stays 0.
    t->setValue(QStringLiteral("ANNDEPT"), -1);
    t->setValue(QStringLiteral("ANNSTATE"), 0);
}

void TFrmAnnounceInfo::RecordLoaded()
{
    // Set until the function returns, so the setDateTime calls below do not start an edit.
    const widgets::ScopedFlag loading(m_loading);
    const bool browse = Mode == ModeBrowse;
    data::MemTable *t = dtAnnounceInfo;
    const bool hasRow = t->isOpen() && !t->isEmpty();
    // The stored text is cut to 19 characters, the length of the format, because fromString
    // rejects anything after the seconds: 2024-03-05 09:07:00.000 is read as 2024-03-05 09:07:00.
    // With no row, or a text that is not a time, the editor shows the time now.
    const auto shownTime = [&](const char *field) {
        const QDateTime time = hasRow ? QDateTime::fromString(t->value(QLatin1String(field)).toString().left(19),
                                                              QLatin1String(kTimeFormat))
                                      : QDateTime();
        return time.isValid() ? time : QDateTime::currentDateTime();
    };
    EdtSTARTTIME->setDateTime(shownTime("STARTTIME"));
    EdtENDTIME->setDateTime(shownTime("ENDTIME"));
    EdtSTARTTIME->setReadOnly(browse);
    EdtENDTIME->setReadOnly(browse);
    EdtRELEASEUSER->setReadOnly(browse);
}

void TFrmAnnounceInfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window
    // returns, and then the focus stays where the user had it.
    if (!event->spontaneous())
        EdtRELEASEUSER->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- pickers

std::optional<TZKRDataInfo::Picked> TFrmAnnounceInfo::pickReleaser()
{
    TUserData user;
    // The picker opens at the lower left corner of the editor, in screen coordinates.
    const QPoint below = EdtRELEASEUSER->mapToGlobal(QPoint(0, EdtRELEASEUSER->height()));
    TFrmFindUserInfo::PickUser(below.x(), below.y(), 1, EdtRELEASEUSER->text().trimmed(), user);
    // No employee found or chosen empties the releaser.
    const bool nobody = user.USERID <= 0;
    // Id and name change together: without a user the id becomes -1 and the name empty, so a name
    // from an earlier choice does not stay beside -1.
    return Picked{{{QStringLiteral("RELEASEUSERID"), nobody ? -1 : user.USERID},
                   {QStringLiteral("RELEASEUSER"), nobody ? QString("") : user.USERNAME}},
                  {}};
}

std::optional<TZKRDataInfo::Picked> TFrmAnnounceInfo::pickDepartment()
{
    return PickFromTree(QStringLiteral("部门信息"), QStringLiteral("ANNDEPT"), QStringLiteral("DEPTNAME"), true);
}

// ---------------------------------------------------------------- saving

bool TFrmAnnounceInfo::CheckModule()
{
    const data::MemTable *t = dtAnnounceInfo;
    // A department announcement, type 1, is refused while its department is still the -1 from
    // SetDefaults. A company announcement, type 0, passes with -1.
    if (t->value(QStringLiteral("ANNTYPE")).toInt() == 1 && !t->value(QStringLiteral("ANNDEPT")).isNull() &&
        t->value(QStringLiteral("ANNDEPT")).toInt() == -1) {
        ShowInfo(QStringLiteral("发布部门不能为空！"));
        EdtDEPTNAME->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TFrmAnnounceInfo::BeforeSave()
{
    data::MemTable *t = dtAnnounceInfo;
    // This is the one place where the two editors reach the row, since they are not bound. It
    // overwrites both fields with the times shown, in the text form that RecordLoaded reads back.
    t->setValue(QStringLiteral("STARTTIME"), timeText(EdtSTARTTIME->dateTime()));
    t->setValue(QStringLiteral("ENDTIME"), timeText(EdtENDTIME->dateTime()));
}

} // namespace zelkor::client
