/*
 * Dispatches descriptors of type code 0x70 to the class of their refnum kind. The kinds sit in a
 * table of atomic pointers indexed by kind; the two builders registered for the code look a kind
 * up there and pass the work on, and an empty slot yields a null descriptor. RegisterTDRefnumKinds
 * fills the table once and must have run before the builders can find a kind.
 */
#include "typedesc/refnum/TDRefnumKinds.h"

#include <array>
#include <atomic>
#include <mutex>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDContainerRIDo.h"
#include "typedesc/refnum/TDContainerRefnum.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDEventRefnumKinds.h"
#include "typedesc/refnum/TDForeignObjectRefnums.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/refnum/TDSimpleRefnumKinds.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace {

constexpr uint32_t kKindAt = 4;

// The slots start null. The release store pairs with the acquire load, so a thread that finds a
// class also sees its fields filled.
std::array<std::atomic<TDRefnumKindClass const*>, kNoRIDoKind> s_classes{};

TDImpPtr RefnumFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    // The wrappers are skipped only to find the kind; the kind's builder gets the whole flat form,
    // because it still needs the typedef.
    TDIter const inner = SkipTypedefWrappers(flat);
    // The kind word takes bytes 4 and 5, so at least six bytes must remain.
    if (!inner || inner.Avail() < kKindAt + 2)
        return TDImpPtr();
    auto const kind = static_cast<uint16_t>(GetAWord(inner.Ptr() + kKindAt));
    TDRefnumKindClass const* const cls = FindTDRefnumKind(kind);
    return cls && cls->fromFlat ? cls->fromFlat(flat, options, version) : TDImpPtr();
}

TDImpPtr RefnumForSaved(uint8_t, int32_t kind, int32_t) {
    TDRefnumKindClass const* const cls = FindTDRefnumKind(kind);
    return cls && cls->forSaved ? cls->forSaved(kind) : TDImpPtr();
}

TDKindClass s_refnumClass;

}  // namespace

void RegisterTDRefnumKind(int32_t kind, TDRefnumKindClass const* cls) {
    if (kind >= 0 && kind < kNoRIDoKind)
        s_classes[static_cast<uint32_t>(kind)].store(cls, std::memory_order_release);
}

TDRefnumKindClass const* FindTDRefnumKind(int32_t kind) {
    if (kind < 0 || kind >= kNoRIDoKind)
        return nullptr;
    return s_classes[static_cast<uint32_t>(kind)].load(std::memory_order_acquire);
}

void RegisterTDRefnumKinds() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        RegisterTDBasicRIDoKinds();
        // The fields are set before RegisterTDKind hands out the address, so a lookup cannot meet
        // a half-filled class.
        s_refnumClass.fromFlat = RefnumFromFlat;
        s_refnumClass.forSaved = RefnumForSaved;
        s_refnumClass.selector = TDKindSelector::kKind;
        s_refnumClass.validSelector = IsFactoryRefnumKind;
        s_refnumClass.selectorName = "refnum kind";
        s_refnumClass.convertBooleanParts = ConvertDataLogBooleanTDs;
        RegisterTDKind(kRefnumCode, &s_refnumClass);
        RegisterTDSimpleRefnumKinds();
        RegisterTDContainerRIDoKinds();
        RegisterTDContainerRefnumKinds();
        RegisterTDZBObjRefnumKind();
        RegisterTDUserDefinedRefnumKinds();
        RegisterTDForeignObjectRefnumKinds();
        RegisterTDIORefnumKinds();
        AddTypeDictionaryPurge(PurgeRIDoDictionary);
        RegisterTDEventRefnumKinds();
    });
}
