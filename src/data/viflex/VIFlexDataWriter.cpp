/*
 * Writes typed data in the byte form, with mode bits choosing types, values or both.
 * FlattenToVIFlexData dispatches on the type code, and the writers for arrays, clusters, measure
 * data and variants call it again for their parts. Output goes through a Sink that moves the
 * caller's cursor and counts the bytes; with a null cursor nothing is written and the bytes are
 * still counted, so a length can be measured first. A failure travels up as -1, leaving bytes
 * already written where they are. The rows of the last cluster type looked up are kept per thread.
 */
#include "data/viflex/VIFlexDataWriter.h"

#include <cstring>
#include <new>
#include <vector>

#include "data/core/DataSources.h"
#include "data/core/TDParts.h"
#include "data/variant/QLBuffer.h"
#include "data/variant/VIFlexFormat.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/VIFlexScalars.h"
#include "manager/numeric/FloatClassify.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/time/TimeManager.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/measure/TDMeasureHandles.h"

static const char _rcsid_[] = "";

using namespace viflex;

namespace {

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kZbVariantSource, line, _rcsid_, level);
}

// Output with a running length; a null cursor only counts.
class Sink {
public:
    explicit Sink(unsigned char** out) : m_out(out && *out ? out : nullptr) {}
    void U16(uint16_t v) { Put(2, [&](uint8_t* p) { StoreU16(p, v); }); }
    void U32(uint32_t v) { Put(4, [&](uint8_t* p) { StoreU32(p, v); }); }
    void U64(uint64_t v) { Put(8, [&](uint8_t* p) { kLittleEndianizer.Write8ByteVal(&v, p); }); }
    void Raw(void const* bytes, int32_t n) {
        if (n > 0)
            Put(n, [&](uint8_t* p) { std::memcpy(p, bytes, static_cast<size_t>(n)); });
    }
    // Goes by the length this sink has counted, not by the address, so counting and writing pad
    // alike.
    void PadToEven() {
        if (m_length & 1)
            Put(1, [](uint8_t* p) { *p = 0; });
    }
    // A u32 to be filled in later with the bytes written from it on.
    uint8_t* Reserve() {
        // Holds the place with 0 and counts its 4 bytes at once; the pointer is null when
        // counting, and Fill then does nothing.
        uint8_t* const at = m_out ? *m_out : nullptr;
        U32(0);
        return at;
    }
    void Fill(uint8_t* at, uint32_t v) const {
        if (at)
            StoreU32(at, v);
    }
    // Adds what a nested writer returned; false for its failure.
    bool Add(int32_t n) {
        // The nested writer has already moved the shared cursor, so only the count is added here.
        if (n < 0)
            return false;
        m_length += n;
        return true;
    }
    unsigned char** Cursor() const { return m_out; }
    int32_t Length() const { return m_length; }

private:
    template <class Store>
    void Put(int32_t n, Store store) {
        if (m_out) {
            store(*m_out);
            *m_out += n;
        }
        m_length += n;
    }

    unsigned char** m_out;
    int32_t m_length = 0;
};

// True becomes 0xFF and false 0. In pad mode a one-byte value takes two bytes, which keeps the
// values of a cluster at even places; array elements are written without it.
void WriteScalarValue(Sink& s, FlexScalar const& f, unsigned char const* p, int32_t mode) {
    for (int32_t part = 0; part < f.parts; ++part, p += f.memBytes) {
        switch (f.flatBytes) {
        case 1: {
            uint8_t b = *p;
            if (f.boolean)
                b = b ? 0xFF : 0x00;
            s.Raw(&b, 1);
            if (mode & kPadMode)
                s.Raw("", 1);
            break;
        }
        case 2: s.U16(zb::LoadNative<uint16_t>(p)); break;
        case 4: s.U32(zb::LoadNative<uint32_t>(p)); break;
        case 8: s.U64(zb::LoadNative<uint64_t>(p)); break;
        default: {
            uint8_t ext[16];
            double const v = zb::LoadNative<double>(p);
            DoubleToFlatExt(&v, ext);
            s.Raw(ext, 16);
        }
        }
    }
}

