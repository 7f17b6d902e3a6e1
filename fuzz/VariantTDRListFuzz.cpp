// Reads arbitrary bytes as the list blocks and the qualified-name text that
// external code hands the type-data modifications of type variants, whose
// counts may claim anything: dimension sizes, unit records, connector
// entries, the typedef name, enum item names (string handles whose counts
// overclaim too) and element types. The modification applies to a type
// variant of each kind, its own or another; what it builds, or the void
// type it leaves after a failure, is queried back with every query, which
// agrees with what the block really holds or writes neutral outputs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "data/DataTDServices.h"
#include "data/variant/VariantTDRModify.h"
#include "data/variant/VariantTDRNames.h"
#include "data/variant/VariantTDRQueries.h"
#include "vi/LinkNameSegments.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDArrayLayout.h"
#include "vi/LinkIdentity.h"

namespace {

// The selector's low three bits: what the rest of the input is.
enum Use : uint8_t { kDims, kUnits, kEntries, kTypedefName, kItemNames, kElementTypes, kUnsupported, kUseCount };

// Its high five bits: the kind of the type variant modified, 0 for the
// use's own, else one of the built-in types: Int32, Float64, String, Path,
// Function, a refnum carrying void, Float64 with units, the error cluster,
// an enum, a typedef, a tag, an object refnum, a waveform, a timestamp, a
// variant, an array of Int32 and a cluster of two Float64.
constexpr int32_t kKinds[] = {3, 10, 15, 31, 40, 51, 54, 62, 63, 75, 80, 117, 298, 378, 279, 42, 22};
constexpr int32_t kOwnKinds[kUseCount] = {42, 10, 10, 10, 63, 62, 15};
// The largest default datum, in bytes, the target has the engine make.
constexpr uint64_t kDatumBudget = 1 << 20;

ZbVariant* TypeVariant(TDR const& td) {
    ZbVariant* v = nullptr;
    SetZbVariantData(nullptr, td, &v);
    return v;
}

TDR TypeOf(ZbVariant const* v) {
    return TypeOfTypeVariant(v);
}

// The elements the block of that many bytes holds for a count word.
int32_t Held(UHandle h, size_t first, size_t elementSize) {
    auto const size = static_cast<size_t>(DSGetHandleSize(h));
    if (size < sizeof(int32_t))
        return 0;
    int32_t count = 0;
    std::memcpy(&count, *h, sizeof count);
    size_t const fit = size < first ? 0 : (size - first) / elementSize;
    return std::clamp<int32_t>(count, 0, static_cast<int32_t>(std::min<size_t>(fit, INT32_MAX)));
}

// The count word of a list the queries gave back, 0 for none.
int32_t Count(UHandle list) {
    int32_t n = 0;
    if (list && DSGetHandleSize(list) >= static_cast<int32_t>(sizeof n))
        std::memcpy(&n, *list, sizeof n);
    return n;
}

template <class T>
void DisposeList(UHandle list, VariantTDRListEntry element) {
    if constexpr (!std::is_same_v<T, void>) {
        ZbArrayHandle<T> held(list, element);
        if constexpr (std::is_same_v<T, ZbVariant*>)
            DisposeZbVariantPtrs(&held);
        else
            DisposeLStrHandles(&held);
    }
    DSDisposeHandle(list);
}

// A handle of pointer-sized slots: the count, then the slots.
UHandle PointerList(int32_t n) {
    UHandle h = DSNewHClr(static_cast<uint32_t>(sizeof(void*) + n * sizeof(void*)));
    if (h)
        std::memcpy(*h, &n, sizeof n);
    return h;
}

template <class T>
T*& Slot(UHandle list, int32_t i) {
    return reinterpret_cast<T**>(*list + sizeof(void*))[i];
}

// A handle holding no variant is refused, except where it stands for void.
void NullVariantQueries(ZbVariant** tv) {
    ZbVariant* v = nullptr;
    UHandle list = nullptr;
    uint16_t word16 = 0;
    uint32_t word32 = 1;
    int16_t pattern = 0;
    ATime128 time;
    uint8_t f = 0;
    LStrHandle name = nullptr;
    Check(GVariantTDR_GetArrayInfo(tv, &v, &list) == mgArgErr);
    Check(GVariantTDR_GetClusterInfo(tv, &list) == mgArgErr);
    Check(GVariantTDR_GetEnumInfo(tv, &list) == mgArgErr);
    Check(GVariantTDR_GetUnitInfo(tv, &list) == mgArgErr);
    Check(GVariantTDR_GetVIInfo(tv, &pattern, &word16, &time, &list, &list, &f, &f, &f, &f) == mgArgErr);
    Check(GVariantTDR_GetMDTInfo(tv, &word16, &v) == mgArgErr);
    Check(GVariantTDR_GetRefnumInfo(tv, &word16, &word32, &v, &name) == mgArgErr);
    Check(GVariantTDR_GetStringInfo(tv, &word32) == mgArgErr);
    Check(GVariantTDR_GetTagInfo(tv, &word16) == mgArgErr);
    Check(!v && !list && !name);
    Check(GVariantTDR_GetPolyVIInfo(tv, &word32) != mgNoErr && word32 == 0);
    Check(GVariantTDR_ModifyVI(tv, 4800, 0, &time, &list, &list, 0, 0, 0, 0) == mgArgErr);
    Check(GVariantTDR_ModifyName(tv, "n", nullptr) == mgArgErr);
    Check(GVariantTDR_ModifyArray(tv, &v, &list) == mgArgErr);
    Check(GVariantTDR_ModifyCluster(tv, &list) == mgArgErr);
    Check(GVariantTDR_ModifyNumeric(tv, &list, &list) == mgArgErr);
    Check(!list);
}

// Every query of the type variant. One that fails leaves its outputs
// neutral; the type's own answers agree with what was stored.
void QueryAll(ZbVariant** tv) {
    TDR const type = TypeOf(*tv);
    uint16_t code = 7;
    LStrHandle name = nullptr;
    VariantTDRTypedefRec rec{nullptr, 0};
    MgErr err = GVariantTDR_GetInfo(tv, &code, &name, &rec);
    Check(err == mgNoErr ? code == type.GetTypeCode() : code == 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    DSDisposeHandle(reinterpret_cast<UHandle>(rec.qualifiedName));

    if (!*tv) {
        NullVariantQueries(tv);
        return;
    }
    ZbVariant* elt = nullptr;
    UHandle list = nullptr;
    err = GVariantTDR_GetArrayInfo(tv, &elt, &list);
    Check(err == mgNoErr || (!elt && Count(list) == 0));
    ZbVariantDestroy(elt);
    DisposeList<void>(list, kTDRListInt32);

    list = nullptr;
    err = GVariantTDR_GetClusterInfo(tv, &list);
    Check(err == mgNoErr || Count(list) == 0);
    DisposeList<ZbVariant*>(list, kTDRListVariant);

    list = nullptr;
    err = GVariantTDR_GetEnumInfo(tv, &list);
    Check(err == mgNoErr || Count(list) == 0);
    DisposeList<LStr**>(list, kTDRListString);

    list = nullptr;
    err = GVariantTDR_GetUnitInfo(tv, &list);
    Check(err == mgNoErr || Count(list) == 0);
    DisposeList<void>(list, kTDRListUnit);

    int16_t pattern = 1;
    uint16_t low = 1;
    ATime128 time(1, 1);
    UHandle entries = nullptr;
    UHandle types = nullptr;
    uint8_t flags[4] = {1, 1, 1, 1};
    err = GVariantTDR_GetVIInfo(tv, &pattern, &low, &time, &entries, &types, &flags[0], &flags[1], &flags[2],
                                &flags[3]);
    Check(err == mgNoErr ? Count(entries) == Count(types)
                         : pattern == 0 && low == 0 && Count(entries) == 0 && Count(types) == 0 &&
                               std::count(flags, flags + 4, 0) == 4);
    DisposeList<void>(entries, kTDRListInt16);
    DisposeList<ZbVariant*>(types, kTDRListVariant);

    uint16_t word16 = 1;
    ZbVariant* cluster = nullptr;
    err = GVariantTDR_GetMDTInfo(tv, &word16, &cluster);
    Check(err == mgNoErr ? cluster != nullptr : word16 == 0 && !cluster);
    ZbVariantDestroy(cluster);

    uint32_t word32 = 1;
    ZbVariant* carried = nullptr;
    name = nullptr;
    err = GVariantTDR_GetRefnumInfo(tv, &word16, &word32, &carried, &name);
    Check(err == mgNoErr || (word16 == 0 && word32 == 0 && !carried));
    ZbVariantDestroy(carried);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));

