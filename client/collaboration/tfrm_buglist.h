#pragma once
// TFrm_BugList: the bug tracker's list ("BUG管理", form 5008) in a tab of the
// main window: open bugs and customisation requests by type, period and quick
// search; the card openers; delete; and the four confirmation steps that move
// a bug along modifier -> tester -> submitter -> leader, each filed as a row
// of BUGFLOW and moving the bug's STATE on by one, only from its predecessor.

#include "client/framework/forms/tzkrdatalist.h"

#include <QColor>
#include <QVariant>

class QLineEdit;
class QMenu;

namespace zelkor::client {

class ListPeriod;

class TFrm_BugList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrm_BugList(QWidget *parent = nullptr);

    // One confirmation step: its menu text, required state, step text and new state.
    struct Step {
        QString caption;
        int requiredState;
        QString stepText;
        int newState;
    };
    static const Step &StepOf(int requiredState);
    // The text colour of a bug row: blue in state 3, else red when urgent (-1), else none.
    static QColor RowTextColor(const QVariant &isDanher, const QVariant &state);
    // The flow text of a state, as the list's read gives it.
    static QString StateName(int state);

    data::MemTable *dtBugList = nullptr;
    data::MemTable *dtBugFlow = nullptr;
    data::MemTable *dtTypeTree = nullptr;
    ListPeriod *period = nullptr;  // 创建时间, the last seven days at first
    QLineEdit *cxFastFind = nullptr;
    QAction *dxBarLargeButton2 = nullptr;  // 流程管理
    QMenu *FlowMenu = nullptr;
    QAction *dxBarLBProject = nullptr;     // 增加定制, in the drop-down of 增加

    QString BuildWhere() const;
    void QueryList();
    void LoadBugTypeTree();
    void TV1Change(const QString &key);

    // 增加, 修改 and 查看详情 open the bug card (the base's).
    void dxBarLBProjectClick();
    void dxBLBDeleteClick() override;
    // The steps: 修改人确认 (gate 9004), 测试确认, 提交人确认, 领导确认, and 测试确认 on the export gate 9005.
    void dxBBImpClick();
    void dxBarButton4Click();
    void dxBarButton2Click();
    void dxBarButton3Click();
    void dxBBExpClick();

protected:
    QString KeyField() const override;
    QString CreatorField() const override;
    void RunCard(const CardPresets &presets) override;
    void ReloadList() override;
    void FirstShow() override;

private:
    void buildConditions();
    void buildToolbar();
    void runStep(int requiredState);
    std::optional<int> focusedBugId() const;

    QString m_typeValue;
};

} // namespace zelkor::client
