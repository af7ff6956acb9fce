#pragma once
// The client's one failure path. A catch that does not handle a failure
// itself hands it here with its purpose, the action in words ("保存网格列设置"):
// the purpose and the message go to the daily error log, and when the action
// was the user's a warning tells him what failed and why.
//
// Failures of the channel are the data module's first: it has logged the
// server's exceptions and switched to the disconnected state on a lost
// connection or session (whose corner notice already told the user). What
// reaches this path after that adds the purpose to the log; for the user's
// action it takes the lost connection's one road (actionguard.h,
// OfferLogInAgain): the question to log in again, never a box of the failure.
//
// The user reads Chinese only: the reason in a box is the system's own words
// (a service's refusal, a text of the client); the channel's, the platform's
// and the database engine's English stays in the log and the box says where.
//
// Helpers that answer bool for their callers report here before they answer
// false, so the reason is never lost.

#include <QString>

#include <exception>

namespace zelkor::client {

// A failure the user has been told of already, or that he chose himself (a
// refused right, a conflict he cancelled): every failure path stays silent.
class ToldFailure : public std::exception
{
public:
    const char *what() const noexcept override { return "told already"; }
};

enum class FailureAudience {
    Log,   // background work (timers, refreshes, clean-up): the log only
    User,  // an action of the user: the log and a warning
};

void ReportFailure(const QString &purpose, const std::exception &error, FailureAudience audience);
void ReportFailure(const QString &purpose, const QString &message, FailureAudience audience);
// A value the data layer refused for an editor the user typed into (the
// binder's writeRefused): the log keeps the layer's words, the user reads
// "输入的数据无效，请重新输入！".
void ReportRefusedInput(const QString &field, const QString &message);
// An action of the user that words its own failure ("删除失败，请检查后重试！"):
// the log as above, and the user the text, unless the connection was lost
// and the disconnected state told him already.
void ReportFailure(const QString &purpose, const std::exception &error, const QString &userText);

// "purpose：message", the line the log gets.
QString FailureText(const QString &purpose, const QString &message);

// The reason of a failure as the user reads it (see above).
QString UserReason(const std::exception &error);
// The reason in the system's own words when the failure has one: a service's
// refusal, or what a trigger or procedure of the account database said when it
// refused a change; empty otherwise.
QString RefusalReason(const std::exception &error);
// "message\r\nreason", or the message alone without a reason.
QString WithReason(const QString &message, const QString &reason);
// "purpose失败：reason", the warning the user gets.
QString UserFailureText(const QString &purpose, const std::exception &error);
// Whether the failure is a ToldFailure: the failure paths above stay silent for it.
bool ToldAlready(const std::exception &error);
// Whether the failure is the lost connection or session that the disconnected
// state has already told the user about.
bool FailedForLostConnection(const std::exception &error);

} // namespace zelkor::client
