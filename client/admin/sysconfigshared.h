#pragma once
// What the pages of the system configuration dialog (tfrmsysconfigpages.cpp)
// and its parameters (tfrmsysconfig.cpp) share: the subject masks and the
// words of a read that failed.

#include <QString>

namespace zelkor::client::sysconfig {

// The eight subject masks: the editor's caption, the parameter and the data module's mask item.
struct SubjectMask {
    const char *caption;
    const char *param;
    const char *item;
    const char *fallback;
};
inline constexpr SubjectMask kSubjectMasks[] = {
    {"工作年计划", "工作年计划主题格式化", "cxEditRepositoryMaskYearPlan", "9999\\年工作计划"},
    {"工作月计划", "工作月计划主题格式化", "cxEditRepositoryMaskMonthPlan", "9999\\年99\\月工作计划"},
    {"工作周计划", "工作周计划主题格式化", "cxEditRepositoryMaskWeekPlan", "9999\\年99\\月第9\\周工作计划"},
    {"工作日计划", "工作日计划主题格式化", "cxEditRepositoryMaskDayPlan", "9999\\年99\\月99\\日工作计划"},
    {"工作年总结", "工作年总结主题格式化", "cxEditRepositoryMaskYearSumm", "9999\\年工作总结"},
    {"工作月总结", "工作月总结主题格式化", "cxEditRepositoryMaskMonthSumm", "9999\\年99\\月工作总结"},
    {"工作周总结", "工作周总结主题格式化", "cxEditRepositoryMaskWeekSumm", "9999\\年99\\月第9\\周工作总结"},
    {"工作日总结", "工作日总结主题格式化", "cxEditRepositoryMaskDaySumm", "9999\\年99\\月99\\日工作总结"},
};

inline const QString kUnreadText = QStringLiteral("未能读取系统参数，请关闭本窗口后重新打开。");

} // namespace zelkor::client::sysconfig
