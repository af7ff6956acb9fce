#pragma once
// TFrmFlowInfo: "单据审核环节设置", the approval flow of every approvable data
// type: how many phases it has (1 to 5), each phase's name and approvers.
// The flows, their phases and approvers are three remote tables (phases and
// approvers follow the current flow) saved together in one update. Leaving a
// flow asks to save its changes; a blank name of a phase in use keeps the
// grid on the flow. After a save the operator's own approver rows are read
// again when the window closes, so a changed flow holds at once.
// A window whose read failed shows no values and cannot save; a save that
// fails keeps every change pending, to be sent again as it was.

#include "common/tzkrform.h"

#include <array>
#include <functional>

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
    data::MemTable *dtFlowPhase = nullptr;
    data::MemTable *dtUserFlowPhase = nullptr;
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;
    QLabel *lblDataName = nullptr;
    QComboBox *cbxPhaseNum = nullptr;
    std::array<QLabel *, kPhases> lblNum{};
    std::array<QLineEdit *, kPhases> edtName{};
    std::array<QPushButton *, kPhases> btnUser{};
    std::array<QLineEdit *, kPhases> edtUser{};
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
    void enableRows();
    void phaseCountChosen();
    void flowRowChanged();
    bool phasesDiffer() const;
    // Visits the stored phases of the current flow by number (1 to the most
    // phases), name and user; true as soon as a visit answers true.
    bool anyStoredPhase(const std::function<bool(int, const QString &, const QString &)> &visit) const;
    void markFinishingPhase();
    void writePhases();
    void reopenFlows(const QVariant &locateId);

    bool m_saved = false;
    bool m_read = false;
    bool m_readMetLostConnection = false;
    bool m_scrollAttached = false;
    bool m_filling = false;
    int m_shownRow = -1;
};

} // namespace zelkor::client
