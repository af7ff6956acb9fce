// The fifteen constant word lists, in the order the choice lists show them.
#include "common/wordlists.h"

namespace zelkor {

// Hands out constant word lists, one per function. Each list is a function-local static, so it is
// built on the first call, once even when threads race, and later calls return the same object by
// const reference. A caller that wants a different list works on a copy, which shares the texts
// until it is modified. Since the texts themselves are stored, rewording an entry would leave
// existing data with a word that no list holds.
const QStringList &DictTypeNames()
{
    // Compare entries whole, never by substring: 优先级别 is also the tail of 任务优先级别, and both are
    // separate types here.
    static const QStringList names = {
        QStringLiteral("职务"), QStringLiteral("学历"), QStringLiteral("工作岗位"), QStringLiteral("政治面貌"),
        QStringLiteral("民族"), QStringLiteral("婚姻状况"), QStringLiteral("经济类型"), QStringLiteral("经营类型"),
        QStringLiteral("员工规模"), QStringLiteral("产品类别"), QStringLiteral("年营业额"), QStringLiteral("结算币种"),
        QStringLiteral("付款方式"), QStringLiteral("票据类型"), QStringLiteral("发货方式"), QStringLiteral("优先级别"),
        QStringLiteral("外语语种"), QStringLiteral("外语等级"), QStringLiteral("工作等级分类"), QStringLiteral("文档类型"),
        QStringLiteral("任务类别"), QStringLiteral("工作类别"), QStringLiteral("任务优先级别"), QStringLiteral("重要程度"),
        QStringLiteral("平台"), QStringLiteral("项目"), QStringLiteral("测试状态"), QStringLiteral("任务状态"),
        QStringLiteral("版本"), QStringLiteral("功能模块"), QStringLiteral("难易程度"), QStringLiteral("操作系统"),
    };
    return names;
}

const QStringList &ClassifyKindNames()
{
    // 文档类别 here and 文档类型 in DictTypeNames differ by one character but are entries of different
    // lists, so neither can stand in for the other.
    static const QStringList names = {
        QStringLiteral("地区编码"), QStringLiteral("客户分类"), QStringLiteral("行业分类"), QStringLiteral("客户来源"),
        QStringLiteral("建议类别"), QStringLiteral("办公类别"), QStringLiteral("文档类别"), QStringLiteral("知识类别"),
    };
    return names;
}

const QStringList &ClientStateNames()
{
    static const QStringList names = {QStringLiteral("新建客户"), QStringLiteral("意向客户"),
                                      QStringLiteral("潜力客户"), QStringLiteral("成交客户")};
    return names;
}

const QStringList &SkillLevelNames()
{
    // Ordered from the lowest level to the highest, so a later position means a better skill.
    static const QStringList names = {QStringLiteral("一般"), QStringLiteral("良好"), QStringLiteral("熟练"),
                                      QStringLiteral("精通")};
    return names;
}

const QStringList &HealthNames()
{
    static const QStringList names = {QStringLiteral("健康"), QStringLiteral("亚健康"), QStringLiteral("疾病")};
    return names;
}

const QStringList &ProcStateNames()
{
    static const QStringList names = {QStringLiteral("待办"), QStringLiteral("处理中"), QStringLiteral("已完成")};
    return names;
}

const QStringList &AnnounceStateNames()
{
    static const QStringList names = {QStringLiteral("发布中"), QStringLiteral("停止")};
    return names;
}

const QStringList &RemindKindNames()
{
    static const QStringList names = {QStringLiteral("定时"), QStringLiteral("每天"), QStringLiteral("每周"),
                                      QStringLiteral("每月")};
    return names;
}

const QStringList &PlanKindNames()
{
    // Year, month, week, day: the same order as SummaryKindNames, so position 1 is the monthly
    // kind in both. Keep the two in step when changing either.
    static const QStringList names = {QStringLiteral("年计划"), QStringLiteral("月计划"), QStringLiteral("周计划"),
                                      QStringLiteral("日计划")};
    return names;
}

const QStringList &SummaryKindNames()
{
    static const QStringList names = {QStringLiteral("年总结"), QStringLiteral("月总结"), QStringLiteral("周总结"),
                                      QStringLiteral("日总结")};
    return names;
}

const QStringList &PlanItemStateNames()
{
    // 完成 is contained in 未完成, so a substring test for finished items would also match the
    // unfinished ones; compare the whole text.
    static const QStringList names = {QStringLiteral("完成"), QStringLiteral("未完成"), QStringLiteral("计划终止"),
                                      QStringLiteral("计划外")};
    return names;
}

const QStringList &SaleStageNames()
{
    // The percentage is part of the text and is held nowhere else in this list. The chances rise
    // unevenly (20, 30, 50, 60, 70, 90, 100), so they cannot be worked out from the position.
    static const QStringList names = {
        QStringLiteral("了解客户需求-20%"), QStringLiteral("项目资金确定-30%"), QStringLiteral("有力客户倡议-50%"),
        QStringLiteral("提交建议方案-60%"), QStringLiteral("方案演示验证-70%"), QStringLiteral("买卖商务谈判-90%"),
        QStringLiteral("业务成交-100%"),
    };
    return names;
}

const QStringList &DocAccessNames()
{
    static const QStringList names = {QStringLiteral("公共文档"), QStringLiteral("限制访问")};
    return names;
}

const QStringList &KnowledgeScopeNames()
{
    static const QStringList names = {QStringLiteral("公司知识"), QStringLiteral("部门知识"),
                                      QStringLiteral("客户知识")};
    return names;
}

const QStringList &VisibleScopeNames()
{
    // Runs from the widest audience to the narrowest: everyone, the department, the submitter
    // only.
    static const QStringList names = {QStringLiteral("全部可见"), QStringLiteral("部门可见"),
                                      QStringLiteral("仅提交人可见")};
    return names;
}

} // namespace zelkor
