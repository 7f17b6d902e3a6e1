#include "typedesc/standin/TDStandInFamily.h"

#include <initializer_list>
#include <new>

#include "manager/numeric/ByteOrder.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDFactory.h"
#include "typedesc/core/TDKindTable.h"
#include "typedesc/core/TDUtility.h"
#include "typedesc/standin/TDStandInKinds.h"

namespace {

constexpr uint8_t kTagCode = 0x37;

TDImpPtr NumericForSaved(uint8_t code, int32_t, int32_t) {
    return new (std::nothrow) TDStandInNumericImp(code);
}

TDImpPtr LeafForSaved(uint8_t code, int32_t, int32_t) {
    return new (std::nothrow) TDStandInLeafImp(code);
}

TDImpPtr SingleForSaved(uint8_t code, int32_t, int32_t) {
    return new (std::nothrow) TDStandInSingleImp(code);
}

TDImpPtr MultiForSaved(uint8_t code, int32_t, int32_t) {
    return new (std::nothrow) TDStandInMultiImp(code);
}

// The class a saved record of the refnum kind starts from: its default
// identity, which the record's body then replaces.
char const* DefaultRefnumClass(int32_t kind) {
    switch (kind) {
        case 11: return "PICTRA";
        case 14: return "Instr";
        case 15: return "IVI";
        case 20: return "Generic Thing";
        case 21: case 29: return "Generic Tag Thing";
        default: return nullptr;
    }
}

// The class name of a flat refnum of kind 21 that makes it a Samplix refnum.
unsigned char const kSamplixClass[] = {5, 'D', 'I', 'D', 'O', 'Z'};
constexpr int32_t kUserDefinedTagRefnumKind = 21;
constexpr uint32_t kRefnumIdentityAt = 4;

// The identity's class bytes, from offset 2 of the identity, are the Samplix
// class name.
bool IsSamplixClass(TDIter inner) {
    uint32_t const at = kRefnumIdentityAt + 2;
    if (inner.Avail() <= at || inner.Avail() - at < 1u + inner.Ptr()[at])
        return false;
    return PStrCmp(inner.Ptr() + at, kSamplixClass) == 0;
}

TDImpPtr RefnumFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDIter const inner = SkipTypedefWrappers(flat);
    bool const samplix =
        GetAWord(inner.Ptr() + kRefnumIdentityAt) == kUserDefinedTagRefnumKind && IsSamplixClass(inner);
    return TDStandInRefnumImp::NewFromFlat(flat, options, version, samplix);
}

TDImpPtr RefnumForSaved(uint8_t, int32_t kind, int32_t) {
    return new (std::nothrow) TDStandInRefnumImp(static_cast<uint16_t>(kind), DefaultRefnumClass(kind));
}

// The built-in type number of a code (bit 0x10 already cleared); -1 for none.
int32_t BuiltInEntry(uint8_t code) {
    if (code <= 0x0E)
        return code;
    switch (code) {
        case 0x21: return 16;
        case 0x30: return 15;
        case 0x32: return 31;
        case 0x33: return 33;
        case kTagCode: return 80;
        case 0x3F: return 382;
        default: return -1;
    }
}

bool HasRecordPrototype(uint8_t code) {
    switch (code) {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
        case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E:
        case 0x15: case 0x16: case 0x17:
        case 0x21: case 0x30: case 0x32: case 0x40: case 0x50: case 0xF0:
        case 0x33: case 0x3F: case 0x4F: case 0x60: case 0x62: case 0x63: case 0x64: case 0x83:
            return true;
        default:
            return false;
    }
}

TDImpPtr RecordPrototype(uint8_t code) {
    if (!HasRecordPrototype(code))
        return TDImpPtr();
    // 0x15 to 0x17 are 0x05 to 0x07 with an enumeration, whose saved parts
    // hold no indices.
    return NewTDForSavedCode(code >= 0x15 && code <= 0x17 ? static_cast<uint8_t>(code - 0x10) : code);
}

