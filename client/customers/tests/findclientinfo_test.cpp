// The customer picker: its statement, the visible customers of mode 0, the
// duplicate views, and the answers with no, one and several hits.
#include "client/customers/tfrmfindclientinfo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/modaldriver.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace findclientinfo_test {

using customerseed::AddClient;
using zelkor::client::TClientData;
using zelkor::client::TFrmFindClientInfo;
using zelkor::client::testing::ModalDriver;

TEST(TFrmFindClientInfo, StatementOfEachMode)
{
    // Only the pool's -2 reads 公海客户: a customer without a department is no pool customer.
    const QString head = " Select C.*, Case When C.CREATEUSER = -2 Then '公海客户' Else U.USERNAME End USERNAME, Case When "
                         "C.CLIENTDEPT = -2 Then '公海客户' Else D.DEPTNAME End DEPTNAME From CLIENTINFO  C  LEFT JOIN "
                         "USERINFO U ON U.USERID = C.CREATEUSER  LEFT JOIN DEPTINFO D ON C.CLIENTDEPT = D.DEPTID  Where 1 > 0";
    const QString tail = " Order By C.CLIENTID ";
    const QString rule = " And ((CREATEUSER = 7))";
    EXPECT_EQ(TFrmFindClientInfo::SearchStatement(0, QString(), rule), head + rule + tail);
    EXPECT_EQ(TFrmFindClientInfo::SearchStatement(0, QStringLiteral("a'b"), rule),
              head + rule +
                  " And ((C.CLIENTNO Like '%a''b%')  Or (C.CLIENTNAME Like '%a''b%')  Or (C.CABBR Like '%a''b%')  Or "
                  "(C.CONTACTPHONE Like '%a''b%')  Or (C.CLIENTQQ Like '%a''b%')  Or (C.CLIENTPYM Like '%A''B%')) " +
                  tail);
    const struct {
        int mode;
        const char *term;
    } views[] = {{11, " And C.CLIENTNAME Like "}, {12, " And C.CLIENTNO Like "}, {13, " And C.CABBR Like "},
                 {14, " And C.LINKMAN Like "},    {15, " And C.CONTACTPHONE Like "}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.mode);
        EXPECT_EQ(TFrmFindClientInfo::SearchStatement(v.mode, QStringLiteral("x"), rule), head + v.term + "'%x%'" + tail)
            << "duplicate views see every customer";
        EXPECT_EQ(TFrmFindClientInfo::SearchStatement(v.mode, QString(), rule), head + v.term + "'%%'" + tail);
    }
    EXPECT_EQ(TFrmFindClientInfo::SearchStatement(7, QStringLiteral("x"), rule), head + tail);
}

struct PickerWorld : customerworld::CustomerWorld {
    // Picks in the mode; a shown dialog is answered by choosing its second row (or cancelled).
    TClientData pick(int mode, const QString &text, bool *shown = nullptr, bool choose = true)
    {
        TClientData client;
        client.CLIENTID = 12345;
        int windows = 0;
        ModalDriver<TFrmFindClientInfo> driver([&](TFrmFindClientInfo *picker) {
            ++windows;
            seenSearchBox = picker->E_PinYM->isVisible();
            seenRows = picker->dtData->rowCount();
            if (!choose) {
                picker->reject();
                return;
            }
            picker->dtData->setCurrentRow(picker->dtData->rowCount() > 1 ? 1 : 0);
            picker->btnSelectClick();
            if (picker->isVisible())
                picker->accept();
        });
        TFrmFindClientInfo::FindClient(10, 10, mode, text, client);
        if (shown)
            *shown = windows > 0;
        return client;
    }
    bool seenSearchBox = false;
    int seenRows = 0;
};

