/*
 * Maps a kind to its identity class and builds private identities through that table. The flat
 * factory checks that the kind word is there, takes the bytes to parse from TDFlatRIDo and calls
 * the class's fromFlat. The saved factory reads the kind, makes an empty identity and lets it read
 * its own body. A class must be registered before its kind is built, or the result is null.
 */
#include "typedesc/refnum/TDOMIdKinds.h"

#include <array>
#include <atomic>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/refnum/TDOMIdOldForms.h"

namespace {

// Read without a lock while identities are built on any thread.
std::array<std::atomic<TDOMIdKindClass const*>, kNoRIDoKind> s_classes{};

}  // namespace

void RegisterTDOMIdKind(RIDoKind kind, TDOMIdKindClass const* cls) {
    if (kind < s_classes.size())
        s_classes[kind].store(cls, std::memory_order_release);
}

TDOMIdKindClass const* FindTDOMIdKind(uint32_t kind) {
    return kind < s_classes.size() ? s_classes[kind].load(std::memory_order_acquire) : nullptr;
}

TDOMIdImpPtr NewRIDoFromFlat(unsigned short const* flat, uint8_t const* end, ZBContext* context,
                             uint32_t version) {
    if (!HasFlatRIDoKind(flat, end))
        return TDOMIdImpPtr();
    TDFlatRIDo const read(flat, end, version);
    if (!read)
        return TDOMIdImpPtr();
    TDOMIdKindClass const* const cls = FindTDOMIdKind(static_cast<uint16_t>(GetAWord(read.Flat())));
    if (!cls || !cls->fromFlat)
        return TDOMIdImpPtr();
    // The bytes may belong to read, which therefore has to stay alive until the class has built
    // its identity.
    return cls->fromFlat(read.Flat(), read.End(), context, version);
}

TDOMIdImpPtr NewRIDoFromReader(TDDataReader* reader) {
    if (!reader)
        return TDOMIdImpPtr();
    auto const kind = static_cast<RIDoKind>(reader->ReadI16());
    TDOMIdKindClass const* const cls = FindTDOMIdKind(kind);
    // After a failed read the kind means nothing, so the error is tested before the class is used;
    // the look-up itself changes nothing.
    if (reader->GetError() || !cls || !cls->forSaved)
        return TDOMIdImpPtr();
    TDOMIdImpPtr id = cls->forSaved(kind);
    if (!id || id->ConstructRIDo(reader) != mgNoErr)
        return TDOMIdImpPtr();
    return id;
}