// Converts the part held at raw in place; setBack stores a changed one.
template <class SetBack>
int32_t ConvertPart(TDImp* raw, int32_t target, SetBack setBack) {
    if (!raw)
        return 0;
    TDImpPtr part(raw);
    if (!ConvertBooleanTDs(part, target))
        return 0;
    setBack(part);
    return 1;
}

// The element of arrays and type and void blocks, the elements of clusters
// and functions and the record type of datalog refnums.
int32_t ConvertBooleanParts(TDImp& td, int32_t target) {
    if (td.IsArrayBase() || td.IsTypeBlock() || td.IsVoidBlock()) {
        auto* single = dynamic_cast<TDStandInSingleImp*>(&td);
        return single ? ConvertPart(single->GetEltTDImp(), target, [single](TDImpPtr const& p) { single->SetElt(p); })
                      : 0;
    }
    if (td.IsClust() || td.IsFunction()) {
        auto* multi = dynamic_cast<TDStandInMultiImp*>(&td);
        if (!multi)
            return 0;
        int32_t changed = 0;
        for (int32_t i = 0; i < multi->GetNumElts(); ++i) {
            auto const at = static_cast<uint32_t>(i);
            changed |= ConvertPart(multi->GetEltTDImpAt(at), target,
                                   [multi, at](TDImpPtr const& p) { multi->SetEltAt(at, p); });
        }
        return changed;
    }
    if (td.IsDataLogRef()) {
        auto* refnum = dynamic_cast<TDStandInRefnumImp*>(&td);
        return refnum ? ConvertPart(refnum->GetContained(), target,
                                    [refnum](TDImpPtr const& p) { refnum->SetContained(p); })
                      : 0;
    }
    return 0;
}

// A stand-in class: its builders and selector, with the traits every
// stand-in shares.
constexpr TDKindClass StandIn(TDKindFlatBuilder fromFlat, TDKindSavedBuilder forSaved,
                              TDKindSelector selector = TDKindSelector::kNone,
                              bool (*validSelector)(int32_t) = nullptr, char const* selectorName = nullptr) {
    TDKindClass kind;
    kind.fromFlat = fromFlat;
    kind.forSaved = forSaved;
    kind.selector = selector;
    kind.validSelector = validSelector;
    kind.selectorName = selectorName;
    kind.builtInEntry = BuiltInEntry;
    kind.recordPrototype = RecordPrototype;
    kind.convertBooleanParts = ConvertBooleanParts;
    return kind;
}

constexpr TDKindClass kNumeric = StandIn(TDStandInNumericImp::NewFromFlat, NumericForSaved);
constexpr TDKindClass kLeaf = StandIn(TDStandInLeafImp::NewFromFlat, LeafForSaved);
constexpr TDKindClass kSingle = StandIn(TDStandInSingleImp::NewFromFlat, SingleForSaved);
constexpr TDKindClass kMulti = StandIn(TDStandInMultiImp::NewFromFlat, MultiForSaved);
constexpr TDKindClass kRefnum =
    StandIn(RefnumFromFlat, RefnumForSaved, TDKindSelector::kKind, IsFactoryRefnumKind, "refnum kind");

void RegisterEach(std::initializer_list<uint8_t> codes, TDKindClass const* kind) {
    for (uint8_t const code : codes)
        RegisterTDKind(code, kind);
}

}  // namespace

void RegisterTDStandInKinds() {
    RegisterTDKinds(0x01, 0x0E, &kNumeric);
    RegisterTDKinds(0x15, 0x17, &kNumeric);
    RegisterTDKinds(0x19, 0x1E, &kNumeric);
    RegisterEach({0x60, 0x63}, &kLeaf);
    RegisterEach({0x40, 0x41, 0x4F, 0x61, 0x62, 0x64, 0x83}, &kSingle);
    RegisterEach({0x50, 0xF0}, &kMulti);
    RegisterTDKind(0x70, &kRefnum);
}
