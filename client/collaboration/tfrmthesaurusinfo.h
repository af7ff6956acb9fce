#pragma once
// TFrmThesaurusInfo: the card of one knowledge item ("知识宝库", form 4001):
// who may see it (the company, one department, customers), its category,
// question, key words and state, the rich-text answer with its follow-ups
// (跟帖), and a responsible person who gets a to-do at once. The number is
// given on the first save. "重新学习" removes the operator's learned mark.

#include "client/framework/data/tuserdata.h"
#include "client/framework/forms/tzkrdatainfo.h"

#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelkor::widgets {
class RichTextEditor;
}

namespace zelkor::client {

class TFrmThesaurusInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmThesaurusInfo(QWidget *parent = nullptr);

    void InitForm();

    data::MemTable *dtThesaurusInfo = nullptr;

    QComboBox *EdtVISIBLERIGHT = nullptr;
    QLineEdit *EdtTHESAURUSTYPENAME = nullptr, *EdtQUESTION = nullptr, *EDTKEYWORD = nullptr,
              *EdtDEPTNAME = nullptr;
    QPushButton *Btn_EdtTHESAURUSTYPENAME = nullptr, *Btn_EdtDEPTNAME = nullptr;
    QLabel *LblDEPTNAME = nullptr;
    QComboBox *cxDBComboBoxState = nullptr;
    QLineEdit *cxDBTextEdit2 = nullptr;  // 编号
    QLineEdit *cxDBTextEdit1 = nullptr;  // 负责人
    QPushButton *SpeedButton1 = nullptr;
    QLineEdit *EdtUSERNAME = nullptr, *EdtCREATETIME = nullptr;
    widgets::RichTextEditor *rve = nullptr;
    QCheckBox *cxCheckBox1 = nullptr;  // 重新学习
    QPushButton *cxButton1 = nullptr;  // 跟帖
    QWidget *cxExtralInfo = nullptr;
    QLineEdit *EdtEXTEXT1 = nullptr, *EdtEXTEXT2 = nullptr;

    // The responsible person picked last.
    TUserData Responsible;

    void EdtVISIBLERIGHTPropertiesEditValueChanged();
    // Names the employee responsible and writes the to-do at once.
    void SetResponsible(const TUserData &user);
    void cxButton1Click();
    // Appends a follow-up to the answer (what 跟帖 does after the prompt).
    void AppendFollowUp(const QString &text);
    void cxCheckBox1Click();

    void tbLastClick() override;
    void tbNextClick() override;

    // The items whose learned mark 重新学习 removed while this card showed them,
    // less those shown again since by a walk (read anew).
    const QSet<int> &RelearnedItems() const { return m_relearned; }

signals:
    void relearnedItemsChanged();
    // The item the card showed was saved as a new one (another user had
    // deleted it): what the list knew as from is stored as to.
    void savedAsNew(int from, int to);

protected:
    data::MemTable *MainTable() const override { return dtThesaurusInfo; }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    bool CheckModule() override;
    void BeforeSave() override;
    void RecordLoaded() override;
    void RecordSaved() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void shownAnew();

    QSet<int> m_relearned;
    int m_loadedId = 0;  // the stored item the card read last
    void showDepartmentPicker(bool on);
    // The pickers of the category, the department and the responsible person.
    std::optional<Picked> pickCategory();
    std::optional<Picked> pickDepartment();
    std::optional<Picked> pickResponsible();
    // The responsible person's pick: the to-do is written as the name is picked.
    Picked responsibleNamed(const TUserData &user);
    void refreshListIfChanged();
    bool m_loading = false;
};

} // namespace zelkor::client
