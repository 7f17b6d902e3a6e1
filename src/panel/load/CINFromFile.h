// The code of a code-interface node read from a VI file: its presence
// marker 'LIsb', platform record 'PLAT' and code 'ZBSB', all named by the
// node's name. The link object holds the code; nothing of it ever runs here.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class LinkIdentity;
class LinkObj;
class LoadState;
class RFReader;

inline constexpr uint32_t kResTypeLIsb = 0x4C497362;  // 'LIsb'
inline constexpr uint32_t kResTypePLAT = 0x504C4154;  // 'PLAT'
inline constexpr uint32_t kResTypeZBSB = 0x5A425342;  // 'ZBSB'
// The string list of the alerts of code-interface nodes.
inline constexpr int32_t kCINAlertStrings = 14545;
// No code-interface node of that name in the file.
inline constexpr MgErr kNoCINErr = 24;

// The node's link object made from the file's code, its code resource's id
// in *resourceId (may be null). 24 without 'LIsb'; a missing 'PLAT' or
// 'ZBSB' is reported, alerted and gives null with the look-up's error.
LinkObj* ReadCINFromFile(MgErr* err, LinkIdentity* cin, LoadState* ls, RFReader* reader, int32_t* resourceId);
// The link object of the identity over a copy of the code bytes, completed
// under the load state; null with the error when it cannot be made.
LinkObj* MakeCINLinkObj(MgErr* err, LinkIdentity* cin, LoadState* ls, void const* data, int32_t size);
