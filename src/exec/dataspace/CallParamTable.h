// Parameter tables ("PTAB"): the connector pane a table is built from, the
// class bits and sizes of a caller's table, and the copy of a caller's
// terminal values into a callee's front-panel data objects at a subroutine
// entrance.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "typedesc/container/TDFunctionHandles.h"

// Flags of a terminal of a parameter table. Bits 0-27 are the size of the
// terminal's value (0x10000000 when it does not fit) in every table that
// holds them: a data space's own table, laid out at its initialisation with
// each terminal's default address, and a caller-side table that
// BuildCallParamTable fills. Whoever reads a data space's table adds them to
// the terminal's address: a call by reference points an unwired input
// there, a start through a linked data space reads that terminal's value
// there.
inline constexpr uint32_t kTermGoesBack = 0x80000000u;
inline constexpr uint32_t kTermComesIn = 0x40000000u;
inline constexpr uint32_t kTermFlag100 = 0x20000000u;
inline constexpr uint32_t kTermSizeMask = 0x0FFFFFFFu;
// The high bits in the table of a call by reference.
inline constexpr uint32_t kTermUnwired = 0x80000000u;     // set by the caller
inline constexpr uint32_t kTermRedirected = 0x40000000u;  // the data pointer was pointed at the default
inline constexpr uint32_t kTermNoShare = 0x20000000u;     // an output keeps its buffer from its in-place input
// Flags word of a table.
inline constexpr uint32_t kParamCopyValues = 0x08000000u;
inline constexpr uint32_t kParamCallerOnly = 0x00800000u;  // cleared in a callee's copy
inline constexpr uint32_t kParamStartedHere = 0x0000FFFFu;

// The terminals of a connector-pane function type: the type and the
// connector flags of each, and the in-place pairs among them.
class ConnectorPane {
public:
    explicit ConnectorPane(TDR const& type) : m_fn(type.GetTDImpPtr(), 1) {}

    bool IsFunction() const { return !m_fn.IsEmpty(); }
    int32_t Count() const { return m_fn.GetNumElts(); }
    uint16_t Flags(int32_t t) const { return m_fn.GetThrallEntry(static_cast<uint32_t>(t)); }
    TDR Type(int32_t t) const { return m_fn.GetEltTD(static_cast<uint32_t>(t)); }
    // The size flags of the terminal's value.
    uint32_t SizeFlags(int32_t t) const;
    // The other terminal t is paired with in place, else -1.
    int32_t OtherPartner(int32_t t) const;
    // Another terminal names t as its in-place partner.
    bool NamedAsPartner(int32_t t) const;

private:
    TDRFunction m_fn;
};

// Terminal t of a table that is not bounded by a data space.
inline ParamTableTerminal* TableTerminal(ParamTable* table, int32_t t) {
    return reinterpret_cast<ParamTableTerminal*>(reinterpret_cast<uint8_t*>(table) + offsetof(ParamTable, terminal) +
                                                 static_cast<size_t>(t) * sizeof(ParamTableTerminal));
}

// For each terminal whose flags are nonzero: 0x20000000 for connector flag
// 0x100, 0x80000000 for 0x200, else 0x80000000 when another terminal names
// it as its in-place partner and 0x40000000 when not, with the size. 1 when
// the type is not a function or there are no entries.
MgErr BuildCallParamTable(ParamTableTerminal* entries, TDR const& conPane);

// Copies, for each DCO of list 4 whose terminal (or in-place partner) the
// caller passes, the caller's value into the DCO's home value with the
// DCO's copy routine; the first error.
MgErr CopyTerminalsIn(DSHeader* callee, ParamTable* caller);
