// Machine aliases the host sends (kOpSendAliasInfo): i32 N, i32 the byte
// length of what follows, then N pairs of long strings, alias name and
// value, into the machine-alias provider's default alias list.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

struct RTAliasHooks {
    // The pair into the default alias list of the machine-alias provider
    // (MachineAliases::SetAlias). Without it the provider is not active and
    // the host's aliases are dropped.
    HookSlot<MgErr (*)(std::string const& name, std::string const& value)> setMachineAlias{
        "RTAliasHooks.setMachineAlias"};
};

extern RTAliasHooks gRTAliasHooks;

using RTAliasPairs = std::vector<std::pair<std::string, std::string>>;

// The tail's pairs: 0, or 1 when a count or length runs past the tail or
// its stated length (the pairs read before stay).
MgErr RTReadAliasTail(uint8_t const* tail, int32_t tailSz, RTAliasPairs* pairs);
