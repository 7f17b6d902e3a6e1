/*
 * Carries records between the caller's data and a datalog file. The entry points that take a
 * refnum load the datalog's header afresh when they need it; between calls they rely on the record
 * index in the refnum's info. A single read decodes straight into the caller's datum, while a read
 * of several gathers flattened records behind a 4-byte count and unflattens them as one array. A
 * write goes the other way: the datum is flattened, split into record sizes, checked and appended.
 */
#include "execsupp/fileio/DatalogRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/core/ArraySizing.h"
#include "data/core/DefaultData.h"
#include "data/core/TDQueries.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/flatten/ZBDataReader.h"
#include "exec/dataspace/DataSpaceContext.h"
#include "execsupp/fileio/DatalogIndex.h"
#include "execsupp/fileio/DatalogInput.h"
#include "execsupp/fileio/FileIOBuffer.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileRead.h"
#include "execsupp/fileio/FileRefNums.h"
#include "execsupp/fileio/TypeMapEntry.h"

namespace {

// The records are kept in the current form: the bytes as they are from
// files of this format, else decoded and flattened again.
bool CurrentForm(Datalog const& d) { return d.recordVersion >= kDatalogVersion; }

// The flattened handle is only a carrier: its bytes are copied to the end of flat and it is
// disposed of here. A null handle is reported as lack of memory, with flat unchanged.
MgErr AppendFlattened(TDR const& td, void const* data, std::vector<uint8_t>& flat) {
    DSHandle const h = FlattenTDRToHandle(nullptr, td, data, 0, kBigEndianizer);
    if (!h)
        return mFullErr;
    flat.insert(flat.end(), *h, *h + DSGetHandleSize(h));
    DSDisposeHandle(h);
    return mgNoErr;
}

// Records from first on, each decoded by its reader from where it starts
// to the end of the window, appended in the current form.
class RecordRun {
public:
    RecordRun(Datalog const& d, std::vector<uint8_t>& flat) : m_d(d), m_flat(flat), m_scratch(d.type) {}

    // Adds to *read rather than setting it, so the caller starts it at 0. On return *stop is the
    // offset just after the last byte consumed, which lets ReadRecords check where the next leaf
    // may begin.
    MgErr Read(int64_t start, int64_t end, int32_t n, int32_t* read, int64_t* stop) {
        if (m_scratch.Error())
            return m_scratch.Error();
        DatalogInput input(m_d.fd, start, end);
        ZBDataReader reader(&input, m_d.recordVersion, m_d.context, 0, kBigEndianizer);
        // In the current form the bytes are kept as the reader consumes them; decoding is still
        // needed, since it alone tells where a variable-size record ends.
        if (CurrentForm(m_d))
            input.KeepConsumed(&m_flat);
        MgErr err = mgNoErr;
        for (int32_t k = 0; k < n && !err; ++k) {
            size_t const before = m_flat.size();
            reader.ReadData(m_d.type, m_scratch.get(), 1);
            err = reader.GetError();
            if (!err && !CurrentForm(m_d))
                err = AppendFlattened(m_d.type, m_scratch.get(), m_flat);
            // A record that fails may have left part of its bytes in flat. Cutting back keeps flat
            // to whole records, matching *read.
            if (err)
                m_flat.resize(before);
            else
                ++*read;
            m_scratch.Reset();
        }
        *stop = input.Position();
        return err;
    }

private:
    Datalog const& m_d;
    std::vector<uint8_t>& m_flat;
    DatalogDatum m_scratch;
};

// n records from first (all below the count) appended to flat in the
// current form; *read receives how many. Variable-size records are read a
// leaf at a time, from where the index puts the leaf's first record, which
// must not lie before the records already read.
MgErr ReadRecords(Datalog const& d, int32_t first, int32_t n, std::vector<uint8_t>& flat, int32_t* read) {
    *read = 0;
    RecordRun run(d, flat);
    int64_t stop = 0;
    if (!d.Variable()) {
        int64_t const start = d.dataStart + int64_t{first} * d.recordSize;
        // Counts the whole records the file really has, which may be fewer than the header says.
        // With data at 100, 8-byte records and a file of 130 bytes, record 1 starts at 108 and
        // (130 - 108) / 8 = 2 can be read; a request for 5 yields those 2 and kFPEndOfFileErr.
        int64_t const whole = start < d.fileSize ? (d.fileSize - start) / d.recordSize : 0;
        int32_t const m = whole < n ? static_cast<int32_t>(whole) : n;
        MgErr const err = run.Read(start, start + int64_t{m} * d.recordSize, m, read, &stop);
        return err ? err : m < n ? kFPEndOfFileErr : MgErr{mgNoErr};
    }
    int64_t end = d.dataStart;
    for (int32_t i = first; i < first + n;) {
        // Each round stops at a leaf boundary. For first 100 and n 200 the rounds take 28 records
        // up to 128, then 128 up to 256, then 44 up to 300.
        int64_t const leafEnd = (int64_t{i} / kDatalogNodeSlots + 1) * kDatalogNodeSlots;
        int32_t const m = static_cast<int32_t>((leafEnd < first + int64_t{n} ? leafEnd : first + int64_t{n}) - i);
        int64_t start = 0;
        if (MgErr const err = DatalogRecordOffset(d, i, &start))
            return err;
        // The end starts at dataStart and then follows the last byte read, so an index entry that
        // points into the header or back over earlier records is refused.
        if (start < end)
            return kDatalogNotDatalogErr;
        int32_t got = 0;
        // The index gives only where records start, so the window runs to the end of the file.
        // Within a leaf each record is taken to follow the one before it directly.
        MgErr const err = run.Read(start, d.fileSize, m, &got, &end);
        *read += got;
        if (err)
            return err;
        i += m;
    }
    return mgNoErr;
}

// The refnum's record index within the count: beyond it, the count and 4.
MgErr ClampedIndex(Datalog const& d, FileRefNumInfo const& info, int32_t* index) {
    *index = info.recordIndex;
    if (*index >= 0 && *index <= d.header.count)
        return mgNoErr;
    *index = *index < 0 ? 0 : d.header.count;
    // The index is usable despite this error: a read of several records goes on with it, a single
    // read stops.
    return kFPEndOfFileErr;
}

}  // namespace

