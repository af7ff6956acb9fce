// The registry of business windows.
#include "client/framework/registry/formregistry.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace formregistry_test {

using zelkor::client::FormRegistry;
using zelkor::client::WindowRequest;

// Checks lookup by class name, the answers for unknown classes and the creation order of the
// kept-alive pickers. The registry's maps are shared by the whole process, so both tests
// unregister what they registered at their end.
TEST(FormRegistry, WindowsByClassNameIgnoringCaseAndUnknownOnesAnswerNothing)
{
    FormRegistry::RegisterTab(QStringLiteral("TFrmDemoList"), [](const WindowRequest &r) {
        auto *w = new QWidget;
        w->setObjectName(r.kind);
        return w;
    });
    WindowRequest request;
    request.kind = QStringLiteral("地区编码");
    // Registered in mixed case and asked for in upper case. The object name taken from kind shows
    // that the request reached the factory.
    std::unique_ptr<QWidget> w(FormRegistry::CreateTab(QStringLiteral("TFRMDEMOLIST"), request));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), QStringLiteral("地区编码"));
    EXPECT_EQ(FormRegistry::CreateTab(QStringLiteral("TFrmNobody")), nullptr);
    EXPECT_FALSE(FormRegistry::RunModal(QStringLiteral("TFrmNobody"), nullptr).has_value());
    EXPECT_EQ(FormRegistry::NotAvailableText(QStringLiteral("客户信息管理")),
              QStringLiteral("「客户信息管理」功能模块尚未提供，暂时无法使用！"));
    FormRegistry::Unregister(QStringLiteral("TFrmDemoList"));
    EXPECT_FALSE(FormRegistry::HasTab(QStringLiteral("TFrmDemoList")));
}

TEST(FormRegistry, KeptAlivePickersAreCreatedInTheirOrder)
{
    QStringList order;
    // Registered in the reverse of the expected order, so the result cannot come from the order of
    // registration. The operator picker is left out and must be skipped.
    FormRegistry::RegisterKeptAlive(QStringLiteral("TFrmFindWorkPlan"), [&] { order << QStringLiteral("plan"); });
    FormRegistry::RegisterKeptAlive(QStringLiteral("TFrmFindClientInfo"), [&] { order << QStringLiteral("client"); });
    EXPECT_EQ(FormRegistry::CreateKeptAliveWindows(),
              (QStringList{QStringLiteral("TFRMFINDCLIENTINFO"), QStringLiteral("TFRMFINDWORKPLAN")}));
    EXPECT_EQ(order, (QStringList{QStringLiteral("client"), QStringLiteral("plan")}));
    // The creators hold a reference to the local list, so they must leave the registry before it
    // goes out of scope.
    FormRegistry::Unregister(QStringLiteral("TFrmFindWorkPlan"));
    FormRegistry::Unregister(QStringLiteral("TFrmFindClientInfo"));
}

} // namespace formregistry_test
