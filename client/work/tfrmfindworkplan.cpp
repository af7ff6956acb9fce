// The work plan picker.
#include "client/work/tfrmfindworkplan.h"

#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/datefilter.h"
#include "client/framework/registry/formregistry.h"
#include "client/work/workapproval.h"
#include "client/work/worklistparts.h"
#include "common/widgetplacement.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zelkor::client {

namespace findworkplan {
// Lets a caller find one work plan by its subject. PickPlan searches and answers at once when
// fewer than two plans match; otherwise the user chooses in the dialog. DoSearch reads the plans
// that the operator's rights allow, then narrows them to the creation dates with a local filter.
// GetSelectedID turns the grid's current row into the ID handed back. This pointer names the
// picker made last, and the destructor clears it if it still names the one destroyed.
TFrmFindWorkPlan *findWorkPlanInstance = nullptr;
}
using namespace findworkplan;

TFrmFindWorkPlan::TFrmFindWorkPlan(QWidget *parent) : TZKRFindForm(parent)
{
    setObjectName(QStringLiteral("FrmFindWorkPlan"));
    setWindowTitle(QStringLiteral("查找工作计划信息"));
    setTag(3002);
    FormCreate();
    findWorkPlanInstance = this;
    auto *dates = new QWidget(this);
    auto *row = new QHBoxLayout(dates);
    row->setContentsMargins(0, 0, 0, 0);
    Period = CreateDateFilterEdits(dates);
    AddDateFilter(row, QStringLiteral("创建时间"), Period);
    row->addStretch(1);
    if (auto *layout = qobject_cast<QBoxLayout *>(this->layout()))
        layout->insertWidget(0, dates);
    Period.preset->setCurrentIndex(9);  // 最近1个月
    // Setting the index in code does not emit activated, so the dates of the preset are filled in
    // here.
    SetDateRangeByPreset(Period.preset, Period.from, Period.to);
    // A new preset searches again without the typed text.
    connect(Period.preset, &QComboBox::activated, this, [this] {
        SetDateRangeByPreset(Period.preset, Period.from, Period.to);
        RunAction([this] { DoSearch(QString()); });
    });
}

TFrmFindWorkPlan::~TFrmFindWorkPlan()
{
    if (findWorkPlanInstance == this)
        findWorkPlanInstance = nullptr;
}

TFrmFindWorkPlan *TFrmFindWorkPlan::Instance()
{
    return findWorkPlanInstance;
}

void TFrmFindWorkPlan::RegisterKeptAlive()
{
    FormRegistry::RegisterKeptAlive(QStringLiteral("TFrmFindWorkPlan"), [] {
        // The constructor stores the new picker in findWorkPlanInstance, so the result of new is
        // not needed here.
        if (!findWorkPlanInstance)
            new TFrmFindWorkPlan;
    });
}

QString TFrmFindWorkPlan::SearchSql(const QString &text)
{
    // The left joins keep plans whose user or department row is missing, and "1 > 0" lets each
    // condition added below start with And.
    QString sql = QStringLiteral(
        " Select W.*, U.USERNAME CREATEUSER, D.DEPTID, D.DEPTNAME From WORKPLANINFO  W  LEFT JOIN USERINFO U ON "
        "U.USERID   = W.USERID  LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID Where 1 > 0 ");
    // Right 9017 leaves the plans unrestricted, 9018 alone limits them to the operator's
    // department, and without either the operator gets his own plans. With no operator data -1 is
    // used as the ID.
    if (!HoldsRight(QStringLiteral("9017"))) {
        if (HoldsRight(QStringLiteral("9018")))
            sql += QStringLiteral(" And D.DeptID = %1").arg(OperData ? OperData->DeptID : -1);
        else
            sql += QStringLiteral(" And W.USERID = %1").arg(OperData ? OperData->OperID : -1);
    }
    // The wildcards are added before quoting, so ABC becomes '%ABC%' as one quoted text.
    if (!text.isEmpty())
        sql += QStringLiteral(" And W.PLANSUBJECT Like ") + data::QuotedStr(QLatin1Char('%') + text + QLatin1Char('%'));
    return sql + QStringLiteral(" Order By W.CREATEDATE ");
}

void TFrmFindWorkPlan::DoSearch(const QString &text)
{
    // Closing the table after a failed search makes GetSelectedID return -1 instead of a row from
    // an earlier search.
    if (!OpenTableBySQL(SearchSql(text), dtData)) {
        dtData->close();
        return;
    }
    dtData->setFilter(worklists::CreatedWithin(Period.from->date(), Period.to->date()));
    dtData->setFiltered(true);
    cxGrid1DBTableView1->showColumns({{QStringLiteral("CREATEUSER"), QStringLiteral("员工姓名"), 80},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("所属部门"), 90},
                                      {QStringLiteral("CREATEDATE"), QStringLiteral("创建日期"), 140},
                                      {QStringLiteral("PLANTYPE"), QStringLiteral("计划分类"), 70},
                                      {QStringLiteral("PLANSUBJECT"), QStringLiteral("计划主题"), 200},
                                      {QStringLiteral("STARTTIME"), QStringLiteral("开始时间"), 130},
                                      {QStringLiteral("ENDTIME"), QStringLiteral("结束时间"), 130},
                                      {QStringLiteral("PLANDESCRIPTION"), QStringLiteral("计划概述"), 160},
                                      {QStringLiteral("CURPHASENAME"), QStringLiteral("计划状态"), 100}});
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("PLANTYPE"), WorkTypeTexts(WorkKind::Plan));
}

int TFrmFindWorkPlan::GetSelectedID()
{
    PickedID = dtData->isOpen() && !dtData->isEmpty() && dtData->currentRow() >= 0
                   ? dtData->value(QStringLiteral("ID")).toInt()
                   : -1;
    return PickedID;
}

void TFrmFindWorkPlan::showEvent(QShowEvent *event)
{
    TZKRFindForm::showEvent(event);
    // A spontaneous show event comes from the window system, for example on restoring a minimised
    // window, and must not forget the plan picked.
    if (!event->spontaneous())
        PickedID = -1;
}

int TFrmFindWorkPlan::PickPlan(int left, int top, const QString &text)
{
    PlaceFormAt(this, top, left);
    const QString upper = text.toUpper();
    // With no match the table is empty and GetSelectedID gives -1, so no dialog opens.
    if (Search(upper) < 2)
        return GetSelectedID();
    // The dialog shows the text in the upper case it was searched with.
    E_PinYM->setText(upper);
    if (exec() != QDialog::Accepted)
        return -1;
    return GetSelectedID();
}

} // namespace zelkor::client
