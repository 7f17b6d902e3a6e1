#include "typedesc/string/TDStringFamily.h"

#include <new>

#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/string/TDStringHandles.h"

namespace {

template <class Leaf>
TDImpPtr LeafForSaved(uint8_t, int32_t, int32_t) {
    return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
}

// A tag by the tag type at 8: the generic class builds a user-defined tag.
TDImpPtr TagFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    return IsFlatUserDefinedTag(flat) ? LeafFromFlat<TDUserDefinedTagImp>(flat, options, version)
                                      : LeafFromFlat<TDTagImp>(flat, options, version);
}

// Code 0x31, flat form only: the string of variable size without name or
// typedef, whatever the bytes hold.
constexpr uint8_t kVariableStringCode = 0x31;

TDImpPtr VariableStringFromFlat(TDIter, uint32_t, uint32_t) {
    return TDImpPtr(new (std::nothrow) TDStringImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

// The factory has read the size word and the tag type.
TDImpPtr TagForSaved(uint8_t, int32_t tagType, int32_t sizeWord) {
    auto const word = static_cast<uint32_t>(sizeWord);
    if (tagType == kTDGenericTagType)
        return TDImpPtr(new (std::nothrow) TDUserDefinedTagImp(nullptr, word, gNullNameImpPtr, gNullTypedefImpPtr));
    return TDImpPtr(new (std::nothrow)
                        TDTagImp(static_cast<uint32_t>(tagType), word, gNullNameImpPtr, gNullTypedefImpPtr));
}

// The built-in descriptors of the family.
int32_t BuiltInEntry(uint8_t code) {
    switch (code) {
        case TDStringImp::kCode: return 15;
        case TDPathImp::kCode: return 31;
        case TDPictImp::kCode: return 33;
        case TDTagBaseImp::kCode: return 80;
        case TDSubStringImp::kCode: return 382;
        default: return -1;
    }
}

// Saved records of strings, paths, pictures and substrings are kept by the
// flat-type cache; they hold no record indices.
template <class Leaf>
TDImpPtr RecordPrototype(uint8_t code) {
    return LeafForSaved<Leaf>(code, 0, 0);
}

struct StringKind {
    uint8_t code;
    TDKindClass kind;
};

template <class Leaf>
constexpr StringKind KindOf() {
    return {static_cast<uint8_t>(Leaf::kCode), {.fromFlat = LeafFromFlat<Leaf>,
                                                .forSaved = LeafForSaved<Leaf>,
                                                .builtInEntry = BuiltInEntry,
                                                .recordPrototype = RecordPrototype<Leaf>}};
}

constexpr StringKind kStringKinds[] = {
    KindOf<TDStringImp>(),
    KindOf<TDPathImp>(),
    KindOf<TDPictImp>(),
    KindOf<TDSubStringImp>(),
    {static_cast<uint8_t>(TDTagBaseImp::kCode), {.fromFlat = TagFromFlat,
                                                 .forSaved = TagForSaved,
                                                 .selector = TDKindSelector::kSizedKind,
                                                 .builtInEntry = BuiltInEntry}},
    {kVariableStringCode, {.fromFlat = VariableStringFromFlat, .builtInEntry = BuiltInEntry}},
};

}  // namespace

void RegisterTDStringKinds() {
    for (StringKind const& k : kStringKinds)
        RegisterTDKind(k.code, &k.kind);
}
