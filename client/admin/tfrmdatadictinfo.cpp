// The dictionary editor of one type.
#include "client/admin/tfrmdatadictinfo.h"

#include "client/admin/datadictview.h"
#include "client/admin/toolbutton.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/rightgate.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

// Edits the values of one dictionary type in a dialog. The caller builds the editor and then calls
// LoadDictType, which sets the captions, limits the view to the type and reads it. The tool
// buttons work on the rows through the base class, and reject() decides what happens to unsaved
// rows. This pointer refers to the editor created last until that one is destroyed.
TFrmDataDictInfo *FrmDataDictInfo = nullptr;

TFrmDataDictInfo::TFrmDataDictInfo(QWidget *parent)
    : DataDictForm(QStringLiteral("TFrmDataDictInfo"), QStringLiteral("数据资料维护"), Kind::Dialog, 0, parent)
{
    buildUi();
    FrmDataDictInfo = this;
}

TFrmDataDictInfo::~TFrmDataDictInfo()
{
    // If a second editor was created meanwhile, the pointer belongs to that one, and destroying
    // the first must not clear it.
    if (FrmDataDictInfo == this)
        FrmDataDictInfo = nullptr;
}

void TFrmDataDictInfo::buildUi()
{
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QToolBar *bar = NewWindowToolBar(this);
    tbAdd = AddAdminToolButton(bar, "tbAdd", QStringLiteral(" 增加(&N) "), "list-add", QKeySequence(Qt::CTRL | Qt::Key_N),
                               this, [this] { tbAddClick(); });
    tbDelete = AddAdminToolButton(bar, "tbDelete", QStringLiteral(" 删除(&D) "), "edit-delete", QKeySequence(Qt::CTRL | Qt::Key_D),
                                  this, [this] { tbDeleteClick(); });
    tbSave = AddAdminToolButton(bar, "tbSave", QStringLiteral(" 保存(&S) "), "document-save", QKeySequence(Qt::CTRL | Qt::Key_S),
                                this, [this] { SaveDict(true); });
    tbRefresh = AddAdminToolButton(bar, "tbRefresh", QStringLiteral(" 刷新(&R) "), "view-refresh", QKeySequence(Qt::CTRL | Qt::Key_R),
                                   this, [this] { tbRefreshClick(); });
    tbColumns = AddToolAction(bar, "tbColumns", QStringLiteral(" 列配置 "), "configure");
    tbClose = AddAdminToolButton(bar, "tbClose", QStringLiteral(" 关闭(&Q)"), "window-close", QKeySequence(Qt::CTRL | Qt::Key_Q),
                                 this, [this] { tbCloseClick(); });
    layout->addWidget(bar);

    NewGrid({{QStringLiteral("DTVALUE"), QStringLiteral("名称")},
             {QStringLiteral("DTPYM"), QStringLiteral("助记码"), true},
             {QStringLiteral("TAG"), QStringLiteral("排序码")}},
            this);
    cxGrid1->setColumnWidth(0, 220);
    layout->addWidget(cxGrid1);

}

// Can be called again with another type. The captions are set before the read, so they name the
// requested type even when the read fails and is reported.
void TFrmDataDictInfo::LoadDictType(const QString &dictType)
{
    m_type = dictType;
    setWindowTitle(dictType + QStringLiteral("维护"));
    // Column 0 is DTVALUE, the first entry of the list given to NewGrid; this index and the width
    // set in buildUi depend on that order.
    cxGrid1->gridModel()->setColumnCaption(0, dictType);
    m_view->SetValueCaption(dictType);
    // The type first: the read shows its values only.
    m_view->SetType(dictType);
    try {
        m_view->Open();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取数据资料"), e, FailureAudience::User);
    }
}

// showNotice is false when the editor saves on its way out, so no notice appears while it closes.
bool TFrmDataDictInfo::SaveDict(bool showNotice)
{
    if (!SaveRows())
        return false;
    if (showNotice)
        ShowMsg(QStringLiteral("保存成功"), 1);
    return true;
}

void TFrmDataDictInfo::tbAddClick()
{
    AddRow();
}

void TFrmDataDictInfo::tbDeleteClick()
{
    // The question is passed as a callback, which leaves it to DeleteRow whether and when to ask.
    DeleteRow([] { return ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")); });
}

void TFrmDataDictInfo::tbCloseClick()
{
    close();
}

void TFrmDataDictInfo::reject()
{
    // The open check comes first, so a dictionary that was never read closes without a question.
    if (m_view->Table()->isOpen() && m_view->Unsaved()) {
        // Yes saves and then closes, no drops the changes and closes. Neither answer means staying
        // in the editor; only a failed save keeps it open.
        if (ShowQuestion(QStringLiteral("当前数据还未保存，保存当前数据吗？"))) {
            // A failed save keeps the editor open with the rows, so nothing unsaved is lost.
            if (!SaveDict(false))
                return;
        } else {
            // The changes are dropped before the base class closes the dialog, so none stay
            // pending in the view.
            m_view->CancelChanges();
        }
    }
    DataDictForm::reject();
}

} // namespace zelkor::client
