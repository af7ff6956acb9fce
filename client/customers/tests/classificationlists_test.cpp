// The customer module's four classification windows, opened as the main
// window's menu opens them.
#include "client/customers/customerwindows.h"
#include "client/framework/classify/tzkrclassifylist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace classificationlists_test {

using zelkor::client::DM;
using zelkor::client::FormRegistry;
using zelkor::client::TZKRClassifyList;
using zelkor::client::testing::ClientFixture;

// Creates the four classification windows by class name through the form registry and checks that
// each has its title and form number and shows its own cached table, filtered to its kind. The
// login and RegisterCustomerWindows come first, since the registry is asked for the class names
// right after.
TEST(CustomerClassificationLists, EachOpensTheTreeOfItsKindOverItsCachedTable)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    zelkor::client::RegisterCustomerWindows();
    const struct {
        const char *className;
        const char *kind;
        int formNumber;
        // A pointer to member names the table's slot in TDM; DM->*c.table reads the slot once the
        // window is open.
        zelkor::data::MemTable *zelkor::client::TDM::*table;
    } cases[] = {
        {"TFrmRegionList", "地区编码", 1014, &zelkor::client::TDM::dtRegionList},
        {"TFrmClientKindList", "客户分类", 1015, &zelkor::client::TDM::dtClientKindList},
        {"TFrmIndustryKindList", "行业分类", 1016, &zelkor::client::TDM::dtIndustryKindList},
        {"TFrmClientFromList", "客户来源", 1017, &zelkor::client::TDM::dtClientFromList},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        ASSERT_TRUE(FormRegistry::HasTab(QLatin1String(c.className)));
        // The unique_ptr frees the window at the end of the pass, also when an ASSERT leaves the
        // test early.
        std::unique_ptr<QWidget> window(FormRegistry::CreateTab(QLatin1String(c.className)));
        auto *list = qobject_cast<TZKRClassifyList *>(window.get());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->objectName(), QLatin1String(c.className));
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.kind));
        EXPECT_EQ(list->tag(), c.formNumber);
        EXPECT_EQ(list->Table(), DM->*c.table);
        // The filter text is compared exactly, with its leading space: " CLASSIFY = '地区编码'" for
        // the first case.
        EXPECT_EQ(list->Table()->filter(), QStringLiteral(" CLASSIFY = '%1'").arg(QString::fromUtf8(c.kind)));
        list->close();
    }
}

} // namespace classificationlists_test
