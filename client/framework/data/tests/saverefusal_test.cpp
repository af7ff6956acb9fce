// The server's refusals of a save as a window reads them: which refusal, and its words.
#include "client/framework/data/saverefusal.h"
#include "client/framework/data/failurereport.h"
#include "platform/rpc/rpcerror.h"

#include <gtest/gtest.h>

namespace saverefusal_test {

using zelkor::client::RefusalOf;
using zelkor::client::SaveRefusal;
using zelkor::client::SaveRefusalOf;
using zelkor::client::SaveRefusalText;
using zelkor::rpc::Refusal;
using zelkor::rpc::RpcError;

// Every case wraps the same server sentence around a different refusal, so a right kind or text
// can only have come from the refusal's code, its arguments and the captions passed in. The last
// case, a code unknown to the client, must give kind None and no words at all.
TEST(SaveRefusal, TheCodeDecidesAndTheWordsNameTheFieldByItsCaption)
{
    // The server's own sentence travels too; nothing here may depend on it.
    const QString serverText = QStringLiteral("any words of the server");
    // Stands in for a window that shows only these two fields; a null string tells the text
    // builder that it has no caption for the field.
    const auto caption = [](const QString &field) {
        return field == QLatin1String("CLIENTNO") ? QStringLiteral("客户编码")
             : field == QLatin1String("NOTE")     ? QStringLiteral("工作总结")
                                                  : QString();
    };
    // The two texts of a case may rest on different arguments. For "number taken" the captioned
    // text turns CLIENTNO into 客户编码 and leaves the value out, while the uncaptioned one cannot
    // name the field and quotes the value C1 instead.
    const struct {
        const char *what;
        Refusal refusal;
        SaveRefusal kind;
        const char *words;            // for a task, with the window's captions
        const char *wordsUncaptioned; // without them
    } cases[] = {
        {"deleted", {"RowDeleted", {{"dataset", "TASKINFO"}, {"change", "3"}}, {}}, SaveRefusal::RecordDeleted,
         "该任务已被他人删除，无法保存！", "该任务已被他人删除，无法保存！"},
        {"changed", {"RowChanged", {{"field", "NOTE"}}, {}}, SaveRefusal::RecordChanged,
         "该任务的「工作总结」已被他人修改，请关闭后重新打开再保存！", "该任务已被他人修改，请关闭后重新打开再保存！"},
        {"locked", {"RowLocked", {}, {}}, SaveRefusal::RecordLocked, "该记录正被他人修改，请稍后重试！",
         "该记录正被他人修改，请稍后重试！"},
        {"number taken", {"NumberTaken", {{"field", "CLIENTNO"}, {"value", "C1"}}, {}}, SaveRefusal::NumberTaken,
         "客户编码 已存在！", "编号 C1 已被其他记录使用，请更换后重新保存！"},
        {"too long", {"TextTooLong", {{"field", "NOTE"}, {"limit", "4000"}, {"length", "5001"}}, {}},
         SaveRefusal::TextTooLong, "工作总结 的长度不能超过4000个字符！", "输入的内容过长（最多4000个字符），请修改后重新保存！"},
        {"required", {"ValueRequired", {{"field", "CLIENTNO"}}, {}}, SaveRefusal::ValueRequired,
         "数据项[客户编码]不能为空，请输入！", "有必须填写的数据项为空，请输入后重新保存！"},
        {"wrong type", {"WrongType", {{"field", "NOTE"}, {"value", "5x"}}, {}}, SaveRefusal::WrongType,
         "工作总结 的值无效，请重新输入！", "输入的数据无效，请重新输入！"},
        {"fixed by its state", {"RecordFixed", {{"words", "该工作计划已进入审批流程，无法进行修改！"}}, {}},
         SaveRefusal::RecordFixed, "该工作计划已进入审批流程，无法进行修改！", "该工作计划已进入审批流程，无法进行修改！"},
        {"a code this client does not know", {"SomethingNew", {}, {}}, SaveRefusal::None, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const RpcError error(serverText, c.refusal);
        EXPECT_EQ(error.kind(), RpcError::Kind::Refused);
        // For a refusal the class name carries the code, so callers that look at className() can
        // still tell refusals apart.
        EXPECT_EQ(error.className(), c.refusal.code);
        EXPECT_EQ(error.message(), serverText) << "the server's words travel as before";
        EXPECT_EQ(SaveRefusalOf(error), c.kind);
        EXPECT_EQ(SaveRefusalText(RefusalOf(error), QStringLiteral("任务"), caption), QString::fromUtf8(c.words));
        // Without the caption argument the wording must do without any field name, and no raw name
        // such as NOTE may leak into it.
        EXPECT_EQ(SaveRefusalText(RefusalOf(error), QStringLiteral("任务")), QString::fromUtf8(c.wordsUncaptioned));
        // RefusalReason knows no window and so speaks of 记录 where the window's text says 任务.
        // Replacing the word gives the expected text; a sentence without 任务, as in the locked
        // case, stays as it is.
        if (c.kind != SaveRefusal::None)
            EXPECT_EQ(zelkor::client::RefusalReason(error), QString::fromUtf8(c.wordsUncaptioned).replace(
                                                                QStringLiteral("任务"), QStringLiteral("记录")));
    }
    // Kind 4 is no refusal, whatever its words say.
    const RpcError sentence(RpcError::Kind::ServerError, QStringLiteral("记录已被他人修改"));
    // The sentence resembles the words of RowChanged, yet without a refusal code nothing may be
    // read out of it.
    EXPECT_EQ(SaveRefusalOf(sentence), SaveRefusal::None);
}

} // namespace saverefusal_test
