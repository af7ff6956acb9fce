#pragma once
// The columns of a grid of customers, captioned as the customer windows
// caption them (客户编码, 客户名称, 隶属员工 …): the customer list and the
// customer picker name only the fields they show, in their order, with their
// widths.

#include "platform/widgets/datagrid.h"

#include <initializer_list>

namespace zelkor::client {

struct ClientColumn {
    const char *field;
    int width;
};

QList<widgets::DataGrid::Column> ClientColumns(std::initializer_list<ClientColumn> columns);

} // namespace zelkor::client
