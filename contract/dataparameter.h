#pragma once
// DataParameter: a named value of a data-service command or request.

#include "platform/rpc/typed.h"

namespace zelkor::contract {

struct DataParameter {
    QString Name;
    QVariant Value;

    static constexpr const char *kTypeName = "DataParameter";
    static auto fields()
    {
        using namespace zelkor::rpc;
        return std::tuple{field<Utf8String>("Name", &DataParameter::Name), field<Variant>("Value", &DataParameter::Value)};
    }
    bool operator==(const DataParameter &) const = default;
};

} // namespace zelkor::contract
