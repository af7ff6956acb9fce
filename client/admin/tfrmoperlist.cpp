// The operator list.
#include "client/admin/tfrmoperlist.h"

#include "client/admin/tfrmoperinfo.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "common/scrambler.h"
#include "platform/data/memtable.h"

#include <QIcon>
#include <QStyle>

namespace zelkor::client {

namespace {

// Columns of the list: name, number, id, state, pinyin.
constexpr int kNoColumn = 1;
// These positions follow the order in SetColumns and in the row texts built by LoadOperators, so
// the three must change together. Position 0, the name, is used directly as selected[0].
constexpr int kIdColumn = 2;

} // namespace

TFrmOperList::TFrmOperList(QWidget *parent)
    : ObjectListForm(QStringLiteral("TFrmOperList"), QStringLiteral("操作员权限管理"), 1003, parent)
{
    AddEditButtons({QStringLiteral("添加操作员"), "list-add-user"}, {QStringLiteral("修改操作员"), "document-edit"},
                   {QStringLiteral("删除操作员"), "list-remove-user"});
    tbClearPass = AddToolButton("tbClearPass", QStringLiteral("清空密码"), "edit-clear");
    SetColumns({QStringLiteral("操作员姓名"), QStringLiteral("操作员编号"), QStringLiteral("操作员ID"),
                QStringLiteral("是否启用"), QStringLiteral("助记码")});
    ConnectAction(tbClearPass, this, [this] { tbClearPassClick(); });
}

void TFrmOperList::LoadOperators()
{
    const QIcon enabled =
        QIcon::fromTheme(QStringLiteral("user-available"), style()->standardIcon(QStyle::SP_DialogYesButton));
    const QIcon disabled =
        QIcon::fromTheme(QStringLiteral("user-offline"), style()->standardIcon(QStyle::SP_DialogNoButton));
    FillFromQuery(QStringLiteral("Select * From OperInfo Order By OperID"), [&](const FieldText &field) {
        // Anything but 1 shows as disabled, by the same rule as the dialog's check box.
        const bool inUse = field("ISUSE") == QLatin1String("1");
        return std::pair{QStringList{field("OPERNAME"), field("OPERNO"), field("OPERID"),
                                     inUse ? QStringLiteral("可用") : QStringLiteral("禁用"), field("OPERPYM")},
                         inUse ? enabled : disabled};
    });
}

void TFrmOperList::runDialog(bool adding)
{
    TFrmOperInfo dialog(&m_oper, adding, this);
    // The list is read again however the dialog ends, since a save can have succeeded before it
    // was closed. The dialog edits m_oper itself, so the callers fill that object first.
    dialog.exec();
    LoadOperators();
}

void TFrmOperList::tbAddClick()
{
    m_oper.ClearOperator();
    // Set after ClearOperator, so the clear cannot wipe it. The dialog unscrambles this value to
    // tell the user the initial password with the first save.
    m_oper.OperPWD = ScrambleText(DefaultPassword(), QString::fromLatin1(kScrambleKey));
    runDialog(true);
}

void TFrmOperList::tbModifyClick()
{
    const QStringList selected = SelectedTexts(QStringLiteral("请先选择要修改的操作员"));
    if (selected.isEmpty())
        return;
    // The id serves twice: it selects the operator to read, and the loaded object must carry the
    // same id before the dialog opens, so values left from an earlier operator are not edited by
    // mistake.
    const int id = selected[kIdColumn].toInt();
    // The operator, his rights and roles read whole, or no dialog: the lost
    // connection asks to log in again (是 reads again).
    if (!StillThere(m_oper.LoadOperatorRights(id) && m_oper.OperID == id, QStringLiteral("操作员[%1]").arg(selected[0])))
        return;
    runDialog(false);
}

void TFrmOperList::tbDeleteClick()
{
    const QStringList selected = SelectedTexts(QStringLiteral("请先选择操作员"));
    if (selected.isEmpty())
        return;
    // The test is on the operator number, not the name, and ignores case: admin, Admin and ADMIN
    // are all refused before DeleteObject is called.
    if (selected[kNoColumn].toUpper() == QLatin1String("ADMIN")) {
        ShowWarning(QStringLiteral("不能删除管理员账户[admin]！"));
        return;
    }
    const auto remove = [&] {
        QString result;
        m_oper.DeleteOperator(selected[kIdColumn].toInt(), result);
        return result;
    };
    if (DeleteObject(QStringLiteral("操作员[") + selected[0] + QLatin1Char(']'), QStringLiteral("操作员"), remove) ==
        Deleted::Done)
        LoadOperators();
}

void TFrmOperList::tbClearPassClick()
{
    const QStringList selected = SelectedTexts(QStringLiteral("请先选择要清空密码的操作员"));
    if (selected.isEmpty())
        return;
    if (!ShowQuestion(QStringLiteral("您确定要清空该操作员的密码吗？")))
        return;
    QString result;
    m_oper.SetOperatorPassword(selected[kIdColumn].toInt(), QString(), result);
    // The result text "0" means success; another text is shown as the reason, unless
    // OfferLogInAgain returns true and ends the action without that warning.
    if (result != QLatin1String("0")) {
        if (OfferLogInAgain())
            return;
        ShowWarning(QStringLiteral("清空密码失败！\n\r") + result);
        return;
    }
    // The list is not read again, as it has no column that depends on the password.
    ShowInfo(QStringLiteral("操作员 ") + selected[0] + QStringLiteral(" 的密码已清空!"));
}

} // namespace zelkor::client
