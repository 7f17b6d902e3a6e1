#include "execsupp/fileio/FileRead.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/core/DefaultData.h"
#include "data/core/TDQueries.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "exec/dataspace/DataSpaceContext.h"
#include "execsupp/fileio/FileByteOrder.h"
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

// Above this many bytes a read asks for the remaining length first.
constexpr int64_t kAskRemainingAbove = 0x100000;
// The most bytes read into memory at once.
constexpr int64_t kMostInMemory = 0x7FFFFF00;
// Products of sizes stop here, far above what memory or a file holds, so
// that the sizes of many dimensions never overflow.
constexpr int64_t kSizeCap = int64_t{1} << 40;

// a * b of sizes in 0 to kSizeCap, capped there.
int64_t CappedProduct(int64_t a, int64_t b) {
    return b && a > kSizeCap / b ? kSizeCap : a * b;
}

struct ReadArgs {
    bool line = false;
    int32_t mode = 2;
    int64_t offset = 0;
    int32_t* count = nullptr;
    TDR readType;
    int64_t* positionOut = nullptr;
    void* output = nullptr;
    TDR outputType;
    TDR countType;
    bool convert = false;
    int32_t flattenFlags = 0;
    Endianizer const* order = &kBigEndianizer;
    ZBContext* context = nullptr;
};

void Report(int line, char const* text) {
    DebugStream("execsupp/fileio/FileRead", line, _rcsid_, kDWarnInternal) << text;
}

MgErr SetString(LStrHandle* out, uint8_t const* bytes, int32_t n) {
    if (!out)
        return mgNoErr;
    if (MgErr const err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(out),
                                                     static_cast<uint32_t>(sizeof(int32_t) + n)))
        return err;
    (**out)->cnt = n;
    if (n)
        std::memcpy((**out)->str, bytes, static_cast<size_t>(n));
    return mgNoErr;
}

// Up to n bytes at the position into buf; 4 when fewer were there.
MgErr ReadInto(File fd, int64_t n, std::vector<uint8_t>& buf) {
    buf.resize(static_cast<size_t>(n));
    int32_t got = 0;
    MgErr err = n ? FMRead(fd, static_cast<int32_t>(n), &got, buf.data()) : MgErr{mgNoErr};
    buf.resize(static_cast<size_t>(got));
    if (err == mgNoErr && got < n)
        err = kFPEndOfFileErr;
    return err;
}

// The first bytes a read of data of variable size takes from the file.
constexpr int64_t kFirstWindow = 0x10000;

// Bytes from the position into buf, first up to first of them, then in
// windows that double up to remaining, while decode(all read) answers that
// it wants more: data of variable size takes what it needs of the file,
// not all of it.
template <class Decode>
MgErr ReadWindows(File fd, int64_t remaining, int64_t first, std::vector<uint8_t>& buf, Decode&& decode) {
    int64_t window = std::min(remaining, first);
    for (;;) {
        if (window > kMostInMemory)
            return mFullErr;
        size_t const had = buf.size();
        buf.resize(static_cast<size_t>(window));
        int32_t got = 0;
        MgErr const err = window > static_cast<int64_t>(had)
                              ? FMRead(fd, static_cast<int32_t>(window - static_cast<int64_t>(had)), &got,
                                       buf.data() + had)
                              : MgErr{mgNoErr};
        buf.resize(had + static_cast<size_t>(got));
        if (err && err != kFPEndOfFileErr)
            return err;
        bool const all = err == kFPEndOfFileErr || static_cast<int64_t>(buf.size()) >= remaining;
        if (!decode(all) || all)
            return mgNoErr;
        window = std::min(remaining, window * 2);
    }
}

// count bytes (-1 all that remain) into a string, or skipped without one.
MgErr ReadBytes(File fd, int64_t count, LStrHandle* out, bool convert) {
    if (count < -1)
        return mgArgErr;
    MgErr eof = mgNoErr;
    if (count == -1 || count > kAskRemainingAbove) {
        int64_t remaining = 0;
        if (MgErr const err = RemainingBytes(fd, &remaining))
            return err;
        if (count == -1 || remaining < count) {
            count = remaining;
            eof = kFPEndOfFileErr;
        }
    }
    if (count > kMostInMemory)
        return mFullErr;
    if (!out)
        return count ? SeekFrom(fd, 2, count) : eof;
    std::vector<uint8_t> buf;
    MgErr err = ReadInto(fd, count, buf);
    if (err && err != kFPEndOfFileErr)
        return err;
    if (err)
        eof = err;
    int32_t n = static_cast<int32_t>(buf.size());
    if (convert)
        n = ConvertLineEnds(buf.data(), n);
    err = SetString(out, buf.data(), n);
    return err ? err : eof;
}

