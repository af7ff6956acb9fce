// The customer picker opened from a customer box.
#include "client/framework/pickers/clientpicker.h"

#include "client/framework/data/remotehelpers.h"
#include "client/framework/registry/formregistry.h"
#include "platform/data/memtable.h"

#include <QLineEdit>

namespace zelkor::client {

// Opens the customer picker by its registered name and turns a chosen id into a name with a query
// of its own.
std::optional<int> RunClientPicker(QLineEdit *box, QWidget *owner)
{
    return RunClientPicker(box, box, owner);
}

std::optional<int> RunClientPicker(QLineEdit *box, QWidget *anchor, QWidget *owner)
{
    WindowRequest request;
    // The request carries screen coordinates, so the anchor's lower left corner is mapped: an
    // anchor 24 high at screen point (200, 100) gives left 200 and top 124.
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    request.extra = {{QStringLiteral("searchText"), box->text().trimmed()},
                     {QStringLiteral("left"), below.x()},
                     {QStringLiteral("top"), below.y()}};
    return FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmFindClientInfo"), QStringLiteral("客户信息"),
                                                   owner, request);
}

QString ClientNameOf(int clientId)
{
    data::MemTable found;
    // A failed read and an unknown id give the same empty name.
    if (!OpenTableBySQL(QStringLiteral("SELECT CLIENTNAME FROM CLIENTINFO WHERE CLIENTID = %1").arg(clientId), &found) ||
        found.isEmpty())
        return QString();
    return found.value(QStringLiteral("CLIENTNAME")).toString();
}

} // namespace zelkor::client
