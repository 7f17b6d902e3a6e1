/*
 * Produces a type's flat descriptor for a requested version, adding a rewrite into the old layout
 * when that version calls for it. The rewrite runs twice, first to learn how much extra room it
 * needs and then on a larger copy.
 */
#include "data/mutation/OldFlatTDForm.h"

#include <algorithm>

#include "data/mutation/TypeMutationCore.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

MgErr NewFlatTDAtVersion(TDR const& td, uint32_t version, ZBPtrBlock* flat, uint32_t* size) {
    // Both outputs are cleared first, so a failure leaves a null block and size 0.
    flat->reset();
    *size = 0;
    uint32_t const made = td.GetFlatTDSize(version);
    ZBPtrBlock current(made ? td.NewFlatTD(version) : nullptr);
    if (!current)
        return mgArgErr;
    if (version == 0 || version > kFlatTDLastOldVersion) {
        *flat = std::move(current);
        *size = made;
        return mgNoErr;
    }
    unsigned char* p = current.get();
    unsigned char* end = p + made;
    int32_t peak = 0;
    auto const v = static_cast<int32_t>(version);
    if (MgErr err = TypeMutationCoreBefore80(&p, &end, end, 1, 0, 0, v, nullptr, nullptr, &peak, 0, 0))
        return err;
    // A peak of 12 on 100 bytes gives a 112-byte block; a negative peak never shrinks it.
    uint32_t const room = made + static_cast<uint32_t>(std::max(peak, 0));
    ZBPtrBlock old(DSNewPClr(room));
    if (!old)
        return mFullErr;
    MoveBlock(current.get(), old.get(), made);
    p = old.get();
    end = p + made;
    if (MgErr err = TypeMutationCoreBefore80(&p, &end, p + room, 1, 1, 0, v, nullptr, nullptr, nullptr, 0, 0))
        return err;
    *size = static_cast<uint32_t>(end - p);
    *flat = std::move(old);
    return mgNoErr;
}
