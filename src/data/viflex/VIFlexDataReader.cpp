/*
 * Rebuilds typed data from a length-bounded byte form and puts it in a variant. A recursive reader
 * moves two cursors, one over type bytes and one over value bytes, which are one and the same when
 * the values follow the type. Unless the fast route took the blob, ReadBlob runs that reader
 * twice: without a data cursor to learn the type, then into a zeroed block of that type's size.
 * Attribute records lead back into ReadBlob one level deeper. A per-thread memo keeps the last
 * cluster type made of plain scalars.
 */
#include "data/viflex/VIFlexDataReader.h"

#include <cstring>
#include <vector>

#include "data/core/DataSources.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/VIFlexFormat.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/VIFlexScalars.h"
#include "manager/numeric/FloatClassify.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/time/TimeManager.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

using namespace viflex;

namespace {

using Cursor = unsigned char const*;

constexpr int32_t kFail = -1;
constexpr int64_t kMaxEltCount = (int64_t{1} << 30) - 1;
constexpr int32_t kWaveformCompare = 0x20000;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kZbVariantSource, line, _rcsid_, level);
}

MgErr ReadBlob(ZbVariant* variant, Cursor origin, Cursor blob, std::size_t length, bool keep, int32_t depth);

// The least bytes a value of the type takes in the form.
int64_t MinValueBytes(TDR const& type) {
    // Sizes are the unpadded ones, so the sum is a lower bound in either mode; Array multiplies it
    // by the element count before it allocates.
    if (FlexScalar const* f = FlexScalarOfCode(type.GetTypeCode()))
        return FlexValueBytes(*f, false);
    switch (type.GetTypeCode()) {
    case 0x40: return 4 * int64_t{TDRArrayBase(type.GetTDImpPtr(), 1).GetNumDims()};
    case 0x50: {
        int64_t sum = 0;
        for (int32_t i = 0; i < NumElts(type); ++i)
            sum += MinValueBytes(EltAt(type, i));
        return sum;
    }
    case 0x53: return 10;
    case 0x54: return MinValueBytes(CarriedCluster(type));
    case 0x00: return 0;
    default: return 4;
    }
}

// A scalar element of a cluster: its row and its offset in the datum.
struct ScalarSlot {
    FlexScalar const* scalar;
    int32_t offset;
};
// The elements of a cluster of scalars, and the bytes of all their values.
struct ScalarRun {
    std::vector<ScalarSlot> slots;
    std::size_t valueBytes = 0;
};

// f's value at from, whose bytes are there, into to.
void CopyScalarValue(FlexScalar const& f, Cursor from, unsigned char* to) {
    // The source steps by the stored size and the target by the memory size. The two differ for
    // the extended form, which is stored longer than the double it becomes.
    for (int32_t part = 0; part < f.parts; ++part, to += f.memBytes, from += f.flatBytes) {
        switch (f.flatBytes) {
        case 1: *to = f.boolean ? (*from ? 1 : 0) : *from; break;
        case 2: zb::StoreNative(to, LoadLittle<uint16_t>(from)); break;
        case 4: zb::StoreNative(to, LoadLittle<uint32_t>(from)); break;
        case 8: zb::StoreNative(to, LoadLittle<uint64_t>(from)); break;
        default: {
            double v = 0;
            FlatExtToDouble(from, &v);
            zb::StoreNative(to, v);
        }
        }
    }
}

// Reads items from one bounded stretch of bytes. The origin serves the evenness test, the end
// bounds the reads, and the keep flag decides whether attributes are stored.
class ItemReader {
public:
    ItemReader(Cursor origin, Cursor end, bool keep) : m_origin(origin), m_end(end), m_keep(keep) {}

