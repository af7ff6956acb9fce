/*
 * Holds four texts about one account and, in fields(), pairs each with the name and wire type it
 * travels under.
 */
#pragma once
// TAccountInfo: one account of the server, as the account list gives it.

#include "platform/rpc/typed.h"

namespace zelkor::contract {

struct TAccountInfo {
    QString ConnName;
    QString AccountName;
    QString DBConnType;
    QString DBVer;

    static constexpr const char *kTypeName = "TAccountInfo";
    // A member left out of this tuple would still be compared by operator==, so add new members in
    // both places.
    static auto fields()
    {
        using namespace zelkor::rpc;
        return std::tuple{field<WideString>("ConnName", &TAccountInfo::ConnName),
                          field<WideString>("AccountName", &TAccountInfo::AccountName),
                          field<WideString>("DBConnType", &TAccountInfo::DBConnType),
                          field<WideString>("DBVer", &TAccountInfo::DBVer)};
    }
    bool operator==(const TAccountInfo &) const = default;
};

} // namespace zelkor::contract