void WriteText(Sink& s, unsigned char const* text, int32_t n) {
    // The count leaves the pad out: 3 characters take 4 + 3 + 1 = 8 bytes under a count of 3.
    s.U32(static_cast<uint32_t>(n));
    s.Raw(text, n);
    s.PadToEven();
}

// The bytes of a path handle's block, bounded by the handle.
int32_t PathBlockSize(Path_t** path) {
    // Walks the length bytes as far as count says, reading one only while it lies inside the
    // handle. A count too large for the block, or a last part that overruns it, gives the handle's
    // size.
    auto const limit = DSGetHandleSize(reinterpret_cast<UHandle>(path));
    auto const* bytes = reinterpret_cast<unsigned char const*>(*path);
    int32_t size = 4;
    for (int32_t i = 0; i < (*path)->count && size < limit; ++i)
        size += 1 + bytes[size];
    return size <= limit ? size : limit;
}

void WritePath(Sink& s, Path_t** path) {
    // A null path is written as type 0 with no parts, 4 bytes in all.
    if (!path || !*path) {
        s.U16(0);
        s.U16(0);
        return;
    }
    s.U16(static_cast<uint16_t>((*path)->type));
    s.U16(static_cast<uint16_t>((*path)->count));
    int32_t const size = PathBlockSize(path);
    s.Raw(reinterpret_cast<unsigned char const*>(*path) + 4, size - 4);
    s.PadToEven();
}

// The walk of a multi-dimensional array, the first index fastest.
class ZbVariantFlattenHelper {
public:
    ZbVariantFlattenHelper(ZbVariant* context, int32_t depth, int32_t nDims, int32_t const* dims, TDR const& elt,
                           unsigned char* first, unsigned char** out, int32_t const* strides, int32_t mode,
                           int32_t markerDepth)
        : m_context(context), m_depth(depth), m_nDims(nDims), m_elt(elt), m_first(first), m_out(out),
          m_mode(mode), m_markerDepth(markerDepth) {
        std::memcpy(m_dims, dims, sizeof(int32_t) * static_cast<size_t>(nDims));
        std::memcpy(m_strides, strides, sizeof(int32_t) * static_cast<size_t>(nDims));
    }
    int32_t Run() { return Walk(m_nDims - 1, m_first); }

private:
    // Dimension 0 runs fastest, as the reader expects: dims 2 by 3 of a handle's array go out as
    // element places 0, 3, 1, 4, 2, 5. The result is the bytes written, or the first negative one
    // met.
    int32_t Walk(int32_t dim, unsigned char* at) {
        int32_t total = 0;
        for (int32_t k = 0; k < m_dims[dim]; ++k) {
            unsigned char* const p = at + static_cast<intptr_t>(k) * m_strides[dim];
            int32_t const n = dim ? Walk(dim - 1, p) : One(p);
            if (n < 0)
                return n;
            total += n;
        }
        return total;
    }
    int32_t One(unsigned char* p) {
        unsigned char* cursor = p;
        // An element that is itself a variant cannot rely on the array's type, so it goes out as a
        // length, its own type and its value; other elements are values alone.
        if (!m_elt.IsZbVariant())
            return FlattenToVIFlexData(m_context, &m_elt, &cursor, m_out, m_mode, m_depth, m_markerDepth);
        Sink s(m_out);
        uint8_t* const at = s.Reserve();
        if (!s.Add(FlattenToVIFlexData(m_context, &m_elt, &cursor, s.Cursor(), kTypeMode | kValueMode | kPadMode,
                                       m_depth, -1)))
            return -1;
        s.Fill(at, static_cast<uint32_t>(s.Length()));
        return s.Length();
    }

    ZbVariant* m_context;
    int32_t m_depth;
    int32_t m_nDims;
    int32_t m_dims[kMaxDims + 1] = {};
    TDR m_elt;
    unsigned char* m_first;
    unsigned char** m_out;
    int32_t m_strides[kMaxDims + 1] = {};
    int32_t m_mode;
    int32_t m_markerDepth;
};

