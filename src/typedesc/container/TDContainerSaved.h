// The saved form of element references, shared by the containers: counts
// and indices in index width, element records written before the records
// that refer to them, and the flat-type cache's keys of such records.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TD.h"

// The size of a container's saved record: its own count and index fields,
// and the records of the elements the writer does not know yet, which
// sizing registers with the writer, as writing them first does.
class SavedRecordSize {
public:
    // True, with *index set, when the writer has the container already: it
    // adds nothing then.
    bool Known(TDImp const* td, TDDataWriter* writer, int32_t* index) const;
    void AddCount(int32_t n);
    // Fields of the kind's own of that many bytes.
    void AddBytes(int32_t n) { m_record += n; }
    MgErr AddElement(TDImpPtr const& elt, TDDataWriter* writer);
    // Adds the container's record, with the common part and its size words
    // widened once past 0x7FFF bytes, and the element records to *size.
    MgErr Finish(TDImp const* td, int32_t* size, TDDataWriter* writer, int32_t* index);

private:
    int32_t m_record = 0;
    int32_t m_others = 0;
};

// Writes the record of an element the writer does not know yet and
// registers it; nothing for a null or known element.
MgErr WriteElementFirst(TDImpPtr const& elt, TDDataWriter* writer);
void WriteCount(TDDataWriter* writer, int32_t n);
// The count at the reader; -1 after an error or for a count larger than the
// bytes left, each element taking at least one.
int32_t ReadCount(TDDataReader* reader);
// The element of the next index; null when it names no record.
TDImpPtr ReadElement(TDDataReader* reader);
// Rewrites the element indices of a cached record (count of them, or read
// from the count field first when count is negative) into the cache's
// descriptor keys; the bytes appended, 0 when the record cannot be keyed.
int32_t ConvertElementIndices(FlatDataCacheHelper* helper, int32_t count);
