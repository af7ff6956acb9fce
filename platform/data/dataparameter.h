#pragma once
// A named value of a request: dataset parameters and command parameters.

#include <QList>
#include <QString>
#include <QVariant>

namespace zelkor::data {

struct DataParameter {
    QString name;
    QVariant value;
};

using DataParameterList = QList<DataParameter>;

// The request of one table of GetData.
struct TableRequest {
    QString userFilter;          // replaces {Where}
    bool includeSchema = true;   // the stream always carries its field list
    int maxRecords = -1;         // -1: no limit
    DataParameterList parameters;
};

} // namespace zelkor::data
