// The server's refusals of a save as a card reads them: which refusal, and its words.
#include "client/framework/data/saverefusal.h"
#include "platform/data/dataerror.h"
#include "platform/rpc/rpcerror.h"

#include <gtest/gtest.h>

namespace saverefusal_test {

using zelkor::client::SaveRefusal;
using zelkor::client::SaveRefusalOf;
using zelkor::client::SaveRefusalText;
using zelkor::rpc::RpcError;

TEST(SaveRefusal, TheServersWordsNameTheRefusalAndTheCardsWordsFollow)
{
    // As the server sends them: the row first, then the reason.
    const QString row = QStringLiteral("TASKINFO 记录 #1（修改 TASKID=7）：");
    const struct {
        const char *what;
        QString serverText;
        SaveRefusal refusal;
        const char *words;  // for a task
    } cases[] = {
        {"deleted", row + zelkor::data::RowDeletedText(), SaveRefusal::RecordDeleted, "该任务已被他人删除，无法保存！"},
        {"changed", row + zelkor::data::RowChangedText() + QStringLiteral("：字段 TASKSUBJECT 现为 别的（读取时为 原来的）"),
         SaveRefusal::RecordChanged, "该任务已被他人修改，请关闭后重新打开再保存！"},
        {"number taken", QStringLiteral("CLIENTINFO 记录 #1（新增 CLIENTID=NULL）：客户编码 已存在！"),
         SaveRefusal::NumberTaken, "客户编码 已存在！"},
        {"another refusal", row + QStringLiteral("该工作计划已审批，不能修改！"), SaveRefusal::None, ""},
        {"the channel", QStringLiteral("connection refused"), SaveRefusal::None, ""},
    };
    for (const auto &c : cases) {
        const RpcError error(RpcError::Kind::ServerError, c.serverText);
        EXPECT_EQ(SaveRefusalOf(error), c.refusal) << c.what;
        EXPECT_EQ(SaveRefusalText(c.refusal, QStringLiteral("任务")), QString::fromUtf8(c.words)) << c.what;
    }
}

} // namespace saverefusal_test
