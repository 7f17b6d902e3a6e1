#include "objmgr/objectids/ObjectIds.h"

#include <cstring>

#include "data/mutation/VersionPredicates.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatRIDoSize.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDOMIdHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "objmgr/RIDo";
constexpr int32_t kAutomationKind = 7;
constexpr int32_t kIVIKind = 15;
constexpr uint32_t kFirstUnrenumberedVersion = 0x08206014;
constexpr uint32_t kFirstUnswappedFlagsVersion = 0x08002143;
constexpr uint32_t kCurrentVersion = 0x08208002;
constexpr char kDAQKindName[] = "DIDOZ";

void Report(int line, _DebugOutputLevel level, char const* text) {
    DebugStream(kModule, line, _rcsid_, level) << text;
}

bool Has(uint32_t avail, uint32_t at, uint32_t n) {
    return at <= avail && avail - at >= n;
}

uint32_t U16At(unsigned char const* flat, uint32_t avail, uint32_t at) {
    return flat && Has(avail, at, 2) ? static_cast<uint16_t>(GetAWord(flat + at)) : 0;
}

void SetU16At(unsigned char* flat, uint32_t avail, uint32_t at, uint32_t value) {
    if (flat && Has(avail, at, 2))
        SetAWord(flat + at, static_cast<int32_t>(value));
}

unsigned char* At(unsigned char* flat, uint32_t avail, uint32_t at) {
    return flat && at < avail ? flat + at : nullptr;
}

void CheckZBObj(unsigned char const* flat, uint32_t avail, int line, char const* text) {
    if (RIDoKindOf(flat, avail) != kZBObjRIDoKind)
        Report(line, kDWarnInternal, text);
}

uint32_t PaddedPStrAt(unsigned char const* flat, uint32_t avail, uint32_t at) {
    if (!flat || !Has(avail, at, 1))
        return 0;
    uint32_t const n = (flat[at] + 2u) & ~1u;
    return Has(avail, at, n) ? n : 0;
}

// The flat form of an identity in a new block; null for a null identity.
struct FlatId {
    explicit FlatId(TDROMId const& id) : p(id.NewFlatTD(0)), size(p ? static_cast<uint32_t>(id.GetFlatTDSize(0)) : 0) {}
    ~FlatId() { DSDisposePtr(p); }
    FlatId(FlatId const&) = delete;
    FlatId& operator=(FlatId const&) = delete;
    unsigned char* p;
    uint32_t size;
};

}  // namespace

int32_t RIDoKindOf(unsigned char const* flat, uint32_t avail) {
    return flat && avail >= 2 ? GetAWord(flat) : 0;
}

unsigned char* RIDoClass(unsigned char* flat, uint32_t avail) {
    return At(flat, avail, 2);
}

unsigned char const* RIDoClass(unsigned char const* flat, uint32_t avail) {
    return RIDoClass(const_cast<unsigned char*>(flat), avail);
}

int32_t RIDoClassLen(unsigned char const* flat, uint32_t avail) {
    int32_t const kind = RIDoKindOf(flat, avail);
    if (kind == kZBObjRIDoKind)
        Report(__LINE__, kDWarnInternal, "Cannot Use RIDoClassLen here");
    if (kind == kDotNetRIDoKind)
        Report(__LINE__, kDWarnInternal, "Cannot Use RIDoClassLen here");
    unsigned char const* p = RIDoClass(flat, avail);
    return p ? *p : 0;
}

void RIDoSetClassLen(unsigned char* flat, uint32_t avail, int32_t length) {
    RIDoClassLen(flat, avail);
    if (unsigned char* p = RIDoClass(flat, avail))
        *p = static_cast<unsigned char>(length);
}

unsigned char* RIDoPStrClassName(unsigned char* flat, uint32_t avail) {
    switch (RIDoKindOf(flat, avail)) {
        case 8: case 13: case 17: case 18: case 23: case 25: case 32: case 33:
            Report(__LINE__, kDWarnInternal, "Should be used only with a PStr RIDO Class");
            break;
        default:
            break;
    }
    return At(flat, avail, 3);
}

