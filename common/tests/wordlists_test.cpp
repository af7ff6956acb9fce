// The word lists: their sizes, order and the texts the database holds.
#include "common/wordlists.h"

#include <gtest/gtest.h>

#include <QSet>

namespace wordlists_test {

TEST(WordLists, SizesEndsAndNoDuplicates)
{
    const struct { const char *name; const QStringList &list; int size; const char *first; const char *last; } cases[] = {
        {"DictTypeNames", zelkor::DictTypeNames(), 32, "职务", "操作系统"},
        {"ClassifyKindNames", zelkor::ClassifyKindNames(), 8, "地区编码", "知识类别"},
        {"ClientStateNames", zelkor::ClientStateNames(), 4, "新建客户", "成交客户"},
        {"SkillLevelNames", zelkor::SkillLevelNames(), 4, "一般", "精通"},
        {"HealthNames", zelkor::HealthNames(), 3, "健康", "疾病"},
        {"ProcStateNames", zelkor::ProcStateNames(), 3, "待办", "已完成"},
        {"AnnounceStateNames", zelkor::AnnounceStateNames(), 2, "发布中", "停止"},
        {"RemindKindNames", zelkor::RemindKindNames(), 4, "定时", "每月"},
        {"PlanKindNames", zelkor::PlanKindNames(), 4, "年计划", "日计划"},
        {"SummaryKindNames", zelkor::SummaryKindNames(), 4, "年总结", "日总结"},
        {"PlanItemStateNames", zelkor::PlanItemStateNames(), 4, "完成", "计划外"},
        {"SaleStageNames", zelkor::SaleStageNames(), 7, "了解客户需求-20%", "业务成交-100%"},
        {"DocAccessNames", zelkor::DocAccessNames(), 2, "公共文档", "限制访问"},
        {"KnowledgeScopeNames", zelkor::KnowledgeScopeNames(), 3, "公司知识", "客户知识"},
        {"VisibleScopeNames", zelkor::VisibleScopeNames(), 3, "全部可见", "仅提交人可见"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(c.list.size(), c.size) << c.name;
        EXPECT_EQ(c.list.first(), QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(c.list.last(), QString::fromUtf8(c.last)) << c.name;
        EXPECT_EQ(QSet<QString>(c.list.begin(), c.list.end()).size(), c.size) << c.name << " has a duplicate";
    }
}

TEST(WordLists, OrderOfTheListsTheCardsRelyOn)
{
    // Cards store these texts and compare them: order and spelling matter.
    EXPECT_EQ(zelkor::ClientStateNames().join(QLatin1Char(',')), QStringLiteral("新建客户,意向客户,潜力客户,成交客户"));
    EXPECT_EQ(zelkor::SaleStageNames().join(QLatin1Char(',')),
              QStringLiteral("了解客户需求-20%,项目资金确定-30%,有力客户倡议-50%,提交建议方案-60%,"
                             "方案演示验证-70%,买卖商务谈判-90%,业务成交-100%"));
    EXPECT_EQ(zelkor::DictTypeNames().mid(16, 4).join(QLatin1Char(',')),
              QStringLiteral("外语语种,外语等级,工作等级分类,文档类型"));
    // The same list object every time: windows may keep a reference.
    EXPECT_EQ(&zelkor::PlanKindNames(), &zelkor::PlanKindNames());
}

} // namespace wordlists_test
