#include "typedesc/refnum/TDBasicRIDo.h"

#include <new>

#include "typedesc/refnum/TDOMIdKinds.h"

namespace {

constexpr uint32_t kVOXLFileKind = 34;

TDOMIdImpPtr BasicFromFlat(unsigned short const* flat, uint8_t const*, ZBContext*, uint32_t version) {
    return TDOMIdImpPtr(new (std::nothrow) TDBasicRIDoImp(flat, version));
}

TDOMIdImpPtr BasicForSaved(RIDoKind kind) {
    return TDOMIdImpPtr(new (std::nothrow) TDBasicRIDoImp(kind));
}

constexpr TDOMIdKindClass kBasic{BasicFromFlat, BasicForSaved};
constexpr TDOMIdKindClass kSavedOnly{nullptr, BasicForSaved};

}  // namespace

TDOMIdImpPtr TDBasicRIDoImp::CloneOrCheckOut() const {
    return TDOMIdImpPtr(new (std::nothrow) TDBasicRIDoImp(GetRIDoKind()));
}

TDOMIdImpPtr TDBasicRIDoImp::CheckIn() const {
    return InternRIDo(*this, [this] { return CloneOrCheckOut(); });
}

bool TDBasicRIDoImp::IsBasicKind(uint32_t kind) {
    switch (kind) {
        case 0: case 2: case 3: case 4: case 5: case 9: case 13: case 16: case 19: case 31: case kVOXLFileKind:
            return true;
        default:
            return false;
    }
}

TDOMIdImpPtr TDBasicRIDoKind::New(uint32_t kind) {
    return TDBasicRIDoImp::IsBasicKind(kind) ? BasicForSaved(static_cast<RIDoKind>(kind)) : TDOMIdImpPtr();
}

namespace {

// Check-in never enters the identity it is called on: this one is the key.
TDOMIdImpPtr CheckedIn(uint32_t kind) {
    TDBasicRIDoImp const key(static_cast<RIDoKind>(kind));
    return key.CheckIn();
}

// The interned identity of every basic kind, made on the first question and
// kept from then on; null where there was no memory.
TDOMIdImpPtr const& Kept(uint32_t kind) {
    static struct Table {
        TDOMIdImpPtr ids[kNoRIDoKind];
        Table() {
            for (uint32_t k = 0; k < static_cast<uint32_t>(kNoRIDoKind); ++k)
                if (TDBasicRIDoImp::IsBasicKind(k))
                    ids[k] = CheckedIn(k);
        }
    } const s_table;
    return s_table.ids[kind];
}

}  // namespace

TDOMIdImpPtr TDBasicRIDoKind::Interned(uint32_t kind) {
    if (!TDBasicRIDoImp::IsBasicKind(kind))
        return TDOMIdImpPtr();
    if (TDOMIdImpPtr const& kept = Kept(kind))
        return kept;
    return CheckedIn(kind);
}

void RegisterTDBasicRIDoKinds() {
    for (uint32_t kind = 0; kind < static_cast<uint32_t>(kNoRIDoKind); ++kind) {
        if (TDBasicRIDoImp::IsBasicKind(kind))
            RegisterTDOMIdKind(static_cast<RIDoKind>(kind), kind == kVOXLFileKind ? &kSavedOnly : &kBasic);
    }
}
