#pragma once
// The contract's arrays and the wire types of its structures and arrays.

#include "contract/dataparameter.h"
#include "contract/taccountinfo.h"
#include "contract/toperinfo.h"
#include "contract/typedarray.h"

namespace zelkor::contract {

using AccountInfoArr = TypedArray<TAccountInfo>;
using OperinfoArr = TypedArray<TOperInfo>;
using StringArray = TypedArray<QString>;
using DataParameterArray = TypedArray<DataParameter>;

using TAccountInfoType = rpc::StructType<TAccountInfo>;
using TOperInfoType = rpc::StructType<TOperInfo>;
using DataParameterType = rpc::StructType<DataParameter>;
using AccountInfoArrType = rpc::ArrayType<"AccountInfoArr", TAccountInfoType, AccountInfoArr>;
using OperinfoArrType = rpc::ArrayType<"OperinfoArr", TOperInfoType, OperinfoArr>;
using StringArrayType = rpc::ArrayType<"StringArray", rpc::Utf8String, StringArray>;
using DataParameterArrayType = rpc::ArrayType<"DataParameterArray", DataParameterType, DataParameterArray>;

} // namespace zelkor::contract
