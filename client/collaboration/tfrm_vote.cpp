// The vote dialog of suggestions.
#include "client/collaboration/tfrm_vote.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zelkor::client {

namespace {

// Only this operator's vote on this suggestion is read.
void openOwnVote(data::MemTable &votes, int suggestionId, int operId)
{
    UseRemoteSource(votes, QStringLiteral("SUGGVOTE"));
    votes.setWhere(QStringLiteral("b.SUGID = %1 And b.USERID = %2").arg(suggestionId).arg(operId));
    votes.open();
}

} // namespace

TFrm_Vote::TFrm_Vote(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("Frm_Vote"));
    setWindowTitle(QStringLiteral("表决"));
    // A small dialog: fixed frame, and Escape closes it like any dialog of the system.
    setBorderStyle(BorderStyle::Dialog);
    auto *row = new QHBoxLayout(this);
    yes = new QPushButton(QStringLiteral("赞成"), this);
    yes->setObjectName(QStringLiteral("yes"));
    butNo = new QPushButton(QStringLiteral("反对"), this);
    butNo->setObjectName(QStringLiteral("butNo"));
    butNone = new QPushButton(QStringLiteral("中立"), this);
    butNone->setObjectName(QStringLiteral("butNone"));
    row->addWidget(yes);
    row->addWidget(butNo);
    row->addWidget(butNone);
    connect(yes, &QPushButton::clicked, this, [this] { RunAction([this] { yesClick(); }); });
    connect(butNo, &QPushButton::clicked, this, [this] { RunAction([this] { butNoClick(); }); });
    connect(butNone, &QPushButton::clicked, this, [this] { RunAction([this] { butNoneClick(); }); });
    resize(300, 80);
}

TFrm_Vote::~TFrm_Vote() = default;

void TFrm_Vote::InitVote(const QString &operId, const QString &suggestionId)
{
    m_operId = operId.toInt();
    m_suggestionId = suggestionId.toInt();
    data::MemTable votes;
    openOwnVote(votes, m_suggestionId, m_operId);
    m_ownVote = votes.isEmpty() ? 0 : votes.value(QStringLiteral("VOTESTATE")).toInt();
    if (votes.isEmpty())
        m_ownVote = 0;
    else if (m_ownVote < 1 || m_ownVote > 3)
        m_ownVote = -1;  // a vote of another value: recorded, all buttons stay
    showOwnVote();
}

void TFrm_Vote::showOwnVote()
{
    if (m_ownVote <= 0)
        return;
    yes->setEnabled(m_ownVote == 1);
    butNo->setEnabled(m_ownVote == 2);
    butNone->setEnabled(m_ownVote == 3);
}

void TFrm_Vote::vote(int state)
{
    if (m_ownVote != 0)
        return;
    data::MemTable votes;
    openOwnVote(votes, m_suggestionId, m_operId);
    if (!votes.isEmpty()) {
        // Voted meanwhile (another window or client).
        m_ownVote = votes.value(QStringLiteral("VOTESTATE")).toInt();
        showOwnVote();
        ShowWarning(QStringLiteral("您已经表决过了，不能再次表决！"));
        return;
    }
    votes.insert();
    votes.setValue(QStringLiteral("SUGID"), m_suggestionId);
    votes.setValue(QStringLiteral("USERID"), m_operId);
    votes.setValue(QStringLiteral("VOTESTATE"), state);
    votes.post();
    try {
        SaveTablesIn(SaveContext(this), {&votes});
    } catch (const std::exception &error) {
        // The key refused a second row of this operator.
        votes.cancelPendingChanges();
        ReportFailure(QStringLiteral("表决"), error, FailureAudience::Log);
        data::MemTable again;
        openOwnVote(again, m_suggestionId, m_operId);
        if (again.isEmpty()) {
            ShowWarning(QStringLiteral("表决失败，请检查后重试！"));
            return;
        }
        m_ownVote = again.value(QStringLiteral("VOTESTATE")).toInt();
        showOwnVote();
        ShowWarning(QStringLiteral("您已经表决过了，不能再次表决！"));
        return;
    }
    m_ownVote = state;
    showOwnVote();
}

} // namespace zelkor::client
