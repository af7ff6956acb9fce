// A logged-in client with the customer list open.
#include "customerworld.h"

#include "client/customers/customerwindows.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

namespace customerworld {

using zelkor::client::DM;

// The steps run in order: the generator is raised before the login, the shared tables are opened
// for the operator who logged in, and the windows are registered before the registry is asked for
// the list by name. Any failed step returns false and leaves list unset, so query and selectRows,
// which dereference it, need a true result first.
bool CustomerWorld::open(int operId, const QString &password)
{
    if (!f.ok())
        return false;
    // The fixture's employees were inserted with their ids: new people take ids above them.
    f.execOnAccount(QStringLiteral("EXECUTE BLOCK AS DECLARE M INTEGER; DECLARE G BIGINT; BEGIN "
                                   "SELECT MAX(USERID) FROM USERINFO INTO :M; G = GEN_ID(GEN_USERINFO, 0); "
                                   "IF (M > G) THEN G = GEN_ID(GEN_USERINFO, M - G); END"));
    if (!f.LogIn(operId, password))
        return false;
    zelkor::client::OpenSharedTables(operId);
    zelkor::client::RegisterCustomerWindows();
    list.reset(static_cast<zelkor::client::TFrmClientList *>(
        zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmClientList"))));
    if (!list)
        return false;
    // The unique_ptr owns the form; if closing also deleted it, the pointer would dangle and be
    // deleted again.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    return true;
}

void CustomerWorld::query()
{
    list->QueryClients(QString(), QString());
}

QList<int> CustomerWorld::shownIds() const
{
    return ShownCustomerIds();
}

// Ids come in the table's row order. An empty list means either a closed table or one without
// rows.
QList<int> ShownCustomerIds()
{
    QList<int> ids;
    zelkor::data::MemTable *t = DM->dtClientInfo;
    if (!t->isOpen())
        return ids;
    for (int r = 0; r < t->rowCount(); ++r)
        ids << t->value(r, t->fieldIndex(QStringLiteral("CLIENTID"))).toInt();
    return ids;
}

void CustomerWorld::selectRows(const QList<int> &rows)
{
    auto *grid = list->cxGrid1DBTableView1;
    grid->clearSelection();
    // Select adds to the selection, hence the clearing first, and Rows widens column 0 to the
    // whole row. The numbers are the grid's row positions, not customer ids.
    for (int row : rows)
        grid->selectionModel()->select(grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Queries through a table of its own, so the list's rows and position stay untouched. A failed
// query and an unknown customer both give an invalid QVariant.
QVariant CustomerWorld::stored(int clientId, const QString &column) const
{
    zelkor::data::MemTable t;
    t.setDataSource(&DM->DADataAdapter());
    if (!zelkor::client::OpenTableBySQL(QStringLiteral("SELECT %1 FROM CLIENTINFO WHERE CLIENTID = %2").arg(column).arg(clientId), &t) ||
        t.isEmpty())
        return QVariant();
    return t.value(0, 0);
}

// COUNT(*) yields a row even when nothing matches, so 0 means no match and -1 a failed query.
int CustomerWorld::storedCount(const QString &where) const
{
    zelkor::data::MemTable t;
    t.setDataSource(&DM->DADataAdapter());
    if (!zelkor::client::OpenTableBySQL(QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO WHERE %1").arg(where), &t) || t.isEmpty())
        return -1;
    return t.value(0, 0).toInt();
}

} // namespace customerworld
