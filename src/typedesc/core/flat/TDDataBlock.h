// The steps the ReadData of fixed-size data share: count flattened values are
// taken from the reader's input in one request, which the kind then converts
// one after another into the destination.
#pragma once

#include <cstdint>

#include "manager/format/BinDataReader.h"

// A byte count of flattened data that is negative or does not fit 32 bits.
inline constexpr MgErr kImplausibleDataSize = 116;

class TDDataBlock {
public:
    // Takes count values of flatSize bytes each, stored as dataSize bytes
    // each. A count whose bytes do not fit 32 bits, or a negative one, sets
    // *err to 116 and takes nothing. When the bytes are not all there the
    // input buffer sets *err (74 for memory buffers) and nothing is taken;
    // then, and when the reader already holds an error, count × dataSize
    // bytes at data are zero-filled. A null data still takes the bytes. err
    // may be null.
    TDDataBlock(BinDataReader* reader, void* data, int32_t count, int32_t* err, uint32_t flatSize,
                uint32_t dataSize);

    // The flattened bytes to convert into data; null when nothing is to be
    // stored (no values, no destination, or a failure).
    uint8_t const* Source() const { return m_source; }
    // The bytes the reader's input advanced.
    int32_t Consumed() const;

    TDDataBlock(TDDataBlock const&) = delete;
    TDDataBlock& operator=(TDDataBlock const&) = delete;

private:
    InputBuf* m_buffer = nullptr;
    uint32_t m_before = 0;
    uint8_t const* m_source = nullptr;
};
