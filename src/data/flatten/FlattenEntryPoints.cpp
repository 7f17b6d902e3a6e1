/*
 * Turns typed data into flattened bytes and back by joining a short-lived writer or reader to a
 * memory buffer for each call. Sizing uses a writer without a buffer; the actual write then goes
 * through a second writer over exactly that many bytes, so both passes need the same datum,
 * version and byte order. The flags word picks the version through FlattenVersionFromFlags. Errors
 * collect inside the writer or reader and are fetched once the work is done, which is why results
 * are computed before an error is looked at.
 */
#include "data/flatten/FlattenEntryPoints.h"

#include <cstring>
#include <limits>

#include "data/core/ArraySizing.h"
#include "data/core/DataSize.h"
#include "data/core/DefaultData.h"
#include "data/flatten/FlattenVersion.h"
#include "data/flatten/RTTransferDataWriter.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayCounts.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/data";
constexpr MgErr kBadData = 74;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kModule, line, _rcsid_, level);
}

uint32_t Version(int32_t flags) {
    return FlattenVersionFromFlags(flags);
}

// Writes the datum through a writer of the kind over the bounded buffer;
// extra are the kind's arguments before the converter.
template <class Writer, class... Extra>
uint8_t* WriteBounded(uint8_t* out, uint32_t size, TDR const& td, void const* data, int32_t flags, MgErr* err,
                      Extra... extra) {
    // The buffer carries the bound, and its count of bytes written gives the returned position.
    // That lets a caller chain writes by passing the result back as the next out.
    StaticOutputBuf buffer(out, size);
    Writer writer(&buffer, Version(flags), static_cast<uint32_t>(flags), extra..., kBigEndianizer);
    writer.WriteData(td, data, 1);
    if (err)
        *err = writer.GetError();
    return out + buffer.GetBytesWritten();
}

}  // namespace

Endianizer const& EndianizerForByteOrder(int32_t byteOrder) {
    // Static because the function returns a reference, which has to outlive the call.
    static NativeEndianizer const native;
    switch (byteOrder) {
    case 0: return kBigEndianizer;
    case 1: return native;
    case 2: return kLittleEndianizer;
    default:
        Report(__LINE__, kDWarnInternal) << "Unknown endian input";
        return kBigEndianizer;
    }
}

int32_t FlatSizeTDR(TDR const& td, void const* data, int32_t flags) {
    // With a null buffer the writer only measures.
    ZBDataWriter writer(nullptr, Version(flags), 0, kBigEndianizer);
    return writer.FlatSize(td, data);
}

uint8_t* FlattenDataTDR(uint8_t* out, uint32_t size, TDR const& td, void const* data, int32_t flags, MgErr* err) {
    return WriteBounded<ZBDataWriter>(out, size, td, data, flags, err);
}

int32_t TransferFlatSizeTDR(TDR const& td, void const* data, int32_t flags, DataSpace* dsp) {
    RTTransferDataWriter writer(nullptr, Version(flags), static_cast<uint32_t>(flags), dsp, kBigEndianizer);
    return writer.FlatSize(td, data);
}

uint8_t* TransferFlattenDataTDR(uint8_t* out, uint32_t size, TDR const& td, void const* data, int32_t flags,
                                DataSpace* dsp, MgErr* err) {
    return WriteBounded<RTTransferDataWriter>(out, size, td, data, flags, err, dsp);
}

uint8_t* FlattenDataTDR(uint8_t* out, TDR const& td, void const* data, int32_t flags) {
    // The largest int32_t stands in for a bound, and the null err means that a writer error is not
    // passed on.
    return FlattenDataTDR(out, std::numeric_limits<int32_t>::max(), td, data, flags, nullptr);
}

extern "C" int32_t FlatSize(uint8_t const* flat, void const* data) {
    // Flags 0 select gZBVersion, so this pair for flat descriptors measures and writes the newest
    // form.
    return FlatSizeTDR(TDRFromOwnFlatTD(flat), data, 0);
}

extern "C" uint8_t* FlattenData(uint8_t* out, uint8_t const* flat, void const* data) {
    return FlattenDataTDR(out, TDRFromOwnFlatTD(flat), data, 0);
}

