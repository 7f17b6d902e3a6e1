#include "panel/formats/TDStandardizeWalk.h"

#include <array>

#include "data/core/TDStandardize.h"
#include "data/mutation/RIDoMutation.h"
#include "data/mutation/VersionPredicates.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "objmgr/objectids/ObjectIds.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/TDNesting.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "panel/standard";
constexpr uint32_t kOpenSize = 0xFFFF;

// What the conversion covers of each type code.
enum class Shape : uint8_t {
    kNone,      // nothing
    kPlain,     // size, code
    kCounted,   // size, code, count
    kUnits,     // size, code, n, n pairs of words
    kArray,     // size, code, dimensions d, d 32-bit sizes, element
    kSequence,  // size, code, count k, k descriptors from 6
    kOneAt6,    // size, code, a word, one descriptor at 6
    kOneAt4,    // size, code, one descriptor at 4
    kRepeated,  // size, code, count, one descriptor at 6 unless the count is 0
    kRefnum,    // by refnum kind
    kExtData,   // size, code, kind 1 to 3
    kFunction,  // size, code, n, a word, n words, n descriptors
    kTypedef,   // size, code, the wrapped descriptor after the name at 8
};

struct CodeRange {
    uint8_t first;
    uint8_t last;
    Shape shape;
};

constexpr CodeRange kCodeShapes[] = {
    {0x00, 0x0E, Shape::kPlain},    {0x15, 0x17, Shape::kCounted},  {0x19, 0x1E, Shape::kUnits},
    {0x20, 0x21, Shape::kPlain},    {0x30, 0x30, Shape::kPlain},    {0x31, 0x31, Shape::kCounted},
    {0x32, 0x35, Shape::kPlain},    {0x37, 0x37, Shape::kPlain},    {0x3F, 0x3F, Shape::kPlain},
    {0x40, 0x41, Shape::kArray},    {0x4F, 0x4F, Shape::kArray},    {0x50, 0x50, Shape::kSequence},
    {0x52, 0x52, Shape::kSequence}, {0x53, 0x53, Shape::kPlain},    {0x54, 0x54, Shape::kOneAt6},
    {0x60, 0x60, Shape::kPlain},    {0x61, 0x62, Shape::kOneAt4},   {0x63, 0x63, Shape::kPlain},
    {0x64, 0x64, Shape::kRepeated}, {0x70, 0x70, Shape::kRefnum},   {0x80, 0x80, Shape::kPlain},
    {0x83, 0x83, Shape::kOneAt4},   {0x84, 0x84, Shape::kExtData},  {0xF0, 0xF0, Shape::kFunction},
    {0xF1, 0xF1, Shape::kTypedef},  {0xF2, 0xF2, Shape::kPlain},
};

constexpr std::array<Shape, 256> MakeShapeTable() {
    std::array<Shape, 256> table{};
    for (CodeRange const& r : kCodeShapes)
        for (uint32_t code = r.first; code <= r.last; ++code)
            table[code] = r.shape;
    return table;
}

constexpr std::array<Shape, 256> kShapeOf = MakeShapeTable();

// Refnum kinds whose identity the object-identity converter takes, and those
// that hold an element descriptor.
bool IsObjectIdentityKind(uint32_t kind) { return kind == 8 || kind == 23 || kind == 24; }
bool IsContainerKind(uint32_t kind) { return kind == 1 || kind == 17 || kind == 18 || kind == 25; }
constexpr uint32_t kAutomationRefnumKind = 7;

uint32_t U16(unsigned char const* p) { return static_cast<uint16_t>(GetAWord(p)); }

// Nesting across the identity converters, which come back through the hook.
thread_local uint32_t t_depth = 0;

class DepthScope {
public:
    DepthScope() { ++t_depth; }
    ~DepthScope() { --t_depth; }
    DepthScope(DepthScope const&) = delete;
    DepthScope& operator=(DepthScope const&) = delete;
    bool TooDeep() const { return t_depth > kMaxNestingDepth + 1; }
};

