#pragma once
// Conversions between the contract's request structures and the data
// platform's own (table requests, named parameters).

#include "contract/tablerequestinfoarray.h"
#include "platform/data/dataparameter.h"

#include <QStringList>

namespace zelkor::server {

class DataParameters
{
public:
    static data::DataParameterList fromContract(const contract::DataParameterArray &array);
    static contract::DataParameterArray toContract(const data::DataParameterList &list);
    static QList<data::TableRequest> requestsFromContract(const contract::TableRequestInfoArray &array);
    static QStringList namesFromContract(const contract::StringArray &array);
};

} // namespace zelkor::server
