#pragma once
// The six customer query windows on the query base: customers (6001),
// contacts (6002), contact records (6003), and the analyses by
// classification (6004), by state (6005) and by contact category (6006).
// Each builds its WHERE text from the period, the customer name, the fast
// find and its tree, always within the customers the operator may see, and
// opens its procedure dataset with it; the analyses' fast find narrows the
// loaded result locally.

#include "client/framework/forms/tzkrqueryform.h"

#include <QVariant>

class QLineEdit;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TFrmCustomerQuery : public TZKRQueryForm
{
    Q_OBJECT
public:
    enum class Kind { Customers, Contacts, Records, ByClassification, ByState, ByCategory };
    explicit TFrmCustomerQuery(Kind kind, QWidget *parent = nullptr);
    ~TFrmCustomerQuery() override;

    Kind QueryKind() const { return m_kind; }
    data::MemTable *dtQuery = nullptr;
    QLineEdit *cxClientName = nullptr;  // 6001..6003
    QLineEdit *cxClientID = nullptr;    // the chosen customer's id, hidden
    QLineEdit *cxFastFind = nullptr;
    data::MemTable *dtTree = nullptr;

    void DoQuery(const QString &where) override;
    void dxBLBBrowserClick() override;
    // The text sent last as SQLWHERE (empty before the first query).
    const QString &LastWhere() const { return m_lastWhere; }
    // Selects the tree node of that key and runs what its selection runs.
    void SelectTreeNode(const QString &key);
    // The analyses: the local fast find over the loaded result (Enter in the
    // box, which keeps the focus with its text selected).
    void ApplyLocalFind();
    // The contact query: the focused contact's photo.
    void PreviewPhoto();
    void PickClient();

    // The longest WHERE text the procedures take (their SQLWHERE).
    static constexpr int kMaxWhereLength = 8000;

private:
    void buildConditions();
    // The tree's own table: key, parent, name, code and kind of each node.
    void setTreeFields(int keyWidth);
    void appendTreeNode(const QString &key, const QString &parent, const QString &name, const QString &code,
                        const QString &kind);
    // Builds the tree from its table at once and makes the root current, with no query on the way.
    void showTreeFromRoot();
    void loadKindsTree();
    void loadOfficeTree();
    void treeNodeChanged(const QString &key);
    void applyLocalFilter();
    QString fastFindCondition(const QString &text) const;

    Kind m_kind;
    QString m_treeCondition;
    QVariant m_classify, m_code;  // 6004: the quoted kind and code of the selected node
    QString m_lastWhere;
};

#define ZELKOR_CUSTOMER_QUERY(Name, KindValue)                                                                 \
    class Name : public TFrmCustomerQuery                                                                      \
    {                                                                                                          \
    public:                                                                                                    \
        explicit Name(QWidget *parent = nullptr) : TFrmCustomerQuery(Kind::KindValue, parent) {}                \
    };
ZELKOR_CUSTOMER_QUERY(TFrmQueryClientInfo, Customers)
ZELKOR_CUSTOMER_QUERY(TFrmQueryClientLinkMan, Contacts)
ZELKOR_CUSTOMER_QUERY(TFrmQueryRelationRecord, Records)
ZELKOR_CUSTOMER_QUERY(TFrmQueryClientClassify, ByClassification)
ZELKOR_CUSTOMER_QUERY(TFrmQueryClientState, ByState)
ZELKOR_CUSTOMER_QUERY(TFrmQueryClientRelation, ByCategory)
#undef ZELKOR_CUSTOMER_QUERY

void RegisterCustomerQueryWindows();

} // namespace zelkor::client
