// Contract structures to the data platform's and back.
#include "contract/dataparameters.h"

namespace zelkor::contract {

// Copies request structures element by element between the contract's arrays and the platform's
// lists, with a pair of functions for each kind. Order and duplicates are kept, nothing is checked
// or dropped, and an empty input gives an empty result. The request conversions call the parameter
// conversions for the list nested in each request.
zelkor::data::DataParameterList DataParameters::fromContract(const DataParameterArray &array)
{
    zelkor::data::DataParameterList out;
    for (const DataParameter &p : array)
        out.append(zelkor::data::DataParameter{p.Name, p.Value});
    return out;
}

DataParameterArray DataParameters::toContract(const zelkor::data::DataParameterList &list)
{
    DataParameterArray out;
    for (const zelkor::data::DataParameter &p : list)
        out.push_back(DataParameter{p.name, p.value});
    return out;
}

QList<zelkor::data::TableRequest> DataParameters::requestsFromContract(const TableRequestInfoArray &array)
{
    QList<zelkor::data::TableRequest> out;
    // The four values are passed by position: filter, schema flag, record limit, parameters.
    // Reordering the members of either structure means changing this line and its counterpart in
    // requestsToContract.
    for (const TableRequestInfo &r : array)
        out.append(zelkor::data::TableRequest{r.UserFilter, r.IncludeSchema, r.MaxRecords, fromContract(r.Parameters)});
    return out;
}

TableRequestInfoArray DataParameters::requestsToContract(const QList<zelkor::data::TableRequest> &requests)
{
    TableRequestInfoArray out;
    for (const zelkor::data::TableRequest &r : requests)
        out.push_back(TableRequestInfo{r.userFilter, r.includeSchema, r.maxRecords, toContract(r.parameters)});
    return out;
}

StringArray DataParameters::namesToContract(const QStringList &names)
{
    StringArray out;
    for (const QString &name : names)
        out.push_back(name);
    return out;
}

QStringList DataParameters::namesFromContract(const StringArray &array)
{
    QStringList out;
    for (const QString &s : array)
        out << s;
    return out;
}

} // namespace zelkor::contract
