/*
 * Flattens typed data and type descriptors into a binary stream in the form that the version, the
 * flags and the byte-order converter call for. WriteData maps the type code to a layout and
 * recurses through clusters, blocks, arrays and measurement types down to runs of plain values.
 * FlatSize makes the same choices but only counts bytes, so a change to how a layout is written
 * needs the matching change there. Where the converter does not swap and memory equals the stream
 * form, whole stretches are copied at once. An error set on the writer ends the loops over
 * elements.
 */
#include "data/flatten/ZBDataWriter.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/core/CompareData.h"
#include "data/core/DataSize.h"
#include "data/core/TDParts.h"
#include "data/flatten/RefnumFlattenHooks.h"
#include "data/mutation/OldFlatTDForm.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDArrayLayout.h"
#include "typedesc/core/saved/TDSavedTypeList.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/measure/TDExtData.h"
#include "typedesc/string/TDStringHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/ZBDataWriter";
constexpr MgErr kNotYet = 53;
constexpr MgErr kBadData = 74;
// Bytes a pointer datum takes in the stream: the width of the controller's
// pointers, whatever this machine's.
constexpr int32_t kPointerFlatSize = 4;
constexpr int32_t kTimestampSize = 16;
// A variant without its datum: its leading word and its attribute count,
// the least that any of its forms takes.
constexpr int32_t kLeastVariantSize = 8;

// The line comes from the caller, since __LINE__ written here would name this function in every
// report.
DebugStream Report(int line) {
    return DebugStream(kModule, line, _rcsid_, kDWarn);
}

auto Hex(TDTypeCode code) {
    return DbgFmtNum(static_cast<long>(code), "%lx");
}

// A size that the declared bounds of a type make too large for 31 bits
// stays at the largest.
int32_t Saturated(int64_t size) {
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

// The least flattened size of a string of the size word: a fixed string
// holds all its characters.
int32_t LeastStringSize(int32_t sizeWord) {
    // A size word of 0x80000005 is a fixed string of 5 characters and gives 4 + 5 = 9. A word of
    // -1, though its top bit is set, counts as not fixed and gives 4, the length word alone.
    return sizeWord < -1 ? Saturated(4 + static_cast<int64_t>(sizeWord & 0x7FFFFFFF)) : 4;
}

// The ways a datum can take in the stream. Many type codes share one, so WriteData, FlatSize and
// SizeIgnoresDatum switch on this and not on the codes; a new layout has to be considered in all
// three.
enum class Layout {
    kNothing, kBytes, kWords2, kWords4, kWords8, kExt, kBool, kBoolU16, kString, kPath, kSubString, kArray,
    kCluster, kBlock, kVariant, kMeasure, kRefnum, kExtData, kRefused, kPointer, kRaw
};

// components is the number of values in one datum: code 0x0C has two 4-byte values, so 3 such data
// go out as a run of 6 words.
struct CodeLayout {
    Layout layout;
    int32_t components;
};

// What measurement data carry, whatever its kind: what the descriptor reads
// its data as.
TDR CarriedLayout(TDR const& td) {
    // The leading :: is needed to reach the function over descriptors and not the one over type
    // codes in this namespace.
    return ::LayoutOf(td);
}

// A code not listed falls to kRaw, which copies memory as it stands without the converter. A type
// with values of several bytes therefore needs its own case, or its bytes would stay in this
// machine's order.
CodeLayout LayoutOf(TDTypeCode code) {
    switch (code) {
    case 0x00: case 0xF0: return {Layout::kNothing, 0};
    case 0x01: case 0x05: case 0x15: return {Layout::kBytes, 1};
    case 0x02: case 0x06: case 0x16: return {Layout::kWords2, 1};
    case 0x03: case 0x07: case 0x17: case 0x09: case 0x19: return {Layout::kWords4, 1};
    case 0x0C: case 0x1C: return {Layout::kWords4, 2};
    case 0x04: case 0x08: case 0x0A: case 0x1A: return {Layout::kWords8, 1};
    case 0x0D: case 0x1D: return {Layout::kWords8, 2};
    case 0x0B: case 0x1B: return {Layout::kExt, 1};
    case 0x0E: case 0x1E: return {Layout::kExt, 2};
    case 0x21: return {Layout::kBool, 1};
    case 0x20: return {Layout::kBoolU16, 1};
    case 0x30: case 0x33: case 0x37: return {Layout::kString, 1};
    case 0x32: return {Layout::kPath, 1};
    case 0x3F: return {Layout::kSubString, 1};
    case 0x40: case 0x4F: return {Layout::kArray, 1};
    case 0x50: return {Layout::kCluster, 1};
    case 0x64: return {Layout::kBlock, 1};
    case 0x53: return {Layout::kVariant, 1};
    case 0x54: return {Layout::kMeasure, 1};
    case 0x70: return {Layout::kRefnum, 1};
    case 0x84: return {Layout::kExtData, 1};
    case 0x52: case 0xF2: return {Layout::kRefused, 1};
    // Data that are pointers: a pointer of this process means nothing to a
    // peer, so the stream holds a null one of the controller's width.
    case 0x31: case 0x34: case 0x35: case 0x41: case 0x80: case 0x83: return {Layout::kPointer, 1};
    default: return {Layout::kRaw, 1};
    }
}

using zb::LoadNative;

// A descriptor of another class gives 0, which the callers refuse because they accept only kind 1.
int32_t ExtDataKind(TDR const& td) {
    auto const* ext = dynamic_cast<TDExtDataImp const*>(td.GetTDImpPtr().get());
    return ext ? ext->GetExtDataTypeKind() : 0;
}

TDArrayBaseImp const* ArrayImp(TDR const& td) {
    return dynamic_cast<TDArrayBaseImp const*>(td.GetTDImpPtr().get());
}

// The (size, stride) pairs of a sub-array datum follow its element pointer.
int32_t const* SubArrayPairs(uint8_t const* datum, std::vector<int32_t>& store, int32_t dims) {
    // The pairs are copied out so that the datum need not be aligned for int32. With 2 dimensions
    // four numbers are copied: size, stride, size, stride. The result points into store and lasts
    // only as long as store is left unchanged.
    store.resize(2 * static_cast<size_t>(dims));
    if (dims > 0)
        std::memcpy(store.data(), datum + sizeof(void*), store.size() * sizeof(int32_t));
    return store.data();
}

}  // namespace

