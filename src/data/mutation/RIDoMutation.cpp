/*
 * Brings flat object identities from older data into the current form, choosing the conversion by
 * kind word and by the thread's previous version. MutateRIDoBefore80 is the dispatcher: a
 * reference with an embedded descriptor has that descriptor rewritten, while VISA and IVI kinds
 * are renumbered in place and IVI bodies may then be rebuilt. Conversions that change the length
 * work on a separate block and replace the caller's pointer and size only after success. Two
 * further helpers locate and check the identity inside a refnum descriptor.
 */
#include "data/mutation/RIDoMutation.h"

#include <algorithm>
#include <memory>

#include "data/mutation/IVIIdentityForm.h"
#include "data/mutation/TypeMutationCore.h"
#include "data/mutation/VersionPredicates.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatRIDoSize.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/typemutation";
constexpr int32_t kVIClassId = 2;
constexpr int32_t kAutomationKind = 7;
constexpr MgErr kBadForm = mCorruptErr;

bool IsVIClass(int32_t classId) {
    TDServices const& services = GetTDServices();
    // The exact id is accepted without the class service, which may be absent; derived classes are
    // recognized only when it is installed.
    return classId == kVIClassId ||
           (services.zbObjClassIsA &&
            services.zbObjClassIsA(static_cast<uint16_t>(classId), static_cast<uint16_t>(kVIClassId)));
}

bool IsControlClass(int32_t classId) {
    TDServices const& services = GetTDServices();
    return services.zbObjInfoIsControl && services.zbObjInfoIsControl(static_cast<uint16_t>(classId));
}

// The offset of the descriptor an object-reference identity of size bytes
// carries (0: none): right after the class id in the form of 0x08002126 and
// older, else the strict type after the flags.
uint32_t EmbeddedTDOffset(uint8_t const* rido, uint32_t size) {
    // Six bytes cover kind, class id and flags, so the reads below stay inside the identity.
    if (size < 6 || GetAWord(rido) != kZBObjRIDoKind)
        return 0;
    int32_t const classId = GetAWord(rido + 2);
    bool const old = IsPreviousVersionAtMost8002126();
    // The older form has kind and class id, then the descriptor at 4. The newer one has a flags
    // word in between, moving it to 6, and carries it only when the strict-type bit is set.
    uint32_t const at = old ? 4 : 6;
    if (!old && !(static_cast<uint16_t>(GetAWord(rido + 4)) & kZBObjStrictTypeFlag))
        return 0;
    TDIter const td = FlatTDWhole(TDIter(const_cast<uint8_t*>(rido) + at, size - at));
    if (!td)
        return 0;
    TDIter const inner = SkipTypedefWrappers(td);
    // For a VI class the descriptor counts only if it is a function once typedef wrappers are
    // skipped; otherwise the class must be a control.
    if (IsVIClass(classId) && inner && FlatTDCode(inner) == kFunctionCode)
        return at;
    return IsControlClass(classId) ? at : 0;
}

// Frees the caller's block and hands over the new one, so it must come last, after every step that
// can fail.
MgErr Store(unsigned char** rido, uint32_t* size, uint8_t* block, uint32_t length) {
    DSDisposePtr(*rido);
    *rido = block;
    *size = length;
    return mgNoErr;
}

}  // namespace

MgErr MutateRidoEmbeddedTD(unsigned char** rido, uint32_t* size, int32_t toPrevious, int32_t context) {
    if (!rido || !*rido || !size)
        return mgArgErr;
    uint32_t const at = EmbeddedTDOffset(*rido, *size);
    if (!at) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "MutateRidoEmbeddedTD: no embedded TD";
        return mgNoErr;
    }
    auto const version = static_cast<uint32_t>(GetPreviousVersion());
    int32_t const idSize = FlatRIDoSize(*rido, *size, version);
    // The identity must reach at least through the 4-byte header of its embedded descriptor.
    // idSize, not *size, bounds the work, as the block may be longer than the identity.
    if (idSize < 0 || static_cast<uint32_t>(idSize) < at + 4)
        return kBadForm;
    // The rewrite's buffer is the rest of the identity, which moves with the descriptor.
    uint8_t* td = *rido + at;
    uint8_t* end = *rido + idSize;
    int32_t changed = 0, peak = 0;
    // The first pass runs on the caller's block to learn whether anything changes and how much
    // extra room is needed at the peak. With no change the block is kept.
    if (MgErr err = TypeMutationCoreBefore80(&td, &end, end, toPrevious, 0, 0, 0, &changed, nullptr, &peak, context, 0))
        return err;
    if (!changed)
        return mgNoErr;
    // The rewrite runs on a copy with room for its peak, so that a failure
    // leaves the caller's block as it was.
    uint32_t const room = static_cast<uint32_t>(idSize + std::max(peak, 0));
    ZBPtrBlock work(DSNewPClr(room));
    if (!work)
        return mFullErr;
    MoveBlock(*rido, work.get(), static_cast<uint32_t>(idSize));
    // Kind, class id and flags in front of the descriptor are carried over by the copy and are not
    // handed to the rewrite.
    td = work.get() + at;
    uint8_t* used = work.get() + idSize;
    if (MgErr err = TypeMutationCoreBefore80(&td, &used, work.get() + room, toPrevious, 1, 0, 0, nullptr, nullptr,
                                             nullptr, context, 0))
        return err;
    auto const length = static_cast<uint32_t>(used - work.get());
    // The result is measured afresh as an identity; a length that disagrees with where the rewrite
    // ended is refused before the caller's block is touched.
    if (FlatRIDoSize(work.get(), length, version) != static_cast<int32_t>(length)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "MutateRidoEmebeddedTD: mismatched sizes";
        return kBadForm;
    }
    // The work block may have spare room, so the result is copied into one of exact length. With
    // idSize 40, a peak of 10 and an end at 46, work has 50 bytes and the new block 46.
    uint8_t* const block = DSNewPClr(length);
    if (!block)
        return mFullErr;
    MoveBlock(work.get(), block, length);
    return Store(rido, size, block, length);
}

