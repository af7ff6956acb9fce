// The document card.
#include "client/collaboration/tfrmdocmgrinfo.h"

#include "client/collaboration/doctransfer.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/forms/cardgrid.h"
#include "client/framework/forms/detailpanel.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "client/framework/pickers/clientpicker.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "contract/trfcservice_proxy.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

using namespace collaboration;

namespace {

// Runs the card of one document: its main row, its file rows tied to it by DOCID, and the files
// themselves on the server. A chosen file is uploaded under a free name first, and only a finished
// upload enters name and path in its row. Removing a row just notes its path; the file goes after
// the save, if no row names it any more. A document saved again as new has its files checked on
// the server beforehand. File rows must be complete before they are posted, so both adding a row
// and saving check the row being edited.
constexpr int kDocumentForm = 3004;
constexpr CardGrid kGrid{};

// The hour has no leading zero, so seven minutes past nine gives 9:07:00. These texts therefore do
// not sort by time as plain strings: 10:00:00 comes before 9:07:00.
QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
}

} // namespace

TFrmDocMgrInfo::TFrmDocMgrInfo(QWidget *parent)
    : TZKRDataInfo(parent, "FrmDocMgrInfo", kDocumentForm, QStringLiteral("文档信息"))
{
    dtDocMgrInfo = MainRemoteTable("dtDocMgrInfo", QStringLiteral("DOCMGRINFO"), QStringLiteral("ID"));
    dtDocDetailInfo = RemoteTable(this, "dtDocDetailInfo", QStringLiteral("DOCDETAILINFO"));
    // The file table shows the rows whose DOCID equals the ID of the document's current row. That
    // is why a new document is posted before its first file row is added.
    dtDocDetailInfo->setMaster(dtDocMgrInfo, {QStringLiteral("ID")}, {QStringLiteral("DOCID")});
    // A document another user deleted is saved as new with its file rows,
    // which point at the files it had: they stay on the server when a
    // document is deleted, and the new rows name them again.
    // As a new document, it is the saver's, made now.
    SetCreatorFields({QStringLiteral("USERID"), QStringLiteral("USERNAME"), QStringLiteral("DEPTID"),
                      QStringLiteral("DEPTNAME"), QStringLiteral("CREATEDATE")});
    dtDocMgrInfo->setNewRecordPreparer([this](data::Row &values) {
        // The file check comes first because it throws when a file is gone, which ends the
        // preparation before the row is stamped as the saver's.
        requireFilesOnServer();
        StampSavedAsNew(values);
    });
    // The file dialog is held in a replaceable function, so another source of file names can be
    // set. An empty result means that nothing was chosen.
    ChooseLocalFile = [this] { return QFileDialog::getOpenFileName(this, QStringLiteral("打开")); };
    buildUi();
}

TFrmDocMgrInfo::~TFrmDocMgrInfo()
{
    // The upload's end handler uses this card, so a running upload is cancelled before the card is
    // destroyed.
    DocTransfer::CancelFor(this);
}

QString TFrmDocMgrInfo::ContinueQuestion() const
{
    return QStringLiteral("当前文档信息还未保存，是否继续？");
}

QString TFrmDocMgrInfo::CloseQuestion() const
{
    return QStringLiteral("当前文档还未保存，继续关闭当前窗口吗？");
}

// ---------------------------------------------------------------- the look