// The values go out as dimensions, elements, pad. Dimensions are written for an empty array too,
// so the reader finds as many as the type says.
int32_t WriteArray(Sink& s, ZbVariant* context, TDR const& type, unsigned char** data, int32_t mode, int32_t depth,
                   int32_t markerDepth) {
    // Code 0x4F is a view: a pointer with a size and stride per dimension, instead of a handle
    // whose block begins with the sizes.
    bool const sub = type.GetTypeCode() == 0x4F;
    int32_t const nDims = TDRArrayBase(type.GetTDImpPtr(), 1).GetNumDims();
    if (nDims > kMaxDims) {
        Report(__LINE__, kDWarnInternal) << "ZbVariantFlattenHelper: nDims too large.";
        return -1;
    }
    TDR const elt = EltOf(type);
    if (mode & kTypeMode) {
        // Measured with a null cursor first, because the length stands in front of the element
        // type; an element type of 2 bytes gives 4 + 2 = 6.
        int32_t const eltLength = FlattenToVIFlexData(context, &elt, nullptr, nullptr, kTypeMode | kNestedMode, depth + 1, markerDepth);
        if (eltLength < 0)
            return -1;
        s.U16(kArrayTag);
        s.U16(static_cast<uint16_t>(nDims));
        s.U32(static_cast<uint32_t>(4 + eltLength));
        s.Add(FlattenToVIFlexData(context, &elt, nullptr, s.Cursor(), kTypeMode | kNestedMode, depth + 1, markerDepth));
    }
    if (!(mode & kValueMode))
        return 0;
    int32_t dims[kMaxDims + 1] = {};
    int32_t strides[kMaxDims + 1] = {};
    unsigned char* first = nullptr;
    int32_t const eltSize = elt.DataSizeCore(0);
    if (sub) {
        first = zb::LoadNative<unsigned char*>(*data);
        // With 8-byte pointers, dimension 1 has its size at offset 16 and its stride at 20.
        for (int32_t i = 0; i < nDims; ++i) {
            unsigned char const* pair = *data + sizeof(void*) + 8 * static_cast<size_t>(i);
            dims[i] = zb::LoadNative<int32_t>(pair);
            strides[i] = zb::LoadNative<int32_t>(pair + 4);
        }
        // Without elements to point at, the view is written as an empty array.
        if (!first)
            std::memset(dims, 0, sizeof dims);
        *data += type.DataSizeCore(0);
    } else {
        auto const h = zb::LoadNative<DSHandle>(*data);
        for (int32_t i = 0; i < nDims && h && *h; ++i)
            dims[i] = zb::LoadNative<int32_t>(*h + 4 * i);
        if (h && *h)
            first = *h + elt.AlignDatumCore(4 * nDims, 0);
        *data += sizeof(void*);
    }
    for (int32_t i = 0; i < nDims; ++i)
        s.U32(static_cast<uint32_t>(dims[i]));
    bool empty = nDims == 0;
    for (int32_t i = 0; i < nDims; ++i)
        empty = empty || dims[i] <= 0;
    // The strides of a handle's elements, once the array is known not to be
    // empty (its block then holds every element).
    for (int32_t i = nDims - 1; !sub && !empty && i >= 0; --i)
        strides[i] = i == nDims - 1 ? eltSize : strides[i + 1] * dims[i + 1];
    // Elements without data (empty clusters) have no value bytes either.
    if (!empty && first && eltSize > 0) {
        // Elements get no pad mode, so one-byte values are packed and the pad comes once, after
        // the last.
        ZbVariantFlattenHelper walk(context, depth + 1, nDims, dims, elt, first, s.Cursor(), strides,
                                    kValueMode | kNestedMode, markerDepth);
        if (!s.Add(walk.Run()))
            return -1;
    }
    s.PadToEven();
    return 0;
}

// The writer's rows of an interned cluster whose elements are all scalars,
// with their offsets in a datum that starts 8-aligned (AlignedFor then gives
// the same addresses), made once per thread and type. The descriptor is held
// by the caller while it writes; an unchanged dictionary generation means the
// address still names the descriptor the rows were made of.
class ScalarClusterRows {
public:
    struct Row {
        FlexScalar const* f;
        int32_t offset;
    };

