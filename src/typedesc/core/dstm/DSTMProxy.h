// Data-space maps of the call frames of remote calls: the data-space header,
// a header cluster with one pair of words per connector, then the cluster of
// the parameters.
#pragma once

#include <cstdint>
#include <memory>

#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"

// Bit of a connector entry that gives the connector's slot in its low 5
// bits; a connector in another slot travels as a void placeholder.
inline constexpr uint16_t kProxyConnectorSlotted = 0x400;
inline constexpr uint16_t kProxyConnectorSlotMask = 0x1F;

// *out: the cluster u32, u32, u32, u32, i32, u32, u32 followed by one pair
// (u32, i32) per connector. 1 for a null out or a negative count, 2 when it
// cannot be made (*out is then empty).
MgErr MakeProxyCallerHeaderTD(TDR* out, int32_t connectors);

// The map of a call frame for the function signature: the data-space header
// block, the header cluster and the parameter cluster (flags 0x2). Null
// for a descriptor that is not a function or when a part cannot be made.
std::unique_ptr<DSTM> MakeProxyCallerDSTM(TDR const& function);