    int32_t Read(Cursor* tc, Cursor* vc, ZbVariant* attrs, TDR* typeOut, unsigned char** data, int32_t mode,
                 int32_t depth);

private:
    // Compares n with the bytes left instead of adding it to p, so a huge length cannot wrap the
    // pointer. With 6 bytes left, 6 fits and 7 does not.
    bool Fits(Cursor p, std::size_t n) const {
        return p >= m_origin && p <= m_end && n <= static_cast<std::size_t>(m_end - p);
    }
    // Evenness counts from the origin, not from the memory address, so where the blob lies does
    // not matter.
    bool Even(Cursor p) const { return ((p - m_origin) & 1) == 0; }
    bool U16(Cursor* c, uint16_t* v) const {
        if (!Fits(*c, 2) || !Even(*c))
            return false;
        *v = LoadU16(*c);
        *c += 2;
        return true;
    }
    bool U32(Cursor* c, uint32_t* v) const {
        if (!Fits(*c, 4) || !Even(*c))
            return false;
        *v = LoadU32(*c);
        *c += 4;
        return true;
    }
    int32_t Record(uint16_t tag, Cursor lengthAt, uint32_t length, ZbVariant* attrs, unsigned char** data,
                   int32_t mode, int32_t depth, int32_t* flavor);
    int32_t Scalar(FlexScalar const& f, Cursor* vc, unsigned char** data, int32_t mode, TDR* type);
    // The value of f at *vc into to (1-byte values padded to 2 when padded);
    // false when its bytes are not there.
    bool ScalarValue(FlexScalar const& f, Cursor* vc, unsigned char* to, bool padded) const;
    int32_t Text(uint16_t tag, Cursor* vc, unsigned char** data, TDR* type);
    int32_t Path(Cursor* vc, unsigned char** data, TDR* type);
    int32_t Array(Cursor* tc, Cursor* vc, unsigned char** data, int32_t depth, TDR* type);
    int32_t Cluster(Cursor* tc, Cursor* vc, unsigned char** data, int32_t mode, int32_t depth, int32_t flavor,
                    TDR* type);
    // Gives the run instead of elts when run is given and every element is a
    // scalar entry alone; it holds until the next call on this thread.
    int32_t ClusterType(Cursor* tc, int32_t mode, int32_t depth, TDR* type, std::vector<Cursor>* elts,
                        ScalarRun const** run = nullptr);
    // ClusterType after the count n, without the memo.
    int32_t ClusterTypeRead(Cursor* tc, uint16_t n, int32_t mode, int32_t depth, TDR* type, std::vector<Cursor>* elts);
    int32_t Variant(Cursor* vc, unsigned char** data, int32_t depth, TDR* type);

    Cursor m_origin;
    Cursor m_end;
    bool m_keep;
};

// Passes the records and markers before an item, then hands its tag to the reader of that type.
// The type cursor ends past the type bytes, the value cursor past the values, the data cursor past
// the datum. Null data means the type alone is read, and a separate value cursor then does not
// move.
int32_t ItemReader::Read(Cursor* tc, Cursor* vc, ZbVariant* attrs, TDR* typeOut, unsigned char** data, int32_t mode,
                         int32_t depth) {
    if (!tc || !*tc || depth > static_cast<int32_t>(kMaxNestingDepth))
        return kFail;
    if (!vc)
        vc = tc;
    int32_t flavor = 0;
    uint16_t tag = 0;
    // Ends at the first tag of kind 0, which is the item's own; a marker is a bare tag of 2 bytes,
    // a record is skipped by its length.
    for (;;) {
        if (!U16(tc, &tag))
            return kFail;
        uint16_t const kind = tag & kKindMask;
        if (kind == 0)
            break;
        if (kind == kMarkerKind)
            continue;
        // The length counts its own 4 bytes, hence the lower limit of 4 and the next tag at
        // lengthAt + length. An odd length fails in the next U16, which wants an even place.
        Cursor const lengthAt = *tc;
        uint32_t length = 0;
        if (kind != kRecordKind || !U32(tc, &length) || length < 4 || !Fits(lengthAt, length))
            return kFail;
        if (int32_t const r = Record(tag, lengthAt, length, attrs, data, mode, depth, &flavor))
            return r;
        *tc = lengthAt + length;
    }
    TDR type;
    int32_t r = 0;
    if (FlexScalar const* f = FlexScalarOfTag(tag)) {
        r = Scalar(*f, vc, data, mode, &type);
    } else {
        switch (tag) {
        case kVoidTag: type = VIFlexTypeOfCode(0x00); break;
        case kStringTag:
        case 0x0901:
        case kPictTag:
        case kString16Tag:
        case kWideStringTag: r = Text(tag, vc, data, &type); break;
        case kPathTag: r = Path(vc, data, &type); break;
        case kTimestampTag:
            type = MDTTDRFromFlavor(6);
            if (data) {
                uint64_t fraction = 0;
                uint64_t seconds = 0;
                if (!Fits(*vc, 16) || !Even(*vc))
                    return kFail;
                kLittleEndianizer.Read8ByteVal(*vc, &fraction);
                kLittleEndianizer.Read8ByteVal(*vc + 8, &seconds);
                *vc += 16;
                *data = AlignedFor(type, *data);
                zb::StoreNative(*data, ATime128(static_cast<int64_t>(seconds), fraction));
                *data += type.DataSizeCore(0);
            }
            break;
        case kArrayTag: r = Array(tc, vc, data, depth, &type); break;
        case kClusterTag: r = Cluster(tc, vc, data, mode, depth, flavor, &type); break;
        case kVariantTag: r = Variant(vc, data, depth, &type); break;
        default:
            if ((tag & 0x1F00) == 0x0800 && tag != 0x0800 && tag != 0x0801)
                Report(__LINE__, kDWarn) << "Can't handle other special types.";
            else if ((tag & 0x1F00) != 0x0900 && (tag & 0x1F00) != 0x0500)
                Report(__LINE__, kDWarnInternal) << "Can't handle type " << DbgFmtNum(static_cast<long>(tag), "%lx");
            return kFail;
        }
    }
    if (r)
        return r;
    if (type.IsEmpty())
        return kFail;
    if (typeOut)
        *typeOut = type;
    return 0;
}