class Walk {
public:
    Walk(int32_t direction, uint32_t version, TDStandardizeVisitor* visitor)
        : m_direction(direction), m_version(version), m_visitor(visitor) {}

    // The bytes of the descriptor at d within avail; 0 when it is not whole
    // or, when reading, odd-sized.
    uint32_t Extent(unsigned char const* d, uint32_t avail) const {
        if (avail < kFlatTDHeaderSize)
            return 0;
        uint32_t const size = U16(d);
        if (size == kOpenSize)
            return avail < kOpenSize ? avail : kOpenSize;
        if (m_direction == kTDToNative && (size & 1))
            return 0;
        return size >= kFlatTDHeaderSize && size <= avail ? size : 0;
    }

    MgErr Descriptor(unsigned char* d, uint32_t avail) {
        uint32_t const n = Extent(d, avail);
        if (!n)
            return kTDStandardizeCorrupt;
        DepthScope depth;
        if (depth.TooDeep())
            return kTDStandardizeCorrupt;
        return Parts(d, n);
    }

private:
    MgErr Parts(unsigned char* d, uint32_t n) {
        switch (kShapeOf[d[3]]) {
            case Shape::kNone:
                return mgNoErr;
            case Shape::kPlain:
                return Words(d, n, 0, 2);
            case Shape::kCounted:
                return Words(d, n, 0, 3);
            case Shape::kUnits:
                return Units(d, n);
            case Shape::kArray:
                return Array(d, n);
            case Shape::kSequence:
                return WordsThen(d, n, 3, [&] { return Sequence(d, n, 6, U16(d + 4)); });
            case Shape::kOneAt6:
                return WordsThen(d, n, 3, [&] { return Nested(d, n, 6); });
            case Shape::kOneAt4:
                return WordsThen(d, n, 2, [&] { return Nested(d, n, 4); });
            case Shape::kRepeated:
                return WordsThen(d, n, 3, [&] { return U16(d + 4) ? Nested(d, n, 6) : mgNoErr; });
            case Shape::kRefnum:
                return Refnum(d, n);
            case Shape::kExtData:
                return ExtData(d, n);
            case Shape::kFunction:
                return Function(d, n);
            case Shape::kTypedef:
                return Typedef(d, n);
        }
        return mgNoErr;
    }

    void Word(unsigned char* field) {
        if (m_visitor)
            m_visitor->Word(field);
    }

    // count words from word first on, when they lie inside the n bytes.
    MgErr Words(unsigned char* d, uint32_t n, uint32_t first, uint32_t count) {
        if (2 * (first + count) > n)
            return kTDStandardizeCorrupt;
        for (uint32_t i = first; i < first + count; ++i)
            Word(d + 2 * i);
        return mgNoErr;
    }

    // The leading words, then what follows them (read only once they are there).
    template <typename Then>
    MgErr WordsThen(unsigned char* d, uint32_t n, uint32_t words, Then then) {
        MgErr const err = Words(d, n, 0, words);
        return err ? err : then();
    }

    MgErr Nested(unsigned char* d, uint32_t n, uint32_t at) {
        return at <= n ? Descriptor(d + at, n - at) : kTDStandardizeCorrupt;
    }