    // The rows of the type; null for a type they do not cover.
    static ScalarClusterRows const* Of(TDR const& type) {
        TDImp const* const td = type.GetTDImpPtr().get();
        // The generation vouches for interned descriptors, so one that is not checked in is not
        // looked up by address.
        if (!td || !td->IsCheckedIn())
            return nullptr;
        thread_local ScalarClusterRows t_rows;
        uint32_t const generation = gTDDictionary.Generation();
        if (t_rows.m_td != td || t_rows.m_generation != generation) {
            // Forgotten first, so a Make that fails half way cannot leave the old key on new rows.
            t_rows.m_td = nullptr;
            if (!t_rows.Make(type))
                return nullptr;
            t_rows.m_td = td;
            t_rows.m_generation = generation;
        }
        // That a type is not covered is remembered too, and answered without another walk.
        return t_rows.m_scalars ? &t_rows : nullptr;
    }

    std::vector<Row> const& Rows() const { return m_rows; }
    // The bytes of the entries and of the values the walk writes.
    int32_t TypeBytes() const { return 4 + static_cast<int32_t>(kFlexScalarEntryBytes * m_rows.size()); }
    int32_t ValueBytes() const { return m_valueBytes; }

private:
    // False without memory.
    bool Make(TDR const& type) {
        int32_t const n = NumElts(type);
        // Stays false when the walk meets an element that is not a scalar. Make still returns true
        // then, since the answer is final; false means the memory ran out and the next call tries
        // again.
        m_scalars = false;
        m_valueBytes = 0;
        m_rows.clear();
        try {
            m_rows.reserve(static_cast<size_t>(n));
        } catch (std::bad_alloc const&) {
            return false;
        }
        int32_t offset = 0;
        for (int32_t i = 0; i < n; ++i) {
            BorrowedTD const part(EltPartAt(type, i));
            FlexScalar const* const f = FlexScalarOfCode(part.Get().GetTypeCode());
            if (!f)
                return true;
            // The gap before an element depends only on the low bits of the offset, for alignments
            // up to 16. At offset 17 an element aligned to 8 sees 1, moves to 8 and so adds 7,
            // giving 24.
            int32_t const within = offset & 15;
            offset += part.Get().AlignDatumCore(within, 0) - within;
            m_rows.push_back({f, offset});
            offset += f->parts * f->memBytes;
            m_valueBytes += static_cast<int32_t>(FlexValueBytes(*f, true));
        }
        m_scalars = true;
        return true;
    }

    TDImp const* m_td = nullptr;
    uint32_t m_generation = 0;
    bool m_scalars = false;
    int32_t m_valueBytes = 0;
    std::vector<Row> m_rows;
};