    word32 = 1;
    Check(GVariantTDR_GetStringInfo(tv, &word32) == mgNoErr || word32 == 0);
    word16 = 1;
    Check(GVariantTDR_GetTagInfo(tv, &word16) == mgNoErr || word16 == 0);
    word32 = 1;
    Check(GVariantTDR_GetPolyVIInfo(tv, &word32) == mgNoErr || word32 == 0);
}

// After a failure the type variant stands for void.
void CheckStored(ZbVariant** tv, MgErr err) {
    if (err != mgNoErr)
        Check(TypeOf(*tv).GetTypeCode() == GetBuiltInTD(0).GetTypeCode());
}

// At most the elements of the default datum of an array of the held sizes
// (a bounded or fixed one is made with all it can hold), saturated.
uint64_t DeclaredElements(UHandle block) {
    uint64_t n = 1;
    for (int32_t i = 0, dims = Held(block, 4, 4); i < dims; ++i) {
        int32_t size = 0;
        std::memcpy(&size, *block + 4 + 4 * i, sizeof size);
        uint64_t const d = size == -1 ? 1 : static_cast<uint32_t>(size) & INT32_MAX;
        n = d == 0 ? 0 : std::min<uint64_t>(n * d, uint64_t{1} << 40);
    }
    return n;
}