// Looks into a record that Read is about to skip: a marker sets *flavor for the cluster that
// follows, an attribute is added to attrs, and a record without a readable name has no effect. A
// result of 0 means go on, not that something was stored.
int32_t ItemReader::Record(uint16_t tag, Cursor lengthAt, uint32_t length, ZbVariant* attrs, unsigned char** data,
                           int32_t mode, int32_t depth, int32_t* flavor) {
    if (tag != kAttrRecordTag)
        return 0;
    Cursor const recordEnd = lengthAt + length;
    Cursor c = lengthAt + 4;
    uint16_t nameTag = 0;
    uint32_t nameLength = 0;
    uint16_t itemTag = 0;
    uint32_t count = 0;
    if (!U16(&c, &nameTag) || nameTag != kAttrNameTag || !U32(&c, &nameLength) || !U16(&c, &itemTag) ||
        itemTag != kStringTag || !U32(&c, &count) || c > recordEnd || count > static_cast<std::size_t>(recordEnd - c))
        return 0;
    ZBSubString const name(c, static_cast<int32_t>(count));
    bool const marker = count == kMDTNameLength && std::memcmp(c, kMDTName, kMDTNameLength) == 0 &&
                        !(mode & kNoMarkerMode);
    // The item is read twice, and the first pass has no data cursor; storing in the data pass
    // alone keeps an attribute from being added twice. The marker is needed in both passes, since
    // it decides the type.
    if (!marker && !(attrs && data && m_keep))
        return 0;
    ZbVariantPtr value(NewZbVariant());
    if (!value)
        return mFullErr;
    // From its length on the record has the shape of a blob: the length serves as the total, the
    // name is passed over like a record before an item, and the value is the item.
    MgErr const err = ReadBlob(value.get(), m_origin, lengthAt, length, m_keep && !marker, depth + 1);
    if (marker) {
        // Expected is a cluster of a string and an Int16, the latter being the flavor; behind an
        // 8-byte string handle it lies at offset 8. Other contents leave *flavor alone.
        TDR const& t = value->GetType();
        if (!err && t.GetTypeCode() == 0x50 && NumElts(t) == 2 && EltAt(t, 0).GetTypeCode() == 0x30 &&
            EltAt(t, 1).GetTypeCode() == 0x02) {
            auto const* d = static_cast<unsigned char const*>(value->GetData());
            *flavor = zb::LoadNative<int16_t>(d + EltAt(t, 1).AlignDatumCore(EltAt(t, 0).DataSizeCore(0), 0));
        }
        return 0;
    }
    if (err)
        return err == mFullErr ? mFullErr : kFail;
    ZbVariant* held = value.get();
    return attrs->SetAttribute(name, &held, VIFlexVariantTD(), nullptr, 0) == mFullErr ? mFullErr : 0;
}

int32_t ItemReader::Scalar(FlexScalar const& f, Cursor* vc, unsigned char** data, int32_t mode, TDR* type) {
    *type = VIFlexTypeOfCode(f.code);
    if (!data)
        return 0;
    unsigned char* const to = AlignedFor(*type, *data);
    if (!ScalarValue(f, vc, to, (mode & kPadMode) != 0))
        return kFail;
    *data = to + std::size_t{f.parts} * f.memBytes;
    return 0;
}

// One-byte values may start at an odd place, as packed array elements do; wider ones must start
// even. When padded, the pad byte must be there too.
bool ItemReader::ScalarValue(FlexScalar const& f, Cursor* vc, unsigned char* to, bool padded) const {
    std::size_t const bytes = FlexValueBytes(f, padded);
    if (!Fits(*vc, bytes) || (f.flatBytes > 1 && !Even(*vc)))
        return false;
    CopyScalarValue(f, *vc, to);
    *vc += bytes;
    return true;
}