// Tells whether the memory of a datum can serve as its stream form when no bytes are swapped. The
// kExt codes are absent because their stream width is the converter's and not that of a double,
// and 0x21 because a Boolean may have to go out as a word.
bool IsFlatEltType(TDR const& td) {
    switch (td.GetTypeCode()) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A:
    case 0x0C: case 0x0D: case 0x15: case 0x16: case 0x17: case 0x19: case 0x1A: case 0x1C: case 0x1D:
        return true;
    case 0x50:
        return ClusterRawSize(td) != 0;
    default:
        return false;
    }
}

// Gives the cluster's size when its elements fill it without gaps, else 0. A byte and a 4-byte
// number sum to 5; if alignment makes the cluster 8 bytes, the sums differ and it must be written
// element by element, or the padding would reach the stream. Nested clusters are checked through
// IsFlatEltType, which calls back here.
int32_t ClusterRawSize(TDR const& cluster) {
    if (cluster.GetTypeCode() != 0x50 || cluster.DataShape1() != 0)
        return 0;
    int32_t sum = 0;
    for (int32_t i = 0, n = NumElts(cluster); i < n; ++i) {
        TDR const elt = EltAt(cluster, i);
        if (!IsFlatEltType(elt))
            return 0;
        sum += elt.DataSizeCore(0);
    }
    int32_t const size = cluster.DataSizeCore(0);
    return sum == size ? size : 0;
}

ZBDataWriter::ZBDataWriter(OutputBuf* buffer, uint32_t version, uint32_t flags, Endianizer const& endianizer)
    : BinDataWriter(buffer, endianizer), m_version(version), m_flags(flags) {}

ZBDataWriter::~ZBDataWriter() {
    if (m_error)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "ZBDataWriter finished with " << m_error << " error";
}

uint32_t ZBDataWriter::WriteBool(uint8_t v) {
    // Whatever nonzero value v has, the old form holds just the top bit, so 1 and 255 both become
    // 0x8000.
    if (IsOldBoolean())
        return WriteU16(v ? 0x8000 : 0);
    return BinDataWriter::WriteBool(v);
}

uint32_t ZBDataWriter::WriteTD(TDR const& td) {
    if (m_error)
        return 0;
    if (m_version <= kLastFlatTDVersion) {
        uint32_t written = 0;
        WriteFlatTD(td, &written);
        return written;
    }
    DSHandle form = nullptr;
    MgErr const err = FlattenOneType(td, m_version, &form, &m_endianizer);
    SetError(err);
    uint32_t written = 0;
    if (!err && form)
        written = WriteBytes(*form, static_cast<uint32_t>(DSGetHandleSize(form)));
    // The form belongs to this method and is freed on the failing path too, should the call have
    // left one.
    if (form)
        DSDisposeHandle(form);
    return written;
}

