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

// Appends the real and complex matrix typedef paths to their lists.
MgErr FillMatrixNames();

// One builder: its name, which is its section's, the table it writes and
// what it does before its entries.
struct TDTableBuilder {
    char const* name;
    bool events;
    MgErr (*prepare)() = nullptr;
};

inline constexpr TDTableBuilder kTDTableBuilders[] = {
    {"InitTDTable1", false}, {"InitTDTable2", false}, {"InitTDTable3", false},
    {"InitTDTable4", false, FillMatrixNames}, {"InitTDTable5", false}, {"InitEventTDTable", true},
};

// Reads the builder's section of the text and writes its entries, an event
// slot's cluster led by the twelve fields of the common event record: 0, or
// 42 after a report that names the line of a malformed entry, an unknown
// word, a #k not yet written, an entry out of the table or written twice,
// an event slot that is no cluster, or a descriptor that cannot be built;
// the prepare step's error. Allocation failures throw.
MgErr RunTDTableBuilder(TDTableBuilder const& builder, std::string_view text, TDTableTarget* target,
                        TDNotationBuilder::AllocationHook const& onAllocation);
