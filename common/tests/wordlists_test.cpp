// The word lists: every item in order, as the database holds them.
#include "common/wordlists.h"

#include <gtest/gtest.h>

#include <QSet>

namespace wordlists_test {

// Compares each word list with a comma-separated copy of its items, then checks that the lists
// stay the same objects between calls. The table binds references to the lists and walks them in
// one loop, so a new list needs only a new row. Commas separate the expected items, so no item can
// contain one.
TEST(WordLists, EveryItemInOrder)
{
    // The texts are stored in the database and compared by the cards: every
    // item, its spelling and its place matter.
    const struct { const char *name; const QStringList &list; const char *items; } cases[] = {
        {"DictTypeNames", zelkor::DictTypeNames(),
         "职务,学历,工作岗位,政治面貌,民族,婚姻状况,经济类型,经营类型,员工规模,产品类别,年营业额,结算币种,"
         "付款方式,票据类型,发货方式,优先级别,外语语种,外语等级,工作等级分类,文档类型,任务类别,工作类别,"
         "任务优先级别,重要程度,平台,项目,测试状态,任务状态,版本,功能模块,难易程度,操作系统"},
        {"ClassifyKindNames", zelkor::ClassifyKindNames(),
         "地区编码,客户分类,行业分类,客户来源,建议类别,办公类别,文档类别,知识类别"},
        {"ClientStateNames", zelkor::ClientStateNames(), "新建客户,意向客户,潜力客户,成交客户"},
        {"SkillLevelNames", zelkor::SkillLevelNames(), "一般,良好,熟练,精通"},
        {"HealthNames", zelkor::HealthNames(), "健康,亚健康,疾病"},
        {"ProcStateNames", zelkor::ProcStateNames(), "待办,处理中,已完成"},
        {"AnnounceStateNames", zelkor::AnnounceStateNames(), "发布中,停止"},
        {"RemindKindNames", zelkor::RemindKindNames(), "定时,每天,每周,每月"},
        {"PlanKindNames", zelkor::PlanKindNames(), "年计划,月计划,周计划,日计划"},
        {"SummaryKindNames", zelkor::SummaryKindNames(), "年总结,月总结,周总结,日总结"},
        {"PlanItemStateNames", zelkor::PlanItemStateNames(), "完成,未完成,计划终止,计划外"},
        {"SaleStageNames", zelkor::SaleStageNames(),
         "了解客户需求-20%,项目资金确定-30%,有力客户倡议-50%,提交建议方案-60%,方案演示验证-70%,"
         "买卖商务谈判-90%,业务成交-100%"},
        {"DocAccessNames", zelkor::DocAccessNames(), "公共文档,限制访问"},
        {"KnowledgeScopeNames", zelkor::KnowledgeScopeNames(), "公司知识,部门知识,客户知识"},
        {"VisibleScopeNames", zelkor::VisibleScopeNames(), "全部可见,部门可见,仅提交人可见"},
    };
    for (const auto &c : cases) {
        // List equality covers the number of items, their spelling and their order at once.
        EXPECT_EQ(c.list, QString::fromUtf8(c.items).split(QLatin1Char(','))) << c.name;
        // The set merges equal texts, so its size falls below the list's as soon as one item
        // occurs twice.
        EXPECT_EQ(QSet<QString>(c.list.begin(), c.list.end()).size(), c.list.size()) << c.name << " has a duplicate";
    }
    // A fixed number, independent of the table above, catches an item dropped from both the list
    // and its expected copy.
    EXPECT_EQ(zelkor::DictTypeNames().size(), 32);
}

TEST(WordLists, OneListObjectForTheLifeOfTheProgram)
{
    // Windows may keep a reference to a list.
    EXPECT_EQ(&zelkor::PlanKindNames(), &zelkor::PlanKindNames());
    // The same data address shows that the items were not rebuilt or copied between the calls
    // either.
    EXPECT_EQ(zelkor::PlanKindNames().constData(), zelkor::PlanKindNames().constData());
}

} // namespace wordlists_test