// Flattens behind a 4-byte count in two passes. The count is stored in the machine's own order
// whatever order governs the data after it, since it is the length word of the long string itself.
MgErr FlattenTDRToLStr(LStrHandle* var, TDR const& td, void const* data, int32_t flags, int32_t skip,
                       Endianizer const& order) {
    if (!var)
        return mgNoErr;
    ZBDataWriter writer(nullptr, Version(flags), static_cast<uint32_t>(flags), order);
    int32_t const n = writer.FlatSize(td, data);
    // The handle holds n + 4 bytes, so the limit keeps that total within int32_t. A negative size
    // from the writer ends here as well.
    if (n < 0 || n > std::numeric_limits<int32_t>::max() - 4)
        return 2;
    auto* const h = reinterpret_cast<DSHandle*>(var);
    if (MgErr err = DSSetHandleSizeOrNewHandle(h, static_cast<uint32_t>(n) + 4))
        return err;
    std::memcpy(**h, &n, sizeof n);
    StaticOutputBuf buffer(**h + 4, static_cast<uint32_t>(n));
    ZBDataWriter out(&buffer, Version(flags), static_cast<uint32_t>(flags), order);
    out.WriteData(td, data, 1);
    // Trims after the full write, as the writer cannot start in the middle of a datum. With n = 10
    // and skip = 4, kept is 6: the last 6 bytes move to the front, the count becomes 6 and the
    // handle shrinks to 10 bytes. A skip of n or more leaves count 0 and a 4-byte handle.
    if (n > 0 && skip > 0) {
        int32_t const kept = skip < n ? n - skip : 0;
        // The source and target ranges can overlap, so memcpy would not do here.
        std::memmove(**h + 4, **h + 4 + (n - kept), static_cast<size_t>(kept));
        std::memcpy(**h, &kept, sizeof kept);
        DSSetHandleSize(*h, static_cast<uint32_t>(kept) + 4);
    }
    return out.GetError();
}

// Works like FlattenTDRToLStr but without a count in front, so the length is known from the handle
// size alone. If resizing a given h fails, null is returned and h is not disposed of here.
DSHandle FlattenTDRToHandle(DSHandle h, TDR const& td, void const* data, int32_t flags, Endianizer const& order) {
    ZBDataWriter sizer(nullptr, Version(flags), static_cast<uint32_t>(flags), order);
    int32_t const n = sizer.FlatSize(td, data);
    if (n < 0)
        return nullptr;
    if (!h)
        h = DSNewHClr(static_cast<uint32_t>(n));
    else if (DSSetHandleSize(h, static_cast<uint32_t>(n)) != mgNoErr)
        return nullptr;
    if (!h)
        return nullptr;
    StaticOutputBuf buffer(*h, static_cast<uint32_t>(n));
    ZBDataWriter writer(&buffer, Version(flags), static_cast<uint32_t>(flags), order);
    writer.WriteData(td, data, 1);
    return h;
}

