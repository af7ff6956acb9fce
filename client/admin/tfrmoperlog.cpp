// The operation-log viewer.
#include "client/admin/tfrmoperlog.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/report/showreportprint.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QDateEdit>
#include <QHBoxLayout>

namespace zelkor::client {

QString OperLogFirstBound(const QDate &first)
{
    return first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString OperLogLastBound(const QDate &last)
{
    return last.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

QString OperLogPeriodWhere(const QDate &first, const QDate &last)
{
    // Before the next day's start rather than up to 23:59:59, so that a time
    // with a fraction of a second in the last second is still the last day's.
    return QStringLiteral("OPERTIME >= %1 And OPERTIME < %2")
        .arg(data::QuotedStr(OperLogFirstBound(first)), data::QuotedStr(OperLogFirstBound(last.addDays(1))));
}

TFrmOperLog::TFrmOperLog(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmOperLog"));
    setTag(1004);
    FormCreate();
    setWindowTitle(QStringLiteral("系统操作日志"));

    dtOperLogInfo = RemoteTable(this, "dtOperLogInfo", QStringLiteral("OPERLOGINFO"));
    dtOperLogInfo->setLogChanges(false);
    dtOperLogInfo->addCalculatedField(QStringLiteral("RECNO"), data::FieldType::Integer,
                                      [](const data::Row &) { return QVariant(0); });
    SetListTable(dtOperLogInfo);
    QueryFromToolBar([this] { LoadLog(); });
    cxGrid1DBTableView1->setHeaderSorting(true);

    // No categories, no cards, no import or export: the log is read and cleared.
    pnlLeft->setVisible(false);
    for (QAction *action : {dxBLBAdd, dxBLBModify, dxBLBDelete, dxBLBBrowser, dxBLBImpExp})
        action->setVisible(false);
    dxBBExp->setText(QStringLiteral("导出日志"));
    dxBBExp->setVisible(false);
    // Printing goes through the print templates alone.
    dxBLBPrint->setVisible(true);
    dxBBPrint->setVisible(false);
    dxBBPreview->setVisible(false);
    dxBLBBtn1->setText(QStringLiteral("清空日志"));
    dxBLBBtn1->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear-history")));
    dxBLBBtn1->setVisible(true);
    ConnectAction(dxBLBBtn1, this, [this] { dxBLBBtn1Click(); });

    buildConditions();
    SetDefaultRange();
}

void TFrmOperLog::buildConditions()
{
    QHBoxLayout *row = NewConditionRow(pnlFineCondition);
    period = new ListPeriod(row, pnlFineCondition, QStringLiteral("操作时间"), QStringLiteral("本月"));
    for (QDateEdit *edit : {period->cxDT1, period->cxDT2})
        AttachDropDownEdit(edit);
    row->addStretch(1);
    // A preset moves the dates (a month or a year ends on its last day) and
    // reads at once, so that the list (and what 清空日志 names) is its period.
    period->OnPresetChosen([this] {
        if (Shown())
            LoadLog();
    });
}

void TFrmOperLog::SetDefaultRange()
{
    period->ApplyPreset();
}

void TFrmOperLog::showLogColumns()
{
    // The grid's columns exist once the log's fields are known.
    if (m_columnsShown || dtOperLogInfo->fields().isEmpty())
        return;
    m_columnsShown = true;
    cxGrid1DBTableView1->showColumns({
        {QStringLiteral("RECNO"), QStringLiteral("序号"), 50},
        {QStringLiteral("OPERTIME"), QStringLiteral("操作时间"), 140},
        {QStringLiteral("USERNAME"), QStringLiteral("操作员"), 90},
        {QStringLiteral("DEPTNAME"), QStringLiteral("操作员部门"), 120},
        {QStringLiteral("OPERDEV"), QStringLiteral("操作计算机"), 120},
        {QStringLiteral("OPERNOTE"), QStringLiteral("操作日志"), 300},
    });
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("RECNO"));
    // The column layout of the form number, now that there are columns to lay out.
    ApplyGridColumnConfig(FormNo(), cxGrid1DBTableView1, true);
}

void TFrmOperLog::FirstShow()
{
    LoadLog();
}

void TFrmOperLog::LoadLog()
{
    // Only the period's rows travel: the log grows with every window opened.
    {
        const data::ControlsDisabled off(dtOperLogInfo);
        try {
            dtOperLogInfo->close();
            dtOperLogInfo->setWhere(OperLogPeriodWhere(period->cxDT1->date(), period->cxDT2->date()));
            dtOperLogInfo->open();
        } catch (const std::exception &error) {
            // The grid stays empty; the reason goes to the log.
            ReportFailure(QStringLiteral("读取系统操作日志"), error, FailureAudience::Log);
        }
    }
    showLogColumns();
}

void TFrmOperLog::dxBLBBtn1Click()
{
    if (!dtOperLogInfo->isOpen() || dtOperLogInfo->isEmpty())
        return;
    RequireRight(QStringLiteral("9016"));
    const QString first = OperLogFirstBound(period->cxDT1->date());
    const QString last = OperLogLastBound(period->cxDT2->date());
    if (!ShowQuestion(QStringLiteral("您确定要删除【%1】至【%2】时间段内的系统操作日志吗？").arg(first, last)))
        return;
    QString result;
    if (LogData)
        LogData->ClearLogDays(period->cxDT1->date(), period->cxDT2->date(), result);
    else
        result = QStringLiteral("-1~清空日志出现异常！");
    if (result == QLatin1String("0"))
        ShowMsg(QStringLiteral("日志清空完成！"), 1);
    else if (!OfferLogInAgain())
        ShowWarning(QStringLiteral("日志清空失败！\r\n\r\n") + result);
    LoadLog();
}

void TFrmOperLog::dxBBDesignClick()
{
    TZKRDataList::dxBBDesignClick();
    const data::ControlsDisabled off(dtOperLogInfo);
    OpenPrintWindow();
}

void TFrmOperLog::OpenPrintWindow()
{
    ShowReportPrint(FormNo(), windowTitle() + QStringLiteral("打印"), dtOperLogInfo, nullptr, nullptr, nullptr,
                    nullptr, cxGrid1DBTableView1);
}

} // namespace zelkor::client
