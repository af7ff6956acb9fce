#pragma once
// TGoSeaApprovalData: one application for a delay of a customer's return to
// the public pool, read from and written through the data module's
// application table (GOSEAAPPROVALINFO with the customer's and the operators'
// names). The client writes the applicant's fields; every approval step is
// decided and stored by the server command PR_AFTERGOSEAAPPAPPLY alone.

#include "platform/data/saveloop.h"

#include <QDateTime>
#include <QString>

namespace zelkor::client {

class TDM;

class TGoSeaApprovalData
{
public:
    explicit TGoSeaApprovalData(TDM *dm);

    int ID = -1;
    int CLIENTID = -1;
    QString CLIENTNAME;
    int APPLYUSERID = -1;
    QString APPLYUSER;
    QDateTime APPLYTIME;
    QString APPLYREASONS;
    int APPLYSTATE = 1;     // 1 pending, 2 approved, 3 voided
    int CURPHASEUSERID = -1;
    QString CURPHASEUSER;
    QDateTime CURPHASEDATE;
    int CURPHASENUM = 0;
    QString CURPHASENAME;
    QString APPROVALIDEA;
    int APPLYDAYS = 0;

    void Clear();
    // Reads the application of that id; a missing one leaves the record cleared.
    // False when there is none (or it could not be read).
    bool Load(int id);
    // Runs the step Flag (1 submit, 2 approve, 3 void, 4 take back) with Text
    // on the application as this record showed it (its state and phase). Only
    // a submission stores the record first: a new application whole, a stored
    // one its days and reason. Result: "0", or "-1~" and a message.
    void Save(int flag, const QString &text, QString &result);
    // What a submission's save does with a refusal: the road of the window
    // that runs the step (ConflictRoad of its SaveContext); none: it passes on.
    data::SavePolicy SaveRoad;

private:
    // Writes the applicant's row; false with the result to show when it failed.
    bool StoreApplication(QString &result);
    TDM *m_dm;
};

} // namespace zelkor::client
