#pragma once
// TFrm_SuggestInfo: the card of one suggestion ("建议信息", form 5007): the
// submitter's text, who may see it, its category (and re-classification),
// the state from the dictionary "建议状态" (the state "表决" opens a vote for
// good), the manager's answer and the executor's reply, the assignees (each
// gets an assignee row and a to-do at once), the vote tally and the vote
// dialog, and "生成bug", which files one bug per suggestion.
//
// Rights: 9024 maintains the state list; 9025 answers and manages.
// Actions that write rows keyed by the suggestion (assignees, a bug) save a
// new suggestion first; a suggestion deleted or hidden meanwhile is said so
// and nothing is written for it.

#include "client/framework/forms/tzkrdatainfo.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelkor::client {

class TFrm_SuggestInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrm_SuggestInfo(QWidget *parent = nullptr);

    void InitForm();

    data::MemTable *dtSuggestInfo = nullptr;

    QAction *tbGenBug = nullptr;  // 生成bug
    QLineEdit *EdtUSERNAME = nullptr, *EdtDEPTNAME = nullptr, *EdtCREATETIME = nullptr;
    QLineEdit *EdtSUGGESTTYPE = nullptr, *EdtKEYWORD = nullptr, *EdtEXTEXT8 = nullptr;
    QPushButton *Btn_EdtSUGGESTTYPE = nullptr, *Btn_EdtEXTEXT8 = nullptr;
    QPlainTextEdit *EdtQUESTION = nullptr, *EdtANSWER = nullptr, *EdtEXTEXT7 = nullptr;
    QComboBox *EdtVISIBLERIGHT = nullptr, *EdtEXTEXT1 = nullptr;
    QPushButton *BtnStateMaintain = nullptr;
    QCheckBox *cbISRETURN = nullptr;  // 重新分类
    QLineEdit *EdtReClass = nullptr;
    QPushButton *BtnReClass = nullptr;
    QLineEdit *edtBusiuser_id = nullptr;  // 转 交 给
    QPushButton *btn_edtBusiuser_id = nullptr;
    QLabel *lblVote = nullptr;        // the tally
    QPushButton *Button1 = nullptr;   // 批注
    QPushButton *btnVote = nullptr;   // 表决

    // Operators whose number, name or code holds the last item of the
    // "转 交 给" text; the one operator when exactly one matches.
    std::optional<int> FindOwnersByText() const;
    void Button1Click();
    // Files the suggestion as a bug once; true when a bug now stands for it.
    bool GenerateBug();
    void BtnStateMaintainClick();
    void EdtVISIBLERIGHTPropertiesEditValueChanged();
    void EdtEXTEXT1PropertiesChange();
    void cbISRETURNClick();

    // Whether the suggestion is still on the server and not hidden.
    static bool SuggestionExists(int id);
    // Opens the card modally for the suggestion (mode 1: a new one) over the
    // list table (may be null); a suggestion gone meanwhile gives the notice
    // "该建议已被删除或隐藏！" and no card. The card's result; 0 without a card.
    static int Open(QWidget *owner, int id, int mode, data::MemTable *list);

protected:
    data::MemTable *MainTable() const override { return dtSuggestInfo; }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    bool CheckModule() override;
    void BeforeSave() override;
    void RecordLoaded() override;

private:
    void buildUi();
    void fillStates();
    void showDepartmentPicker(bool on);
    std::optional<Picked> pickCategory(const QLineEdit *box);
    std::optional<Picked> pickDepartment();
    std::optional<Picked> pickAssignees();
    void showTally();
    // A new suggestion is checked and saved first; false stops the action.
    bool ensureSaved();
    bool m_loading = false;
};

} // namespace zelkor::client