void TFrmDocMgrInfo::buildUi()
{
    NotOffered({tbAddCopy});
    auto *page = new QVBoxLayout(cxNormal);
    page->setContentsMargins(4, 4, 4, 4);
    auto *top = new QWidget(cxNormal);
    top->setObjectName(QStringLiteral("pnlTop"));
    // The note begins in row 3 and is two row steps plus 20 high, which makes five row steps; the
    // 40 covers the extra 20 and leaves some room below.
    top->setMinimumHeight(12 + 5 * kGrid.rowStep + 40);
    EdtUSERNAME = kGrid.editor<QLineEdit>(top, "EdtUSERNAME", "USERNAME", QStringLiteral("员工姓名"), 0, 0);
    EdtDEPTNAME = kGrid.editor<QLineEdit>(top, "EdtDEPTNAME", "DEPTNAME", QStringLiteral("员工部门"), 1, 0);
    EdtCREATEDATE = kGrid.editor<QLineEdit>(top, "EdtCREATEDATE", "CREATEDATE", QStringLiteral("创建时间"), 2, 0);
    // These three are creator fields, stamped by the card and not typed.
    for (QLineEdit *edit : {EdtUSERNAME, EdtDEPTNAME, EdtCREATEDATE})
        edit->setReadOnly(true);
    EdtDOCTYPENAME = kGrid.editor<QLineEdit>(top, "EdtDOCTYPENAME", "DOCTYPENAME", QStringLiteral("文档类别*"), 0, 1,
                                            kGrid.editWidth - 26);
    // The type is chosen through the picker alone, which keeps the name shown in step with the
    // DOCTYPE id stored beside it.
    EdtDOCTYPENAME->setReadOnly(true);
    Btn_EdtDOCTYPENAME = PlacePickerButton(top, EdtDOCTYPENAME, QStringLiteral("选择文档类别"));
    EdtCLIENTNAME = kGrid.editor<QLineEdit>(top, "EdtCLIENTNAME", "CLIENTNAME", QStringLiteral("客户名称"), 1, 1,
                                           kGrid.editWidth - 26);
    Btn_EdtCLIENTNAME = PlacePickerButton(top, EdtCLIENTNAME, QStringLiteral("选择客户信息"));
    EdtSAFELEVEL = kGrid.editor<QComboBox>(top, "EdtSAFELEVEL", "SAFELEVEL", QStringLiteral("安全级别"), 2, 1);
    EdtDOCSUBJECT = kGrid.editor<QLineEdit>(top, "EdtDOCSUBJECT", "DOCSUBJECT", QStringLiteral("文档主题*"), 0, 2,
                                           2 * kGrid.columnStep + kGrid.editWidth);
    EdtDOCSUBJECT->setMaxLength(200);
    EdtNote = kGrid.editor<QPlainTextEdit>(top, "EdtNote", "NOTE", QStringLiteral("文档备注"), 0, 3,
                                          2 * kGrid.columnStep + kGrid.editWidth);
    EdtNote->setFixedHeight(2 * kGrid.rowStep + 20);
    page->addWidget(top);
    buildFiles(cxNormal);
    buildExtraPage();
    resize(930, 640);

    AttachPicker(EdtDOCTYPENAME, [this] { return pickDocType(); });
    // The customer box is typed into: the picker searches the text.
    AttachPicker(EdtCLIENTNAME, [this] { return pickClient(); }, PickerKeys::Enter);
}

void TFrmDocMgrInfo::buildFiles(QWidget *page)
{
    m_files = new DetailPanel(QStringLiteral("文档明细："), dtDocDetailInfo, page);
    m_files->setObjectName(QStringLiteral("pnlFiles"));
    BtnAddDetail = m_files->AddButton("BtnAddDetail", QStringLiteral("添加"), QStringLiteral("list-add"));
    BtnDelDetail = m_files->AddButton("BtnDelDetail", QStringLiteral("删除"), QStringLiteral("list-remove"));
    BtnCfgDetail = m_files->AddButton("BtnCfgDetail", QStringLiteral("列配置"), QStringLiteral("preferences-system"));
    cxGridDBTableView2 = m_files->Grid();
    cxGridDBTableView2->setObjectName(QStringLiteral("cxGridDBTableView2"));
    // Made without a parent here; AddEditor below puts it into the panel's editor row.
    EdtDOCKIND = FieldEditor<QComboBox>(nullptr, "DOCKIND");
    // The types come from the dictionary: the box is as wide as its longest
    // one, and never narrower than a few characters, whatever the row beside
    // it wants on a small screen.
    EdtDOCKIND->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    EdtDOCKIND->setMinimumContentsLength(10);
    BtnDOCNAME = new QPushButton(QIcon::fromTheme(QStringLiteral("document-open")), QStringLiteral("选择文件…"));
    BtnDOCNAME->setObjectName(QStringLiteral("BtnDOCNAME"));
    BtnDOCNAME->setToolTip(QStringLiteral("选择并上传当前明细的文件"));
    EdtDOCNOTE = FieldEditor<QLineEdit>(nullptr, "DOCNOTE");
    EdtDOCNOTE->setMaxLength(1000);
    m_files->AddEditor(new QLabel(QStringLiteral("文档类型：")));
    m_files->AddEditor(EdtDOCKIND);
    m_files->AddEditor(BtnDOCNAME);
    m_files->AddEditor(new QLabel(QStringLiteral("备注：")));
    m_files->AddEditor(EdtDOCNOTE, 1);
    // The cast relies on the vertical layout that buildUi gives the page before it calls this
    // method. The stretch of 1 lets the file grid take the height left under the fixed fields.
    static_cast<QVBoxLayout *>(page->layout())->addWidget(m_files, 1);
    connect(BtnAddDetail, &QPushButton::clicked, this, Guarded(this, &TFrmDocMgrInfo::BtnAddDetailClick));
    connect(BtnDelDetail, &QPushButton::clicked, this, Guarded(this, &TFrmDocMgrInfo::BtnDelDetailClick));
    connect(BtnCfgDetail, &QPushButton::clicked, this, Guarded(this, &TFrmDocMgrInfo::BtnCfgDetailClick));
    connect(BtnDOCNAME, &QPushButton::clicked, this,
            Guarded(this, &TFrmDocMgrInfo::cxGridDBTableView2DOCNAMEPropertiesButtonClick));
}

