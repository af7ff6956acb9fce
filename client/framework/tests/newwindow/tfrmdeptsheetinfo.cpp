// The department card of the tests.
#include "client/framework/tests/newwindow/tfrmdeptsheetinfo.h"

#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/reopen.h"
#include "client/framework/forms/cardgrid.h"
#include "platform/data/memtable.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zelkor::client::testing {

namespace {
// Builds a card over a single remote table: the constructor creates the table and lays four line
// edits over its fields, OpenRecord narrows the table to one row by its key, and SetDefaults
// prepares a new row. All three work on m_table, which MainTable hands to the base.
constexpr CardGrid kGrid{};
} // namespace

TFrmDeptSheetInfo::TFrmDeptSheetInfo(QWidget *parent)
    : TZKRDataInfo(parent, "FrmDeptSheetInfo", kDeptSheetForm, QStringLiteral("部门资料"))
{
    m_table = RemoteTable(this, "dtDeptSheetInfo", QStringLiteral("DEPTINFO"));
    // Two row steps make room for the two rows of editors; a third row needs a third step here.
    QWidget *top = FieldPanel(QStringLiteral("部门信息"), 12 + 2 * kGrid.rowStep);
    kGrid.editor<QLineEdit>(top, "EdtDEPTNO", "DEPTNO", QStringLiteral("部门编码*"), 0, 0);
    kGrid.editor<QLineEdit>(top, "EdtDEPTNAME", "DEPTNAME", QStringLiteral("部门名称*"), 1, 0);
    kGrid.editor<QLineEdit>(top, "EdtDEPTMANAGER", "DEPTMANAGER", QStringLiteral("负责人"), 0, 1);
    kGrid.editor<QLineEdit>(top, "EdtDEPTPHONE", "DEPTPHONE", QStringLiteral("部门电话"), 1, 1);
    NormalLayout()->addStretch(1);
}

void TFrmDeptSheetInfo::OpenRecord(int id)
{
    ReopenWhere(*m_table, QStringLiteral("DEPTID = %1").arg(id));
}

void TFrmDeptSheetInfo::SetDefaults()
{
    // No editor of this card shows DEPTPARENT, so a new row gets its value here.
    m_table->setValue(QStringLiteral("DEPTPARENT"), 0);
}

} // namespace zelkor::client::testing