// The old form is a flat descriptor in the standard (big-endian) order,
// which never passes through the converter, in the layout of the version.
void ZBDataWriter::WriteFlatTD(TDR const& td, uint32_t* written) {
    ZBPtrBlock flat;
    uint32_t n = 0;
    if (MgErr err = NewFlatTDAtVersion(td, m_version, &flat, &n)) {
        SetError(err);
        return;
    }
    uint8_t* const room = Request(n);
    if (m_error)
        return;
    // Request can give no room without an error; the length is still reported, so the caller
    // learns the size either way.
    if (room)
        MoveBlock(flat.get(), room, n);
    *written = n;
}

void ZBDataWriter::WriteData(TDR const& td, void const* data, int32_t count) {
    // Writes count data lying one after another in memory. The layout is settled once for the
    // whole run, so plain values go out in a single call, while strings, paths and arrays are
    // stepped through by their size in memory and stop at the first error.
    TDTypeCode const code = td.GetTypeCode();
    CodeLayout const cl = LayoutOf(code);
    // A type that holds nothing may come without a data pointer; for the others null is an
    // argument error, set before anything is written.
    if (!data && cl.layout != Layout::kNothing) {
        Report(__LINE__) << "invalid call to ZBDataWriter::WriteData";
        SetError(mgArgErr);
    }
    if (m_error || count <= 0)
        return;
    auto const* p = static_cast<uint8_t const*>(data);
    auto const n = static_cast<uint32_t>(count);
    int32_t const size = td.DataSizeCore(0);
    switch (cl.layout) {
    case Layout::kNothing:
        break;
    case Layout::kBytes:
        WriteBytes(p, n);
        break;
    case Layout::kWords2:
        WriteRun(reinterpret_cast<uint16_t const*>(p), n * cl.components);
        break;
    case Layout::kWords4:
        WriteRun(reinterpret_cast<uint32_t const*>(p), n * cl.components);
        break;
    case Layout::kWords8:
        WriteRun(reinterpret_cast<uint64_t const*>(p), n * cl.components);
        break;
    case Layout::kExt: {
        uint32_t const values = n * static_cast<uint32_t>(cl.components);
        // Memory holds doubles, the stream the converter's extended format, so the two pointers
        // advance by different steps. Should that format take 16 bytes, 3 data of two components
        // need 3 * 2 * 16 = 96 bytes of room.
        uint32_t const ext = m_endianizer.SizeOfExt();
        uint8_t* room = Request(values * ext);
        for (uint32_t i = 0; room && i < values; ++i, room += ext) {
            double const v = LoadNative<double>(p + i * sizeof(double));
            m_endianizer.WriteExtVal(&v, room);
        }
        break;
    }
    case Layout::kBool:
        if (!IsOldBoolean()) {
            WriteBytes(p, n);
            break;
        }
        if (count != 1)
            Report(__LINE__) << "Packed bool arrays should not come here";
        // Every element takes its word, as the size counts them.
        for (uint32_t i = 0; i < n && !m_error; ++i)
            WriteBool(p[i]);
        break;
    case Layout::kBoolU16:
        Report(__LINE__) << "can't flatten old-style boolean";
        WriteRun(reinterpret_cast<uint16_t const*>(p), n);
        break;
    case Layout::kString:
        for (uint32_t i = 0; i < n && !m_error; ++i, p += size) {
            // A missing string is passed on as null, and FlatSize counts 4 bytes for it, the
            // length word of an empty one.
            auto const h = LoadNative<LStrHandle>(p);
            WriteLStr(h ? *h : nullptr);
        }
        break;
    case Layout::kPath:
        for (uint32_t i = 0; i < n && !m_error; ++i, p += size)
            WritePath(LoadNative<Path_t**>(p));
        break;
    case Layout::kSubString:
        for (uint32_t i = 0; i < n && !m_error; ++i, p += size) {
            auto const bytes = LoadNative<uint8_t const*>(p);
            // The datum is a byte pointer, then an int32 length and an int32 stride; the length
            // goes out first as the count word of the characters.
            auto const length = LoadNative<int32_t>(p + sizeof(void*));
            auto const stride = LoadNative<int32_t>(p + sizeof(void*) + 4);
            if (stride != 1)
                Report(__LINE__) << "substring stride == " << stride << "?";
            WriteI32(length);
            if (length > 0)
                WriteBytes(bytes, static_cast<uint32_t>(length));
        }
        break;
    case Layout::kArray:
        for (uint32_t i = 0; i < n && !m_error; ++i, p += size)
            WriteArray(td, p);
        break;
    case Layout::kCluster:
        WriteCluster(td, p, count);
        break;
    case Layout::kBlock:
        // The repeats of a block and the blocks themselves lie end to end, so 2 blocks of 3
        // elements are written as one run of 6.
        WriteData(EltOf(td), p, count * RepeatCount(td));
        break;
    case Layout::kVariant:
        if (m_version <= kLastZeroVariantVersion) {
            // Four zero words for each variant, the 16 bytes that FlatSize gives at these
            // versions.
            std::vector<uint32_t> const zeros(4 * n, 0);
            WriteRun(zeros.data(), 4 * n);
            break;
        }
        for (uint32_t i = 0; i < n && !m_error; ++i)
            ZbVariantFlattenInternal(LoadNative<ZbVariant const*>(p + i * sizeof(void*)), this, 0);
        break;
    case Layout::kMeasure:
        // Other measurement data are written again as the type they carry, and so take whichever
        // layout that type has.
        if (IsBuiltLayoutTimestamp(td))
            WriteTimestamps(p, count);
        else
            WriteData(CarriedLayout(td), p, count);
        break;
    case Layout::kRefnum:
        WriteRefnums(td, p, count);
        break;
    case Layout::kExtData:
        if (int32_t const kind = ExtDataKind(td); kind != 1) {
            Report(__LINE__) << "Unknown ExtDataTypeKind(" << kind << ") in ZBDataWriter::WriteData";
            // The hook is a service that may not be installed; without it the data can't be
            // written, and kNotYet is set.
            SetError(kBadData);
        } else if (auto const flatten = GetTDServices().oleVariantFlatten) {
            // The automation variant's form belongs to its own layer.
            for (int32_t i = 0; i < count && !m_error; ++i)
                flatten(reinterpret_cast<COleVariant* const*>(p + static_cast<size_t>(i) * sizeof(void*)), this);
        } else {
            SetError(kNotYet);
        }
        break;
    case Layout::kRefused:
        Report(__LINE__) << "Unsupported type (0x" << Hex(code) << ") in ZBDataWriter::WriteData";
        SetError(mgArgErr);
        break;
    case Layout::kPointer: {
        // Filled with zeros and never from p, so no address reaches the stream: 3 pointers give 12
        // zero bytes, even where a pointer in memory takes 8.
        std::vector<uint8_t> const zeros(n * kPointerFlatSize, 0);
        WriteBytes(zeros.data(), static_cast<uint32_t>(zeros.size()));
        break;
    }
    case Layout::kRaw:
        WriteBytes(p, n * static_cast<uint32_t>(size));
        break;
    }
}