// Writes the dimension sizes as 4-byte words, then each chunk's elements one after another as a
// single array. Elements within a chunk lie eltSize bytes apart in memory, while out advances by
// their flattened size, which can differ from one element to the next.
uint8_t* FlattenArrayGather(uint8_t* out, uint8_t* end, TDR const& elt, int32_t dims, int32_t const* dimSizes,
                            int32_t chunks, FlattenGatherChunk const* table, MgErr* err) {
    MgErr failed = mgNoErr;
    // Evaluated anew for every element because out moves; it gives 0 rather than a wrapped
    // unsigned value when out is at or past end.
    auto room = [&] { return static_cast<uint32_t>(end > out ? end - out : 0); };
    if (dims <= 0) {
        if (err)
            *err = failed;
        return out;
    }
    int32_t const n = NArrayElts(dims, dimSizes);
    if (room() < 4u * static_cast<uint32_t>(dims)) {
        if (err)
            *err = kBadData;
        return out;
    }
    if (n < 0) {
        Report(__LINE__, kDWarn) << "FlattenArrayGather array to big?";
        chunks = 0;
    } else {
        for (int32_t i = 0; i < dims; ++i)
            SetALong(out + 4 * i, dimSizes[i]);
    }
    out += 4 * dims;
    // Kept in 64 bits so that adding up many chunk counts cannot overflow before the comparison
    // with n.
    int64_t sum = 0;
    int32_t const eltSize = elt.DataSizeCore(0);
    for (int32_t c = 0; c < chunks && !failed; ++c) {
        auto const* p = static_cast<uint8_t const*>(table[c].first);
        for (int32_t i = 0; i < table[c].count && !failed; ++i, p += eltSize)
            out = FlattenDataTDR(out, room(), elt, p, 0, &failed);
        sum += table[c].count;
    }
    // Dimensions 2 and 3 ask for 6 elements: chunks of 4 and 2 pass, chunks of 4 and 1 give
    // mgArgErr. By then the elements have been written, so out has advanced even in the failing
    // case.
    if (!failed && n >= 0 && sum != n) {
        Report(__LINE__, kDWarn) << "FlattenArrayGather expected " << n << " but wrote " << static_cast<int32_t>(sum);
        failed = mgArgErr;
    }
    if (err)
        *err = failed;
    return out;
}

namespace {

// Treats a null handle as the form of size 0. An existing handle is resized or, for 0, disposed of
// and its variable cleared so that no stale pointer remains; a null one is allocated only for a
// positive size.
MgErr SetFlatHandle(DSHandle* var, int32_t size, bool clear) {
    if (size < 0)
        return mgArgErr;
    if (*var) {
        if (size)
            return clear ? DSSetHSzClr(*var, static_cast<uint32_t>(size))
                         : DSSetHandleSize(*var, static_cast<uint32_t>(size));
        DSDisposeHandle(*var);
        *var = nullptr;
        return mgNoErr;
    }
    if (!size)
        return mgNoErr;
    *var = clear ? DSNewHClr(static_cast<uint32_t>(size)) : DSNewHandle(static_cast<uint32_t>(size));
    return *var ? mgNoErr : 2;
}

}  // namespace

MgErr SetFlatHandleSize(DSHandle* var, int32_t size) {
    return SetFlatHandle(var, size, false);
}

MgErr SetFlatHandleSizeClr(DSHandle* var, int32_t size) {
    return SetFlatHandle(var, size, true);
}

// The one read of binary flattened data the entry points make.
int32_t UnFlattenDataTDR(void const* base, int32_t offset, TDR const& td, void* data, int32_t length, int32_t flags,
                         ZBContext* context, Endianizer const& order, MgErr* err) {
    // A negative length counts as no input, as a plain cast would make it a huge unsigned bound.
    uint32_t const n = length > 0 ? static_cast<uint32_t>(length) : 0;
    // The offset is applied only to a non-null base, so a null base stays null.
    MemInputBuf input(base ? static_cast<uint8_t const*>(base) + offset : nullptr, n);
    // Of the flags, only kReadArraysVariable reaches the reader directly; the compatibility bits
    // act through the version.
    ZBDataReader reader(&input, Version(flags), context, static_cast<uint32_t>(flags) & kReadArraysVariable, order);
    reader.ReadData(td, data, 1);
    MgErr const failed = reader.GetError();
    if (err)
        *err = failed;
    // A failure returns one more than the length, so a caller that passes no err can still detect
    // it. For length 8, a result of 9 means failure.
    return failed ? length + 1 : static_cast<int32_t>(input.GetBytesRead());
}

int32_t UnFlattenDataEndianTDR(void const* base, int32_t offset, TDR const& td, void* data, int32_t length,
                               int32_t flags, ZBContext* context, int32_t byteOrder, MgErr* err) {
    int32_t const read =
        UnFlattenDataTDR(base, offset, td, data, length, flags, context, EndianizerForByteOrder(byteOrder), err);
    // A failed read can leave the datum half filled, so everything from its start to its in-memory
    // end is deflated. The test relies on the length + 1 convention of UnFlattenDataTDR.
    if (read > length && data)
        DeflateSubDataTDR(td, data, static_cast<uint8_t*>(data) + td.DataSizeCore(0));
    return read;
}