// Three layouts meet here: a count with one byte per character and a pad to even, a count with two
// bytes per character of which the first is kept, and a fixed 16 bytes without a count.
int32_t ItemReader::Text(uint16_t tag, Cursor* vc, unsigned char** data, TDR* type) {
    *type = VIFlexTypeOfCode(tag == kPictTag ? 0x33 : 0x30);
    if (!data)
        return 0;
    uint32_t count = 16;
    std::size_t unit = 1;
    if (tag != kString16Tag && !U32(vc, &count))
        return kFail;
    if (tag == kWideStringTag)
        unit = 2;
    // Dividing the bytes left by the unit avoids an overflow in count * unit. Fits with 0 comes
    // first because the subtraction needs a cursor that is not past the end.
    if (!Fits(*vc, 0) || count > static_cast<uint32_t>(kZBSubStringMaxLength) ||
        count > static_cast<std::size_t>(m_end - *vc) / unit)
        return kFail;
    std::size_t const bytes = count * unit;
    if (tag != kWideStringTag && tag != kString16Tag && !Fits(*vc, bytes + (bytes & 1)))
        return kFail;
    // Once stored in the datum the handle is released with the datum, so no failure return may
    // stand between this allocation and the store.
    auto const h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(count + 4)));
    if (!h)
        return mFullErr;
    (*h)->cnt = static_cast<int32_t>(count);
    for (std::size_t i = 0; i < count; ++i)
        (*h)->str[i] = (*vc)[i * unit];
    *data = AlignedFor(*type, *data);
    zb::StoreNative(*data, h);
    *data += sizeof(void*);
    *vc += tag == kWideStringTag || tag == kString16Tag ? bytes : bytes + (bytes & 1);
    return 0;
}

int32_t ItemReader::Path(Cursor* vc, unsigned char** data, TDR* type) {
    *type = VIFlexTypeOfCode(0x32);
    if (!data)
        return 0;
    uint16_t pathType = 0;
    uint16_t count = 0;
    Cursor const start = *vc;
    if (!U16(vc, &pathType) || !U16(vc, &count))
        return kFail;
    // Starts at 4 for the type and count. Parts of 1 and 2 characters give 4 + 2 + 3 = 9, so 10
    // bytes are taken and 9 allocated.
    std::size_t size = 4;
    for (uint16_t i = 0; i < count; ++i) {
        if (!Fits(start + size, 1))
            return kFail;
        size += 1 + start[size];
    }
    if (!Fits(start, size + (size & 1)))
        return kFail;
    auto const h = reinterpret_cast<Path_t**>(DSNewHandle(static_cast<uint32_t>(size)));
    if (!h)
        return mFullErr;
    (*h)->type = static_cast<int16_t>(pathType);
    (*h)->count = static_cast<int16_t>(count);
    std::memcpy(reinterpret_cast<unsigned char*>(*h) + 4, start + 4, size - 4);
    *data = AlignedFor(*type, *data);
    zb::StoreNative(*data, h);
    *data += sizeof(void*);
    *vc = start + size + (size & 1);
    return 0;
}

// The walk of a multi-dimensional array, the first index fastest.
class ZbVariantUnFlattenHelper {
public:
    ZbVariantUnFlattenHelper(ItemReader& reader, int32_t depth, int32_t nDims, int32_t const* dims, Cursor eltType,
                             unsigned char* first, Cursor* vc, int32_t const* strides)
        : m_reader(reader), m_depth(depth), m_nDims(nDims), m_dims(dims), m_eltType(eltType), m_first(first),
          m_vc(vc), m_strides(strides) {}
    int32_t Run() { return Walk(m_nDims - 1, m_first); }

private:
    // The highest dimension is the outer loop, while in memory the last dimension lies together.
    // For dims 2 by 3 the values arrive for element places 0, 3, 1, 4, 2, 5.
    int32_t Walk(int32_t dim, unsigned char* at) {
        for (int32_t k = 0; k < m_dims[dim]; ++k) {
            unsigned char* const p = at + static_cast<intptr_t>(k) * m_strides[dim];
            if (int32_t const r = dim ? Walk(dim - 1, p) : One(p))
                return r;
        }
        return 0;
    }
    // The element type is read anew for each value from a copy of its cursor, while the shared
    // value cursor runs on. Mode 0 leaves out padding, so one-byte elements are packed.
    int32_t One(unsigned char* p) {
        Cursor tc = m_eltType;
        unsigned char* cursor = p;
        return m_reader.Read(&tc, m_vc, nullptr, nullptr, &cursor, 0, m_depth);
    }