void ZBDataWriter::WriteCluster(TDR const& td, uint8_t const* data, int32_t count) {
    int32_t const size = td.DataSizeCore(0);
    // A cluster with no memory and no stream form is left at once, whatever the count.
    if (size == 0 && FlattensToNothing(td))
        return;
    int32_t const elts = NumElts(td);
    // A single element that fills the cluster makes the data one run of that element: 100 clusters
    // of one 4-byte number become one call with a count of 100.
    if (elts == 1 && EltAt(td, 0).DataSizeCore(0) == size) {
        WriteData(EltAt(td, 0), data, count);
        return;
    }
    // The raw copy is allowed only without swapping, since it would carry this machine's byte
    // order into the stream; 0 sends the loop to the elements.
    int32_t const raw = m_endianizer.IsSwapping() ? 0 : ClusterRawSize(td);
    for (int32_t i = 0; i < count && !m_error; ++i, data += size) {
        if (raw) {
            WriteBytes(data, static_cast<uint32_t>(raw));
            continue;
        }
        VisitElts(td, elts, false, [&](TDR const& elt, int32_t offset) {
            WriteData(elt, data + offset, 1);
            return m_error ? 1 : 0;
        });
    }
}

void ZBDataWriter::WriteArray(TDR const& td, void const* datum) {
    TDArrayBaseImp const* const imp = ArrayImp(td);
    if (!imp) {
        Report(__LINE__) << "got into ZBDataWriter::_WriteArray with a type of 0x" << Hex(td.GetTypeCode());
        SetError(mgArgErr);
        return;
    }
    TDR const elt = EltOf(td);
    int32_t const dims = imp->GetNumDims();
    if (td.GetTypeCode() == 0x4F) {
        WriteSubArray(dims, elt, static_cast<uint8_t const*>(datum));
        return;
    }
    auto const h = LoadNative<DSHandle>(datum);
    std::vector<int32_t> sizes(static_cast<size_t>(dims), 0);
    // An array without a block is written as an empty one, a zero size for each dimension: 8 bytes
    // for two dimensions, as ArrayFlatSize counts it.
    if (!h || !*h) {
        WriteRun(sizes.data(), static_cast<uint32_t>(dims));
        return;
    }
    for (int32_t i = 0; i < dims; ++i)
        sizes[static_cast<size_t>(i)] = BlockSize(h, i);
    int32_t const n = NArrayElts(dims, sizes.data());
    if (n < 0) {
        Report(__LINE__) << "Array number of elements overflowed";
        // The sizes are cleared before they are written, so the stream announces an empty array
        // and not elements that don't follow.
        std::fill(sizes.begin(), sizes.end(), 0);
        WriteRun(sizes.data(), static_cast<uint32_t>(dims));
        return;
    }
    WriteRun(sizes.data(), static_cast<uint32_t>(dims));
    TDArrayLayout const layout(*imp);
    // layout.h is the distance from the start of the block to the first element, and layout.e the
    // step from one element to the next.
    uint8_t const* const elts = *h + layout.h;
    if (elt.IsBool() && IsOldBoolean()) {
        int32_t const words = NPackedBoolArrayWords(dims, sizes.data());
        // The length of the last dimension is passed along because a row must end its word; with
        // no dimensions the lone element counts as a row of 1.
        WritePackedBooleans(elts, n, dims > 0 ? sizes.back() : 1, words);
        return;
    }
    if (n == 0)
        return;
    if (layout.e == 0) {
        // An element that holds nothing has its stream form by its type
        // alone: when one writes no bytes, none does, whatever the count.
        uint32_t const before = m_buffer ? m_buffer->GetBytesWritten() : 0;
        WriteData(elt, elts, 1);
        if (m_error || (m_buffer ? m_buffer->GetBytesWritten() : 0) == before)
            return;
        // For n of 1 this passes a count of 0, which WriteData ignores.
        WriteData(elt, elts, n - 1);
        return;
    }
    if (!m_endianizer.IsSwapping() && IsFlatEltType(elt))
        WriteBytes(elts, static_cast<uint32_t>(n) * static_cast<uint32_t>(layout.e));
    else
        WriteData(elt, elts, n);
}