// The size is rounded up to 8-byte words for alignment, plus one word so that an empty type still
// has an address. A 12-byte type gets (12 + 7) / 8 + 1 = 3 words.
DatalogDatum::DatalogDatum(TDR const& td) : m_td(td), m_mem((static_cast<size_t>(td.DataSizeCore(0)) + 7) / 8 + 1) {
    m_err = InflateDefDataTDR(m_td, m_mem.data());
}

DatalogDatum::~DatalogDatum() { DeflateDataTDR(m_td, m_mem.data()); }

MgErr DatalogDatum::Reset() { return m_td.ResetToDefaultData(m_mem.data()); }

MgErr DatalogReadRecord(Datalog const& d, int32_t record, TDR const& td, void* data) {
    if (record < 0 || record >= d.header.count)
        return kFPEndOfFileErr;
    int64_t start = 0;
    if (MgErr const err = DatalogRecordOffset(d, record, &start))
        return err;
    // A fixed-size record gets a window of just its own bytes, so decoding cannot run into the
    // next one. A variable-size record has no stored end.
    int64_t const end = d.Variable() ? d.fileSize : start + d.recordSize;
    DatalogInput input(d.fd, start, end);
    ZBDataReader reader(&input, d.recordVersion, d.context, 0, kBigEndianizer);
    reader.ReadData(td, data, 1);
    return reader.GetError();
}