    ItemReader& m_reader;
    int32_t m_depth;
    int32_t m_nDims;
    int32_t const* m_dims;
    Cursor m_eltType;
    unsigned char* m_first;
    Cursor* m_vc;
    int32_t const* m_strides;
};

// Allocates only after the element count is held against the bytes left. The handle goes into the
// datum before the elements are read, so a failure half way leaves a block that is released with
// the datum.
int32_t ItemReader::Array(Cursor* tc, Cursor* vc, unsigned char** data, int32_t depth, TDR* type) {
    uint16_t nDims = 0;
    uint32_t typeLength = 0;
    if (!U16(tc, &nDims) || !U32(tc, &typeLength))
        return kFail;
    if (nDims > kMaxDims) {
        Report(__LINE__, kDWarnInternal) << "ZbVariantUnFlattenHelper: nDims too large.";
        return kFail;
    }
    Cursor const eltType = *tc;
    // The type length counts its own 4 bytes; the element type must end within it, and bytes left
    // over are skipped.
    if (nDims == 0 || typeLength < 4 || !Fits(eltType, typeLength - 4))
        return kFail;
    Cursor after = eltType;
    TDR elt;
    if (int32_t const r = Read(&after, nullptr, nullptr, &elt, nullptr, 0, depth + 1))
        return r;
    if (after > eltType + (typeLength - 4))
        return kFail;
    *tc = eltType + (typeLength - 4);
    *type = TDRArray(nDims, elt);
    if (type->IsEmpty())
        return kFail;
    if (!data)
        return 0;
    int32_t dims[kMaxDims + 1] = {};
    int64_t count = 1;
    for (int32_t i = 0; i < nDims; ++i) {
        uint32_t d = 0;
        if (!U32(vc, &d) || d > static_cast<uint32_t>(kMaxEltCount))
            return kFail;
        dims[i] = static_cast<int32_t>(d);
        // Both factors are below 2^30 here, so the product fits 64 bits, and the check at each
        // turn keeps that true.
        count *= d;
        if (count > kMaxEltCount)
            return kFail;
    }
    int64_t const left = m_end - *vc;
    int64_t const least = MinValueBytes(elt);
    int64_t const eltSize = elt.DataSizeCore(0);
    // Elements without values or data (empty clusters) take no bytes at all.
    bool const nothing = least == 0 && eltSize == 0;
    // Keeps a short blob from asking for a huge block: 1000 elements of at least 4 bytes need 4000
    // bytes still there. The bare count is compared too, for types whose least is 0 but which take
    // memory.
    if (!nothing && (count > left || count * least > left))
        return kFail;
    // The dimensions come first, then a gap up to the element's alignment: one dimension before
    // elements aligned to 8 gives 8, two also give 8.
    int64_t const header = elt.AlignDatumCore(4 * nDims, 0);
    int64_t const size = header + count * eltSize;
    if (size > INT32_MAX)
        return kFail;
    // Cleared, so elements not reached on a failure are zero when the datum is released.
    DSHandle const h = DSNewHClr(static_cast<uint32_t>(size));
    if (!h)
        return mFullErr;
    for (int32_t i = 0; i < nDims; ++i)
        zb::StoreNative(*h + 4 * i, dims[i]);
    *data = AlignedFor(*type, *data);
    zb::StoreNative(*data, h);
    *data += sizeof(void*);
    // With a zero dimension the size check says nothing of the others, and their product could
    // overflow, so strides are made for non-empty arrays alone. Dims 2 by 3 of 8-byte elements
    // give strides 24 and 8.
    if (count > 0 && !nothing) {
        int32_t strides[kMaxDims + 1] = {};
        for (int32_t i = nDims - 1; i >= 0; --i)
            strides[i] = i == nDims - 1 ? static_cast<int32_t>(eltSize) : strides[i + 1] * dims[i + 1];
        ZbVariantUnFlattenHelper walk(*this, depth + 1, nDims, dims, eltType, *h + header, vc, strides);
        if (int32_t const r = walk.Run())
            return r;
    }
    if (!Even(*vc)) {
        if (!Fits(*vc, 1))
            return kFail;
        *vc += 1;
    }
    return 0;
}

// The interned cluster last read on this thread from its type bytes, with
// what else the reading depended on.
struct ClusterTypeMemo {
    std::vector<uint8_t> key;
    DictionaryMemo memo;
    // Made with the key: the cluster's elements, padded.
    ScalarRun run;
};

