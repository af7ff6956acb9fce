#pragma once
// TFrmOperLog: the operation log (OPERLOGINFO) of a chosen period, in a tab of
// the main window. The server sends only the period's rows; an operator with
// right 9016 erases the log of the period, and the shown rows go to the print
// window.

#include "client/framework/forms/tzkrdatalist.h"

#include <QDate>
#include <QString>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class ListPeriod;

// The two bounds of a period as OPERTIME holds times: the first day from
// "yyyy-mm-dd 00:00:00", the last day up to "yyyy-mm-dd 23:59:59".
QString OperLogFirstBound(const QDate &first);
QString OperLogLastBound(const QDate &last);
// The where text that selects the rows of the period, compared as text: from
// the first day's start to before the start of the day after the last.
QString OperLogPeriodWhere(const QDate &first, const QDate &last);

class TFrmOperLog : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmOperLog(QWidget *parent = nullptr);

    ListPeriod *period = nullptr;  // 操作时间: the twelve presets, "本月" at first
    data::MemTable *dtOperLogInfo = nullptr;

    void dxBBDesignClick() override;
    void dxBLBBtn1Click();  // 清空日志

    void SetDefaultRange();
    void LoadLog();

protected:
    void FirstShow() override;

private:
    void buildConditions();
    void showLogColumns();
    // The print-template window over the shown rows, in the grid's order.
    void OpenPrintWindow();

    bool m_columnsShown = false;
};

} // namespace zelkor::client