unsigned char* RIDoContainerPart(unsigned char* flat, uint32_t avail, int32_t version) {
    int32_t const kind = RIDoKindOf(flat, avail);
    if (kind == kZBObjRIDoKind) {
        auto const v = static_cast<uint32_t>(version);
        if (v != 0 && v <= kLastOldZBObjRIDoVersion)
            return At(flat, avail, 4);
        return (U16At(flat, avail, 4) & kZBObjStrictTypeFlag) ? At(flat, avail, 6) : nullptr;
    }
    if (!IsContainerRIDoKind(kind))
        Report(__LINE__, kDWarnInternal, "Not a container OIMd");
    return At(flat, avail, 2);
}

int32_t RIDoZBObjClassID(unsigned char const* flat, uint32_t avail) {
    CheckZBObj(flat, avail, __LINE__, "Not a ZBObjRefnumKind");
    return static_cast<int16_t>(U16At(flat, avail, 2));
}

uint32_t RIDoZBObjFlags(unsigned char const* flat, uint32_t avail) {
    CheckZBObj(flat, avail, __LINE__, "Not a ZBObjRefnumKind");
    return U16At(flat, avail, 4);
}

void RIDoSetZBObjFlags(unsigned char* flat, uint32_t avail, uint32_t flags) {
    CheckZBObj(flat, avail, __LINE__, "Not an ZBObjRefnumKind");
    SetU16At(flat, avail, 4, flags);
}

void RIDoSetZBObjClassId(unsigned char* flat, uint32_t avail, int32_t classId) {
    CheckZBObj(flat, avail, __LINE__, "Not an ZBObjRefnumKind");
    SetU16At(flat, avail, 2, static_cast<uint32_t>(classId));
}

unsigned char* RIDoZBObjFlagsPtr(unsigned char* flat, uint32_t avail) {
    return flat && Has(avail, 4, 2) ? flat + 4 : nullptr;
}

unsigned char* RIDoZBObjStrictType(unsigned char* flat, uint32_t avail) {
    if ((RIDoZBObjFlags(flat, avail) & kZBObjStrictTypeFlag) && Has(avail, 6, 2) && Has(avail, 6, U16At(flat, avail, 6)))
        return flat + 6;
    Report(__LINE__, kDWarnInternal, "Asked for the strict type of a RIDo without one");
    return nullptr;
}

unsigned char const* RIDoZBObjStrictType(unsigned char const* flat, uint32_t avail) {
    return RIDoZBObjStrictType(const_cast<unsigned char*>(flat), avail);
}

unsigned char* RIDoZBClassName(unsigned char* flat, uint32_t avail) {
    uint32_t const flags = RIDoZBObjFlags(flat, avail);
    uint32_t const at = 6 + ((flags & kZBObjStrictTypeFlag) ? U16At(flat, avail, 6) : 0);
    if ((flags & kZBObjClassNamesFlag) && Has(avail, at, 4))
        return flat + at;
    Report(__LINE__, kDWarn, "Called RIDoZBClassName on a non-external class");
    return nullptr;
}

uint32_t RIDoUDFirstSize(unsigned char const* flat, uint32_t avail) {
    return PaddedPStrAt(flat, avail, 2);
}

uint32_t RIDoUDSecondSize(unsigned char const* flat, uint32_t avail) {
    uint32_t const first = RIDoUDFirstSize(flat, avail);
    return first ? PaddedPStrAt(flat, avail, 2 + first) : 0;
}

unsigned char* RIDoUDSecondPStr(unsigned char* flat, uint32_t avail) {
    uint32_t const first = RIDoUDFirstSize(flat, avail);
    return first ? At(flat, avail, 2 + first) : nullptr;
}

unsigned char* RIDoDup(unsigned char const* flat, uint32_t avail) {
    int32_t const size = FlatRIDoSize(flat, avail, 0);
    if (size < 2)
        return nullptr;
    unsigned char* const copy = DSNewPtr(static_cast<uint32_t>(size));
    if (copy)
        MoveBlock(flat, copy, static_cast<uint32_t>(size));
    return copy;
}

unsigned char* RIDoNew(unsigned char const* body, int32_t bodyLength, int32_t kind) {
    uint32_t const length = bodyLength > 0 ? static_cast<uint32_t>(bodyLength) : 0;
    unsigned char* const block = DSNewPClr(length + 2);
    if (!block)
        return nullptr;
    SetAWord(block, kind);
    if (body && length)
        MoveBlock(body, block + 2, length);
    return block;
}

