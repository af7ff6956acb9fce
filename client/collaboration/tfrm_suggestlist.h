#pragma once
// TFrm_SuggestList: the suggestions the operator may see ("建议汇总", form
// 5007) in a tab of the main window. The server sends the suggestions that
// are not hidden and that the operator may see; the department tree, the
// search box and "已批复" narrow them locally, so typing reloads nothing.
// Besides opening the card it hides a suggestion for everybody ("删除"),
// deletes the operator's own suggestion, files a bug from the focused one
// and records the four confirmation steps of a suggestion's flow.

#include "client/framework/forms/tzkrdatalist.h"

#include <optional>

class QCheckBox;
class QLineEdit;

namespace zelkor::client {

class TFrm_SuggestList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrm_SuggestList(QWidget *parent = nullptr);

    QLineEdit *cx_PYM = nullptr;     // search by submitter or department
    QCheckBox *cxIsCheck = nullptr;  // 已批复
    QAction *dxBarLargeButton1 = nullptr;  // 流程管理, with the four steps
    QAction *dxBarButton4 = nullptr, *dxBarButton5 = nullptr, *dxBarButton2 = nullptr, *dxBarButton3 = nullptr;
    QAction *actGenBug = nullptr;  // the grid's "生成bug"

    // The server's part: not hidden and visible to the operator.
    QString ServerWhere() const;
    // The local part: department list, search text, answered or not.
    QString LocalFilter(const QString &departments) const;
    // Reloads from the server and applies the local filter.
    void QueryList(const QString &departments = QString());
    // Applies the local filter alone.
    void FilterList(const QString &departments);
    void LoadDeptTree();
    void TreeListFocusedNodeChanged(const QString &key);
    void cx_PYMPropertiesChange();
    void cxIsCheckClick();

    // 增加, 修改 and 查看详情 open the suggestion card (the base's).
    void dxBLBDeleteClick() override;
    // A click on a cell of the column with that caption ("批复", "删除").
    void CellClick(const QString &caption);
    // Step 0..3: 执行人确认, 验证人确认, 提交人确认, 领导确认.
    void ConfirmStep(int step);
    void GenerateBugClick();

protected:
    QString CreatorField() const override;
    void RunCard(const CardPresets &presets) override;
    void ReloadList() override;
    void FirstShow() override;

private:
    std::optional<int> focusedId() const;
    void ShowButtonCells();
    QString m_departments;
};

} // namespace zelkor::client