// Packs one byte per Boolean into 16-bit words, the first element in the top bit. A row of 3
// holding 1, 0, 1 becomes 0x8000 + 0x2000 = 0xA000.
void ZBDataWriter::WritePackedBooleans(uint8_t const* elts, int32_t count, int32_t last, int32_t words) {
    if (words <= 0)
        return;
    // The room for the whole array is taken at once, so words must equal the number of times emit
    // runs. Two rows of 20 need 2 words each, 4 words or 8 bytes in all.
    uint8_t* out = Request(2 * static_cast<uint32_t>(words));
    if (!out)
        return;
    uint16_t word = 0;
    uint16_t mask = 0x8000;
    int32_t column = 0;
    auto emit = [&] {
        m_endianizer.Write2ByteVal(&word, out);
        out += 2;
        word = 0;
        mask = 0x8000;
    };
    for (int32_t i = 0; i < count; ++i) {
        if (elts[i])
            word |= mask;
        mask >>= 1;
        // The end of the row is tested before the full word, so a row of exactly 16 emits once and
        // not twice. The unused low bits of a short last word stay 0.
        if (++column == last) {
            column = 0;
            emit();
        } else if (mask == 0) {
            emit();
        }
    }
}

void ZBDataWriter::WriteSubArray(int32_t dims, TDR const& elt, uint8_t const* datum) {
    std::vector<int32_t> store;
    int32_t const* const pairs = SubArrayPairs(datum, store, dims);
    std::vector<int32_t> sizes(static_cast<size_t>(dims), 0);
    int32_t const n = NSubArrayElts(dims, pairs);
    if (n < 0) {
        Report(__LINE__) << "Array number of elements overflowed";
        // The sizes are still all zero at this point, so an empty array is written; this must stay
        // ahead of the loop that fills them.
        WriteRun(sizes.data(), static_cast<uint32_t>(dims));
        return;
    }
    for (int32_t i = 0; i < dims; ++i)
        sizes[static_cast<size_t>(i)] = pairs[2 * i];
    WriteRun(sizes.data(), static_cast<uint32_t>(dims));
    if (n > 0 && !FlattensToNothing(elt))
        WriteSubArrayRegion(elt, LoadNative<uint8_t const*>(datum), pairs, dims);
}

