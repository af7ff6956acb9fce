#pragma once
// Binding a dataset statement's parameters: each named parameter takes the
// value given under its name, else its declared default, converted to its
// declared type. GetData and the business processor (which re-reads a row
// through its dataset) bind the same way.

#include "platform/data/dataparameter.h"
#include "platform/data/schema.h"

#include "platform/db/statement.h"

#include <QStringList>
#include <QVariant>

namespace zelkor::data {

// A value as a typed parameter takes it; an empty text for a non-text type is
// NULL. Throws DataError when the value is not of the parameter's type.
QVariant typedParameterValue(const ParamDef &param, const QVariant &value);

// `order` names the statement's markers in order (StatementText::parameters).
void bindDatasetParameters(db::Statement &statement, const DatasetDef &dataset, const QStringList &order,
                           const DataParameterList &given);

} // namespace zelkor::data
