/*
 * Holds a login's outcome as a plain value and describes its own form on the wire. The typed layer
 * finds the structure by kTypeName and converts it through fields(), which ties each wire name and
 * type to a member.
 */
#pragma once
// TOperInfo: the result of a login: the session, the operator and the server's message.

#include "platform/rpc/typed.h"

namespace zelkor::contract {

struct TOperInfo {
    QString SessionID;
    qint32 OperID = 0;
    QString OperNo;
    QString OperName;
    QString OperPYM;
    QString OperPWD;
    qint32 IsUse = 0;
    qint32 DeptID = 0;
    QString DeptName;
    QString LogMsg;

    static constexpr const char *kTypeName = "TOperInfo";
    static auto fields()
    {
        using namespace zelkor::rpc;
        // A new member must be added here too, or it is never sent. The order counts as well: a
        // reader in strict order expects the fields as the writer listed them.
        return std::tuple{field<Utf8String>("SessionID", &TOperInfo::SessionID),
                          field<Integer>("OperID", &TOperInfo::OperID),
                          field<Utf8String>("OperNo", &TOperInfo::OperNo),
                          field<Utf8String>("OperName", &TOperInfo::OperName),
                          field<Utf8String>("OperPYM", &TOperInfo::OperPYM),
                          field<Utf8String>("OperPWD", &TOperInfo::OperPWD),
                          field<Integer>("IsUse", &TOperInfo::IsUse),
                          field<Integer>("DeptID", &TOperInfo::DeptID),
                          field<Utf8String>("DeptName", &TOperInfo::DeptName),
                          field<Utf8String>("LogMsg", &TOperInfo::LogMsg)};
    }
    bool operator==(const TOperInfo &) const = default;
};

} // namespace zelkor::contract