// The length of the line at the start of bytes, its terminator included;
// 0 when it holds none. *needMore when the bytes end in a CR.
int32_t LineLength(uint8_t const* bytes, int32_t n, bool* needMore) {
    *needMore = false;
    for (int32_t i = 0; i < n; ++i) {
        if (bytes[i] == '\n')
            return i + 1;
        if (bytes[i] == '\r') {
            if (i + 1 < n)
                return bytes[i + 1] == '\n' ? i + 2 : i + 1;
            *needMore = true;
            return i + 1;
        }
    }
    return 0;
}

MgErr ReadLineBytes(File fd, int32_t limit, std::string& line) {
    line.clear();
    uint8_t chunk[kFPLineChunk + 1];
    for (;;) {
        int32_t want = kFPLineChunk;
        if (limit > 0 && limit - static_cast<int32_t>(line.size()) < want)
            want = limit - static_cast<int32_t>(line.size());
        if (want <= 0)
            return mgNoErr;
        int32_t got = 0;
        MgErr err = FMRead(fd, want, &got, chunk);
        if (err && err != kFPEndOfFileErr)
            return err;
        bool needMore = false;
        int32_t used = LineLength(chunk, got, &needMore);
        if (needMore) {
            // A CR at the chunk's end: an LF after it belongs to this line.
            int32_t extra = 0;
            MgErr const more = FMRead(fd, 1, &extra, chunk + got);
            if (more && more != kFPEndOfFileErr)
                return more;
            got += extra;
            if (extra && chunk[used] == '\n')
                ++used;
        }
        if (used) {
            line.append(reinterpret_cast<char*>(chunk), static_cast<size_t>(used));
            return got > used ? FMSeek64(fd, used - got, fCurrent) : MgErr{mgNoErr};
        }
        line.append(reinterpret_cast<char*>(chunk), static_cast<size_t>(got));
        if (got < want)
            return kFPEndOfFileErr;
    }
}

// One datum of the type at the position: a fixed-size one from exactly its
// bytes, another from as much of the rest of the file as it takes.
MgErr ReadDatum(File fd, ReadArgs const& a) {
    if (!a.outputType.IsEmpty() && a.outputType.IsArray() != a.readType.IsArray())
        return mgArgErr;
    int64_t start = 0, remaining = 0;
    if (MgErr const err = FMTell64(fd, &start))
        return err;
    if (MgErr const err = RemainingBytes(fd, &remaining))
        return err;
    bool const variable = DataHoldsHandlesTDR(a.readType);
    int64_t want = remaining;
    if (!variable) {
        int32_t const size = FlatSizeTDR(a.readType, nullptr, a.flattenFlags);
        if (size >= 0 && size < want)
            want = size;
    }
    MgErr err = mgNoErr;
    int32_t used = 0;
    std::vector<uint8_t> buf;
    bool tried = false;
    // Decoded again from the start of a wider window until it fits.
    auto decode = [&](bool all) {
        if (tried)
            a.readType.ResetToDefaultData(a.output);
        tried = true;
        int32_t const length = static_cast<int32_t>(buf.size());
        err = mgNoErr;
        used = UnFlattenDataTDR(buf.data(), 0, a.readType, a.output, length, a.flattenFlags, a.context, *a.order,
                                &err);
        if (!err && used > length)
            err = kFPEndOfFileErr;
        return err && !all;
    };
    if (MgErr const read = ReadWindows(fd, want, variable ? kFirstWindow : want, buf, decode))
        return read;
    MgErr const seek = FMSeek64(fd, start + (err ? 0 : used), fStart);
    return err ? err : seek;
}

// The dimension sizes a count gives: a cluster of sizes, each at least 1,
// or one size that may be -1 (all that remain).
MgErr CountDims(ReadArgs const& a, std::vector<int32_t>& dims) {
    if (a.countType.IsClust()) {
        int32_t const n = NumClusterElts(a.countType);
        for (int32_t i = 0; i < n; ++i) {
            if (a.count[i] < 1)
                return mgArgErr;
            dims.push_back(a.count[i]);
        }
        return dims.empty() ? MgErr{mgArgErr} : MgErr{mgNoErr};
    }
    if (a.count[0] < -1)
        return mgArgErr;
    dims.push_back(a.count[0]);
    return mgNoErr;
}

