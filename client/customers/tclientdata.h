#pragma once
// TClientData: one customer as the windows that need a single customer pass
// it around (the customer picker fills it, the merge command and the card's
// duplicate views read it), and the fixed vocabulary of the customer row:
// ownership and pool values, states, deal probabilities, kinds and hand-over
// kinds.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zelkor::client {

// Owner and department -2 mark the public pool: both -2 the company's pool,
// owner -2 with a real department that department's pool.
constexpr int kPoolOwner = -2;
constexpr int kPoolDept = -2;

// Kinds of CTYPE: 0 客户, 1 供货商, 2 本单位, 3 其他, 4 优质客户.
QStringList ClientKindTexts();
// The states of CLIENTSTATE in their order; the last is the deal-closed state.
QStringList ClientStateTexts();
QString ClosedClientState();  // "成交客户"
// The deal probabilities of CLIENTFINISH in their order.
QStringList ClientFinishTexts();

// The kinds of PR_HANDOVERCLIENTINFO's HANDOVERTYPE.
enum class HandoverKind { ToEmployee = 0, ToDepartmentPool = 1, ToCompanyPool = 2 };

class TClientData
{
public:
    // A new record is all zero: CLIENTID 0 is not "no customer" (-1); a user
    // lets the picker fill or clear it before reading it.
    int CLIENTID = 0;
    QString CLIENTNO, CLIENTNAME, CABBR, CLIENTPYM;
    int CTYPE = 0;
    QString REGION, CADDRESS, POSTCODE, LINKMAN, CONTACTPHONE, TELEPHONE, FAX, HOMEPAGE, EMAIL, BUSIAREA,
        CLIENTNOTE, CLIENTTYPE, ECONOMYTYPE, WORKTYPE, TRADETYPE, CLIENTSOURCE, WORKERSCOPE, REQUIREDPRODUCTS,
        YEAROFSALES, SETTLEDCURRENCY, PAYMENTTYPE, RECEIPTTYPE, DISPATCHTYPE;
    double REGISTERMONEY = 0, CREDITLIMIT = 0;
    QString ARTIFICIALPERSON, CORPORATENAME, CORPORATEADDRESS, TAXNO, BANK, ACCOUNTNO, CLIENTSTATE, ECONOMYPOWER,
        WORKAREA, TRADEDEGREE, CREDITLEVEL, DEVELOPMENT, IMPORTANCEDEGREE, EXOPTION1, EXOPTION2, EXOPTION3,
        EXOPTION4, EXTEXT1, EXTEXT2, EXTEXT3, EXTEXT4;
    double EXVALUE1 = 0, EXVALUE2 = 0, EXVALUE3 = 0, EXVALUE4 = 0;
    QDateTime EXDATE1, EXDATE2;
    QString CREATEDATE;  // "yyyy-mm-dd hh:mm:ss" as stored
    int CREATEUSER = 0;
    QString USERNAME;
    int USERDEPT = 0;
    QString DEPTNAME;
    int CLIENTDEPT = 0;
    QString CLIENTDEPTNAME;
    QDateTime HANDOVERDATE;

    // No customer: the ids -1, the kind 0, texts empty, numbers and dates 0.
    void Clear();
    // Reads the customer by id with its owner's and departments' names; a
    // failed read or an unknown id clears the record. True when loaded.
    bool LoadById(int clientId);
    // The statement LoadById reads with.
    static QString LoadStatement(int clientId);
};

// Copies every field of source into dest.
void AssignClientData(TClientData &dest, const TClientData &source);

} // namespace zelkor::client
