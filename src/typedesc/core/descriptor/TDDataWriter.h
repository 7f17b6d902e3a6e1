// The writer of the saved form of descriptors: a typed binary writer that
// also knows which descriptors it has written. Each written descriptor is a
// record whose index is its place in the order of writing; equal descriptors
// share one record, and references to descriptors are written as indices.
#pragma once

#include <cstdint>

#include "manager/format/BinDataWriter.h"
#include "typedesc/core/refcount/Dictionary.h"
#include "typedesc/core/descriptor/TD.h"

// Bytes of a record index, size, count or word in the saved form: 2 from 0
// to 32767, else 4.
inline int32_t TDIndexFieldSize(int32_t value) {
    return value >= 0 && value <= 0x7FFF ? 2 : 4;
}

class TDDataWriter : public BinDataWriter {
public:
    // Neither the buffer nor the endianizer is owned.
    TDDataWriter(OutputBuf* buffer, uint32_t version, Endianizer const& endianizer, uint32_t flags = 0);

    uint32_t GetVersion() const { return m_version; }
    uint32_t GetFlags() const { return m_flags; }

    // Gives the descriptor the next record index (the number registered so
    // far); *index, when given, receives the index it holds now. 1 for an
    // empty descriptor; otherwise the dictionary's result.
    MgErr RegisterTD(TDImpPtr const& td, int32_t* index = nullptr);
    // The record index of an equal descriptor registered before; -1 when none.
    int32_t FindTDIndex(TDImp const* td) const;
    // The number of registered descriptors.
    int32_t GetNumTDs() const { return m_written.Size(); }

    // A value in index width: 0 to 32767 as an int16, else as two 16-bit
    // fields, the high one with bit 15 set (bit 31 of the value itself is
    // lost). With wide the 4-byte form is used for every value.
    uint32_t WriteTDIndex(int32_t value, bool wide = false);

private:
    uint32_t m_version;
    uint32_t m_flags;
    Dictionary<TDSavedImpPtr, TDImp> m_written;
};