// The flattened array of dims sizes and the element bytes into the output.
MgErr DecodeArray(ReadArgs const& a, std::vector<int32_t> const& dims, uint8_t const* elts, int64_t eltBytes) {
    std::vector<uint8_t> flat(4 * dims.size() + static_cast<size_t>(eltBytes));
    for (size_t d = 0; d < dims.size(); ++d)
        a.order->Write4ByteVal(&dims[d], flat.data() + 4 * d);
    if (eltBytes)
        std::memcpy(flat.data() + 4 * dims.size(), elts, static_cast<size_t>(eltBytes));
    MgErr err = mgNoErr;
    UnFlattenDataTDR(flat.data(), 0, a.outputType, a.output, static_cast<int32_t>(flat.size()), a.flattenFlags,
                     a.context, *a.order, &err);
    if (err)
        a.outputType.ResetToDefaultData(a.output);
    return err;
}

int64_t RowElements(std::vector<int32_t> const& dims) {
    int64_t n = 1;
    for (size_t d = 1; d < dims.size(); ++d)
        n = CappedProduct(n, dims[d]);
    return n;
}

// Bytes of packed Booleans of the 4.x format: 16-bit words for each row of
// the last dimension; for more dimensions, the bytes of one outermost row.
int64_t PackedBoolBytes(std::vector<int32_t> const& dims, bool outerRow) {
    int64_t const words = (int64_t{dims.back()} + 15) / 16;
    if (dims.size() == 1)
        return outerRow ? 2 : words * 2;
    int64_t rows = outerRow ? 1 : dims[0];
    for (size_t d = 1; d + 1 < dims.size(); ++d)
        rows = CappedProduct(rows, dims[d]);
    return CappedProduct(rows, words * 2);
}

MgErr ReadPackedBooleans(File fd, ReadArgs const& a, std::vector<int32_t>& dims) {
    MgErr eof = mgNoErr;
    int64_t remaining = 0;
    if (MgErr const err = RemainingBytes(fd, &remaining))
        return err;
    // Cut to what the file holds: whole words of one dimension, whole
    // outermost rows of more.
    if (dims[0] == -1 || PackedBoolBytes(dims, false) > remaining) {
        int64_t const unit = PackedBoolBytes(dims, true);
        int64_t const n = dims.size() == 1 ? remaining / 2 * 16 : (unit ? remaining / unit : 0);
        dims[0] = static_cast<int32_t>(n > 0x7FFFFFF0 ? 0x7FFFFFF0 : n);
        eof = kFPEndOfFileErr;
    }
    int64_t const bytes = PackedBoolBytes(dims, false);
    if (bytes > kMostInMemory)
        return mFullErr;
    std::vector<uint8_t> buf;
    if (MgErr const err = ReadInto(fd, bytes, buf))
        return err;
    MgErr const err = DecodeArray(a, dims, buf.data(), bytes);
    return err ? err : eof;
}

MgErr ReadFixedElements(File fd, ReadArgs const& a, std::vector<int32_t>& dims, int32_t eltSize) {
    MgErr eof = mgNoErr;
    int64_t const rowBytes = CappedProduct(RowElements(dims), eltSize);
    int64_t rows = dims[0];
    int64_t remaining = 0;
    if (rowBytes <= 0)
        return mgArgErr;
    // Compared by division: rows times a row's bytes may pass any integer.
    if (rows == -1 || rows > kAskRemainingAbove / rowBytes) {
        if (MgErr const err = RemainingBytes(fd, &remaining))
            return err;
        if (rows == -1 || rows > remaining / rowBytes) {
            rows = remaining / rowBytes;
            eof = kFPEndOfFileErr;
        }
    }
    if (rows * rowBytes > kMostInMemory)
        return mFullErr;
    std::vector<uint8_t> buf;
    MgErr err = ReadInto(fd, rows * rowBytes, buf);
    if (err && err != kFPEndOfFileErr)
        return err;
    int64_t const whole = static_cast<int64_t>(buf.size()) / rowBytes;
    if (whole < rows) {
        eof = kFPEndOfFileErr;
        // Bytes of a row read in part go back to the file.
        int64_t const extra = static_cast<int64_t>(buf.size()) - whole * rowBytes;
        if (extra)
            FMSeek64(fd, -extra, fCurrent);
        rows = whole;
    }
    dims[0] = static_cast<int32_t>(rows);
    err = DecodeArray(a, dims, buf.data(), rows * rowBytes);
    return err ? err : eof;
}

