// Arbitrary object-id blocks: sizing, every accessor and the standardization
// in both directions stay inside a block of exactly the bytes given; a block
// sized at all lies within them. A block built anew from its kind and body,
// or from its two Pascal strings, holds the same bytes; the identity the
// block reads as answers the identity queries as its flat form does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "manager/numeric/ByteOrder.h"
#include "objmgr/objectids/ObjectIds.h"
#include "typedesc/core/flat/FlatRIDoSize.h"
#include "typedesc/refnum/TDOMIdHandles.h"

namespace {

constexpr uint32_t kVersions[] = {0, 0x08208002, 0x08206013, 0x08002142, 0x08002126, 0x08002100, 0x06001FFF};

// The block's own bytes, in a new block of exactly that many.
struct NewBlock {
    explicit NewBlock(unsigned char* block) : p(block) {}
    ~NewBlock() { DSDisposePtr(p); }
    NewBlock(NewBlock const&) = delete;
    NewBlock& operator=(NewBlock const&) = delete;
    unsigned char* p;
};

void Builders(unsigned char const* p, uint32_t n) {
    if (n < 2)
        return;
    int32_t const kind = RIDoKindOf(p, n);
    NewBlock const whole(RIDoNew(p + 2, static_cast<int32_t>(n - 2), kind));
    Check(whole.p && std::memcmp(whole.p, p, n) == 0);
    // Padded sizes build a block of the strings as they lie.
    uint32_t const first = RIDoUDFirstSize(p, n);
    if (!first)
        return;
    uint32_t const second = RIDoUDSecondSize(p, n);
    unsigned char const* const secondAt = second ? p + 2 + first : nullptr;
    NewBlock const ud(RIDoNewUD(secondAt, static_cast<int32_t>(second), p + 2, static_cast<int32_t>(first), kind));
    Check(ud.p && std::memcmp(ud.p, p, 2 + first + second) == 0);
    Check(RIDoUDFirstSize(ud.p, 2 + first + second) == first && RIDoUDSecondSize(ud.p, 2 + first + second) == second);
}

void IdentityQueries(unsigned char const* p, uint32_t n, uint32_t version) {
    TDROMIdConst const id(p, p + n, nullptr, version);
    bool const zbObj = IsZBObjRIDo(id);
    Check(zbObj == (id.HasRIDo() && id.GetRIDoKind() == kZBObjRIDoKind));
    Check(IsUDOMId(id) == IsUserDefinedRIDoKind(id.GetRIDoKind()));
    Check(!IsQLDAQOMId(id) || IsUDOMId(id));
    int32_t const classId = RIDoGetZBObjClass(id);
    if (zbObj) {
        NewBlock const flat(id.NewFlatTD(0));
        Check(flat.p && classId == RIDoZBObjClassID(flat.p, static_cast<uint32_t>(id.GetFlatTDSize(0))));
    } else {
        Check(classId == -1);
    }
    RIDoEventsNotByClass(id, -1);
    RIDoEventsNotByClass(id, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureZoneAndQuietReports();
    RegisterTypeDescFamilies();
    InstallObjectIdServices();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x20000)
        return 0;
    uint32_t const version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
    std::vector<uint8_t> block(data + 1, data + size);
    unsigned char* const p = block.empty() ? nullptr : block.data();
    auto const n = static_cast<uint32_t>(block.size());
    int32_t const flat = RIDoFlatSize(p, static_cast<int32_t>(version), p + n);
    Check(flat == -1 || (flat >= 2 && static_cast<uint32_t>(flat) <= n));
    Check(RIDoBodySize(p, n, static_cast<int32_t>(version)) == (flat < 0 ? -1 : flat - 2));
    int32_t const kind = RIDoKindOf(p, n);
    Check(IsZBObjRIDoKind(kind) == (kind == kZBObjRIDoKind) && IsIVIOMIdKind(kind) == (kind == 15));
    Check(IsUDOMIdFlat(p, n) == (n >= 2 && IsUserDefinedRIDoKind(kind)));
    RIDoClassLen(p, n);
    RIDoPStrClassName(p, n);
    RIDoContainerPart(p, n, static_cast<int32_t>(version));
    RIDoZBObjClassID(p, n);
    RIDoZBObjFlags(p, n);
    Check(RIDoZBObjFlagsPtr(p, n) == (n >= 6 ? p + 4 : nullptr));
    Check(RIDoZBObjStrictType(static_cast<unsigned char const*>(p), n) == RIDoZBObjStrictType(p, n));
    RIDoZBClassName(p, n);
    RIDoUDFirstSize(p, n);
    RIDoUDSecondSize(p, n);
    RIDoUDSecondPStr(p, n);
    IsDIDOZFlatRIDo(p, n);
    RIDoZBObjFormatVersion(p, n, version);
    for (int32_t i = 0; i < 4; ++i)
        RIDoAutoItemId(p, n, i);
    if (unsigned char* dup = RIDoDup(p, n))
        DSDisposePtr(dup);
    Builders(p, n);
    IdentityQueries(p, n, version);
    RIDoStandardize(p, n, data[0] & 0x80 ? 1 : 0, version);
    RIDoStandardizePrevVersion(p, n, data[0] & 0x40 ? 1 : 0, data[0] & 0x20 ? 1 : 0);
    RIDoSetClassLen(p, n, 3);
    RIDoSetZBObjFlags(p, n, 1);
    RIDoSetZBObjClassId(p, n, 122);
    return 0;
}