void Dims(ZbVariant** tv, UHandle block) {
    // The default datum of the array is as large as its sizes say: those the
    // engine would make above the target's budget are left out.
    uint64_t const bytes = DeclaredElements(block) * sizeof(double);
    if (bytes > kDatumBudget && bytes < static_cast<uint64_t>(kMaxArrayBytes))
        return;
    ZbVariant* elt = TypeVariant(GetBuiltInTD(10));
    MgErr const err = GVariantTDR_ModifyArray(tv, &elt, &block);
    CheckStored(tv, err);
    if (err == mgNoErr) {
        Check(TDRArrayBase(TypeOf(*tv).GetTDImpPtr(), 1).GetNumDims() == Held(block, 4, 4));
        UHandle dims = nullptr;
        Check(GVariantTDR_GetArrayInfo(tv, &elt, &dims) == mgNoErr && Count(dims) == Held(block, 4, 4));
        DSDisposeHandle(dims);
    }
    ZbVariantDestroy(elt);
}

void Units(ZbVariant** tv, UHandle block) {
    MgErr const err = GVariantTDR_ModifyNumeric(tv, nullptr, &block);
    CheckStored(tv, err);
    if (err != mgNoErr)
        return;
    UHandle units = nullptr;
    MgErr const back = GVariantTDR_GetUnitInfo(tv, &units);
    Check(back == mgNoErr || back == bogusError);
    Check(back != mgNoErr || Count(units) <= Held(block, 4, 4));
    DSDisposeHandle(units);
}

void Entries(ZbVariant** tv, UHandle block) {
    int32_t const held = Held(block, sizeof(int32_t), sizeof(int16_t));
    int32_t const n = std::min(held, 64);
    UHandle types = PointerList(n);
    if (!types)
        return;
    ATime128 const time(7, 1);
    MgErr const err = GVariantTDR_ModifyVI(tv, 4800, 1, &time, &block, &types, 1, 0, 1, 0);
    Check(err == mgNoErr || held != n);
    CheckStored(tv, err);
    if (err == mgNoErr) {
        int16_t pattern = 0;
        uint16_t low = 0;
        ATime128 back;
        UHandle entries = nullptr;
        UHandle backTypes = nullptr;
        uint8_t f[4] = {};
        Check(GVariantTDR_GetVIInfo(tv, &pattern, &low, &back, &entries, &backTypes, &f[0], &f[1], &f[2], &f[3]) ==
              mgNoErr);
        // The flag bits share the word with the pattern, which reads back with them.
        int32_t const word = ((pattern - 4800) << 3) | low;
        Check(word == 0x501 && f[0] == 1 && f[1] == 0 && f[2] == 1 && f[3] == 0);
        Check(Count(entries) == n && Count(backTypes) == n);
        DisposeList<void>(entries, kTDRListInt16);
        DisposeList<ZbVariant*>(backTypes, kTDRListVariant);
    }
    DSDisposeHandle(types);
}

void TypedefName(ZbVariant** tv, UHandle block) {
    VariantTDRTypedefRec const rec{reinterpret_cast<LStrHandle>(block), 3};
    MgErr const err = GVariantTDR_ModifyName(tv, "n", &rec);
    CheckStored(tv, err);
    if (err != mgNoErr)
        return;
    uint16_t code = 0;
    LStrHandle name = nullptr;
    VariantTDRTypedefRec back{nullptr, 0};
    Check(GVariantTDR_GetInfo(tv, &code, &name, &back) == mgNoErr);
    Check(name && (*name)->cnt == 1 && (*name)->str[0] == 'n');
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    DSDisposeHandle(reinterpret_cast<UHandle>(back.qualifiedName));
}