void TFrmDocMgrInfo::buildExtraPage()
{
    // No parent is given, because addTab makes the tab widget its owner.
    auto *extra = new QWidget;
    extra->setObjectName(QStringLiteral("cxExtra"));
    cxPageCtl->addTab(extra, QStringLiteral("附加信息"));
    // The rows count from 0 and the fields from 1: i = 0 places EXTEXT1 in row 0 and i = 7 places
    // EXTEXT8 in row 7.
    for (int i = 0; i < 8; ++i) {
        // Both names are kept in variables, so the bytes behind constData() stay alive during the
        // call that reads them.
        const QByteArray name = "EdtEXTEXT" + QByteArray::number(i + 1);
        const QByteArray field = "EXTEXT" + QByteArray::number(i + 1);
        auto *edit = kGrid.editor<QLineEdit>(extra, name.constData(), field.constData(),
                                            QStringLiteral("附加文本%1").arg(i + 1), 0, i, 2 * kGrid.columnStep);
        edit->setMaxLength(200);
    }
}

// ---------------------------------------------------------------- opening

void TFrmDocMgrInfo::InitForm()
{
    Initialize();
    // Bound once, however often InitForm runs on this card. Until then m_fileBinder is null, which
    // is why RecordLoaded tests it.
    if (!m_fileBinder)
        m_fileBinder = m_files->Bind();
    cxGridDBTableView2->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                     {QStringLiteral("DOCKIND"), QStringLiteral("文档类型"), 90},
                                     {QStringLiteral("DOCNAME"), QStringLiteral("文档名称"), 200},
                                     {QStringLiteral("DOCPATHNAME"), QStringLiteral("文件路径"), 260},
                                     {QStringLiteral("DOCNOTE"), QStringLiteral("备注"), 160},
                                     {QStringLiteral("EXTEXT1"), QStringLiteral("扩展字段1"), 80},
                                     {QStringLiteral("EXTEXT2"), QStringLiteral("扩展字段2"), 80},
                                     {QStringLiteral("EXTEXT3"), QStringLiteral("扩展字段3"), 80},
                                     {QStringLiteral("EXTEXT4"), QStringLiteral("扩展字段4"), 80}});
    cxGridDBTableView2->setRowNumberColumn(QStringLiteral("ID"));
    // The stored layout over the design, once the file rows' columns are known.
    ApplyGridColumnConfig(QString::number(kDocumentForm) + QStringLiteral("FD"), cxGridDBTableView2, true);
    // The note and the extension fields are typed in their cells; the kind is chosen below the grid.
    cxGridDBTableView2->setEditableColumns({QStringLiteral("DOCNOTE"), QStringLiteral("EXTEXT1"), QStringLiteral("EXTEXT2"),
                                            QStringLiteral("EXTEXT3"), QStringLiteral("EXTEXT4")});
    // RecordLoaded sets the same two states but skips the binder while it is null, so they are set
    // here again once the binder surely exists.
    m_fileBinder->setReadOnly(Mode == ModeBrowse);
    cxGridDBTableView2->setCellsReadOnly(Mode == ModeBrowse);
}