MgErr DatalogWriteDatum(Datalog& d, TDR const& type, void const* data) {
    FileIOBuffer buffer;
    DSHandle const h = FlattenTDRToHandle(buffer.Handle(), type, data, 0, kBigEndianizer);
    if (!h)
        return mFullErr;
    buffer.Keep(h);
    int32_t const size = DSGetHandleSize(h);
    // A datum that flattens to no bytes leaves n at 0, and nothing is appended.
    int32_t n = size > 0 ? 1 : 0, skip = 0;
    std::vector<int32_t> sizes;
    // The type comparison comes first so that a datalog whose records are themselves arrays takes
    // a whole array as one record. Any other array is split into elements, and its flattened form
    // begins with one 4-byte size per dimension: a 2 by 3 array gives n = 6 and skip = 8.
    if (!DatalogSameType(d.type, type) && type.IsArray()) {
        int32_t const dims = ArrayNumDims(type);
        DSHandle const array = data ? *static_cast<DSHandle const*>(data) : nullptr;
        n = ArrayHandleEltCount(array, dims);
        skip = 4 * dims;
        if (n > 0 && d.Variable()) {
            TDR elt;
            ArrayEltTDOrDefault(&elt, type);
            uint8_t const* at = *array + ArrayHeaderSize(elt, dims);
            // The walk steps by the element's size in memory, while the size recorded is that of
            // its flattened form; the two can differ.
            for (int32_t i = 0; i < n; ++i, at += elt.DataSizeCore(0))
                sizes.push_back(FlatSizeTDR(elt, at, 0));
        }
    } else if (n && d.Variable()) {
        sizes.push_back(size);
    }
    if (n <= 0 || skip > size)
        return mgNoErr;
    int64_t total = 0;
    for (int32_t s : sizes)
        total += s;
    // The records must account for exactly the bytes after the dimension sizes. Three 8-byte
    // elements give 24 bytes, which do not fit 12-byte records (36), so nothing is written. The
    // sums are 64-bit so they cannot wrap.
    if (d.Variable() ? total != size - skip : int64_t{n} * d.recordSize != size - skip)
        return mgArgErr;
    return DatalogAppend(d, reinterpret_cast<uint8_t const*>(*h) + skip, d.Variable() ? sizes.data() : nullptr, n);
}

MgErr DatalogWriteRecords(uint32_t refnum, TDR const& type, void const* data, int64_t* positionOut) {
    FileRefNumUse use(refnum);
    if (!use.Live())
        return mgArgErr;
    FileRefNumInfo& info = use.Info();
    Datalog d;
    MgErr err = DatalogLoad(use.Descriptor(), nullptr, false, &d);
    int32_t const before = d.header.count;
    if (!err)
        err = DatalogWriteDatum(d, type, data);
    // Tested by count and not by error, because a failed append may have kept some batches. After
    // a failed load both counts are the same and the index stays.
    if (d.header.count != before)
        info.recordIndex = d.header.count;
    if (positionOut)
        *positionOut = info.recordIndex;
    return err;
}

// Moves the record index from the start (mode 0), the current index (mode 2) or, for the other
// valid modes, the record count. A target outside the datalog is clamped and still sought, and
// reported as kFPEndOfFileErr: with 10 records and index 4, mode 2 and offset 9 give 13, which
// becomes 10. With getOnly the file is not touched.
MgErr DatalogSeek(uint32_t refnum, int32_t mode, int64_t offset, int64_t* positionOut, bool getOnly) {
    if (!ValidPositionMode(mode))
        return mgArgErr;
    FileRefNumUse use(refnum);
    if (!use.Live())
        return mgArgErr;
    FileRefNumInfo& info = use.Info();
    if (positionOut)
        *positionOut = info.recordIndex;
    if (getOnly)
        return mgNoErr;
    Datalog d;
    if (MgErr const err = DatalogLoad(use.Descriptor(), nullptr, false, &d))
        return err;
    int64_t const base = mode == 0 ? 0 : mode == 2 ? int64_t{info.recordIndex} : int64_t{d.header.count};
    // The base and the count lie within 32 bits: an offset past that reach
    // clamps as the reach does, and the sum never wraps.
    constexpr int64_t kReach = int64_t{1} << 33;
    int64_t target = base + std::clamp(offset, -kReach, kReach);
    MgErr clamped = mgNoErr;
    if (target < 0 || target > d.header.count) {
        target = target < 0 ? 0 : d.header.count;
        clamped = kFPEndOfFileErr;
    }
    int64_t at = 0;
    // The target may equal the count, whose offset is the end of the file. The record index
    // changes only after both the lookup and the seek succeed.
    MgErr err = DatalogRecordOffset(d, static_cast<int32_t>(target), &at);
    if (!err)
        err = FMSeek64(d.fd, at, fStart);
    if (err)
        return err;
    info.recordIndex = static_cast<int32_t>(target);
    if (positionOut)
        *positionOut = target;
    return clamped;
}

