#pragma once
// The one rule of which customers an operator may see, as a WHERE fragment
// for every window that lists customers or rows of customers. The server
// applies no visibility of its own: the desktop client is trusted with its
// account's data and its windows restrict what they show with this text.
//
// Rights: 9011 all customers (nothing is restricted); otherwise the own
// customers, with 9012 those of the own department, 9014 the company pool,
// 9013 the own department's pool, 9015 every deal-closed customer; and the
// customers their owners shared with the operator (CLIENTVISIBLERIGHT).

#include <QList>
#include <QString>

namespace zelkor::client {

enum class ClientFilterShape {
    // The customer list: the rights group (or " 1 > 0 ") and, apart, the grant list.
    List,
    // " And ((" … ")": pickers and queries, the grants joined in with " Or ".
    LeadingAndWithGrants,
    // " And (" … ")": birthday counts and lists; grants are not consulted.
    LeadingAndWithoutGrants,
};

struct ClientVisibility {
    QString filter;  // the whole text; in the list shape the rights group only
    QString grants;  // the list shape's grant list; empty otherwise and when there is none
};

// What the rule is built from.
struct ClientVisibilityInputs {
    int operId = 0;
    int deptId = 0;
    bool all = false;           // 9011
    bool department = false;    // 9012
    bool departmentPool = false;  // 9013
    bool companyPool = false;   // 9014
    bool closedDeals = false;   // 9015
    QList<int> grantedClients;  // in the order read; empty: no grant list
};

// The text of the rule for the given inputs. columnPrefix precedes the
// columns of the rights group ("" or "C."), grantPrefix the grant list's.
ClientVisibility ClientVisibilityText(const ClientVisibilityInputs &inputs, ClientFilterShape shape,
                                      const QString &columnPrefix = QString(), const QString &grantPrefix = QString());

// The rule for the logged-in operator: the rights through TOperData::HasRight
// (9011 first, the others only without it) and the grants read from the
// server (a failed read gives no grant list, without a message).
ClientVisibility BuildClientVisibilityFilter(ClientFilterShape shape, const QString &columnPrefix = QString(),
                                             const QString &grantPrefix = QString());

// The statement that reads the operator's grants.
QString ClientGrantStatement(int operId);

} // namespace zelkor::client
