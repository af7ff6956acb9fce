// Yes/no system parameters.
#include "client/framework/data/paramboolean.h"

#include "client/framework/data/tzkrparams.h"

namespace zelkor::client {

// Settles a parameter's text in a fixed order: the two words, then a number, then nothing.
// ParamBooleanValue turns nothing into no, and ReadParamBoolean feeds it the stored text.
std::optional<bool> ParseParamBoolean(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // "2" and "-1" read as yes, "0" and "0.0" as no; "yes" does not convert and gives nothing.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<bool>(number != 0) : std::nullopt;
}

bool ParamBooleanValue(const QString &text)
{
    return ParseParamBoolean(text).value_or(false);
}

bool ReadParamBoolean(TZKRParams &params, const QString &name)
{
    return ParamBooleanValue(params.GetParamStr(name));
}

QString ParamBooleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace zelkor::client