unsigned char* RIDoNewUD(unsigned char const* second, int32_t secondSize, unsigned char const* first,
                         int32_t firstSize, int32_t kind) {
    auto const padded = [](int32_t n) { return n > 0 ? (static_cast<uint32_t>(n) + 1u) & ~1u : 0u; };
    uint32_t const a = padded(firstSize);
    unsigned char* const block = DSNewPClr(2 + a + padded(secondSize));
    if (!block)
        return nullptr;
    SetAWord(block, kind);
    if (first && firstSize > 0)
        MoveBlock(first, block + 2, static_cast<uint32_t>(firstSize));
    if (second && secondSize > 0)
        MoveBlock(second, block + 2 + a, static_cast<uint32_t>(secondSize));
    return block;
}

unsigned char* RIDoAutoItem(unsigned char* flat, uint32_t avail, int32_t index) {
    // The class-name string inside the outer string, then the count byte and the items.
    if (RIDoKindOf(flat, avail) != kAutomationKind || index < 0 || !Has(avail, 3, 1))
        return nullptr;
    uint32_t off = 4 + flat[3];
    if (!Has(avail, off, 1) || static_cast<uint32_t>(index) >= flat[off])
        return nullptr;
    ++off;
    for (int32_t i = 0; i < index; ++i) {
        int32_t const nested = FlatRIDoSize(flat + off + 2, Has(avail, off, 2) ? avail - off - 2 : 0, 0);
        if (nested < 0)
            return nullptr;
        off += 2 + static_cast<uint32_t>(nested);
    }
    return Has(avail, off, 2) ? flat + off : nullptr;
}

unsigned char* RIDoAutoItemId(unsigned char* flat, uint32_t avail, int32_t index) {
    unsigned char* const item = RIDoAutoItem(flat, avail, index);
    return item ? At(flat, avail, static_cast<uint32_t>(item - flat) + 2) : nullptr;
}

bool IsUDOMIdFlat(unsigned char const* flat, uint32_t avail) {
    return avail >= 2 && IsUserDefinedRIDoKind(RIDoKindOf(flat, avail));
}

bool IsIVIOMIdKind(int32_t kind) {
    return kind == kIVIKind;
}

bool IsZBObjRIDoKind(int32_t kind) {
    return kind == kZBObjRIDoKind;
}

bool IsDIDOZFlatRIDo(unsigned char const* flat, uint32_t avail) {
    uint32_t const n = sizeof kDAQKindName - 1;
    return flat && Has(avail, 2, 1 + n) && flat[2] == n && std::memcmp(flat + 3, kDAQKindName, n) == 0;
}

bool IsUDOMId(TDROMId const& id) {
    return IsUserDefinedRIDoKind(id.GetRIDoKind());
}

bool IsZBObjRIDo(TDROMId const& id) {
    return id.HasRIDo() && id.GetRIDoKind() == kZBObjRIDoKind;
}

int32_t RIDoGetZBObjClass(TDROMId const& id) {
    if (!IsZBObjRIDo(id)) {
        Report(__LINE__, kDWarnInternal, "Not an ZBObj refnum!");
        return -1;
    }
    FlatId const flat(id);
    return static_cast<int16_t>(U16At(flat.p, flat.size, 2));
}

bool IsQLDAQOMId(TDROMId const& id) {
    if (!IsUDOMId(id))
        return false;
    FlatId const flat(id);
    return IsDIDOZFlatRIDo(flat.p, flat.size);
}

bool RIDoEventsNotByClass(TDROMId const& id, int32_t eventCode) {
    int32_t const kind = id.GetRIDoKind();
    if (id.IsNull())
        return false;
    if (kind == kAutomationKind || kind == kDotNetRIDoKind)
        return true;
    if (kind != kZBObjRIDoKind || eventCode >= 0)
        return false;
    FlatId const flat(id);
    uint32_t const flags = U16At(flat.p, flat.size, 4);
    if (!(flags & kZBObjClassNamesFlag))
        return false;
    uint32_t const at = 6 + ((flags & kZBObjStrictTypeFlag) ? U16At(flat.p, flat.size, 6) : 0);
    return Has(flat.size, at, 4) && GetALong(flat.p + at) > 1;
}

