// The customer picker.
#include "client/customers/tfrmfindclientinfo.h"

#include "client/customers/clientcolumns.h"
#include "client/customers/clientlistquery.h"
#include "client/customers/clientvisibility.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "common/tzkrform.h"
#include "common/widgetplacement.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace zelkor::client {

namespace {

// Searches customers by text and hands the chosen one back through one shared dialog. FindClient
// is the way in: it sets the mode, runs the search, then answers at once or shows the dialog.
// DoSearch fills dtData from the text SearchStatement builds, and LoadSelectedClient turns the
// current row into m_client, which goes back to the caller. The mode must be set before the search
// and the show, since both read it. This pointer holds the shared dialog; the constructor sets it
// and the destructor clears it.
TFrmFindClientInfo *findClientInstance = nullptr;

// Gives an SQL fragment that ends in "Like ", so the pattern must follow directly. A mode without
// a column gives an empty string.
QString duplicateColumn(int mode)
{
    switch (mode) {
    case 11: return QStringLiteral(" And C.CLIENTNAME Like ");
    case 12: return QStringLiteral(" And C.CLIENTNO Like ");
    case 13: return QStringLiteral(" And C.CABBR Like ");
    case 14: return QStringLiteral(" And C.LINKMAN Like ");
    case 15: return QStringLiteral(" And C.CONTACTPHONE Like ");
    default: return QString();
    }
}

bool isDuplicateView(int mode)
{
    // The range must match the cases of duplicateColumn; a mode accepted here without a case there
    // would put a bare pattern into the SQL.
    return mode >= 11 && mode <= 15;
}

} // namespace

TFrmFindClientInfo::TFrmFindClientInfo(QWidget *parent) : TZKRFindForm(parent)
{
    setObjectName(QStringLiteral("TFrmFindClientInfo"));
    setTag(2001);
    FormCreate();
    setWindowTitle(QStringLiteral("查找客户信息"));
    findClientInstance = this;
    m_client.Clear();
    TreeList->setVisible(false);
    cxGrid1DBTableView1->showColumns(ClientColumns({{"CLIENTID", 50}, {"CLIENTNO", 100}, {"CLIENTNAME", 160},
                                                    {"CABBR", 90}, {"CREATEDATE", 130}, {"USERNAME", 80},
                                                    {"LINKMAN", 80}, {"CONTACTPHONE", 100}, {"CADDRESS", 150},
                                                    {"TELEPHONE", 100}, {"FAX", 100}, {"CLIENTPYM", 70}}));
}

TFrmFindClientInfo::~TFrmFindClientInfo()
{
    // An older dialog destroyed after a newer one was built must not clear the newer one's
    // pointer.
    if (findClientInstance == this)
        findClientInstance = nullptr;
}

TFrmFindClientInfo *TFrmFindClientInfo::Instance()
{
    // The result of new is not stored here because the constructor puts itself into
    // findClientInstance.
    if (!findClientInstance)
        new TFrmFindClientInfo;
    return findClientInstance;
}

void TFrmFindClientInfo::Register()
{
    FormRegistry::RegisterKeptAlive(QStringLiteral("TFrmFindClientInfo"), [] { Instance(); });
    FormRegistry::RegisterModal(QStringLiteral("TFrmFindClientInfo"), [](QWidget *, const WindowRequest &request) {
        TClientData client;
        // The openers pass the typed text as "searchText" ("text" is read too).
        const QVariant typed = request.extra.contains(QStringLiteral("searchText"))
                                   ? request.extra.value(QStringLiteral("searchText"))
                                   : request.extra.value(QStringLiteral("text"));
        // A missing "left" or "top" reads as 0. A "searchText" that is present but empty still
        // wins over "text".
        FindClient(request.extra.value(QStringLiteral("left")).toInt(), request.extra.value(QStringLiteral("top")).toInt(),
                   request.mode, typed.toString(), client);
        return client.CLIENTID;
    });
}