int32_t WriteCluster(Sink& s, ZbVariant* context, TDR const& type, unsigned char** data, int32_t mode,
                     int32_t depth, int32_t markerDepth) {
    int32_t const n = NumElts(type);
    // The row offsets hold for a datum at a multiple of 8; at another address the walk below
    // aligns element by element. A request for the type alone has no datum to check.
    if (ScalarClusterRows const* const rows = ScalarClusterRows::Of(type);
        rows && (!(mode & kValueMode) || (reinterpret_cast<uintptr_t>(*data) & 7) == 0)) {
        // What the walk below writes for such a cluster; only its length
        // when nothing is written.
        if (!s.Cursor()) {
            // A one-byte value and an Int32 make 4 + 6 + 6 = 16 type bytes and 2 + 4 = 6 value
            // bytes.
            s.Add((mode & kTypeMode ? rows->TypeBytes() : 0) + (mode & kValueMode ? rows->ValueBytes() : 0));
            if (mode & kValueMode)
                *data += type.DataSizeCore(0);
            return 0;
        }
        if (mode & kTypeMode) {
            s.U16(kClusterTag);
            s.U16(static_cast<uint16_t>(n));
            for (ScalarClusterRows::Row const& row : rows->Rows()) {
                s.U32(kFlexScalarEntryBytes);
                s.U16(row.f->tag);
            }
        }
        if (mode & kValueMode) {
            for (ScalarClusterRows::Row const& row : rows->Rows())
                WriteScalarValue(s, *row.f, *data + row.offset, kValueMode | kPadMode | kNestedMode);
            *data += type.DataSizeCore(0);
        }
        return 0;
    }
    if (mode & kTypeMode) {
        s.U16(kClusterTag);
        s.U16(static_cast<uint16_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            BorrowedTD const part(EltPartAt(type, i));
            uint8_t* const at = s.Reserve();
            // Taken after the reserved length, whose 4 bytes are added back below; a scalar entry
            // comes to 4 + 2 = 6.
            int32_t const before = s.Length();
            // A scalar's entry is its tag, as the general writer gives it.
            if (FlexScalar const* f = FlexScalarOfCode(part.Get().GetTypeCode()))
                s.U16(f->tag);
            else if (!s.Add(FlattenToVIFlexData(context, &part.Get(), nullptr, s.Cursor(),
                                                kTypeMode | kPadMode | kNestedMode, depth + 1, markerDepth)))
                return -1;
            s.Fill(at, static_cast<uint32_t>(4 + s.Length() - before));
        }
    }
    if (!(mode & kValueMode))
        return 0;
    // Elements move a cursor of their own. The caller's goes to start plus the full size, past
    // trailing padding the last element does not cover.
    unsigned char* const start = *data;
    unsigned char* cursor = start;
    int32_t const valueMode = kValueMode | kPadMode | kNestedMode;
    for (int32_t i = 0; i < n; ++i) {
        BorrowedTD const part(EltPartAt(type, i));
        TDR const& elt = part.Get();
        // A scalar's value in place, as the general writer puts it.
        if (FlexScalar const* f = FlexScalarOfCode(elt.GetTypeCode())) {
            cursor = AlignedFor(elt, cursor);
            WriteScalarValue(s, *f, cursor, valueMode);
            cursor += f->parts * f->memBytes;
        } else if (!s.Add(FlattenToVIFlexData(context, &elt, &cursor, s.Cursor(), valueMode, depth + 1, markerDepth))) {
            return -1;
        }
    }
    *data = start + type.DataSizeCore(0);
    return 0;
}

// A time stamp as the built-in one: flavour 6 over four Int32.
bool IsBuiltInTimestamp(TDR const& type) {
    // The flavor alone is not enough: the short form has a fixed 16 bytes of value, so the carried
    // cluster must have the matching make-up.
    if (TDRMeasureData(type.GetTDImpPtr(), 1).GetFlavor() != 6)
        return false;
    TDR const carried = CarriedCluster(type);
    if (carried.GetTypeCode() != 0x50 || NumElts(carried) != 4)
        return false;
    for (int32_t i = 0; i < 4; ++i)
        if (EltAt(carried, i).GetTypeCode() != 0x03)
            return false;
    return true;
}

int32_t WriteMeasureData(Sink& s, ZbVariant* context, TDR const& type, unsigned char** data, int32_t mode,
                         int32_t depth, int32_t markerDepth) {
    if (IsBuiltInTimestamp(type)) {
        if (mode & kTypeMode)
            s.U16(kTimestampTag);
        if (mode & kValueMode) {
            auto const t = zb::LoadNative<ATime128>(*data);
            s.U64(t.FractionBits());
            s.U64(static_cast<uint64_t>(t.WholeSeconds()));
            *data += type.DataSizeCore(0);
        }
        return 0;
    }
    // A depth of -1 means no marker is in force. The outermost measure type then writes one, in
    // type mode, and hands its depth down, so a measure type directly within it writes none.
    if (markerDepth == -1) {
        markerDepth = depth;
        if (mode & kTypeMode) {
            int32_t size = 0;
            WriteVIFlexDataMDTMarker(s.Cursor(), TDRMeasureData(type.GetTDImpPtr(), 1).GetFlavor(), &size);
            s.Add(size);
        }
    }
    TDR const carried = CarriedCluster(type);
    // Equal depths mean the marker belongs to this level and covers the next. With a marker at
    // depth 2, a measure type at depth 4 passes -1 on, and those inside it are marked again.
    int32_t const passOn = depth <= markerDepth ? markerDepth : -1;
    return s.Add(FlattenToVIFlexData(context, &carried, data, s.Cursor(), mode, depth + 1, passOn)) ? 0 : -1;
}