// The block after its count is cut into string handles: each a count word
// and the bytes up to the next item, whatever the count claims. An empty
// piece is a null handle.
void ItemNames(ZbVariant** tv, UHandle block) {
    auto const size = static_cast<size_t>(DSGetHandleSize(block));
    uint8_t const* const bytes = *block;
    size_t at = std::min<size_t>(sizeof(int32_t), size);
    std::vector<std::pair<size_t, size_t>> pieces;
    while (at < size && pieces.size() < 64) {
        int32_t claim = 0;
        std::memcpy(&claim, bytes + at, std::min(sizeof claim, size - at));
        // The piece holds its count, then up to the claimed bytes (at most 8).
        size_t const length = std::min<size_t>(size - at, sizeof claim + std::clamp(claim, 0, 8));
        pieces.emplace_back(at, length);
        at += std::max<size_t>(length, 1);
    }
    auto const n = static_cast<int32_t>(pieces.size());
    UHandle names = PointerList(n);
    if (!names)
        return;
    for (int32_t i = 0; i < n; ++i) {
        auto const [from, length] = pieces[static_cast<size_t>(i)];
        if (length <= 1)
            continue;
        UHandle h = DSNewHandle(static_cast<uint32_t>(length));
        if (h)
            std::memcpy(*h, *block + from, length);
        Slot<LStr*>(names, i) = reinterpret_cast<LStrHandle>(h);
    }
    MgErr const err = GVariantTDR_ModifyNumeric(tv, &names, nullptr);
    CheckStored(tv, err);
    if (err == mgNoErr) {
        UHandle items = nullptr;
        Check(GVariantTDR_GetEnumInfo(tv, &items) == mgNoErr && Count(items) == n);
        DisposeList<LStr**>(items, kTDRListString);
    }
    for (int32_t i = 0; i < n; ++i)
        DSDisposeHandle(reinterpret_cast<UHandle>(Slot<LStr*>(names, i)));
    DSDisposeHandle(names);
}

// Each byte of the block after its count picks an element type of the
// kinds, or (past them) a null slot.
void ElementTypes(ZbVariant** tv, UHandle block) {
    auto const size = static_cast<size_t>(DSGetHandleSize(block));
    auto const n = static_cast<int32_t>(std::min<size_t>(size < 4 ? 0 : size - 4, 32));
    UHandle types = PointerList(n);
    if (!types)
        return;
    bool anyNull = false;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t const pick = (*block)[4 + i] % (std::size(kKinds) + 1);
        anyNull = anyNull || pick == std::size(kKinds);
        Slot<ZbVariant>(types, i) = pick < std::size(kKinds) ? TypeVariant(GetBuiltInTD(kKinds[pick])) : nullptr;
    }
    MgErr const err = GVariantTDR_ModifyCluster(tv, &types);
    CheckStored(tv, err);
    Check(err != mgNoErr || !anyNull);
    if (err == mgNoErr) {
        UHandle back = nullptr;
        Check(GVariantTDR_GetClusterInfo(tv, &back) == mgNoErr && Count(back) == n);
        DisposeList<ZbVariant*>(back, kTDRListVariant);
    }
    for (int32_t i = 0; i < n; ++i)
        ZbVariantDestroy(Slot<ZbVariant>(types, i));
    DSDisposeHandle(types);
}

// Strings and tags are not changed through this interface.
void Unsupported(ZbVariant** tv, UHandle block) {
    TDR const before = TypeOf(*tv);
    uint32_t const word = Count(block);
    Check(GVariantTDR_ModifyString(tv, word) == kVariantTDRUnsupportedErr);
    Check(GVariantTDR_ModifyTag(tv, static_cast<uint16_t>(word)) == kVariantTDRUnsupportedErr);
    Check(TypeOf(*tv).GetTDImpPtr() == before.GetTDImpPtr());
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    UHandle block = DSNewHandle(static_cast<uint32_t>(size - 1));
    if (!block)
        return 0;
    if (size > 1)
        std::memcpy(*block, data + 1, size - 1);
    auto const use = static_cast<Use>((data[0] & 0x07) % kUseCount);
    uint32_t const kind = (data[0] >> 3) % (std::size(kKinds) + 1);
    ZbVariant* tv = TypeVariant(GetBuiltInTD(kind == 0 ? kOwnKinds[use] : kKinds[kind - 1]));
    switch (use) {
    case kDims:
        Dims(&tv, block);
        break;
    case kUnits:
        Units(&tv, block);
        break;
    case kEntries:
        Entries(&tv, block);
        break;
    case kTypedefName:
        TypedefName(&tv, block);
        break;
    case kItemNames:
        ItemNames(&tv, block);
        break;
    case kElementTypes:
        ElementTypes(&tv, block);
        break;
    default:
        Unsupported(&tv, block);
        break;
    }
    QueryAll(&tv);
    ZbVariantDestroy(tv);
    DSDisposeHandle(block);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (int const err = StartTypeDescTarget())
        return err;
    InstallDataTDServices();
    InstallVariantTDRNameProcs({LinkIdentity::GetQualifiedNameHandle, DelimitedNameToCPStrList});
    return InitTDTable() == mgNoErr ? 0 : 1;
}