// Sums the sizes of the elements by recursion, one dimension a level, with the stride in bytes.
// The pairs 2, 12, 3, 4 visit offsets 0, 4, 8, then 12, 16, 20. The sum is 64 bits wide so that
// ArrayFlatSize can still see a total past 31 bits.
int64_t ZBDataWriter::SubArrayRegionSize(TDR const& elt, uint8_t const* at, int32_t const* pairs, int32_t k) {
    if (k == 0)
        return FlatSize(elt, at);
    int64_t sum = 0;
    for (int32_t i = 0; i < pairs[0] && !m_error; ++i, at += pairs[1])
        sum += SubArrayRegionSize(elt, at, pairs + 2, k - 1);
    return sum;
}

void ZBDataWriter::WriteSubArrayRegion(TDR const& elt, uint8_t const* at, int32_t const* pairs, int32_t k) {
    if (k == 0) {
        WriteData(elt, at, 1);
        return;
    }
    int32_t const e = elt.DataSizeCore(0);
    // The test is made anew at each level, so a region with gaps between its rows can still go out
    // row by row. With 4-byte elements and the pairs 2, 16, 3, 4 the rows lie 16 bytes apart but
    // fill only 12, so each row is a copy of its own.
    if (!m_endianizer.IsSwapping() && IsFlatEltType(elt) && IsSubArrayContiguous(pairs, k, e)) {
        WriteBytes(at, static_cast<uint32_t>(NSubArrayElts(k, pairs)) * static_cast<uint32_t>(e));
        return;
    }
    for (int32_t i = 0; i < pairs[0] && !m_error; ++i, at += pairs[1])
        WriteSubArrayRegion(elt, at, pairs + 2, k - 1);
}

// A time stamp is one 128-bit value, the seconds its high half: it goes
// through the converter from its two fields, never as the struct's memory.
void ZBDataWriter::WriteTimestamps(uint8_t const* data, int32_t count) {
    for (int32_t i = 0; i < count && !m_error; ++i, data += kTimestampSize) {
        uint8_t* const room = Request(kTimestampSize);
        if (!room)
            continue;
        // The signed seconds at offset 0 come first as the high half; the cast keeps their bits,
        // so a negative time survives unchanged.
        uint64_t const words[2] = {static_cast<uint64_t>(LoadNative<int64_t>(data)), LoadNative<uint64_t>(data + 8)};
        m_endianizer.Write16ByteVal(words, room);
    }
}

void ZBDataWriter::WriteRefnums(TDR const& td, uint8_t const* data, int32_t count) {
    // Without a tag a refnum is a plain 4-byte number and goes through the converter as one run.
    if (!td.IsRefnumTag()) {
        WriteRun(reinterpret_cast<uint32_t const*>(data), static_cast<uint32_t>(count));
        return;
    }
    WriteRefnumTags(td, data, count, nullptr, false);
}

// Writes for each refnum its name and, for a type flattened by reference, the data behind it. data
// may be null: each datum is then null and its refnum taken as 0. RefnumTagFlatSize must count the
// same two parts.
void ZBDataWriter::WriteRefnumTags(TDR const& td, uint8_t const* data, int32_t count, DataSpace* dsp,
                                   bool withDatum) {
    bool const byReference = td.IsUserDefinedTagFlattenRef();
    for (int32_t i = 0; i < count && !m_error; ++i) {
        uint8_t const* const datum = data ? data + 4 * i : nullptr;
        RefObjWriteName(datum, this);
        if (byReference)
            GenericMgrFlattenRefData(td, datum ? LoadNative<uint32_t>(datum) : 0, 1, dsp,
                                     withDatum ? datum : nullptr, this);
    }
}

int32_t ZBDataWriter::RefnumTagFlatSize(TDR const& td, void const* datum, DataSpace* dsp, bool withDatum) {
    // The name takes a 4-byte length and its characters. The data are measured by the call that
    // writes them, here with 0 in place of the 1 that WriteRefnumTags passes.
    int32_t size = 4 + RefObjNameLength(datum);
    if (td.IsUserDefinedTagFlattenRef())
        size += GenericMgrFlattenRefData(td, datum ? LoadNative<uint32_t>(datum) : 0, 0, dsp,
                                         withDatum ? datum : nullptr, this);
    return size;
}

