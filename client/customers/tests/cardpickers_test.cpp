// The classification pickers of the customer card, used as a person uses
// them: the card opened from the customer list's 增加, each "…" clicked, a
// row chosen in the tree picker and 选择 pressed. The edit shows the name at
// once, on the new customer and again once saved, and 保存 stores the code.
#include "client/customers/customerwindows.h"
#include "client/customers/tfrmclientlist.h"

#include "client/framework/data/remotehelpers.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/pickertesting.h"

#include <gtest/gtest.h>

namespace customers_cardpickers_test {

using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::CheckPickerCard;
using zelkor::client::testing::ChooseItem;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::PickerCard;
using zelkor::client::testing::TypeKeys;
using Dialog = zelkor::client::testing::PickerDialog;

TEST(CustomerCardPickers, APickShowsAtOnceOnNewAndSavedCustomersAndIsSaved)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const char *const codes[][3] = {{"客户分类", "41", "大客户"}, {"客户分类", "42", "小客户"},
                                    {"行业分类", "51", "制造"},   {"行业分类", "52", "零售"}};
    for (const auto &c : codes)
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('%1', '%2', '%3')")
                            .arg(QString::fromUtf8(c[0]), QLatin1String(c[1]), QString::fromUtf8(c[2])));
    ASSERT_TRUE(f.LogIn());
    zelkor::client::OpenSharedTables(1);
    zelkor::client::RegisterCustomerWindows();
    const PickerCard customer{
        "客户",
        [] {
            auto *list = static_cast<zelkor::client::TFrmClientList *>(
                zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmClientList")));
            list->QueryClients(QString(), QString());
            return list;
        },
        [](TZKRDataInfo *card) {
            TypeKeys(card, "EdtCLIENTNAME", QStringLiteral("Acme"));
            TypeKeys(card, "EdtCABBR", QStringLiteral("Acme"));
            ChooseItem(card, "EdtCLIENTFINISH", QStringLiteral("了解客户需求-20%"));
        },
        {{"EdtClientTypeName", "Btn_EdtClientTypeName", Dialog::Tree, QStringLiteral("大客户"), QStringLiteral("小客户")},
         {"EdtTradeTypeName", "Btn_EdtTradeTypeName", Dialog::Tree, QStringLiteral("制造"), QStringLiteral("零售")}},
        QStringLiteral("SELECT CLIENTTYPE, TRADETYPE FROM CLIENTINFO WHERE CLIENTID = %1"),
        {QStringLiteral("41"), QStringLiteral("51")},
        {QStringLiteral("42"), QStringLiteral("52")}};
    CheckPickerCard(customer);
}

} // namespace customers_cardpickers_test