// A nonzero set leaves both outputs unwritten and returns only whether the datalog loads.
// Otherwise an error gives a count of 0.
MgErr DatalogRecordCount(uint32_t refnum, int32_t set, int32_t* count32, int64_t* count64) {
    FileRefNumUse use(refnum);
    Datalog d;
    MgErr const err = use.Live() ? DatalogLoad(use.Descriptor(), nullptr, false, &d) : MgErr{mgArgErr};
    if (set)
        return err;
    int32_t const count = err ? 0 : d.header.count;
    if (count32)
        *count32 = count;
    if (count64)
        *count64 = count;
    return err;
}

extern "C" {

// A null count reads one record; -1 reads all that remain, and other values at most that many.
// With 10 records, index 7 and *count 5, the caller gets 3 records, *count 3, index 10 and
// kFPEndOfFileErr.
MgErr FPReadDatalog(FPDatalogBlock const* block, int32_t* count, void* data, DSTM const* typeMap,
                    int32_t outputTypeIndex, int32_t, int32_t flags, DataSpace* ds) {
    if (!block || (count && *count < -1))
        return mgArgErr;
    FileRefNumUse use(block->refnum);
    if (!use.Live())
        return mgArgErr;
    FileRefNumInfo& info = use.Info();
    TDR const output = TypeMapEntry(typeMap, outputTypeIndex);
    Datalog d;
    MgErr err = DatalogLoad(use.Descriptor(), ds ? DataSpaceContext(ds) : nullptr, (flags & kFPRead4xFormat) != 0, &d);
    int32_t index = 0;
    if (!err)
        err = ClampedIndex(d, info, &index);
    if (err && err != kFPEndOfFileErr) {
        if (data && !output.IsEmpty())
            output.ResetToDefaultData(data);
        return err;
    }
    if (count) {
        if (!output.IsArray() || ArrayNumDims(output) != 1)
            return mgArgErr;
        int32_t const left = d.header.count - index;
        int32_t const wanted = *count == -1 ? left : *count;
        // The first 4 bytes are kept free for the array's element count, which is known only after
        // the records have been read.
        std::vector<uint8_t> flat(4);
        int32_t read = 0;
        MgErr const got = ReadRecords(d, index, wanted < left ? wanted : left, flat, &read);
        err = got ? got : read < wanted ? kFPEndOfFileErr : err;
        kBigEndianizer.Write4ByteVal(&read, flat.data());
        MgErr decoded = mgNoErr;
        // Runs after a failed or short read too, so the whole records gathered before it still
        // reach the array.
        UnFlattenDataTDR(flat.data(), 0, output, data, static_cast<int32_t>(flat.size()), 0, d.context,
                         kBigEndianizer, &decoded);
        if (decoded)
            err = decoded;
        info.recordIndex = index + read;
        // Running out of records is the expected end when all of them were asked for.
        if (err == kFPEndOfFileErr && *count == -1)
            err = mgNoErr;
        *count = decoded ? 0 : read;
    } else {
        if (!err)
            err = DatalogReadRecord(d, index, output.IsEmpty() ? d.type : output, data);
        if (!err)
            info.recordIndex = index + 1;
    }
    // The end of the file keeps what the caller's data holds; any other error puts back the
    // default, so no half-decoded datum is left.
    if (err && err != kFPEndOfFileErr && data && !output.IsEmpty())
        output.ResetToDefaultData(data);
    return err;
}

MgErr FPSetNumRecords(uint32_t refnum, DSTM const* typeMap, int32_t typeIndex, int32_t count) {
    if (!TypeMapEntry(typeMap, typeIndex).IsDataLogRef())
        return mgArgErr;
    FileRefNumUse use(refnum);
    if (!use.Live())
        return mgArgErr;
    Datalog d;
    if (MgErr const err = DatalogLoad(use.Descriptor(), nullptr, false, &d))
        return err;
    if (count < 0 || count > d.header.count)
        return mgArgErr;
    // DatalogTruncate needs a count below the present one, so an equal count is answered here.
    // This call can shorten a datalog but not extend it.
    return count == d.header.count ? MgErr{mgNoErr} : DatalogTruncate(d, count);
}

}  // extern "C"
