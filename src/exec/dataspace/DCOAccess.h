// The parts of a data space that the code procedures walk: the front-panel
// data object (DCO) records with the addresses they name, the six DCO lists
// of the information record, debugging table A and the parameter table.
// Every address is checked against the data block; one that does not lie
// inside it is answered as null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DataSpace;

// Record bytes and words beyond the named fields.
inline constexpr int kDCOByteSlotCopy = 5;    // a default also goes to the slot position
inline constexpr int kDCOByteKeepSlot = 40;   // the slot is not rebound before a read
inline constexpr int kDCOByteTransfer = 41;   // transfer mode 3 instead of 0
inline constexpr int kDCOByteHeaderSize = 42; // flat arrays: header bytes
inline constexpr int kDCOByteDims = 43;       // flat arrays: dimensions
inline constexpr int kDCOWordEltSize = 36;    // flat arrays: element size
inline constexpr int kDCOWordCustomCopy = 48; // code offset of the custom copy
inline constexpr int kDCOWordToOpCode = 52;   // code offset run before a copy to the object
inline constexpr int kDCOWordFrOpCode = 56;   // code offset run after a copy from the object

// The compiled routines a record names: run before a copy to the object
// with (header, value, given address), and after a copy from it.
using DCOToOpCode = void (*)(DSHeader* ds, void* value, void* given);
using DCOFrOpCode = MgErr (*)(DSHeader* ds, void* value);

// Connector flags of a record and of connector-pane entries.
inline constexpr uint16_t kConnInPlace = 0x400;   // an in-place pair; the partner in the low 5 bits
inline constexpr uint16_t kConnPartnerMask = 0x1F;
inline constexpr uint16_t kConnFlag100 = 0x100;
inline constexpr uint16_t kConnFlag200 = 0x200;

// Bytes of a DCO's datum, the transfer record.
inline constexpr int kDatumPending = offsetof(DCOTransferRecord, pendingForPanel);
inline constexpr int kDatumUpdated = offsetof(DCOTransferRecord, spare);
inline constexpr int kDatumRemote = offsetof(DCOTransferRecord, neverCompare);  // shown on a remote-panel client
inline constexpr int32_t kDatumMinSize = sizeof(DCOTransferRecord);

// The top bit of a list element marks a conditional indicator.
inline constexpr uint32_t kListConditional = 0x80000000u;

uint8_t DCOByte(DCORecord const* record, int offset);
int32_t DCOWord(DCORecord const* record, int offset);
void SetDCOByte(DCORecord* record, int offset, uint8_t value);

// The partner terminal of an in-place record whose partner is another
// terminal, else -1.
int32_t DCOOtherPartner(DCORecord const* record);
// The record is the in-place partner of its own terminal.
bool DCOOwnPartner(DCORecord const* record);

// The code at the offset from the code base; 0 without code or offset.
uintptr_t DSCodeAt(DSHeader const* ds, int32_t offset);

// header + offset when [offset, offset + size) lies in the block past the
// header, else null.
void* DSAddress(DSHeader* ds, int64_t offset, int64_t size);

int32_t DCOCount(DSHeader* ds);
// Null for an index outside the table.
DCORecord* DCOAt(DSHeader* ds, int32_t index);
// The index of the first DCO wired to terminal t, else -1.
int32_t DCOForTerminal(DSHeader* ds, int32_t t);

// The descriptor of the value: element 1 of the datum's cluster; empty when
// the map has no such entry.
TDR DCOValueType(DSHeader* ds, DCORecord const* record);
// The datum: header + word 8.
uint8_t* DCODatum(DSHeader* ds, DCORecord const* record);
// The value at header + word 24 + word 16 (bytes).
void* DCOHome(DSHeader* ds, DCORecord const* record);
// The value at header + word 24 + 4 x word 16, where the slot points at start.
void* DCOSlotHome(DSHeader* ds, DCORecord const* record);
// The default at header + word 24.
void* DCODefault(DSHeader* ds, DCORecord const* record);
// The pointer slot at header + word 32; null when the record has none.
void** DCOSlot(DSHeader* ds, DCORecord const* record);
// The slot's value, or the home value when the record has no slot.
void* DCOSlotValue(DSHeader* ds, DCORecord const* record);

// One of the six DCO lists of the information record.
struct DCOList {
    int32_t count = 0;
    int32_t const* element = nullptr;
    // The DCO index of element i, top bit masked off.
    int32_t Index(int32_t i) const {
        return static_cast<int32_t>(static_cast<uint32_t>(element[i]) & ~kListConditional);
    }
    bool Conditional(int32_t i) const { return (static_cast<uint32_t>(element[i]) & kListConditional) != 0; }
};
// List 1 to 6; empty when its elements do not lie in the block.
DCOList DSDCOList(DSHeader* ds, int list);
// The number of conditional indicators at the start of list 4.
int32_t DSList4Conditional(DSHeader* ds);

// Entry i of debugging table A; null outside the table.
uint32_t* TableAEntry(DSHeader* ds, int64_t i);
// Byte n (0 the most significant) of a 32-bit table word.
inline uint8_t WordByte(uint32_t word, int n) {
    return static_cast<uint8_t>(word >> (8 * (3 - n)));
}

// Terminal t of the data space's parameter table; null without a table or
// when the terminal does not lie in the block.
ParamTableTerminal* ParamTerminal(DSHeader* ds, int32_t t);
inline constexpr size_t ParamTableSize(int64_t terminals) {
    return offsetof(ParamTable, terminal) + static_cast<size_t>(terminals) * sizeof(ParamTableTerminal);
}
// The flags of a terminal of the size: the size, or 0x10000000 when it
// does not fit 28 bits.
uint32_t TerminalSizeFlags(int32_t size);
