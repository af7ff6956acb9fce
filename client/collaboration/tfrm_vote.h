#pragma once
// TFrm_Vote: the vote on one suggestion ("表决"): 赞成 (1), 反对 (2), 中立 (3).
// An operator votes once and cannot change his vote: after it only his
// button stays enabled, and the key of the vote rows refuses a second row
// also when two clients vote at the same moment.

#include "common/tzkrform.h"

class QPushButton;

namespace zelkor::client {

class TFrm_Vote : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrm_Vote(QWidget *parent = nullptr);
    ~TFrm_Vote() override;

    QPushButton *yes = nullptr;      // 赞成
    QPushButton *butNo = nullptr;    // 反对
    QPushButton *butNone = nullptr;  // 中立

    // Reads this operator's vote on the suggestion.
    void InitVote(const QString &operId, const QString &suggestionId);
    void yesClick() { vote(1); }
    void butNoClick() { vote(2); }
    void butNoneClick() { vote(3); }
    // The operator's vote, 0 for none.
    int OwnVote() const { return m_ownVote; }

private:
    void vote(int state);
    void showOwnVote();
    int m_operId = -1;
    int m_suggestionId = 0;
    int m_ownVote = 0;
};

} // namespace zelkor::client