TEST(TFrmFindClientInfo, AnswersNoOneAndManyHitsWithinTheVisibleCustomers)
{
    PickerWorld w;
    customerseed::AddDepartments(w.f);
    AddClient(w.f, {.id = 1, .name = QStringLiteral("张三的甲"), .owner = 2, .dept = 5, .pym = QStringLiteral("ZSDJ")});
    AddClient(w.f, {.id = 2, .name = QStringLiteral("张三的乙"), .owner = 2, .dept = 5, .pym = QStringLiteral("ZSDY")});
    AddClient(w.f, {.id = 3, .name = QStringLiteral("别人的丙"), .owner = 1, .dept = 6, .pym = QStringLiteral("BRDB")});
    AddClient(w.f, {.id = 4, .name = QStringLiteral("授权的丁"), .owner = 1, .dept = 6, .pym = QStringLiteral("SQDD")});
    AddClient(w.f, {.id = 5, .name = QStringLiteral("公司公海"), .owner = -2, .dept = -2});
    AddClient(w.f, {.id = 6, .name = QStringLiteral("部门公海"), .owner = -2, .dept = 6});
    w.f.execOnAccount(QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (1, 4, 2)"));
    ASSERT_TRUE(w.open(2, QStringLiteral("secret")));

    bool shown = true;
    // No hit: cleared at once.
    TClientData c = w.pick(0, QStringLiteral("别人"), &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(c.CLIENTID, -1);
    // One hit, by a mnemonic typed in lower case: returned at once.
    c = w.pick(0, QStringLiteral("zsdy"), &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(c.CLIENTID, 2);
    EXPECT_EQ(c.USERNAME, QStringLiteral("张三"));
    // A granted customer is found although no right covers it.
    c = w.pick(0, QStringLiteral("授权"), &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(c.CLIENTID, 4);
    // Several hits: the dialog with the search box; the chosen one comes back, cancel clears.
    c = w.pick(0, QStringLiteral("张三"), &shown);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(w.seenSearchBox);
    EXPECT_EQ(w.seenRows, 2);
    EXPECT_EQ(c.CLIENTID, 2);
    c = w.pick(0, QStringLiteral("张三"), &shown, false);
    EXPECT_EQ(c.CLIENTID, -1);
    // The empty text of the merge lists every visible customer.
    c = w.pick(0, QString(), &shown);
    EXPECT_EQ(w.seenRows, 3);

    // A duplicate view sees every customer and shows even one hit, without the search box.
    c = w.pick(11, QStringLiteral("别人"), &shown);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w.seenSearchBox);
    EXPECT_EQ(w.seenRows, 1);
    c = w.pick(13, QStringLiteral("没有"), &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(c.CLIENTID, -1);

    // The pools' display names.
    TFrmFindClientInfo *picker = TFrmFindClientInfo::Instance();
    w.pick(11, QStringLiteral("公海"), &shown, false);
    ASSERT_EQ(picker->dtData->rowCount(), 2);
    picker->dtData->first();
    EXPECT_EQ(picker->dtData->value(QStringLiteral("USERNAME")).toString(), QStringLiteral("公海客户"));
    EXPECT_EQ(picker->dtData->value(QStringLiteral("DEPTNAME")).toString(), QStringLiteral("公海客户"));
    picker->dtData->next();
    EXPECT_EQ(picker->dtData->value(QStringLiteral("USERNAME")).toString(), QStringLiteral("公海客户"));
    EXPECT_EQ(picker->dtData->value(QStringLiteral("DEPTNAME")).toString(), QStringLiteral("技术部"));

    // Other folders reach the picker by its class name: the answer is the customer's id.
    zelkor::client::WindowRequest request;
    request.mode = 0;
    request.extra.insert(QStringLiteral("text"), QStringLiteral("ZSDJ"));
    EXPECT_EQ(zelkor::client::FormRegistry::RunModal(QStringLiteral("TFrmFindClientInfo"), nullptr, request), 1);
    EXPECT_TRUE(zelkor::client::FormRegistry::KeptAliveClasses().contains(QStringLiteral("TFRMFINDCLIENTINFO")));
}

} // namespace findclientinfo_test