void TFrmDocMgrInfo::FillPickLists()
{
    FillComboFromDictionary(EdtDOCKIND, QStringLiteral("文档类型"), false);
    // The kinds above come from the dictionary, while these two levels are fixed codes; 0 is the
    // one SetDefaults gives a new document.
    widgets::DataBinder::setValueTexts(EdtSAFELEVEL,
                                       {{0, QStringLiteral("公共文档")}, {1, QStringLiteral("限制访问")}});
}

void TFrmDocMgrInfo::OpenRecord(int id)
{
    ReadRecord(QStringLiteral("ID"), id, QStringLiteral("读取文档信息"));
}

void TFrmDocMgrInfo::SetDefaults()
{
    data::MemTable *t = dtDocMgrInfo;
    StampCreator();
    t->setValue(QStringLiteral("SAFELEVEL"), 0);
    // -1 means no customer, the same value pickClient writes when the choice is emptied.
    t->setValue(QStringLiteral("CLIENTID"), -1);
}

void TFrmDocMgrInfo::RecordLoaded()
{
    const bool browse = Mode == ModeBrowse;
    // In browse mode the buttons that change file rows are hidden. The column configuration button
    // stays, because it touches the layout and not the data.
    for (QWidget *w : {static_cast<QWidget *>(BtnAddDetail), static_cast<QWidget *>(BtnDelDetail),
                       static_cast<QWidget *>(BtnDOCNAME)})
        w->setVisible(!browse);
    EdtCLIENTNAME->setReadOnly(browse);
    if (m_fileBinder)
        m_fileBinder->setReadOnly(browse);
    cxGridDBTableView2->setCellsReadOnly(browse);
    // The noted paths belong to the record shown before. Kept, they would be taken up by the next
    // save of a different document.
    m_filesToDelete.clear();
}

void TFrmDocMgrInfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    // A show sent by the window system, as after minimising, must not throw the user back to the
    // first page.
    if (event->spontaneous())
        return;
    cxPageCtl->setCurrentIndex(0);
    EdtDOCTYPENAME->setFocus(Qt::OtherFocusReason);
}

void TFrmDocMgrInfo::done(int result)
{
    TZKRDataInfo::done(result);
    // If the card is still visible after the base's done, it has not closed, and its upload goes
    // on.
    if (!isVisible())
        DocTransfer::CancelFor(this);  // the card's upload ends with the card
}

// ---------------------------------------------------------------- checks and saving

namespace {

// What a file row lacks, or nothing.
QString fileRowLack(const QVariant &kind, const QVariant &name)
{
    // The type is tested first, so a row lacking both type and file reports the type. A text of
    // spaces counts as empty.
    if (kind.toString().trimmed().isEmpty())
        return QStringLiteral("文档类型不能为空！");
    if (name.toString().trimmed().isEmpty())
        return QStringLiteral("文档内容不能为空！");
    return {};
}

} // namespace

// The file row being edited is checked before it is posted: the table would
// refuse a row without its type or file with an error instead of a message.
bool TFrmDocMgrInfo::editedFileRowComplete()
{
    data::MemTable *files = dtDocDetailInfo;
    // In the browse state no row is being edited, so there is nothing that a post could refuse.
    if (!files->isOpen() || files->state() == data::MemTable::State::Browse)
        return true;
    const QString text = fileRowLack(files->value(QStringLiteral("DOCKIND")), files->value(QStringLiteral("DOCNAME")));
    if (text.isEmpty())
        return true;
    // The row is left in edit, so the user can add what is missing without typing the rest again.
    ShowInfo(text);
    return false;
}