uint32_t RIDoZBObjFormatVersion(unsigned char const* flat, uint32_t avail, uint32_t version) {
    int32_t const flags = static_cast<int16_t>(U16At(flat, avail, 4));
    auto const word = static_cast<int32_t>((U16At(flat, avail, 4) << 16) | U16At(flat, avail, 6));
    if (static_cast<int16_t>(U16At(flat, avail, 2)) == 1)
        return version;
    if (IsVersionIn8002082To8002123(static_cast<int32_t>(version)) && flags == 0)
        return word > 3 ? version : kCurrentVersion;
    if (flags > 3)
        return 0x07118000;
    if (version >= 0x08002124 && version <= 0x08002142)
        return version;
    return kCurrentVersion;
}

namespace {

void StandardizeNested(unsigned char* flat, uint32_t avail, uint32_t at, int32_t direction, uint32_t version) {
    if (Has(avail, at, 4) && U16At(flat, avail, at) >= 4 && Has(avail, at, U16At(flat, avail, at)))
        TDStandardizeCore(flat + at, U16At(flat, avail, at), direction, version);
}

void StandardizeZBObj(unsigned char* flat, uint32_t avail, int32_t direction, uint32_t version) {
    TDServices const& services = GetTDServices();
    auto const classId = static_cast<uint16_t>(U16At(flat, avail, 2));
    bool const typed = !services.isNonProjectZBObjClass || services.isNonProjectZBObjClass(classId);
    if (direction) {
        if (version < kFirstUnrenumberedVersion && classId == kRenumberedZBObjClass)
            SetU16At(flat, avail, 2, kOldRenumberedZBObjClass);
        if (version <= kLastOldZBObjRIDoVersion) {
            if (typed)
                StandardizeNested(flat, avail, 4, direction, version);
        } else if (U16At(flat, avail, 4) & kZBObjStrictTypeFlag) {
            StandardizeNested(flat, avail, 6, direction, version);
        }
        return;
    }
    if (classId == kOldRenumberedZBObjClass)
        SetU16At(flat, avail, 2, kRenumberedZBObjClass);
    uint32_t const effective = RIDoZBObjFormatVersion(flat, avail, version);
    if (effective <= kLastOldZBObjRIDoVersion) {
        if (typed)
            StandardizeNested(flat, avail, 4, 0, version);
        return;
    }
    if (effective < kFirstUnswappedFlagsVersion && (U16At(flat, avail, 4) & 0xFF00))
        SwapBW(flat + 4);
    if (U16At(flat, avail, 4) & kZBObjStrictTypeFlag)
        StandardizeNested(flat, avail, 6, 0, effective);
}

}  // namespace

MgErr RIDoStandardize(unsigned char* flat, uint32_t avail, int32_t direction, uint32_t version) {
    if (!flat || avail < 2)
        return mgArgErr;
    uint32_t const bytes = avail;
    int32_t const kind = RIDoKindOf(flat, bytes);
    if (kind == kZBObjRIDoKind && bytes >= 6) {
        StandardizeZBObj(flat, bytes, direction, version);
    } else if (kind == kEventRegRIDoKind) {
        uint32_t const count = U16At(flat, bytes, 4);
        uint32_t at = 6;
        for (uint32_t i = 0; i < count && Has(bytes, at, 2); ++i) {
            uint32_t const header = U16At(flat, bytes, at);
            uint32_t const type = at + header;
            uint32_t const typeSize = U16At(flat, bytes, type);
            if (header < 2 || typeSize < 4 || !Has(bytes, type, typeSize))
                break;
            StandardizeNested(flat, bytes, type, direction, version);
            at = type + typeSize;
        }
    }
    return mgNoErr;
}

MgErr RIDoStandardizePrevVersion(unsigned char* flat, uint32_t avail, int32_t direction, int32_t oldAuto) {
    int32_t const version = GetPreviousVersion();
    if (IsVersionAtMost5106015OrEarly60(version) != (oldAuto != 0))
        Report(__LINE__, kDPrintf, "Error calculating mutation in RIDoStandardizePrevVersion.");
    return RIDoStandardize(flat, avail, direction, static_cast<uint32_t>(version));
}
