#pragma once
// TFrmLinkManInfo: the contact-person card "联系人信息" (form 1012, edit
// layout "1012L"). A contact is a USERINFO row of type 3 whose USERPARENT is
// the customer; the card has no table of its own and edits the contact table
// it is given (the customer list's, whose rows follow the focused customer),
// or shows a row of another table with the same columns read-only.

#include "client/framework/forms/tzkrdatainfo.h"

#include <optional>

class QAbstractItemView;
class QComboBox;

namespace zelkor::client {

class TFrmLinkManInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmLinkManInfo(data::MemTable *table, QWidget *parent = nullptr);
    ~TFrmLinkManInfo() override;

    // Creates the card over the table, prepares it for the mode and id, runs
    // it modally and frees it; the opener's grid selects one row meanwhile.
    static int Run(QWidget *owner, data::MemTable *table, int mode, int id, QAbstractItemView *grid);

    // Layout, the duty list, the mode.
    void OpenContact();
    bool SaveContact(bool showDone);

    bool SaveData(bool announce) override { return SaveContact(announce); }
    QWidget *Editor(const QString &field) const;

protected:
    data::MemTable *MainTable() const override { return m_table; }
    QString KeyField() const override { return QStringLiteral("USERID"); }
    QString Noun() const override { return QStringLiteral("联系人"); }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    QString CreatorField() const override { return QStringLiteral("CREATEUSERID"); }
    QString CreateTimeField() const override { return QStringLiteral("CREATEDATE"); }
    void RecordLoaded() override;
    void showEvent(QShowEvent *event) override;
    QString LayoutKey() const override;

private:
    void buildEditors();
    void nameEdited(const QString &field);

    data::MemTable *m_table;
    bool m_inNameChange = false;
    // Whether the name being typed fills the nickname; decided at its first key, until the name editor is left.
    std::optional<bool> m_nicknameFollowsName;
};

} // namespace zelkor::client