// Answers from the memo when the same bytes come again, as for the elements of an array of
// clusters. A cluster with an element that is not a plain scalar goes to ClusterTypeRead and is
// not kept.
int32_t ItemReader::ClusterType(Cursor* tc, int32_t mode, int32_t depth, TDR* type, std::vector<Cursor>* elts,
                                ScalarRun const** run) {
    Cursor const start = *tc;
    uint16_t n = 0;
    if (!U16(tc, &n))
        return kFail;
    // Equal bytes read in the same mode, depth and parity give the same type.
    thread_local ClusterTypeMemo t_memo;
    std::vector<uint8_t>& key = t_memo.key;
    uint8_t head[2 * sizeof(int32_t) + 1];
    std::memcpy(head, &mode, sizeof mode);
    std::memcpy(head + sizeof mode, &depth, sizeof depth);
    head[2 * sizeof(int32_t)] = Even(start) ? 1 : 0;
    // The key's bytes passed the look below when they were kept: here again,
    // within this reader's end, they pass it again.
    size_t const known = key.size() > sizeof head ? key.size() - sizeof head : 0;
    bool const same = known != 0 && Fits(start, known) && std::memcmp(key.data(), head, sizeof head) == 0 &&
                      std::memcmp(key.data() + sizeof head, start, known) == 0;
    // Elements that are scalar entries alone, whose descriptors come from the
    // scalar table, bounded as the reading below checks them; the tag of
    // element i lies at first + i * kFlexScalarEntryBytes.
    Cursor const first = *tc + 4;
    Cursor end = start + known;
    if (!same) {
        end = *tc;
        bool scalars = true;
        for (uint16_t i = 0; i < n && scalars; ++i) {
            Cursor const lengthAt = end;
            uint32_t length = 0;
            scalars = U32(&end, &length) && length == kFlexScalarEntryBytes && Fits(lengthAt, length);
            uint16_t const tag = scalars ? LoadU16(end) : 0;
            scalars = scalars && (tag & kKindMask) == 0 && FlexScalarOfTag(tag);
            end = lengthAt + length;
        }
        if (!scalars)
            return ClusterTypeRead(tc, n, mode, depth, type, elts);
        // Both belong to the former key, so they go before the new key is kept; a leftover run
        // with as many elements would otherwise pass for this cluster's.
        t_memo.memo = DictionaryMemo();
        t_memo.run = ScalarRun();
        key.assign(head, head + sizeof head);
        key.insert(key.end(), start, end);
    }
    int32_t r = 0;
    // The reading may or may not take place within this call, so its fault comes out through r,
    // and *tc is set from end afterwards in either case.
    TDImpPtr const found = gTDDictionary.FindNoted(t_memo.memo, [&] {
        TDR read;
        r = ClusterTypeRead(tc, n, mode, depth, &read, nullptr);
        return r ? TDImpPtr() : read.GetTDImpPtr();
    });
    if (r)
        return r;
    *type = TDR(found, 1);
    if (type->IsEmpty())
        return kFail;
    *tc = end;
    if (run) {
        ScalarRun& made = t_memo.run;
        // Made on first demand. An element without a usable offset breaks off the list, and the
        // caller then gets the element cursors instead.
        if (made.slots.size() != n) {
            made = ScalarRun();
            for (uint16_t i = 0; i < n; ++i) {
                int32_t const offset = EltOffsetAt(*type, i);
                if (offset < 0)
                    break;
                FlexScalar const* const f = FlexScalarOfTag(LoadU16(first + i * kFlexScalarEntryBytes));
                made.slots.push_back({f, offset});
                made.valueBytes += FlexValueBytes(*f, true);
            }
        }
        if (made.slots.size() == n) {
            *run = &made;
            return 0;
        }
    }
    if (elts) {
        elts->clear();
        for (uint16_t i = 0; i < n; ++i)
            elts->push_back(first + i * kFlexScalarEntryBytes);
    }
    return 0;
}

// An entry is a length counting itself and then the element's type, which may be shorter than the
// entry but not longer. The cursors in elts stand at the type, past the length.
int32_t ItemReader::ClusterTypeRead(Cursor* tc, uint16_t n, int32_t mode, int32_t depth, TDR* type,
                                    std::vector<Cursor>* elts) {
    TDWCluster cluster;
    if (elts)
        elts->reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        Cursor const lengthAt = *tc;
        uint32_t length = 0;
        if (!U32(tc, &length) || length < 4 || !Fits(lengthAt, length))
            return kFail;
        Cursor after = *tc;
        TDR elt;
        if (int32_t const r = Read(&after, nullptr, nullptr, &elt, nullptr, mode, depth + 1))
            return r;
        if (after > lengthAt + length)
            return kFail;
        if (elts)
            elts->push_back(*tc);
        if (cluster.AppendEltTD(elt))
            return mFullErr;
        *tc = lengthAt + length;
    }
    *type = TDR(cluster);
    return type->IsEmpty() ? kFail : 0;
}