MgErr MutateVisaIviKind(unsigned char* rido, uint32_t size, int32_t toPrevious) {
    if (!rido || size < 2)
        return mgArgErr;
    if (toPrevious)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Should not be called in 6.1 for mutation to 6.0";
    int32_t const kind = GetAWord(rido);
    // Works in place and keeps the length: 6 and 14 become 14, 10 and 15 become 15.
    SetAWord(rido, kind == 10 || kind == 15 ? 15 : 14);
    return mgNoErr;
}

MgErr MutateIVIOMIdHandle(unsigned char** rido, uint32_t* size) {
    if (!rido || !*rido || !size)
        return mgArgErr;
    int32_t const used = FlatRIDoSize(*rido, *size, static_cast<uint32_t>(GetPreviousVersion()));
    if (used < 2)
        return kBadForm;
    uint32_t const length = static_cast<uint32_t>(used + kIVIFormGrowth);
    ZBPtrBlock block(DSNewPClr(length));
    if (!block)
        return mFullErr;
    // The bytes are converted in the new block, so an error frees that block and leaves the
    // caller's pointer and size alone.
    MoveBlock(*rido, block.get(), static_cast<uint32_t>(used));
    if (MgErr err = MutateIVIOMId(block.get(), length, static_cast<uint32_t>(used), 0))
        return err;
    return Store(rido, size, block.release(), length);
}

MgErr MutateRIDoBefore80(unsigned char** rido, uint32_t* size, ZBContext*) {
    if (!rido || !size)
        return mgArgErr;
    if (!*rido)
        return mgNoErr;
    MgErr err = mgNoErr;
    // Read once, before any renumbering. An identity too short for a kind word gets -1, matches no
    // kind below and is returned unchanged.
    int32_t const kind = *size >= 2 ? GetAWord(*rido) : -1;
    if (EmbeddedTDOffset(*rido, *size)) {
        err = MutateRidoEmbeddedTD(rido, size, 0, 0);
    } else if (kind == 6 || kind == 14 || kind == 10 || kind == 15) {
        if (IsPreviousVersionAtMost6001fff())
            err = MutateVisaIviKind(*rido, *size, 0);
        // Runs after the renumbering, so a kind 10 may already read 15 in the block; the test
        // accepts both and uses the value saved earlier.
        if (!err && (kind == 10 || kind == 15) && IsPreviousVersionAtMost6102024())
            err = MutateIVIOMIdHandle(rido, size);
    }
    if (!*rido && !err) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "No new rido was built, yet no error was reported in MutateRIDoBefore80";
        return bogusError;
    }
    return err;
}

unsigned char* RefnumFlatTDOMId(unsigned char* td, uint32_t avail) {
    TDIter const inner = SkipTypedefWrappers(TDIter(td, avail));
    // The identity starts right after the 4-byte header, and 6 bytes guarantee that its kind word
    // can be read. The result points into the caller's buffer.
    if (!inner || FlatTDCode(inner) != 0x70 || inner.Avail() < 6)
        return nullptr;
    return inner.Ptr() + 4;
}

MgErr OleStandardizeRefnumTD(unsigned char* td, uint32_t avail, int32_t reject) {
    if (reject)
        return mgArgErr;
    uint8_t const* const id = RefnumFlatTDOMId(td, avail);
    // The length byte follows the kind word, so a descriptor that ends there, such as one of 6
    // bytes, returns before id[2] is read.
    if (!id || GetAWord(id) != kAutomationKind || static_cast<uint32_t>(id + 2 - td) >= avail)
        return mgNoErr;
    uint32_t const length = id[2];
    if (length > 1 && length != 49 && length != 69)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Bad RIDO Len in OleStandardize";
    return mgNoErr;
}
