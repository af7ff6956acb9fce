#pragma once
// The one rule of which customers an operator may see, as a WHERE fragment
// for every window that lists customers or rows of customers. The server
// applies no visibility of its own: the desktop client is trusted with its
// account's data and restricts what it shows with this text: the data
// module's customer table at every read (ClientVisibilityCondition), the
// pickers, queries and birthday counts in their own statements.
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

// The rule for the logged-in operator: his rights as the server holds them
// now (read once; 9011 first, the others only without it; a failed read
// throws) and the grants read from the server (a failed read gives no grant
// list, without a message).
ClientVisibility BuildClientVisibilityFilter(ClientFilterShape shape, const QString &columnPrefix = QString(),
                                             const QString &grantPrefix = QString());

// The rule as one condition on the rows of the CLIENTINFO dataset for the
// logged-in operator: the list shape's rights group, " Or " and the grant
// list when there is one; empty for a holder of 9011. The data module's
// customer table keeps to it at every read (the read scope of CLIENTINFO,
// client/framework/data/readscope.h), whichever window reads it.
QString ClientVisibilityCondition();

// The statement that reads the operator's grants.
QString ClientGrantStatement(int operId);

} // namespace zelkor::client
