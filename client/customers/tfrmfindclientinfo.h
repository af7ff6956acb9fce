#pragma once
// TFrmFindClientInfo: the one dialog through which windows choose a customer.
// In mode 0 it searches the customers the operator may see for a text in six
// columns and returns the only hit at once or shows the hits; modes 11 to 15
// are the customer card's duplicate views, which list every customer whose
// one column (name, number, short name, contact, mobile) holds the text and
// always show the dialog when anything was found.
//
// One instance lives for the whole run. Windows of other folders reach it
// through FormRegistry::RunModal("TFrmFindClientInfo") with the request's
// mode and the extras "left", "top" and "text"; the answer is the chosen
// customer's CLIENTID, or -1 when nothing was chosen.

#include "client/customers/tclientdata.h"
#include "client/framework/forms/tzkrfindform.h"

namespace zelkor::client {

class TFrmFindClientInfo : public TZKRFindForm
{
    Q_OBJECT
public:
    explicit TFrmFindClientInfo(QWidget *parent = nullptr);
    ~TFrmFindClientInfo() override;

    // The instance of the run, created when none exists.
    static TFrmFindClientInfo *Instance();
    // Registers the kept-alive picker and its registry entry.
    static void Register();

    // The one entry point: client holds the chosen customer or is cleared (CLIENTID -1).
    static void FindClient(int left, int top, int mode, const QString &text, TClientData &client);
    // The statement of a search in the mode, with the visibility clause for mode 0.
    static QString SearchStatement(int mode, const QString &text, const QString &visibilityClause);

    void DoSearch(const QString &text) override;
    void LoadSelectedClient();
    const TClientData &Client() const { return m_client; }
    int FindMode() const { return m_mode; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TClientData m_client;
    int m_mode = 0;
};

} // namespace zelkor::client
