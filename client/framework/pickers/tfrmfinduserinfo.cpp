// The picker of one employee.
#include "client/framework/data/actionguard.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/departmenttree.h"
#include "common/widgetplacement.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QLineEdit>
#include <QTreeWidgetItem>

#include <memory>

namespace zelkor::client {

// Finds one employee by typed text and focused department and hands him back as a full record. The
// constructor prepares the grid and the department tree; a later change of department runs
// DoSearch with the text in E_PinYM. DoSearch builds one statement from both conditions and opens
// dtData with it. ReadSelected turns the current row of dtData into m_user, which PickUser copies
// to its caller before the picker is destroyed.
TFrmFindUserInfo::TFrmFindUserInfo(QWidget *parent) : TZKRFindForm(parent)
{
    setTag(1012);
    FormCreate();
    setWindowTitle(QStringLiteral("查找人员信息"));
    m_user.Clear();
    cxGrid1DBTableView1->showColumns({{QStringLiteral("USERNO"), QStringLiteral("人员编号"), 90},
                                      {QStringLiteral("USERNAME"), QStringLiteral("人员姓名"), 100},
                                      {QStringLiteral("USERPYM"), QStringLiteral("助记码"), 80},
                                      {QStringLiteral("USERSEX"), QStringLiteral("性别"), 50},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("部门名称"), 120}});
    TreeList->setVisible(true);
    TreeList->setTable(dtTreeList, QStringLiteral("DEPTID"), QStringLiteral("DEPTPARENT"), {QStringLiteral("DEPTNAME")},
                       {QStringLiteral("DEPTID"), QStringLiteral("DEPTNO")});
    // The tree is filled before its signal is connected, so focusing the root in loadDepartments
    // starts no search.
    loadDepartments();
    connect(TreeList, &widgets::DataTreeList::currentKeyChanged, this, Guarded([this] { DoSearch(E_PinYM->text()); }));
}

TFrmFindUserInfo::~TFrmFindUserInfo() = default;

void TFrmFindUserInfo::loadDepartments()
{
    if (!DM)
        return;
    FillDepartmentTree(dtTreeList);
    TreeList->rebuild();
    // The picker opens on the root: every employee, whichever department he is in.
    TreeList->setCurrentKey(kDepartmentRootKey);
    if (QTreeWidgetItem *root = TreeList->nodeOf(kDepartmentRootKey))
        root->setExpanded(true);
}

// An empty list means no limit by department, since SearchStatement then adds no IN condition.
// That is the answer both for the root and when nothing is focused.
QList<int> TFrmFindUserInfo::focusedDepartments() const
{
    QList<int> ids;
    const QString key = TreeList->currentKey();
    if (key.isEmpty() || key == kDepartmentRootKey)
        return ids;
    for (const QString &each : TreeList->subtreeKeys(key)) {
        bool ok = false;
        const int id = each.toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

// Blank text and an empty department list give every row of USERTYPE 1; departments 3 and 7 add
// "AND U.USERDEPT IN (3,7)". The LEFT JOIN keeps employees whose department has no DEPTINFO row.
QString TFrmFindUserInfo::SearchStatement(const QString &text, const QList<int> &departments)
{
    QString sql = QStringLiteral(
        "SELECT U.USERID, U.USERNO, U.USERNAME, U.USERPYM, U.USERSEX, U.USERDEPT, D.DEPTNAME "
        "FROM USERINFO U LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID WHERE U.USERTYPE = 1");
    const QString typed = text.trimmed();
    if (!typed.isEmpty()) {
        // CONTAINING matches anywhere and ignores case; no character of the text is a wildcard.
        const QString literal = data::QuotedStr(typed);
        // One arg call fills all three places and does not scan the inserted text again, so a
        // typed "%1" stays plain text. For the same reason the department part below is formatted
        // on its own before it is appended.
        sql += QStringLiteral(" AND (U.USERNO CONTAINING %1 OR U.USERNAME CONTAINING %1 OR U.USERPYM CONTAINING %1)")
                   .arg(literal);
    }
    if (!departments.isEmpty()) {
        QStringList ids;
        for (int id : departments)
            ids << QString::number(id);
        sql += QStringLiteral(" AND U.USERDEPT IN (%1)").arg(ids.join(QLatin1Char(',')));
    }
    return sql + QStringLiteral(" ORDER BY U.USERNO");
}

void TFrmFindUserInfo::DoSearch(const QString &text)
{
    OpenTableBySQL(SearchStatement(text, focusedDepartments()), dtData);
}

// The record is cleared first, so leaving early gives an empty record and not the previous choice.
// The row supplies only USERID; LoadUser fetches the rest.
void TFrmFindUserInfo::ReadSelected()
{
    m_user.Clear();
    if (!dtData->isOpen() || dtData->isEmpty() || dtData->currentRow() < 0)
        return;
    m_user.LoadUser(dtData->value(QStringLiteral("USERID")).toInt());
}

int TFrmFindUserInfo::PickUser(int left, int top, int mode, const QString &text, TUserData &user)
{
    auto picker = std::make_unique<TFrmFindUserInfo>();
    PlaceFormAt(picker.get(), top, left);
    picker->m_mode = mode;
    const QString upper = text.toUpper();
    const int found = picker->Search(upper);
    if (found < 2) {
        // Makes the single hit the current row for ReadSelected. With no hit the record stays
        // cleared, and so the caller's does too.
        picker->dtData->first();
        picker->ReadSelected();
        user.Assign(picker->Selected());
        return picker->dtData->isOpen() ? found : -1;
    }
    {
        // This text has been searched already; the blocker keeps setText from signalling a change.
        const QSignalBlocker quiet(picker->E_PinYM);
        picker->E_PinYM->setText(upper);
    }
    if (picker->exec() == QDialog::Accepted && picker->dtData->isOpen() && !picker->dtData->isEmpty()) {
        // The row must be read before the table is closed, because ReadSelected answers a cleared
        // record for a closed table.
        picker->ReadSelected();
        picker->dtData->close();
        user.Assign(picker->Selected());
        return found;
    }
    // Reached on cancel, and also on OK with an empty result. The count returned is still that of
    // the first search, so a caller must look at the record to learn whether somebody was chosen.
    user.Clear();
    return found;
}

} // namespace zelkor::client