int32_t ItemReader::Cluster(Cursor* tc, Cursor* vc, unsigned char** data, int32_t mode, int32_t depth,
                            int32_t flavor, TDR* type) {
    Cursor const start = *tc;
    std::vector<Cursor> elts;
    int32_t eltMode = kPadMode | (mode & kNoMarkerMode);
    bool const flavored = flavor && !(mode & kNoMarkerMode);
    ScalarRun const* run = nullptr;
    // The run is not asked for with a flavor: the cluster type is then read a second time, which
    // could replace the run.
    if (int32_t const r = ClusterType(tc, eltMode, depth, type, data ? &elts : nullptr,
                                      flavored || !data ? nullptr : &run))
        return r;
    if (run) {
        *data = AlignedFor(*type, *data);
        // Padded values are of even sizes: from an even place, with all
        // their bytes there, each passes the checks of ScalarValue.
        if (Even(*vc) && Fits(*vc, run->valueBytes)) {
            for (ScalarSlot const& slot : run->slots) {
                CopyScalarValue(*slot.scalar, *vc, *data + slot.offset);
                *vc += FlexValueBytes(*slot.scalar, true);
            }
        } else {
            for (ScalarSlot const& slot : run->slots)
                if (!ScalarValue(*slot.scalar, vc, *data + slot.offset, true))
                    return kFail;
        }
        *data += type->DataSizeCore(0);
        return 0;
    }
    if (flavored) {
        MDTBuiltIn const* const cls = MDTClassFromFlavor(flavor);
        if (!cls) {
            Report(__LINE__, kDWarn) << "Invalid flavor " << DbgFmtNum(static_cast<long>(flavor), "%lx");
        } else {
            // The type bytes are read once more from the start with markers ignored and compared
            // with the class's own cluster. On a match the datum gets the measure type and the
            // elements are read without markers too; on a mismatch the plain type stands.
            Cursor again = start;
            TDR plain;
            std::vector<Cursor> plainElts;
            if (ClusterType(&again, kPadMode | kNoMarkerMode, depth, &plain, &plainElts) == 0 &&
                plain.CmpTD(cls->GetMDTCluster(), kWaveformCompare) == 0) {
                *type = MDTTDRFromFlavor(flavor);
                elts = plainElts;
                eltMode |= kNoMarkerMode;
            }
        }
    }
    if (!data)
        return 0;
    *data = AlignedFor(*type, *data);
    unsigned char* const begin = *data;
    unsigned char* cursor = begin;
    // The element cursors are this call's own copy, so nested clusters that replace the memo do
    // not disturb them. The types come from these cursors, the values one after another from vc.
    for (Cursor elt : elts) {
        Cursor etc = elt;
        if (int32_t const r = Read(&etc, vc, nullptr, nullptr, &cursor, eltMode, depth + 1))
            return r;
    }
    *data = begin + type->DataSizeCore(0);
    return 0;
}

int32_t ItemReader::Variant(Cursor* vc, unsigned char** data, int32_t depth, TDR* type) {
    *type = VIFlexVariantTD();
    if (!data)
        return 0;
    Cursor const lengthAt = *vc;
    uint32_t length = 0;
    uint16_t tag = 0;
    Cursor peek = lengthAt + 4;
    if (!U32(vc, &length) || length < 6 || !Fits(lengthAt, length) || !U16(&peek, &tag))
        return kFail;
    *data = AlignedFor(*type, *data);
    // An empty variant becomes a null pointer and takes 10 bytes: length 4, tag 2, u32 4.
    if (tag == kEmptyTag) {
        if (length < 10)
            return kFail;
        zb::StoreNative<ZbVariant*>(*data, nullptr);
        *data += sizeof(void*);
        *vc = lengthAt + 10;
        return 0;
    }
    // Bounded by this variant's own length, so damaged contents cannot take in bytes of what
    // follows; the origin stays, as evenness counts from it.
    ItemReader inner(m_origin, lengthAt + length, m_keep);
    ZbVariantPtr held(NewZbVariant());
    if (!held)
        return mFullErr;
    Cursor sizing = *vc;
    TDR contents;
    if (int32_t const r = inner.Read(&sizing, nullptr, held.get(), &contents, nullptr, kPadMode, depth + 1))
        return r;
    int32_t const size = contents.DataSizeCore(0);
    // At least 1 byte, so contents without data still have a block to point at, and zeroed, so it
    // can be deflated after a partial read.
    UPtr const block = DSNewPClr(static_cast<uint32_t>(size > 0 ? size : 1));
    if (!block)
        return mFullErr;
    unsigned char* cursor = block;
    int32_t r = inner.Read(vc, nullptr, held.get(), nullptr, &cursor, kPadMode, depth + 1);
    // A variant directly inside the variant takes its place: its pointer moves into the datum, so
    // the block is freed but not what it points to.
    if (!r && contents.IsZbVariant()) {
        zb::StoreNative(*data, zb::LoadNative<ZbVariant*>(block));
        DSDisposePtr(block);
        *data += sizeof(void*);
    } else {
        if (!r)
            r = held->SetContents(block, contents, 1, 0, 1);
        DeflateDataTDR(contents, block);
        DSDisposePtr(block);
        if (r)
            return r == mFullErr ? mFullErr : kFail;
        zb::StoreNative(*data, held.release());
        *data += sizeof(void*);
    }
    if (*vc != lengthAt + length)
        Report(__LINE__, kDWarn) << "UnFlattenFromVIFlexData: screwed up on a variant!!!";
    return 0;
}