QString TFrmFindClientInfo::SearchStatement(int mode, const QString &text, const QString &visibilityClause)
{
    // The condition 1 > 0 is true for each row, so later parts can start with " And". The left
    // joins keep customers whose user or department has no match.
    QString sql = QStringLiteral(
        " Select C.*, Case When C.CREATEUSER = -2 Then '公海客户' Else U.USERNAME End USERNAME, Case When C.CLIENTDEPT "
        "= -2 Then '公海客户' Else D.DEPTNAME End DEPTNAME From CLIENTINFO  C  LEFT JOIN USERINFO U ON U.USERID = "
        "C.CREATEUSER  LEFT JOIN DEPTINFO D ON C.CLIENTDEPT = D.DEPTID  Where 1 > 0");
    if (mode == 0) {
        sql += visibilityClause;
        if (!text.isEmpty()) {
            const QString pattern = ClientLikePattern(text);
            // The outer parentheses keep the Or terms together. And binds tighter than Or, so
            // without them a hit on the name would get past the visibility clause. For the text
            // "ab" five columns are compared with ab and CLIENTPYM with AB.
            sql += QStringLiteral(" And ((C.CLIENTNO Like ") + pattern + QStringLiteral(") ") +
                   QStringLiteral(" Or (C.CLIENTNAME Like ") + pattern + QStringLiteral(") ") +
                   QStringLiteral(" Or (C.CABBR Like ") + pattern + QStringLiteral(") ") +
                   QStringLiteral(" Or (C.CONTACTPHONE Like ") + pattern + QStringLiteral(") ") +
                   QStringLiteral(" Or (C.CLIENTQQ Like ") + pattern + QStringLiteral(") ") +
                   QStringLiteral(" Or (C.CLIENTPYM Like ") + ClientLikePattern(text.toUpper()) + QStringLiteral(")) ");
        }
    } else if (isDuplicateView(mode)) {
        // The visibility clause is not added here, so a duplicate shows even when the operator
        // could not find it in mode 0.
        sql += duplicateColumn(mode) + ClientLikePattern(text);
    }
    return sql + QStringLiteral(" Order By C.CLIENTID ");
}

void TFrmFindClientInfo::DoSearch(const QString &text)
{
    // The picker outlives changes of the data module (a new login in the same run).
    if (DM)
        dtData->setDataSource(&DM->DADataAdapter());
    const QString visibility =
        m_mode == 0 ? BuildClientVisibilityFilter(ClientFilterShape::LeadingAndWithGrants, QString(), QStringLiteral("C."))
                          .filter
                    : QString();
    // Closing after a failed load keeps the rows of an earlier search from being taken as the
    // answer; LoadSelectedClient then leaves the customer cleared.
    if (!OpenTableBySQL(SearchStatement(m_mode, text, visibility), dtData))
        dtData->close();
    if (dtData->isOpen()) {
        // The table is reused between searches, so a local filter left on it would hide rows of
        // the new result.
        dtData->setFiltered(false);
        dtData->setFilter(QString());
    }
}

void TFrmFindClientInfo::LoadSelectedClient()
{
    m_client.Clear();
    if (!dtData->isOpen() || dtData->isEmpty())
        return;
    // With no current row the first one is taken, which in mode 0 is how a single hit is chosen
    // without the dialog.
    if (dtData->currentRow() < 0)
        dtData->first();
    m_client.LoadById(dtData->value(QStringLiteral("CLIENTID")).toInt());
}

void TFrmFindClientInfo::showEvent(QShowEvent *event)
{
    const bool search = !isDuplicateView(m_mode);
    lblFind->setVisible(search);
    E_PinYM->setVisible(search);
    btnSelect->setVisible(search);
    if (search) {
        TZKRFindForm::showEvent(event);
        return;
    }
    // The duplicate views only show the rows; the base's search-box handling does not run.
    TZKRForm::showEvent(event);
}

void TFrmFindClientInfo::FindClient(int left, int top, int mode, const QString &text, TClientData &client)
{
    TFrmFindClientInfo *picker = Instance();
    PlaceFormAt(picker, top, left);
    picker->m_mode = mode;
    int found = picker->Search(text);
    // A duplicate check shows the dialog whenever anything was found.
    if (mode != 0 && found == 1)
        found = 2;
    // In mode 0 one hit is returned without a dialog, while in mode 12 one hit was raised to 2 and
    // is shown. With no hits the caller gets a cleared customer.
    if (found < 2) {
        picker->LoadSelectedClient();
        AssignClientData(client, picker->m_client);
        return;
    }
    {
        // The text has already been searched, so listeners on the box must not react to it being
        // set.
        const QSignalBlocker quiet(picker->E_PinYM);
        picker->E_PinYM->setText(text);
    }
    if (picker->exec() == QDialog::Accepted && picker->dtData->isOpen() && !picker->dtData->isEmpty()) {
        // The row must be read before the close, since its CLIENTID comes from dtData.
        picker->LoadSelectedClient();
        picker->dtData->close();
        AssignClientData(client, picker->m_client);
        return;
    }
    // Cancelling, or accepting an empty result, wipes whatever customer the caller passed in.
    client.Clear();
}

} // namespace zelkor::client
