#pragma once
// TFrmFlowInfo: "单据审核环节设置", the approval flow of every approvable data
// type: how many phases it has (1 to 5), each phase's name and approvers.
// The flows, their phases and approvers are three remote tables (phases and
// approvers follow the current flow) saved together in one update. Leaving a
// flow asks to save its changes; a blank name of a phase in use keeps the
// grid on the flow. A flow clicked is read as stored (its count, phases and
// approvers), and so is the flow saved. After a save the operator's own
// approver rows are read again when the window closes, so a changed flow
// holds at once.
// A window whose read failed shows no values and cannot save; a save that
// fails keeps every change pending, to be sent again as it was.

#include "client/framework/data/savecontext.h"
#include "common/tzkrform.h"

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class TFrmFlowInfo : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmFlowInfo(QWidget *parent = nullptr);

    static constexpr int kPhases = 5;

    data::MemTable *dtFlowInfo = nullptr;
    // The flow whose phases the editors show (its ID): the phases and
    // approvers follow it, not the grid's cursor, so that moving in the grid
    // reads nothing until the window has decided to leave the flow shown.
    data::MemTable *dtShownFlow = nullptr;
    data::MemTable *dtFlowPhase = nullptr;
    data::MemTable *dtUserFlowPhase = nullptr;
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;
    QLabel *lblDataName = nullptr;
    QComboBox *cbxPhaseNum = nullptr;
    std::array<QLabel *, kPhases> lblNum{};
    std::array<QLineEdit *, kPhases> edtName{};
    std::array<QPushButton *, kPhases> btnUser{};
    std::array<QLineEdit *, kPhases> edtUser{};
    // What the last 保存 (or the copy to all types) stored, beside the
    // buttons until the next change: the corner notice goes after a few
    // seconds, far from the window that stays open.
    QLabel *lblSaved = nullptr;
    QPushButton *cxButton1 = nullptr;   // 保存
    QPushButton *btnSaveAll = nullptr;  // 将当前设置应用到所有单据
    QPushButton *btnClose = nullptr;    // 取消

    // Makes sure every data type has its flow and reads the flows; false
    // (after the question or the words) when they could not be read.
    bool InitFlows();
    // The read met the lost connection and the operator logged in again: the
    // press that opens the window runs again, so this one need not show.
    bool OpensAgain() const;
    // True (after the message) when a phase in use has a blank name or a
    // phase's text is longer than its column.
    bool CheckPhaseNames();
    // 0 the save button, 1 leaving the flow (asks first), 2 before copying to all.
    bool SavePhases(int mode);
    bool Saved() const { return m_saved; }

    void cxButton1Click();
    void btnSaveAllClick();
    // The approver picker of phase n (1 to 5).
    void btnUserClick(int phase);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    enum class SaveOutcome { Saved, Discarded, Failed };

    void buildUi();
    void showUnread();
    SaveOutcome saveFlow(int mode);
    // Told (editor focused) when a phase's text does not fit its column.
    bool phaseTextTooLong(QLineEdit *editor, const QString &field, const QString &caption);
    void fillEditors();
    void showSaved(const QString &text);
    void enableRows();
    void phaseCountChosen();
    void flowRowChanged();
    bool phasesDiffer() const;
    // Visits the stored phases of the current flow by number (1 to the most
    // phases), name and user; true as soon as a visit answers true.
    bool anyStoredPhase(const std::function<bool(int, const QString &, const QString &)> &visit) const;
    void markFinishingPhase();
    void writePhases();
    // Reads the flow of the id as stored now (its count, phases and
    // approvers) and shows it; a read that fails leaves the window on the
    // flow it showed.
    void readFlow(const QVariant &id);
    // The phases and approvers of the flow now current in the grid.
    void readPhases();
    // After the conflict dialog brought the pending changes up to date: the
    // finishing mark follows the count chosen, a phase's approver rows the
    // approvers' text chosen.
    void followAnswers();
    SaveContext savingContext();

    bool m_saved = false;
    bool m_read = false;
    bool m_readMetLostConnection = false;
    bool m_scrollAttached = false;
    bool m_filling = false;
    int m_shownRow = -1;
    int m_readCount = 0;            // the shown flow's count as read
    QHash<QString, QString> m_phaseNames;  // the shown phases' names by "FLOWPHASE_<id>", for a conflict
    bool m_countChanged = false;    // the save under way changes the count
    // The operators picked per phase since the flow was read (none: not picked).
    std::array<std::optional<QList<int>>, kPhases> m_picked{};
};

} // namespace zelkor::client
