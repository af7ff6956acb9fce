#pragma once
// TableRequestInfoArray: one request per dataset of a GetData call.

#include "contract/tablerequestinfo.h"

namespace zelkor::contract {

using TableRequestInfoArray = TypedArray<TableRequestInfo>;
using TableRequestInfoType = rpc::StructType<TableRequestInfo>;
using TableRequestInfoArrayType = rpc::ArrayType<"TableRequestInfoArray", TableRequestInfoType, TableRequestInfoArray>;

} // namespace zelkor::contract
