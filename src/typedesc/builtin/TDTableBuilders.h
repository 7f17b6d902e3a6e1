// The builders of the built-in type table, each writing the entries of its
// own section of the type data file, in the order InitTDTable runs them.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

#include "manager/report/MgErr.h"
#include "typedesc/builtin/TDNotationBuilder.h"
#include "typedesc/builtin/TDTable.h"

// The tables being written and which of their slots are.
struct TDTableTarget {
    TDR* main = nullptr;
    TDR* events = nullptr;
    std::bitset<kTDTableSize> mainWritten;
    std::bitset<kEventTDTableSize> eventsWritten;
};

// One builder: its name, which is its section's, and the table it writes.
struct TDTableBuilder {
    char const* name;
    bool events;
};

inline constexpr TDTableBuilder kTDTableBuilders[] = {
    {"InitTDTable1", false}, {"InitTDTable2", false}, {"InitTDTable3", false},
    {"InitTDTable4", false}, {"InitTDTable5", false}, {"InitEventTDTable", true},
};

// Reads the builder's section of the text and writes its entries: 0, or
// 42 after a report that names the line of a malformed entry, an unknown
// word, a #k not yet written, an entry out of the table or written twice,
// or a descriptor that cannot be built. Allocation failures throw.
MgErr RunTDTableBuilder(TDTableBuilder const& builder, std::string_view text, TDTableTarget* target,
                        TDNotationBuilder::AllocationHook const& onAllocation);