// A variant of the void type counts as holding nothing, even with a data pointer.
bool HoldsData(ZbVariant const* v) {
    return v && v->GetData() && !v->GetType().IsEmpty() && v->GetType().GetTypeCode() != 0x00;
}

// At the top, a variant with data gives way to its attributes, its contents' type and its value.
// Nested or empty, or when the type alone is asked for, its type is the bare variant tag, and
// contents carry their own type inside the value.
int32_t WriteVariant(Sink& s, ZbVariant* context, unsigned char** data, int32_t mode, int32_t depth) {
    ZbVariant* const v = (mode & kValueMode) ? zb::LoadNative<ZbVariant*>(*data) : nullptr;
    if (mode & kValueMode)
        *data += sizeof(void*);
    bool const nested = (mode & kNestedMode) != 0;
    bool const full = HoldsData(v);
    TDR const contents = full ? v->GetType() : TDR();
    bool const innerVariant = full && contents.IsZbVariant();
    if (mode & kTypeMode) {
        if (nested || !full) {
            s.U16(kVariantTag);
        } else {
            if (!s.Add(FlattenAttrsToVIFlexData(v, s.Cursor())))
                return -1;
            if (!s.Add(FlattenToVIFlexData(context, &contents, nullptr, s.Cursor(), mode & ~kValueMode, depth + 1, -1)))
                return -1;
        }
    }
    if (!(mode & kValueMode))
        return 0;
    auto* cursor = static_cast<unsigned char*>(const_cast<void*>(full ? v->GetData() : nullptr));
    // These forms carry a length in front, because the type written so far is only the variant
    // tag. A top-level variant with other contents has its value written bare below.
    if (!full || nested || innerVariant) {
        uint8_t* const at = s.Reserve();
        // The 4 reserved bytes count in the length; an empty variant without attributes comes to 4
        // + 2 + 4 = 10.
        int32_t const before = s.Length() - 4;
        if (!full) {
            if (v && !s.Add(FlattenAttrsToVIFlexData(v, s.Cursor())))
                return -1;
            s.U16(kEmptyTag);
            s.U32(0);
        } else if (!s.Add(FlattenToVIFlexData(context, &contents, &cursor, s.Cursor(),
                                              (mode & (kPadMode | kNestedMode)) | kTypeMode | kValueMode, depth + 1,
                                              -1))) {
            return -1;
        }
        s.Fill(at, static_cast<uint32_t>(s.Length() - before));
        return 0;
    }
    return s.Add(FlattenToVIFlexData(context, &contents, &cursor, s.Cursor(), mode & ~kTypeMode, depth + 1, -1)) ? 0
                                                                                                               : -1;
}

}  // namespace

// Adds to *size instead of setting it, so the caller must start it at a value, and does so without
// a cursor too. The flavor goes right after the fixed bytes.
void WriteVIFlexDataMDTMarker(unsigned char** out, int32_t flavor, int32_t* size) {
    if (size)
        *size += kMDTMarkerSize;
    if (!out || !*out)
        return;
    std::memcpy(*out, kMDTMarker, sizeof kMDTMarker);
    StoreU16(*out + sizeof kMDTMarker, static_cast<uint16_t>(flavor));
    *out += kMDTMarkerSize;
}