// Gives the bytes that WriteData would write for one datum. With null data it gives the least size
// the type alone allows, so a string that is not fixed counts 4. Some types set an error on the
// writer even though nothing is being written.
int32_t ZBDataWriter::FlatSize(TDR const& td, void const* data) {
    TDTypeCode const code = td.GetTypeCode();
    CodeLayout const cl = LayoutOf(code);
    auto const* p = static_cast<uint8_t const*>(data);
    int32_t const ext = static_cast<int32_t>(m_endianizer.SizeOfExt());
    switch (cl.layout) {
    case Layout::kBool:
        return IsOldBoolean() ? 2 : 1;
    case Layout::kExt:
        return ext * cl.components;
    case Layout::kString: {
        if (p) {
            auto const h = LoadNative<LStrHandle>(p);
            return 4 + (h && *h ? (*h)->cnt : 0);
        }
        return LeastStringSize(TDRStringBase(td.GetTDImpPtr(), 1).GetSizeField());
    }
    case Layout::kSubString: {
        if (p)
            return 4 + LoadNative<int32_t>(p + sizeof(void*));
        return LeastStringSize(TDRStringBase(td.GetTDImpPtr(), 1).GetSizeField());
    }
    case Layout::kPath:
        // With no place to write to, the path writer serves just to count the bytes.
        return p ? static_cast<int32_t>(WriteFlatPath(LoadNative<Path_t**>(p), nullptr, &m_endianizer)) : 12;
    case Layout::kArray:
        return ArrayFlatSize(td, data);
    case Layout::kCluster: {
        int64_t sum = 0;
        VisitElts(td, NumElts(td), false, [&](TDR const& elt, int32_t offset) {
            sum += FlatSize(elt, p ? p + offset : nullptr);
            return m_error ? 1 : 0;
        });
        return Saturated(sum);
    }
    case Layout::kBlock: {
        TDR const elt = EltOf(td);
        int32_t const repeat = RepeatCount(td);
        // When the element's size does not depend on its data, one measurement is multiplied: 1000
        // repeats of a 4-byte number give 4000 without a visit to each.
        if (!p || SizeIgnoresDatum(elt))
            return Saturated(static_cast<int64_t>(repeat) * FlatSize(elt, nullptr));
        int64_t sum = 0;
        VisitElts(td, repeat, true, [&](TDR const& e, int32_t offset) {
            sum += FlatSize(e, p + offset);
            return 0;
        });
        return Saturated(sum);
    }
    case Layout::kMeasure:
        return IsBuiltLayoutTimestamp(td) ? kTimestampSize : FlatSize(CarriedLayout(td), data);
    case Layout::kVariant:
        if (m_version <= kLastZeroVariantVersion)
            return 16;
        return p ? VariantFlatSize(LoadNative<ZbVariant const*>(p), this) : kLeastVariantSize;
    case Layout::kRefnum:
        return td.IsRefnumTag() ? RefnumTagFlatSize(td, data, nullptr, false) : 4;
    case Layout::kExtData:
        if (int32_t const kind = ExtDataKind(td); kind != 1) {
            Report(__LINE__) << "Unknown ExtDataTypeKind(" << kind << ")";
            SetError(kBadData);
            return 4;
        }
        if (auto const flatten = GetTDServices().oleVariantFlatten)
            return flatten(reinterpret_cast<COleVariant* const*>(p), nullptr);
        SetError(kNotYet);
        return 4;
    case Layout::kRefused:
    case Layout::kNothing:
        // Code 0xF0 shares the layout of 0x00, yet here only 0x00 has the size 0; the other is
        // reported as an error.
        if (code == 0x00)
            return 0;
        Report(__LINE__) << "why are we flattening a " << Hex(code) << "?";
        SetError(mgArgErr);
        return 4;
    case Layout::kPointer:
        return kPointerFlatSize;
    default:
        // What is left has the same size in the stream as in memory.
        return td.DataSizeCore(0);
    }
}