bool TFrmDocMgrInfo::CheckModule()
{
    data::MemTable *files = dtDocDetailInfo;
    if (!files->isOpen())
        return true;
    // The order matters: the row being edited is tested first, then posted, and only then are the
    // rows read one by one. Posting an incomplete row would end in the table's error before the
    // message could be shown.
    if (!editedFileRowComplete())
        return false;
    PostIfEditing(files);
    // The positions are looked up once for the whole loop, which reads rows by number without
    // moving the current row.
    const int kind = files->fieldIndex(QStringLiteral("DOCKIND")), name = files->fieldIndex(QStringLiteral("DOCNAME"));
    for (int row = 0; row < files->rowCount(); ++row) {
        const QString text = fileRowLack(files->value(row, kind), files->value(row, name));
        if (text.isEmpty())
            continue;
        // The incomplete row becomes the current one, so the user sees which row the message
        // means.
        files->setCurrentRow(row);
        ShowInfo(text);
        return false;
    }
    return true;
}

void TFrmDocMgrInfo::RecordSaved()
{
    deleteUnreferencedFiles();
}

// A removed row's file goes once the removal is saved, unless another row
// (of any document) still points at it.
void TFrmDocMgrInfo::deleteUnreferencedFiles()
{
    // The list is copied and emptied before the work starts, so a path whose deletion fails is not
    // tried again by the next save.
    const QStringList paths = m_filesToDelete;
    m_filesToDelete.clear();
    for (const QString &path : paths) {
        try {
            data::MemTable found;
            // The count runs after the save, so the removed row is no longer in it: 0 lets the
            // file go, while 1 means that another row still uses it. A query that fails or returns
            // no row also keeps the file, because a file left over does less harm than one
            // missing.
            if (!OpenTableBySQL(QStringLiteral("SELECT COUNT(*) AS N FROM DOCDETAILINFO WHERE DOCPATHNAME = %1")
                                    .arg(data::QuotedStr(path)),
                                &found) ||
                found.isEmpty() || found.value(QStringLiteral("N")).toInt() > 0)
                continue;
            // A result other than 0 counts as a failure. The try stands inside the loop, so one
            // failed file does not stop the next, and the document itself is already saved.
            if (DM->RFCService().DeleteOne(path) != 0)
                ShowMsg(QStringLiteral("删除文件出错，请检查后重试！"), 1);
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("删除文档文件"), error, FailureAudience::Log);
            ShowMsg(QStringLiteral("删除文件出错，请检查后重试！"), 1);
        }
    }
}

// A document saved as new names the files of its rows again; when one of them
// is no longer on the server nothing is stored and the user reads which.
void TFrmDocMgrInfo::requireFilesOnServer()
{
    data::MemTable *files = dtDocDetailInfo;
    if (!files->isOpen())
        return;
    const int name = files->fieldIndex(QStringLiteral("DOCNAME")), path = files->fieldIndex(QStringLiteral("DOCPATHNAME"));
    QStringList missing;
    for (int row = 0; row < files->rowCount(); ++row) {
        const QString remote = files->value(row, path).toString();
        // A row without a path names no file on the server, so it cannot lack one.
        if (remote.isEmpty())
            continue;
        qint64 size = 0;
        // Only the result code matters here, and anything but 0 counts as missing; the size itself
        // is not used. The loop goes on after a miss so that the user reads all the missing names
        // at once.
        if (DM->RFCService().GetFileSizeCount(remote, size) != 0)
            missing << files->value(row, name).toString();
    }
    if (missing.isEmpty())
        return;
    // The text already has quotation marks around %1, so the separator closes one pair and opens
    // the next: a.doc and b.doc read as “a.doc”、“b.doc”.
    ShowWarning(QStringLiteral("该文档已被他人删除，且文件“%1”已不在服务器上，无法另存为新记录！")
                    .arg(missing.join(QStringLiteral("”、“"))));
    // The user has read the warning by now; the exception is there to stop the save.
    throw ToldFailure();
}

// ---------------------------------------------------------------- file rows