// Elements of variable size, decoded one by one from what remains of the
// file until the count is reached or the bytes end.
MgErr ReadVariableElements(File fd, ReadArgs const& a, TDR const& elt, std::vector<int32_t>& dims) {
    int64_t start = 0, remaining = 0;
    if (MgErr const err = FMTell64(fd, &start))
        return err;
    if (MgErr const err = RemainingBytes(fd, &remaining))
        return err;
    int64_t const rowElts = RowElements(dims);
    int64_t const wanted = dims[0] == -1 ? -1 : CappedProduct(dims[0], rowElts);
    std::vector<uint64_t> scratch((static_cast<size_t>(elt.DataSizeCore(0)) + 7) / 8 + 1);
    int64_t decoded = 0, used = 0;
    std::vector<int64_t> ends;
    std::vector<uint8_t> buf;
    bool noMemory = false;
    // Elements decoded on from the last whole one; more bytes are wanted
    // while the count is not reached.
    auto decode = [&](bool) {
        int64_t const total = static_cast<int64_t>(buf.size());
        while ((wanted < 0 || decoded < wanted) && used < total && decoded < 0x7FFFFFFF) {
            if (InflateDefDataTDR(elt, scratch.data())) {
                noMemory = true;
                return false;
            }
            MgErr err = mgNoErr;
            int32_t const length = static_cast<int32_t>(total - used);
            int32_t const n = UnFlattenDataTDR(buf.data() + used, 0, elt, scratch.data(), length, a.flattenFlags,
                                               a.context, *a.order, &err);
            DeflateDataTDR(elt, scratch.data());
            if (err || n <= 0 || n > length)
                break;
            used += n;
            ++decoded;
            ends.push_back(used);
        }
        return (wanted < 0 || decoded < wanted) && decoded < 0x7FFFFFFF;
    };
    if (MgErr const err = ReadWindows(fd, remaining, kFirstWindow, buf, decode))
        return err;
    if (noMemory)
        return mFullErr;
    MgErr eof = mgNoErr;
    int64_t rows = rowElts ? decoded / rowElts : 0;
    if (wanted < 0 || decoded < wanted)
        eof = kFPEndOfFileErr;
    int64_t const keptBytes = rows ? ends[static_cast<size_t>(rows * rowElts - 1)] : 0;
    dims[0] = static_cast<int32_t>(rows);
    MgErr err = FMSeek64(fd, start + keptBytes, fStart);
    if (!err)
        err = DecodeArray(a, dims, buf.data(), keptBytes);
    return err ? err : eof;
}

MgErr ReadElements(File fd, ReadArgs const& a) {
    if (a.readType.IsArray()) {
        Report(__LINE__, "tdrElt cannot be of array type");
        return mgArgErr;
    }
    if (!a.count) {
        Report(__LINE__, "NULL pointer passed in parameter 'dims'");
        return mgArgErr;
    }
    std::vector<int32_t> dims;
    if (MgErr const err = CountDims(a, dims))
        return err;
    if (!a.outputType.IsArray() || ArrayNumDims(a.outputType) != static_cast<int32_t>(dims.size()))
        return mgArgErr;
    MgErr err = mgNoErr;
    if (DataHoldsHandlesTDR(a.readType)) {
        err = ReadVariableElements(fd, a, a.readType, dims);
    } else {
        int32_t const size = FlatSizeTDR(a.readType, nullptr, a.flattenFlags);
        if (a.readType.IsBool() && a.flattenFlags)
            err = ReadPackedBooleans(fd, a, dims);
        else if (size <= 0)
            return mgArgErr;
        else
            err = ReadFixedElements(fd, a, dims, size);
    }
    if (!err || err == kFPEndOfFileErr)
        for (size_t d = 0; d < dims.size(); ++d)
            a.count[d] = dims[d];
    return err;
}

// A typed read reads elements when it has a count, a count type or an
// array output of elements that are not arrays; else one datum. Elements
// without their count pointer are then refused by ReadElements.
bool ReadsElements(ReadArgs const& a) {
    return a.count || !a.countType.IsEmpty() || (a.outputType.IsArray() && !a.readType.IsArray());
}

