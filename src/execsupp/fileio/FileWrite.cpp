/*
 * Puts typed data on the byte stream of a refnum. The entry points turn their flags into
 * BinaryWriteArgs and look the data type up in the type map. Binary writes meet in FPBinaryWrite,
 * which holds the refnum's record, seeks, and then takes one of three routes: strings, flat arrays
 * straight from memory, or flattening for the rest. FPWriteText holds the record itself and writes
 * without a seek, and datalog refnums branch off to DatalogWriteRecords. The byte-stream routes
 * all end in WriteBytes, and an error part way leaves the bytes already written in the file.
 */
#include "execsupp/fileio/FileWrite.h"

#include <cstring>
#include <vector>

#include "data/core/ArraySizing.h"
#include "data/core/TDQueries.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/flatten/ZBDataWriter.h"
#include "execsupp/fileio/DatalogRecords.h"
#include "execsupp/fileio/FileByteOrder.h"
#include "execsupp/fileio/FileIOBuffer.h"
#include "execsupp/fileio/FileOpen.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileRefNums.h"
#include "execsupp/fileio/LineEnds.h"
#include "execsupp/fileio/PathOrRefNum.h"
#include "execsupp/fileio/TypeMapEntry.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

// The count is 64-bit because an array's element count times its element size can pass the int32
// range. A count of 0 succeeds without touching the pointer, so empty data may come with null
// bytes.
MgErr WriteBytes(File fd, void const* bytes, int64_t count) {
    uint8_t const* at = static_cast<uint8_t const*>(bytes);
    // The file manager moves at most an int32 count at once.
    while (count > 0) {
        // A count of 0xA0000000, for example, goes out as 0x40000000, 0x40000000 and 0x20000000.
        int32_t const chunk = count > 0x40000000 ? 0x40000000 : static_cast<int32_t>(count);
        if (MgErr const err = FMWrite(fd, chunk, nullptr, at))
            return err;
        at += chunk;
        count -= chunk;
    }
    return mgNoErr;
}

MgErr WriteSize(File fd, int32_t size, Endianizer const& order) {
    uint8_t bytes[4];
    order.Write4ByteVal(&size, bytes);
    return WriteBytes(fd, bytes, 4);
}

// A string from memory, its length first with the prepend flag; line ends
// converted first when asked.
MgErr WriteString(File fd, LStrHandle s, BinaryWriteArgs const& args) {
    // The buffer is only reached for a length above 0, so a null or empty handle is not
    // dereferenced here.
    int32_t n = LHStrLen(s);
    uint8_t const* bytes = n ? LStrBuf(*s) : nullptr;
    std::vector<uint8_t> converted;
    if (args.convertEOL && n) {
        // ConvertLineEnds works in place, so it gets a copy and the caller's string stays as it
        // was. It returns the new length, which is why the size can only be written after this
        // step: it must count the converted bytes.
        converted.assign(bytes, bytes + n);
        n = ConvertLineEnds(converted.data(), n);
        bytes = converted.data();
    }
    if (args.prepend)
        if (MgErr const err = WriteSize(fd, n, *args.order))
            return err;
    return WriteBytes(fd, bytes, n);
}

// An array of flat elements whose memory already is the file's form.
bool WritableFromMemory(TDR const& td, Endianizer const& order) {
    // Swapped data has to go through flattening, since the bytes in memory are in the wrong order
    // for the file. Boolean elements are sent that way too, whatever the order.
    if (!td.IsArray() || order.IsSwapping())
        return false;
    TDR elt;
    ArrayEltTDOrDefault(&elt, td);
    return IsFlatEltType(elt) && !elt.IsBool();
}

MgErr WriteArrayFromMemory(File fd, TDR const& td, DSHandle h, BinaryWriteArgs const& args) {
    TDR elt;
    ArrayEltTDOrDefault(&elt, td);
    int32_t const dims = ArrayNumDims(td);
    // The sizes are the int32s at the start of the array's handle, one per dimension. A null
    // handle still gets its sizes, all 0, so an empty 2-D array is written as 8 zero bytes.
    if (args.prepend)
        for (int32_t d = 0; d < dims; ++d)
            if (MgErr const err = WriteSize(fd, h ? reinterpret_cast<int32_t const*>(*h)[d] : 0, *args.order))
                return err;
    if (!h)
        return mgNoErr;
    // For a 3 by 4 array of 8-byte elements the data is 12 * 8 = 96 bytes, taken from behind the
    // header. The product is formed in 64 bits.
    int64_t const count = ArrayHandleEltCount(h, dims);
    return WriteBytes(fd, *h + ArrayHeaderSize(elt, dims), count * elt.DataSizeCore(0));
}

// Everything else: flattened by type, the outermost sizes of a top-level
// array cut off without the prepend flag.
MgErr WriteFlattened(File fd, TDR const& td, void const* data, BinaryWriteArgs const& args) {
    FileIOBuffer buffer;
    // Flattening may hand back a handle or null, and null is reported as out of memory. From here
    // on only the returned handle is used.
    DSHandle const h = FlattenTDRToHandle(buffer.Handle(), td, data, args.flattenFlags, *args.order);
    if (!h)
        return mFullErr;
    buffer.Keep(h);
    int32_t const size = DSGetHandleSize(h);
    int32_t skip = 0;
    // The flattened form of an array starts with one int32 per dimension. A 3 by 4 array of int16
    // flattens to 8 + 24 bytes, and without the flag only the last 24 are written. Sizes deeper
    // inside the data stay, as the reader needs them to find the element bounds.
    if (!args.prepend && td.IsArray())
        skip = 4 * ArrayNumDims(td);
    // Keeps the count passed to WriteBytes from going negative.
    if (skip > size)
        skip = size;
    return WriteBytes(fd, *h + skip, size - skip);
}

}  // namespace