int32_t ZBDataWriter::ArrayFlatSize(TDR const& td, void const* datum) {
    TDArrayBaseImp const* const imp = ArrayImp(td);
    if (!imp)
        return td.DataSizeCore(0);
    TDRArrayBase const array(td.GetTDImpPtr(), 1);
    TDR const elt = EltOf(td);
    int32_t const dims = imp->GetNumDims();
    int64_t total = 4 * static_cast<int64_t>(dims);
    // Without a datum the elements of a fixed-size array still count: 12 elements of 4 bytes in 2
    // dimensions give 8 + 48 = 56. A total that does not fit gives -1 and sets no error, unlike
    // the path with a datum.
    if (!datum) {
        int32_t const fixed = FixedArrayEltCount(array);
        if (fixed < 0)
            return -1;
        int64_t const r = total + static_cast<int64_t>(fixed) * FlatSize(elt, nullptr);
        return r > INT32_MAX ? -1 : static_cast<int32_t>(r);
    }
    auto const* p = static_cast<uint8_t const*>(datum);
    std::vector<int32_t> sizes(static_cast<size_t>(dims), 0);
    std::vector<int32_t> store;
    bool const sub = td.GetTypeCode() == 0x4F;
    int32_t const* pairs = nullptr;
    DSHandle h = nullptr;
    if (sub) {
        pairs = SubArrayPairs(p, store, dims);
        for (int32_t i = 0; i < dims; ++i)
            sizes[static_cast<size_t>(i)] = pairs[2 * i];
    } else {
        h = LoadNative<DSHandle>(p);
        if (!h || !*h)
            return static_cast<int32_t>(total);
        for (int32_t i = 0; i < dims; ++i)
            sizes[static_cast<size_t>(i)] = BlockSize(h, i);
    }
    // Sub-arrays are left out because WriteSubArrayRegion writes their elements one at a time,
    // each old Boolean taking a word of its own.
    bool const packed = !sub && elt.IsBool() && IsOldBoolean();
    // Packed Booleans count their words, each row of the last dimension
    // rounded up to whole words.
    int32_t const n = packed ? NPackedBoolArrayWords(dims, sizes.data()) : NArrayElts(dims, sizes.data());
    if (n >= 0) {
        if (packed || IsFixedSizeTD(elt)) {
            total += static_cast<int64_t>(n) * FlatSize(elt, nullptr);
        } else if (SizeIgnoresDatum(elt)) {
            // Sized once for all; a writer in error sizes no elements.
            if (!m_error)
                total += static_cast<int64_t>(n) * FlatSize(elt, nullptr);
        } else if (!sub) {
            // These elements differ in size with their contents, so each is measured where it
            // lies.
            TDArrayLayout const layout(*imp);
            uint8_t const* const elts = *h + layout.h;
            for (int32_t i = 0; i < n && !m_error; ++i)
                total += FlatSize(elt, elts + static_cast<int64_t>(i) * layout.e);
        } else {
            total += SubArrayRegionSize(elt, LoadNative<uint8_t const*>(p), pairs, dims);
        }
    }
    // Both an overflowing element count and a total past 31 bits end here, so 0 with the error set
    // must not be read as an empty array.
    if (n < 0 || total > INT32_MAX) {
        Report(__LINE__) << "FlatSize for array is negative";
        SetError(kBadData);
        return 0;
    }
    return static_cast<int32_t>(total);
}

// Tells whether FlatSize gives the same answer for a null datum as for a real one, which lets
// callers measure once and multiply. Strings, paths and arrays fall to false; a cluster qualifies
// when all its elements do, and so does one without elements.
bool ZBDataWriter::SizeIgnoresDatum(TDR const& td) const {
    switch (LayoutOf(td.GetTypeCode()).layout) {
    case Layout::kBytes: case Layout::kWords2: case Layout::kWords4: case Layout::kWords8: case Layout::kExt:
    case Layout::kBool: case Layout::kBoolU16: case Layout::kPointer: case Layout::kRaw:
        return true;
    case Layout::kNothing:
        return td.GetTypeCode() == 0x00;
    case Layout::kCluster:
        for (int32_t i = 0, n = NumElts(td); i < n; ++i)
            if (!SizeIgnoresDatum(EltAt(td, i)))
                return false;
        return true;
    case Layout::kBlock:
        return SizeIgnoresDatum(EltOf(td));
    case Layout::kMeasure:
        return IsBuiltLayoutTimestamp(td) || SizeIgnoresDatum(CarriedLayout(td));
    case Layout::kVariant:
        // Old versions write the same zero words for any variant, so there its size is fixed.
        return m_version <= kLastZeroVariantVersion;
    case Layout::kRefnum:
        return !td.IsRefnumTag();
    default:
        return false;
    }
}

bool ZBDataWriter::FlattensToNothing(TDR const& td) {
    // No size in memory is not enough, since such a type may still write bytes. SizeIgnoresDatum
    // comes before FlatSize because a size taken from null data is otherwise just a minimum, and
    // because it turns away the refused codes, for which FlatSize would set an error.
    return td.DataSizeCore(0) == 0 && SizeIgnoresDatum(td) && FlatSize(td, nullptr) == 0;
}
