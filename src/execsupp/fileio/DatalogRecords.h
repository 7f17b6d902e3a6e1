// Reading, writing, positioning and cutting datalogs by record. A datalog
// refnum's record index is the record the next read addresses; after a
// write it is the record count.
#pragma once

#include <cstdint>
#include <vector>

#include "execsupp/fileio/DatalogFormat.h"

class DataSpace;

// The refnum block of FPReadDatalog.
struct FPDatalogBlock {
    uint32_t refnum;
    DSTM const* typeMap;
    int32_t typeIndex;
};

// One datum of a record type, default at first and freed with the object.
class DatalogDatum {
public:
    explicit DatalogDatum(TDR const& td);
    ~DatalogDatum();
    DatalogDatum(DatalogDatum const&) = delete;
    DatalogDatum& operator=(DatalogDatum const&) = delete;
    // The error of making the default datum.
    MgErr Error() const { return m_err; }
    void* get() { return m_mem.data(); }
    // Back to the default datum.
    MgErr Reset();

private:
    TDR m_td;
    std::vector<uint64_t> m_mem;
    MgErr m_err;
};

// Record `record` (below the count) into data of the type, read in the
// record form of the datalog: 4 past the count, the reader's errors.
MgErr DatalogReadRecord(Datalog const& d, int32_t record, TDR const& td, void* data);
// The datum appended as records: one when its type is the record type, one
// per element of an array, else one (nothing for an empty one). Fixed-size
// records whose bytes are not whole records are refused (1).
MgErr DatalogWriteDatum(Datalog& d, TDR const& type, void const* data);

// The record writes, seeks and counts of the byte-stream primitives for a
// refnum of a datalog type.
MgErr DatalogWriteRecords(uint32_t refnum, TDR const& type, void const* data, int64_t* positionOut);
MgErr DatalogSeek(uint32_t refnum, int32_t mode, int64_t offset, int64_t* positionOut, bool getOnly);
MgErr DatalogRecordCount(uint32_t refnum, int32_t set, int32_t* count32, int64_t* count64);

extern "C" {

MgErr FPReadDatalog(FPDatalogBlock const* block, int32_t* count, void* data, DSTM const* typeMap,
                    int32_t outputTypeIndex, int32_t countTypeIndex, int32_t flags, DataSpace* ds);
MgErr FPSetNumRecords(uint32_t refnum, DSTM const* typeMap, int32_t typeIndex, int32_t count);

}  // extern "C"