MgErr FPBinaryWrite(uint32_t refnum, TDR const& td, void const* data, BinaryWriteArgs const& args) {
    // The record stays locked from the seek to the final position query, so another user of the
    // refnum cannot move the position in between.
    FileRefNumUse use(refnum);
    if (!use.Live())
        return mgArgErr;
    File const fd = use.Descriptor();
    if (MgErr const err = SeekFrom(fd, args.mode, args.offset))
        return err;
    MgErr err = mgNoErr;
    // For strings and arrays the data points to a handle. Null data becomes a null handle and is
    // written like an empty string or array.
    if (td.IsStringOnly())
        err = WriteString(fd, data ? *static_cast<LStrHandle const*>(data) : nullptr, args);
    else if (WritableFromMemory(td, *args.order))
        err = WriteArrayFromMemory(fd, td, data ? *static_cast<DSHandle const*>(data) : nullptr, args);
    else
        err = WriteFlattened(fd, td, data, args);
    // The position is only stored after a complete write. On an error *positionOut keeps its old
    // value.
    if (!err && args.positionOut)
        err = FMTell64(fd, args.positionOut);
    return err;
}

extern "C" {

MgErr FPWriteBinary(uintptr_t refnumOrPath, int32_t pathFlag, void const* data, DSTM const* typeMap,
                    int32_t typeIndex, uint32_t* refnumOut, int32_t flags, int32_t byteOrder) {
    BinaryWriteArgs args;
    args.order = &FileByteOrder(byteOrder, "Unknown endian in FPWriteBinary, assuming big endian");
    args.prepend = (flags & kFPWritePrepend) != 0;
    args.flattenFlags = flags & kFPWrite4xFormat;
    TDR const td = TypeMapEntry(typeMap, typeIndex);
    // Must outlive the write, since it supplies the refnum. The mode and offset in args keep their
    // defaults, as this entry has no position parameters.
    PathOrRefNum file(refnumOrPath, pathFlag, kFPReplaceOrCreate, openReadWrite, refnumOut);
    if (file.Error())
        return file.Error();
    return FPBinaryWrite(file.RefNum(), td, data, args);
}

MgErr FPWrite(uint32_t refnum, DSTM const* typeMap, int32_t refnumTypeIndex, int16_t mode, int64_t offset,
              int32_t dataTypeIndex, void const* data, int64_t* positionOut, int32_t flags) {
    if (!ValidPositionMode(mode) || !FIsARefNum(refnum))
        return mgArgErr;
    TDR const td = TypeMapEntry(typeMap, dataTypeIndex);
    // Datalogs are written as records, so the offset and the flags have no effect on this branch,
    // though the mode has already been checked.
    if (TypeMapEntry(typeMap, refnumTypeIndex).IsDataLogRef())
        return DatalogWriteRecords(refnum, td, data, positionOut);
    BinaryWriteArgs args;
    args.prepend = (flags & kFPWritePrepend) != 0;
    args.flattenFlags = flags & kFPWrite4xFormat;
    args.convertEOL = (flags & kFPWriteConvertEOL) != 0;
    args.mode = mode;
    args.offset = offset;
    args.positionOut = positionOut;
    return FPBinaryWrite(refnum, td, data, args);
}

MgErr FPWriteText(uintptr_t refnumOrPath, int32_t pathFlag, void const* data, DSTM const* typeMap, int32_t typeIndex,
                  uint32_t* refnumOut, int32_t flags) {
    TDR const td = TypeMapEntry(typeMap, typeIndex);
    PathOrRefNum file(refnumOrPath, pathFlag, kFPReplaceOrCreate, openReadWrite, refnumOut);
    if (file.Error())
        return file.Error();
    FileRefNumUse use(file.RefNum());
    if (!use.Live())
        return mgArgErr;
    File const fd = use.Descriptor();
    BinaryWriteArgs args;
    args.convertEOL = (flags & kFPWriteTextConvertEOL) != 0;
    if (td.IsStringOnly())
        return WriteString(fd, data ? *static_cast<LStrHandle const*>(data) : nullptr, args);
    TDR elt;
    if (td.IsArray())
        ArrayEltTDOrDefault(&elt, td);
    // The element type is only filled in for arrays, so the array test has to come first.
    if (!td.IsArray() || ArrayNumDims(td) != 1 || !elt.IsStringOnly()) {
        if (DataHoldsHandlesTDR(td))
            DebugStream("execsupp/fileio/FileWrite", __LINE__, _rcsid_, kDWarn)
                << "Cannot call FPWriteTextToByteStream with something that is not a string or 1D array of strings!";
        return mgNoErr;
    }
    DSHandle const h = data ? *static_cast<DSHandle const*>(data) : nullptr;
    int32_t const count = ArrayHandleEltCount(h, 1);
    for (int32_t i = 0; i < count; ++i) {
        LStrHandle s = nullptr;
        // Copies the handle out bytewise, which needs no alignment of the element's address.
        std::memcpy(&s, *h + ArrayHeaderSize(elt, 1) + i * static_cast<int32_t>(sizeof(LStrHandle)), sizeof s);
        // Each string ends in a newline, the last one included: "a" and "b" give "a\nb\n". The
        // added newline does not pass through ConvertLineEnds, whatever the flag says.
        if (MgErr err = WriteString(fd, s, args); err || (err = WriteBytes(fd, "\n", 1)) != mgNoErr)
            return err;
    }
    return mgNoErr;
}

}  // extern "C"
