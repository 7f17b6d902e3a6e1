/*
 * Writes descriptors to the flat form and turns flat bytes back into handles. Writing lays down
 * the size word, the typedef wrapper, the type code, the flags and the name, in an order where
 * later steps adjust what earlier ones wrote. Reading bounds the bytes, converts an old layout
 * into a temporary block when needed, lets ConstructEltTD build the descriptor, drops it if the
 * flat walkers cannot follow the same bytes, and only then checks it in. TDRFromTypeStream takes
 * the same route without conversion or check-in.
 */
#include "typedesc/core/descriptor/TDFlatForm.h"

#include <algorithm>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/FlatTDChildren.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TD";
// This is 0x08002126, the lowest version that no longer counts as old; converted bytes are read
// under it.
constexpr uint32_t kFirstCurrentVersion = kFlatTDLastOldVersion + 1;

enum class OldLayout { kAsIs, kMutated, kFailed };

// Brings an old layout to the current one in a new block (*copy, *size).
OldLayout MutateOldFlatTD(TDIter whole, uint32_t options, uint32_t version, UPtr* copy, uint32_t* size) {
    TDServices const& services = GetTDServices();
    if (!services.oldFlatTDSizeChange || !services.mutateOldFlatTD) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "No conversion for old flat type descriptors.";
        return OldLayout::kFailed;
    }
    int32_t needsMutation = 0;
    int32_t change = 0;
    if (MgErr err = services.oldFlatTDSizeChange(whole, options, version, &needsMutation, &change)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Old flat type descriptor cannot be measured for conversion (error " << err << ").";
        return OldLayout::kFailed;
    }
    // Leaves *copy and *size untouched, so the caller goes on with the original bytes and their
    // old version.
    if (!needsMutation)
        return OldLayout::kAsIs;
    *size = whole.Avail() + static_cast<uint32_t>(std::max(change, 0));
    *copy = DSNewPClr(*size);
    if (!*copy)
        return OldLayout::kFailed;
    // The old bytes fit because a negative change was raised to 0: for 20 old bytes a change of 6
    // gives a block of 26, and a change of -6 still gives 20.
    MoveBlock(whole.Ptr(), *copy, whole.Avail());
    // On success the block belongs to the caller. On failure it is released here and *copy reset,
    // so the caller has nothing to dispose of.
    if (services.mutateOldFlatTD(TDIter(*copy, *size), options, version) != mgNoErr) {
        DSDisposePtr(*copy);
        *copy = nullptr;
        return OldLayout::kFailed;
    }
    return OldLayout::kMutated;
}

// Drops what the factory built from bytes that the flat walkers could not
// walk within their size word, or that nest too deeply for them.
void RefuseUnwalkable(TDImpPtr& built, TDIter flat, uint32_t version) {
    if (!built || FlatTDIsWalkable(flat, version))
        return;
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Flat type descriptor cannot be walked within its size.";
    built = nullptr;
}

}  // namespace

TDIter TDImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    uint32_t const size = GetFlatTDSize(options);
    if (size > kFlatTDMaxSize) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "Can't flatten this type descriptor.  It would be too big!";
        return TDIter();
    }
    UPtr block = nullptr;
    TDIter p;
    if (allocate) {
        block = DSNewPClr(size);
        if (!block)
            return TDIter();
        p = TDIter(block, size);
    } else {
        if (!it || it.Avail() < size)
            return TDIter();
        // The buffer may be longer than needed, so only size bytes are used. They are cleared
        // because the wrapper, the body and the flag bits are written over them piece by piece.
        p = it.Limit(size);
        ClearMem(p.Ptr(), size);
    }
    SetAWord(p.Ptr(), static_cast<int32_t>(size));
    TDIter inner = p;
    // Without a typedef, inner stays at p and both names mean the same header. With one, inner is
    // the header behind the wrapper.
    if (m_typedef) {
        inner = m_typedef->MakeFlatTD(p, options);
        if (!inner) {
            if (block)
                DSDisposePtr(block);
            return TDIter();
        }
    }
    inner.Ptr()[3] = static_cast<uint8_t>(GetTypeCode());
    // The ephemeral bit goes into the inner header, next to the type code, while the kTDFlag8 bit
    // further down goes into the outermost one.
    if ((m_flags & kTDEphemeral) && !IsFunction())
        inner.Ptr()[2] |= kFlatFlagEphemeral;
    else
        inner.Ptr()[2] &= static_cast<uint8_t>(~kFlatFlagEphemeral);
    if (m_name) {
        // The name belongs to the whole descriptor at p, so the inner size word must not count it:
        // an inner size of 24 with a name of 6 bytes becomes 18. This has to follow the typedef's
        // MakeFlatTD, which sets up the inner header.
        if (m_typedef)
            SetAWord(inner.Ptr(), static_cast<int32_t>(FlatTDSize(inner) - m_name->GetFlatTDSize(options)));
        m_name->MakeFlatTD(p, options);
    }
    if (m_flags & kTDFlag8)
        p.Ptr()[2] |= kFlatFlagTop;
    else
        p.Ptr()[2] &= static_cast<uint8_t>(~kFlatFlagTop);
    return p;
}

uint8_t* TDR::MakeFlatTD(uint8_t* buffer, uint32_t options) const {
    if (!m_imp)
        return buffer;
    if (!buffer)
        return nullptr;
    uint32_t const size = m_imp->GetFlatTDSize(options);
    return m_imp->MakeFlatTD(TDIter(buffer, size), 0, options).Ptr();
}

// The empty iterator goes unused because allocate is 1. The block comes from DSNewPClr, so the
// caller releases it with DSDisposePtr.
uint8_t* TDR::NewFlatTD(uint32_t options) const {
    return m_imp ? m_imp->MakeFlatTD(TDIter(), 1, options).Ptr() : nullptr;
}

TDR TDRFromFlatTD(TDIter flat, uint32_t options, uint32_t version) {
    TDIter whole = FlatTDWhole(flat);
    if (!whole)
        return TDR();
    // Must come before the comparison below, which would take 0 for an old version.
    if (version == 0)
        version = kFlatTDCurrentVersion;
    UPtr copy = nullptr;
    if (version <= kFlatTDLastOldVersion) {
        uint32_t size = 0;
        OldLayout const old = MutateOldFlatTD(whole, options, version, &copy, &size);
        if (old == OldLayout::kFailed)
            return TDR();
        if (old == OldLayout::kMutated) {
            whole = TDIter(copy, size);
            version = kFirstCurrentVersion;
        }
    }
    TDImpPtr built;
    ConstructEltTD(built, &whole, options, version);
    RefuseUnwalkable(built, whole, version);
    TDR result;
    if (built)
        result = TDR(CheckInTD(built.get()), 1);
    // Released only now, because both the build and the walk check read from the converted block
    // through whole.
    if (copy)
        DSDisposePtr(copy);
    return result;
}

TDR TDRFromFlatTD(uint8_t const* bytes, uint32_t length, uint32_t options, uint32_t version) {
    if (!bytes)
        return TDR();
    // The readers take writable positions; they write nothing.
    return TDRFromFlatTD(TDIter(const_cast<uint8_t*>(bytes), length), options, version);
}

TDW TDRFromTypeStream(TDIter flat, uint32_t options, uint32_t version) {
    TDImpPtr built;
    ConstructEltTD(built, &flat, options, version);
    // Nonzero old versions skip the walk check, since their bytes were not brought to the current
    // layout; 0 counts as current.
    if (version == 0 || version > kFlatTDLastOldVersion)
        RefuseUnwalkable(built, flat, version);
    return TDW(built, 1);
}