// Writes the attributes from last to first, each as a record that holds a name record and then the
// value as a variant item. Both lengths count from their own first byte: for the name ab the inner
// one is 4 + 2 + 4 + 2 = 12.
int32_t FlattenAttrsToVIFlexData(ZbVariant const* variant, unsigned char** out) {
    Sink s(out);
    for (int32_t i = variant->AttributeCount() - 1; i >= 0; --i) {
        ZbVariantAttrRec const* const rec = variant->AttributeAt(i);
        s.U16(kAttrRecordTag);
        uint8_t* const recordAt = s.Reserve();
        int32_t const recordStart = s.Length() - 4;
        s.U16(kAttrNameTag);
        uint8_t* const nameAt = s.Reserve();
        int32_t const nameStart = s.Length() - 4;
        s.U16(kStringTag);
        LStr const* const name = rec->name ? *rec->name : nullptr;
        WriteText(s, name ? name->str : nullptr, name && name->cnt > 0 ? name->cnt : 0);
        s.Fill(nameAt, static_cast<uint32_t>(s.Length() - nameStart));
        // The general writer wants the address of a datum, and a variant's datum is a pointer, so
        // the value's pointer is put in a local slot.
        unsigned char valueSlot[sizeof(void*)];
        zb::StoreNative(valueSlot, rec->value);
        unsigned char* cursor = valueSlot;
        TDR const td = VIFlexVariantTD();
        // Not in nested mode, so a value with data has its own type and data directly in the
        // record, where the reader takes them as the item of a blob.
        if (!s.Add(FlattenToVIFlexData(nullptr, &td, &cursor, s.Cursor(), kTypeMode | kValueMode | kPadMode, 0, -1)))
            return -1;
        s.Fill(recordAt, static_cast<uint32_t>(s.Length() - recordStart));
    }
    return s.Length();
}

// Moves *data past the datum in value mode and *out past the bytes written, and returns the byte
// count or -1. The type comes before the value when both bits are set. When only measuring, the
// data cursor still moves, so a caller that writes afterwards must start again from its own copy.
int32_t FlattenToVIFlexData(ZbVariant* context, TDR const* type, unsigned char** data, unsigned char** out,
                            int32_t mode, int32_t depth, int32_t markerDepth) {
    if (!type || type->IsEmpty())
        return -1;
    if ((mode & kValueMode) && (!data || !*data)) {
        Report(__LINE__, kDWarn) << "Bad params. How can we add data if no data is given?";
        return -1;
    }
    if (mode & kValueMode)
        *data = AlignedFor(*type, *data);
    Sink s(out);
    int32_t const code = type->GetTypeCode();
    int32_t r = 0;
    if (FlexScalar const* f = FlexScalarOfCode(code)) {
        if (mode & kTypeMode)
            s.U16(f->tag);
        if (mode & kValueMode) {
            WriteScalarValue(s, *f, *data, mode);
            *data += f->parts * f->memBytes;
        }
    } else {
        switch (code) {
        // Four codes share the text layout. 0x33 keeps a tag of its own; the others come back from
        // the reader as 0x30.
        case 0x30:
        case 0x33:
        case 0x37:
        case 0x3F:
            if (mode & kTypeMode)
                s.U16(code == 0x33 ? kPictTag : kStringTag);
            if (mode & kValueMode) {
                if (code == 0x3F) {
                    // The datum holds a pointer and a count here, not a handle; a null pointer or
                    // a negative count is written as empty text.
                    auto const* text = zb::LoadNative<unsigned char const*>(*data);
                    int32_t const n = zb::LoadNative<int32_t>(*data + sizeof(void*));
                    WriteText(s, text, text && n > 0 ? n : 0);
                } else {
                    auto const h = zb::LoadNative<LStrHandle>(*data);
                    LStr const* const str = h ? *h : nullptr;
                    WriteText(s, str ? str->str : nullptr, str && str->cnt > 0 ? str->cnt : 0);
                }
                *data += type->DataSizeCore(0);
            }
            break;
        case 0x32:
            if (mode & kTypeMode)
                s.U16(kPathTag);
            if (mode & kValueMode) {
                WritePath(s, zb::LoadNative<Path_t**>(*data));
                *data += sizeof(void*);
            }
            break;
        case 0x40:
        case 0x4F: r = WriteArray(s, context, *type, data, mode, depth, markerDepth); break;
        case 0x50: r = WriteCluster(s, context, *type, data, mode, depth, markerDepth); break;
        case 0x54: r = WriteMeasureData(s, context, *type, data, mode, depth, markerDepth); break;
        case 0x53: r = WriteVariant(s, context, data, mode, depth); break;
        case 0xF0: Report(__LINE__, kDWarnInternal) << "Really? There's a functionCode in here?"; return -1;
        case 0xF2: Report(__LINE__, kDWarnInternal) << "Really? There's a polyVICode in here?"; return -1;
        default: return -1;
        }
    }
    return r < 0 ? -1 : s.Length();
}
