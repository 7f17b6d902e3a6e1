// Data-connection URLs: the buffer options a URL carries after its base, the
// actual URL the library connects to, and the rewriting of a resource name
// into a network path of this machine with its machine alias resolved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "manager/report/HookCensus.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DiagramSW;
class VirtualInstrument;
struct DiagramSWParamBlock;
struct QElement;

// The scheme of URLs made from resource names.
inline constexpr char kSWResourceScheme[] = "quillet:";
// The longest URL text the option parser reads; the rest is refused.
inline constexpr std::size_t kSWMaxURLBytes = 65536;

struct SWURLOptions {
    std::string base;  // the URL without the engine's options
    int32_t maxBytes = 0;
    int32_t maxPackets = 0;
    int32_t diag = 0;
    int32_t noBlock = -1;   // -1 unchanged, else 0 or 1
    bool buffered = false;  // "maxbytes" or "maxpackets" was present
};

// Splits the URL into its base and options: false, with out untouched, for a
// text longer than kSWMaxURLBytes. The limits are the defaults unless an
// option gives a value above 0.
bool ParseBufferOptions(char const* url, std::size_t length, SWURLOptions* out);

// The object's URL parsed: the buffer takes changed limits, a changed base
// becomes the actual URL, buffering and no-blocking follow the options.
// *changed tells whether the base changed. Under the lock.
MgErr ParseURLOptions(DiagramSW* object, bool* changed);
// The actual URL of a resource name: "quillet:" and the name rewritten
// through the block's queue element, or the name itself when that fails.
MgErr MakeActualURL(DiagramSW* object, DiagramSWParamBlock const* pb);

// The resource name as a network path of this machine, machine names
// resolved through the aliases of the VI the element runs: a new text in
// *result; 1 when the path cannot be made.
MgErr ResolveLocalURL(LStrHandle name, LStrHandle* result, QElement const* element);
// The alias address of the machine name, or the name; the lookup's error.
MgErr ResolveHostAlias(std::string const& machine, std::string* result, VirtualInstrument* vi);

// The machine-alias lookup of the call-by-reference nodes; without it every
// name is its own address.
struct SharewireURLHooks {
    HookSlot<MgErr (*)(VirtualInstrument* vi, LStrHandle name, LStrHandle* out)> resolveMachineAlias{
        "SharewireURLHooks.resolveMachineAlias"};
};

extern SharewireURLHooks gSharewireURLHooks;
