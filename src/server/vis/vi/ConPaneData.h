// The connector-pane data of VI property 565: a datum of the built-in
// "ConPaneData" cluster (pattern, orientation, flags word, then per terminal
// its flags, its type in the array form of 16-bit integers and its name).
#pragma once

#include "manager/report/MgErr.h"

class TDR;
class VirtualInstrument;

inline constexpr int32_t kConPaneDataType = 112;

// 42 for a polymorphic VI's pane or one without terminals.
MgErr GetConPaneData(VirtualInstrument const* vi, void* data);
MgErr GetConPaneDataFromCPTM(TDR const& conPane, void* data);