    // count descriptors one after the other from at. When reading, the first
    // nested error ends the walk; when writing, the later ones are still done.
    MgErr Sequence(unsigned char* d, uint32_t n, uint32_t at, uint32_t count) {
        MgErr first = mgNoErr;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t const step = at <= n ? Extent(d + at, n - at) : 0;
            if (!step)
                return kTDStandardizeCorrupt;
            MgErr const err = Descriptor(d + at, step);
            if (err && m_direction == kTDToNative)
                return err;
            if (!first)
                first = err;
            at += step;
        }
        return first;
    }

    MgErr Units(unsigned char* d, uint32_t n) {
        if (n < 6)
            return kTDStandardizeCorrupt;
        return Words(d, n, 0, 3 + 2 * U16(d + 4));
    }

    MgErr Array(unsigned char* d, uint32_t n) {
        if (n < 6)
            return kTDStandardizeCorrupt;
        uint32_t const dims = U16(d + 4);
        uint32_t const element = 6 + 4 * dims;
        if (element > n)
            return kTDStandardizeCorrupt;
        Words(d, n, 0, 3);
        for (uint32_t i = 0; i < dims; ++i)
            if (m_visitor)
                m_visitor->Long(d + 6 + 4 * i);
        return Nested(d, n, element);
    }

    MgErr Refnum(unsigned char* d, uint32_t n) {
        if (n < 6)
            return kTDStandardizeCorrupt;
        uint32_t const kind = U16(d + 4);
        if (kind == kAutomationRefnumKind)
            return OleStandardizeRefnumTD(d, n, IsVersionAtMost5106015OrEarly60(static_cast<int32_t>(m_version)));
        if (IsObjectIdentityKind(kind)) {
            Words(d, n, 0, 2);
            return RIDoStandardize(d + 4, n - 4, m_direction, m_version);
        }
        Words(d, n, 0, 3);
        if (!IsContainerKind(kind))
            return mgNoErr;
        // The element descriptor is optional: what follows may be the name.
        uint32_t const at = FlatTDContainedTypeOffset(TDIter(d, n));
        if (at > n || n - at < kFlatTDHeaderSize)
            return mgNoErr;
        uint32_t const size = U16(d + at);
        if (size < kFlatTDHeaderSize || (size > n - at && size != kOpenSize))
            return mgNoErr;
        return Nested(d, n, at);
    }

    MgErr ExtData(unsigned char* d, uint32_t n) {
        if (n < 6)
            return kTDStandardizeCorrupt;
        int32_t const kind = GetAWord(d + 4);
        if (kind >= 1 && kind <= 3)
            return Words(d, n, 0, 3);
        if (m_direction == kTDToNative) {
            // Bytes from a file or a peer: no reason to end the engine.
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Invalid ExtDataTypeKind(" << kind << ")";
            return kTDStandardizeCorrupt;
        }
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Invalid ExtDataTypeKind(" << kind << ")";
        return mgNoErr;
    }

    MgErr Function(unsigned char* d, uint32_t n) {
        if (n < 8)
            return kTDStandardizeCorrupt;
        uint32_t const count = U16(d + 4);
        if (MgErr err = Words(d, n, 0, 4 + count))
            return err;
        return Sequence(d, n, 8 + 2 * count, count);
    }

    MgErr Typedef(unsigned char* d, uint32_t n) {
        if (n < 9)
            return kTDStandardizeCorrupt;
        Words(d, n, 0, 2);
        return Nested(d, n, 8 + PStrPaddedSize(d + 8));
    }

    int32_t m_direction;
    uint32_t m_version;
    TDStandardizeVisitor* m_visitor;
};

}  // namespace

MgErr TDStandardizeVisit(unsigned char* td, uint32_t avail, int32_t direction, uint32_t version,
                         TDStandardizeVisitor* visitor) {
    if (!td)
        return mgArgErr;
    return Walk(direction, version, visitor).Descriptor(td, avail);
}

MgErr TDStandardizeConvert(unsigned char* td, uint32_t avail, int32_t direction, uint32_t version) {
    // The image is already in the standard order: the walk only checks.
    return TDStandardizeVisit(td, avail, direction, version, nullptr);
}

MgErr TDStandardize(unsigned char* td, uint32_t avail, int32_t direction) {
    return TDStandardizeConvert(td, avail, direction, kFlatTDCurrentVersion);
}

MgErr TDStandardizePrevVersion(unsigned char* td, uint32_t avail, int32_t direction, int32_t expectedOldLayout,
                               int32_t expectedNewTest) {
    int32_t const version = GetPreviousVersion();
    if (IsVersionAtMost5106015OrEarly60(version) != (expectedNewTest != 0) ||
        IsVersionAtMost4502004(version) != (expectedOldLayout != 0))
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "error calculating mutation in TDStandardizePrevVersion";
    return TDStandardizeConvert(td, avail, direction, static_cast<uint32_t>(version));
}

void InstallTDStandardize() {
    SetTDStandardizeCore(TDStandardizeConvert);
}
