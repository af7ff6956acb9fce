#pragma once
// TFrmClientInfo: the customer card "客户信息" (form 2001, edit layout
// "2001F"). Given the customer table (the data module's dtClientInfo for the
// customer list) it edits that table's current row, so the list shows what
// the card saved at once. Given any other table (a query's result, which
// need not carry every column) it only walks that table and reads each
// customer by key into a customer table of its own, so it shows what is stored.
//
// Besides the card pattern it keeps the pinyin code and the evaluation class
// in step with the input, marks duplicates in red when the typing pauses, opens
// the classification pickers and the duplicate views of the customer picker,
// lists the customer's follow-up records and reminders, checks a customer in
// a fixed order before saving, draws the automatic customer number, and
// pushes a customer whose state has just become 成交客户 to the outside
// business web service.

#include "client/framework/forms/tzkrdatainfo.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class TFrmClientInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmClientInfo(data::MemTable *table, QWidget *parent = nullptr);
    ~TFrmClientInfo() override;

    // The card pattern's preparation: layout, choice lists, the row.
    void OpenClient() { Initialize(); }
    // The five evaluation texts (ECONOMYPOWER, WORKAREA, TRADEDEGREE,
    // CREDITLEVEL, DEVELOPMENT) to the importance class.
    static QString EvaluationClass(const QStringList &values);
    QString ComputeEvaluation() const;

    // The checks before a save, in their order; false refuses (with the warning and the focus).
    bool ValidateClient();
    bool SaveClient(bool announce);

    void MaintainChoiceList(const QString &dictType);
    void ShowDuplicateView(int mode);
    // Asks, off the window's thread, whether another customer holds the
    // field's trimmed text, and colours the edit red (or black) when the
    // answer comes, unless the text changed meanwhile. Typing asks after a
    // pause of kDuplicateMarkPauseMs, leaving the field at once.
    void ApplyDuplicateMark(const QString &field);
    static constexpr int kDuplicateMarkPauseMs = 300;
    // A mark waits for its pause or for the server's answer.
    bool DuplicateMarksPending() const { return !m_marksDue.isEmpty() || m_marksInFlight > 0; }
    void AddLinkMan();
    void AddFollowUp();
    void ModifyFollowUp();
    void DeleteFollowUp();
    void AddReminder();

    bool CheckInput() override { return ValidateClient(); }
    bool SaveData(bool announce) override { return SaveClient(announce); }

    const QString &LoadedState() const { return m_loadedState; }
    bool AutoNumber() const { return m_autoNumber; }
    // The editor of a field ("Edt" + field), or nullptr.
    QWidget *Editor(const QString &field) const;
    QLineEdit *ClassificationEdit(const QString &kind) const;

    data::MemTable *dtFollowUp = nullptr;   // CLIENTOFFICELOG, ISREMINDER = 0
    data::MemTable *dtReminder = nullptr;   // CLIENTOFFICELOG1, ISREMINDER = 1
    widgets::DataGrid *grdFollowUp = nullptr, *grdReminder = nullptr;
    QToolButton *btnDuplicate = nullptr;
    QPushButton *btnLinkMan = nullptr;
    QPushButton *btnFollowAdd = nullptr, *btnFollowModify = nullptr, *btnFollowDelete = nullptr, *btnReminderAdd = nullptr;

protected:
    data::MemTable *MainTable() const override { return m_table; }
    QString KeyField() const override { return QStringLiteral("CLIENTID"); }
    QString Noun() const override { return QStringLiteral("客户"); }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    QString CreatorField() const override { return QStringLiteral("CREATEUSER"); }
    QString CreateTimeField() const override { return QStringLiteral("CREATEDATE"); }
    void BeforeSave() override;
    void RecordSaved() override;
    void showEvent(QShowEvent *event) override;

private:
    // The tree picker of a classification: the code is stored, its name shown.
    std::optional<Picked> pickClassification(const QString &kind);
    void buildPages();
    bool onRow() const;
    void afterRowLoaded();
    void showClassificationNames();
    void openDetailTables();
    void fieldEdited(const QString &field);
    void fillDictionaryCombo(QComboBox *combo, const QString &dictType);
    bool refuseDuplicate(const QString &field, const QString &caption);
    bool refuseOverlongText();
    void setBrowseExtras(bool browse);
    // The customer's row for the cards of its logs; nullptr while none is shown.
    const data::MemTable *clientRow() const { return onRow() ? m_table : nullptr; }

    data::MemTable *m_table;
    data::MemTable *m_linkMen = nullptr;  // LINKMAN of the shown customer, read when a contact is added
    bool m_readsByKey = false;  // m_table is the card's own, read by CLIENTID
    bool m_autoNumber = false;
    QString m_loadedState;
    bool m_inFieldChange = false;
    QTimer *m_markTimer = nullptr;
    QSet<QString> m_marksDue;               // typed into, not yet asked
    QHash<QString, quint64> m_markAsked;    // the latest question per field
    int m_marksInFlight = 0;
};

} // namespace zelkor::client
