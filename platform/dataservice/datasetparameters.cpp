// Binding a dataset statement's parameters.
#include "platform/dataservice/datasetparameters.h"

#include "platform/data/dataerror.h"

namespace zelkor::data {

QVariant typedParameterValue(const ParamDef &param, const QVariant &value)
{
    if (!param.type)
        return value;
    bool ok = true;
    // An empty text for a non-text parameter is NULL (an empty number or date box).
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty() && !isTextType(param.type->type))
        return {};
    const QVariant v = convertToFieldType(value, param.type->type, &ok);
    if (!ok)
        throw DataError(QStringLiteral("parameter %1: \"%2\" is not a %3")
                            .arg(param.name, value.toString(), fieldTypeName(param.type->type, param.type->size)));
    return v;
}

void bindDatasetParameters(db::Statement &statement, const DatasetDef &dataset, const QStringList &order,
                           const DataParameterList &given)
{
    for (int i = 0; i < order.size(); ++i) {
        const ParamDef *def = dataset.param(order[i]);
        QVariant value = def ? def->defaultValue : QVariant();
        for (const DataParameter &p : given) {
            if (p.name.compare(order[i], Qt::CaseInsensitive) == 0)
                value = p.value;
        }
        // A condition on a field takes its value as the statement's column type reads it.
        statement.params().setValue(i, def ? typedParameterValue(*def, value) : value);
    }
}

} // namespace zelkor::data