MgErr ReadCore(File fd, ReadArgs const& a) {
    if (MgErr const err = SeekFrom(fd, a.mode, a.offset))
        return err;
    MgErr err = mgNoErr;
    if (!a.readType.IsEmpty()) {
        err = ReadsElements(a) ? ReadElements(fd, a) : ReadDatum(fd, a);
    } else if (a.line) {
        std::string line;
        err = ReadLineBytes(fd, a.count ? *a.count : -1, line);
        if (!err || err == kFPEndOfFileErr) {
            MgErr const set = SetString(static_cast<LStrHandle*>(a.output),
                                        reinterpret_cast<uint8_t const*>(line.data()),
                                        static_cast<int32_t>(line.size()));
            err = set ? set : err;
        }
    } else {
        err = ReadBytes(fd, a.count ? *a.count : -1, static_cast<LStrHandle*>(a.output), a.convert);
    }
    MgErr const eof = err == kFPEndOfFileErr ? err : MgErr{mgNoErr};
    if (eof)
        err = mgNoErr;
    if (!err && a.positionOut)
        err = FMTell64(fd, a.positionOut);
    return err ? err : eof;
}

// Lines into a one-dimensional string array, their terminators stripped:
// the file is read in chunks, every line a chunk holds is taken from it, and
// what the last line left unread goes back to the file.
MgErr ReadLines(File fd, int32_t count, TDR const& arrayType, void* output, ZBContext* context) {
    std::vector<std::string> lines;
    std::vector<uint8_t> buf;
    size_t at = 0;  // the start of the next line in buf
    bool atEnd = false;
    MgErr err = mgNoErr;
    while (count < 0 || static_cast<int32_t>(lines.size()) < count) {
        bool needMore = false;
        int32_t const n = LineLength(buf.data() + at, static_cast<int32_t>(buf.size() - at), &needMore);
        if (n && (!needMore || atEnd)) {
            int32_t const cut = n - (buf[at + static_cast<size_t>(n) - 1] == '\n' && n >= 2 &&
                                             buf[at + static_cast<size_t>(n) - 2] == '\r'
                                         ? 2
                                         : 1);
            lines.emplace_back(reinterpret_cast<char const*>(buf.data() + at), static_cast<size_t>(cut));
            at += static_cast<size_t>(n);
            continue;
        }
        if (atEnd) {
            if (at < buf.size())
                lines.emplace_back(reinterpret_cast<char const*>(buf.data() + at), buf.size() - at);
            at = buf.size();
            break;
        }
        buf.erase(buf.begin(), buf.begin() + static_cast<long>(at));
        at = 0;
        size_t const had = buf.size();
        buf.resize(had + kFPLineChunk);
        int32_t got = 0;
        err = FMRead(fd, kFPLineChunk, &got, buf.data() + had);
        buf.resize(had + static_cast<size_t>(got));
        if (err && err != kFPEndOfFileErr)
            return err;
        atEnd = got < kFPLineChunk;
    }
    if (at < buf.size()) {
        if (MgErr const back = FMSeek64(fd, -static_cast<int64_t>(buf.size() - at), fCurrent))
            return back;
    }
    MgErr const eof = count >= 0 && static_cast<int32_t>(lines.size()) < count ? kFPEndOfFileErr : MgErr{mgNoErr};
    // The array's flattened form, read back into the output.
    size_t size = 4;
    for (std::string const& l : lines)
        size += 4 + l.size();
    std::vector<uint8_t> flat(size);
    int32_t n = static_cast<int32_t>(lines.size());
    kBigEndianizer.Write4ByteVal(&n, flat.data());
    size_t put = 4;
    for (std::string const& l : lines) {
        int32_t const len = static_cast<int32_t>(l.size());
        kBigEndianizer.Write4ByteVal(&len, flat.data() + put);
        std::memcpy(flat.data() + put + 4, l.data(), l.size());
        put += 4 + l.size();
    }
    err = mgNoErr;
    UnFlattenDataTDR(flat.data(), 0, arrayType, output, static_cast<int32_t>(flat.size()), 0, context,
                     kBigEndianizer, &err);
    return err ? err : eof;
}

}  // namespace