void TFrmDocMgrInfo::BtnAddDetailClick()
{
    if (Mode == ModeBrowse || !dtDocMgrInfo->isOpen())
        return;
    // File rows follow the document's current row: a new document is posted
    // (not yet saved) first, so its rows stay in sight.
    if (dtDocMgrInfo->state() != data::MemTable::State::Browse) {
        // The document must pass its own input check before it is posted; if it does not, no file
        // row is added.
        if (!CheckInput())
            return;
        PostIfEditing(dtDocMgrInfo);
    }
    // A file row still being edited must be complete, as it is posted to make way for the new one.
    if (!editedFileRowComplete())
        return;
    PostIfEditing(dtDocDetailInfo);
    dtDocDetailInfo->insert();
    // The row belongs to the document shown (a new one's key is temporary until the save).
    dtDocDetailInfo->setValue(QStringLiteral("DOCID"), dtDocMgrInfo->value(QStringLiteral("ID")));
    dtDocDetailInfo->setValue(QStringLiteral("CREATETIME"), nowText());
}

void TFrmDocMgrInfo::BtnDelDetailClick()
{
    data::MemTable *files = dtDocDetailInfo;
    // A first row not yet posted leaves the table empty although a row is on screen, so the insert
    // state is accepted as well.
    if (Mode == ModeBrowse || !files->isOpen() || (files->isEmpty() && files->state() != data::MemTable::State::Insert))
        return;
    if (!ShowQuestion(QStringLiteral("您确认要删除当前文档明细吗？")))
        return;
    // A new row not yet posted is the row shown: dropping it deletes nothing else.
    const bool unposted = files->state() == data::MemTable::State::Insert;
    // Unposted changes to the row are dropped first, so the path read below is the posted one and
    // not a value still being edited.
    if (files->state() != data::MemTable::State::Browse)
        files->cancel();
    if (unposted || files->isEmpty())
        return;
    // Read before the deletion, because afterwards a different row is the current one.
    const QString path = files->value(QStringLiteral("DOCPATHNAME")).toString();
    files->deleteCurrent();
    // The path is only noted here and each path once; the file stays until the removal is saved,
    // so closing without saving loses nothing.
    if (!path.isEmpty() && !m_filesToDelete.contains(path))
        m_filesToDelete << path;
}

void TFrmDocMgrInfo::BtnCfgDetailClick()
{
    if (!CheckRight(QStringLiteral("9008")))
        return;
    // The key, 3004FD, must be the same one InitForm passes to ApplyGridColumnConfig, or a stored
    // layout would not be found again.
    ShowGridColumnConfig(QString::number(kDocumentForm) + QStringLiteral("FD"), cxGridDBTableView2);
}

QString TFrmDocMgrInfo::uniqueRemoteName(const QString &remote, const QString &ownPath)
{
    // Tries the names for n = 1, 2, 3 and so on, and ends at the first that is the row's own file
    // or that the server does not know. With names 1 and 2 taken by other rows' files, the third
    // is returned.
    for (int n = 1;; ++n) {
        const QString candidate = NumberedName(remote, n);
        // Compared without regard to case, so the row's own path is recognised when only its
        // capitals differ.
        if (candidate.compare(ownPath, Qt::CaseInsensitive) == 0)
            return candidate;  // the row's own file is replaced
        qint64 size = 0;
        // A result other than 0 is read as no such file, the same reading as in
        // requireFilesOnServer, and so the name is free.
        if (DM->RFCService().GetFileSizeCount(candidate, size) != 0)
            return candidate;
    }
}

