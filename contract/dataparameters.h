#pragma once
// Conversions between the contract's request structures and the data
// platform's own (table requests, named parameters, dataset names), for the
// server's services and the client's data source alike.

#include "contract/tablerequestinfoarray.h"
#include "platform/data/dataparameter.h"

#include <QStringList>

namespace zelkor::contract {

class DataParameters
{
public:
    static zelkor::data::DataParameterList fromContract(const DataParameterArray &array);
    static DataParameterArray toContract(const zelkor::data::DataParameterList &list);
    static QList<zelkor::data::TableRequest> requestsFromContract(const TableRequestInfoArray &array);
    static TableRequestInfoArray requestsToContract(const QList<zelkor::data::TableRequest> &requests);
    static QStringList namesFromContract(const StringArray &array);
    static StringArray namesToContract(const QStringList &names);
};

} // namespace zelkor::contract