// Variant items and attribute records nest through here and through Read, with depth carried
// along. Faults of the reader other than a lack of memory come out as 42.
MgErr ReadBlob(ZbVariant* variant, Cursor origin, Cursor blob, std::size_t length, bool keep, int32_t depth) {
    if (!blob || !variant)
        return mgArgErr;
    variant->ClearContents(0);
    if (length < 6 || ((blob - origin) & 1))
        return 42;
    // The total counts itself and bounds the reader even when length is larger; an Int32 alone
    // makes 4 + 2 + 4 = 10.
    uint32_t const total = LoadU32(blob);
    if (total < 6 || total > length || (total & 1))
        return 42;
    int32_t handled = 0;
    MgErr const fast = depth == 0 ? UnFlattenSimpleFromVIFlexData(variant, blob, total, &handled) : mgNoErr;
    if (handled)
        return fast;
    ItemReader reader(origin, blob + total, keep);
    Cursor cursor = blob + 4;
    TDR type;
    int32_t r = reader.Read(&cursor, nullptr, variant, &type, nullptr, kPadMode, depth);
    if (r)
        return r == mFullErr ? mFullErr : 42;
    int32_t const size = type.DataSizeCore(0);
    if (size <= 0)
        return mgArgErr;
    UPtr const block = DSNewPClr(static_cast<uint32_t>(size));
    if (!block)
        return mFullErr;
    // Back to the item for the second pass, which stores the attributes as well.
    cursor = blob + 4;
    unsigned char* data = block;
    r = reader.Read(&cursor, nullptr, variant, nullptr, &data, kPadMode, depth);
    // The block, of the type's size from the same zone, becomes the datum
    // as it is: what setting the contents from it would copy.
    if (!r && variant->CheckSanity(0)) {
        // From here the variant owns the block; disposing of it as well would release it twice.
        variant->AdoptDatum(type, block);
        return mgNoErr;
    }
    // Handles already read are released before the block; those not reached are null from the
    // zeroed allocation.
    DeflateDataTDR(type, block);
    DSDisposePtr(block);
    return r == mFullErr ? mFullErr : 42;
}

}  // namespace

MgErr ReadVIFlexDataIntoZbVariant(ZbVariant* variant, unsigned char const* blob, std::size_t length,
                                  bool keepAttributes) {
    return ReadBlob(variant, blob, blob, length, keepAttributes, 0);
}

int32_t UnFlattenFromVIFlexData(unsigned char const* origin, unsigned char const* end, unsigned char const** typeCursor,
                                unsigned char const** valueCursor, ZbVariant* attributes, TDR* type,
                                unsigned char** data, int32_t mode, int32_t depth, bool keepAttributes) {
    if (!origin || !end || end < origin)
        return kFail;
    ItemReader reader(origin, end, keepAttributes);
    return reader.Read(typeCursor, valueCursor, attributes, type, data, mode, depth);
}

// Reads the whole packet, attributes included, into a variant dropped on return; a nonzero result
// is the read's own code.
int32_t CheckVIFlexPacket(unsigned char const* packet, std::size_t length) {
    ZbVariantPtr scratch(NewZbVariant());
    if (!scratch)
        return mFullErr;
    return ReadVIFlexDataIntoZbVariant(scratch.get(), packet, length, true);
}
