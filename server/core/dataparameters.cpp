// Contract structures to the data platform's and back.
#include "server/core/dataparameters.h"

namespace zelkor::server {

// Copies request structures field by field between the contract's types and the data platform's,
// keeping the order of the elements; an empty array gives an empty list. requestsFromContract()
// converts the parameters nested in each request through fromContract().
data::DataParameterList DataParameters::fromContract(const contract::DataParameterArray &array)
{
    data::DataParameterList out;
    for (const contract::DataParameter &p : array)
        out.append(data::DataParameter{p.Name, p.Value});
    return out;
}

contract::DataParameterArray DataParameters::toContract(const data::DataParameterList &list)
{
    contract::DataParameterArray out;
    for (const data::DataParameter &p : list)
        out.push_back(contract::DataParameter{p.name, p.value});
    return out;
}

QList<data::TableRequest> DataParameters::requestsFromContract(const contract::TableRequestInfoArray &array)
{
    QList<data::TableRequest> out;
    // The braces fill TableRequest by position, so a change to the order of its fields must be
    // repeated here.
    for (const contract::TableRequestInfo &r : array)
        out.append(data::TableRequest{r.UserFilter, r.IncludeSchema, r.MaxRecords, fromContract(r.Parameters)});
    return out;
}

QStringList DataParameters::namesFromContract(const contract::StringArray &array)
{
    QStringList out;
    for (const QString &s : array)
        out << s;
    return out;
}

} // namespace zelkor::server