void TFrmDocMgrInfo::cxGridDBTableView2DOCNAMEPropertiesButtonClick()
{
    data::MemTable *files = dtDocDetailInfo;
    if (Mode == ModeBrowse || !files->isOpen())
        return;
    // The button stands below the grid, not in a row: without a row it has nothing to fill.
    if (files->isEmpty() && files->state() != data::MemTable::State::Insert) {
        ShowMsg(QStringLiteral("请先点击“添加”增加一行文档明细，再选择文件！"), 1);
        return;
    }
    // Asked before the file dialog opens, so the user does not choose a file that cannot be sent
    // while another transfer runs.
    if (DocTransfer::Running()) {
        ShowMsg(QString::fromUtf8(DocTransfer::kBusyText), 1);
        return;
    }
    const QString local = ChooseLocalFile ? ChooseLocalFile() : QString();
    if (local.isEmpty())
        return;
    // The path is built from the account, today's date, the operator and the local file;
    // uniqueRemoteName then settles the final name.
    const QString remote = RemoteDocumentPath(PubVars->AccountName, QDate::currentDate(), OperData->OperID, local);
    QString target;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor puts the cursor back when the block ends, on the normal path and after an
        // exception alike, before any message below appears.
        struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
        try {
            bool made = true;
            // The folders are made in the order given, and after the first failure the && keeps
            // MakeDir from being called for the rest.
            for (const QString &folder : RemoteDocumentFolders(remote))
                made = made && DM->RFCService().MakeDir(folder) == 0;
            // The target stays empty when a folder could not be made or a call threw, so the
            // single test below answers both cases.
            if (made)
                target = uniqueRemoteName(remote, files->value(QStringLiteral("DOCPATHNAME")).toString());
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("创建文档存储路径"), error, FailureAudience::Log);
        }
    }
    if (target.isEmpty()) {
        ShowMsg(QStringLiteral("服务端应用服务器创建文档存储路径失败！"), 1);
        return;
    }
    // The user can move to another row while the upload runs, so the row is remembered by its key
    // and not by its position.
    const int rowId = files->value(QStringLiteral("ID")).toInt();
    ShowMsg(QStringLiteral("正在准备上传..."), 1);
    // The card is passed along with the transfer, and CancelFor(this) names the same card when it
    // closes or is destroyed.
    DocTransfer::Start(DocTransfer::Direction::Upload, local, target, this,
                       [this, rowId, local, target](TTransferThread::Outcome outcome, const QString &) {
                           uploadEnded(rowId, local, target, outcome == TTransferThread::Outcome::Done);
                       });
}

// The row shows the file only when it is on the server whole.
void TFrmDocMgrInfo::uploadEnded(int rowId, const QString &localFile, const QString &remote, bool done)
{
    data::MemTable *files = dtDocDetailInfo;
    // A failed or cancelled upload leaves the row as it was, with the file it named before.
    if (!done || !files->isOpen())
        return;
    // A new row waits unposted for its file; another row being edited is posted first.
    const bool editing = files->state() != data::MemTable::State::Browse;
    // If the row of the upload is still being edited, the values go straight into it. Otherwise
    // the edited row is posted and the right one looked up: when the file of row 12 arrives while
    // row 15 is being edited, 15 is posted, then 12 is located and put into edit. If 15 cannot be
    // posted, the user is told and row 12 stays unchanged.
    if (!editing || files->value(QStringLiteral("ID")).toInt() != rowId) {
        try {
            PostIfEditing(files);
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("上传文档文件"), error, FailureAudience::User);
            return;
        }
        if (!files->locate({QStringLiteral("ID")}, {rowId}))
            return;  // the row went meanwhile
        files->edit();
    }
    // DOCNAME keeps the local file name for the user to read, while DOCPATHNAME holds the server
    // path, whose name may have been numbered to keep it unique.
    files->setValue(QStringLiteral("DOCNAME"), QFileInfo(localFile).fileName());
    files->setValue(QStringLiteral("UPDATETIME"), nowText());
    files->setValue(QStringLiteral("DOCPATHNAME"), remote);
    files->post();
    files->locate({QStringLiteral("ID")}, {rowId});  // the row stays the current one
}

// ---------------------------------------------------------------- pickers

std::optional<TZKRDataInfo::Picked> TFrmDocMgrInfo::pickDocType()
{
    return PickFromTree(QStringLiteral("文档类别"), QStringLiteral("DOCTYPE"), QStringLiteral("DOCTYPENAME"));
}

std::optional<TZKRDataInfo::Picked> TFrmDocMgrInfo::pickClient()
{
    const std::optional<int> picked = RunClientPicker(EdtCLIENTNAME, Btn_EdtCLIENTNAME, this);
    // No value means that the picker was left without a choice, and the customer stays as it is.
    if (!picked)
        return std::nullopt;
    // A value of 0 or less clears the customer. An id for which no name is found is treated alike:
    // with 27 and an empty name, -1 and an empty text are written, so that id and name agree.
    const QString name = *picked > 0 ? ClientNameOf(*picked) : QString();
    return Picked{{{QStringLiteral("CLIENTID"), name.isEmpty() ? -1 : *picked}, {QStringLiteral("CLIENTNAME"), name}}, {}};
}

} // namespace zelkor::client
