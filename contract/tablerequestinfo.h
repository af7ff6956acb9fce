#pragma once
// TableRequestInfo: how one requested dataset is read: the WHERE text that
// replaces the dataset's {Where} macro, whether the schema comes along, the
// row limit (-1: none) and the parameters.

#include "contract/contracttypes.h"

namespace zelkor::contract {

struct TableRequestInfo {
    QString UserFilter;
    bool IncludeSchema = false;
    qint32 MaxRecords = -1;
    DataParameterArray Parameters;

    static constexpr const char *kTypeName = "TableRequestInfo";
    static auto fields()
    {
        using namespace zelkor::rpc;
        return std::tuple{field<Utf8String>("UserFilter", &TableRequestInfo::UserFilter),
                          field<Boolean>("IncludeSchema", &TableRequestInfo::IncludeSchema),
                          field<Integer>("MaxRecords", &TableRequestInfo::MaxRecords),
                          field<DataParameterArrayType>("Parameters", &TableRequestInfo::Parameters)};
    }
    bool operator==(const TableRequestInfo &) const = default;
};

} // namespace zelkor::contract
