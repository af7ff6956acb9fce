#pragma once
// TZKRParams: the account's system parameters, named text values in
// SYSPARAMINFO shared by every client of the account. Nothing is cached:
// every read asks the server. Callers make an instance, use it and drop it.
// Parameters are written by 系统参数设置 alone, through its compared writes.

#include <QString>

namespace zelkor::client {

class TZKRParams
{
public:
    // The row last loaded by LoadParam.
    QString ParamName;
    QString ParamValue;
    QString ParamNote;

    // Loads the whole row (the table's first row for an empty name); clears the fields when none.
    void LoadParam(const QString &name);
    // -1 when the parameter is missing or cannot be read. A value that is not
    // an integer throws std::invalid_argument.
    int GetParamInt(const QString &name);
    // Empty when the parameter is missing or cannot be read.
    QString GetParamStr(const QString &name);
    void Clear();
};

} // namespace zelkor::client