MgErr FPReadLine(File fd, int32_t limit, LStrHandle* line) {
    std::string bytes;
    MgErr const err = ReadLineBytes(fd, limit, bytes);
    if (err && err != kFPEndOfFileErr)
        return err;
    MgErr const set =
        SetString(line, reinterpret_cast<uint8_t const*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    return set ? set : err;
}

extern "C" {

MgErr FPReadBinary(uintptr_t refnumOrPath, int32_t pathFlag, uint32_t* refnumOut, int32_t* count, void* data,
                   DSTM const* typeMap, int32_t countTypeIndex, int32_t readTypeIndex, int32_t outputTypeIndex,
                   int32_t byteOrder, int32_t flags, DataSpace* ds) {
    ReadArgs a;
    a.order = &FileByteOrder(byteOrder, "Unknown endian input");
    a.count = count;
    a.output = data;
    a.readType = TypeMapEntry(typeMap, readTypeIndex);
    a.outputType = TypeMapEntry(typeMap, outputTypeIndex);
    a.countType = TypeMapEntry(typeMap, countTypeIndex);
    a.flattenFlags = (flags & kFPRead4xFormat) ? 1 : 0;
    a.context = ds ? DataSpaceContext(ds) : nullptr;
    bool const all = count && *count == -1 && a.countType.IsEmpty();
    PathOrRefNum file(refnumOrPath, pathFlag, kFPOpenExisting, openReadOnly, refnumOut);
    if (file.Error())
        return file.Error();
    MgErr err = [&] {
        FileRefNumUse use(file.RefNum());
        return use.Live() ? ReadCore(use.Descriptor(), a) : MgErr{mgArgErr};
    }();
    if (err == kFPEndOfFileErr && all)
        err = mgNoErr;
    if (err == kFPEndOfFileErr && !count && a.readType.IsEmpty())
        err = mgNoErr;
    if (err && err != kFPEndOfFileErr && data && !a.outputType.IsEmpty())
        a.outputType.ResetToDefaultData(data);
    return err;
}

MgErr FPReadText(uintptr_t refnumOrPath, int32_t pathFlag, FPTextPosition* position, int32_t* count,
                 int32_t lineFlag, int32_t convert, void* data, DSTM const* typeMap, int32_t typeIndex, int32_t,
                 uint32_t* refnumOut, int32_t, DataSpace* ds) {
    if (count && *count < -1)
        return mgArgErr;
    int32_t const mode = position ? position->mode : 2;
    if (!ValidPositionMode(mode))
        return mgArgErr;
    PathOrRefNum file(refnumOrPath, pathFlag, kFPOpenExisting, openReadOnly, refnumOut);
    if (file.Error())
        return file.Error();
    if (position)
        position->refnum = file.RefNum();
    FileRefNumUse use(file.RefNum());
    if (!use.Live())
        return mgArgErr;
    File const fd = use.Descriptor();
    ZBContext* const context = ds ? DataSpaceContext(ds) : nullptr;
    if (lineFlag && count)
        return ReadLines(fd, *count, TypeMapEntry(typeMap, typeIndex), data, context);
    if (count && *count >= 0)
        return ReadBytes(fd, *count, static_cast<LStrHandle*>(data), convert != 0);
    ReadArgs a;
    a.line = lineFlag != 0;
    a.mode = mode;
    a.offset = position ? position->offset : 0;
    a.output = data;
    a.convert = convert != 0;
    MgErr const err = ReadCore(fd, a);
    return err == kFPEndOfFileErr && !a.line ? MgErr{mgNoErr} : err;
}

MgErr FPReadConvert(FPReadConvertBlock* block, int32_t* count, int32_t lineFlag, int64_t* positionOut, void* data,
                    DSTM const* typeMap, int32_t outputTypeIndex, int32_t countTypeIndex, int32_t flags,
                    DataSpace* ds) {
    if (!block || !ValidPositionMode(block->mode) || (count && *count < -1))
        return mgArgErr;
    ReadArgs a;
    a.readType = TypeMapEntry(block->readMap, block->readTypeIndex);
    if (a.readType.IsDataLogRef() || TypeMapEntry(block->refnumMap, block->refnumTypeIndex).IsDataLogRef()) {
        Report(__LINE__, "FPRead should not be called for datalogs");
        return mgArgErr;
    }
    a.line = lineFlag != 0;
    a.mode = block->mode;
    a.offset = block->offset;
    a.count = count;
    a.positionOut = positionOut;
    a.output = data;
    a.outputType = TypeMapEntry(typeMap, outputTypeIndex);
    a.countType = TypeMapEntry(typeMap, countTypeIndex);
    a.convert = block->convert != 0;
    a.flattenFlags = (flags & kFPRead4xFormat) ? 1 : 0;
    a.context = ds ? DataSpaceContext(ds) : nullptr;
    FileRefNumUse use(block->refnum);
    if (!use.Live())
        return mgArgErr;
    MgErr const err = ReadCore(use.Descriptor(), a);
    if (err && err != kFPEndOfFileErr && data && !a.outputType.IsEmpty())
        a.outputType.ResetToDefaultData(data);
    return err;
}

}  // extern "C"
