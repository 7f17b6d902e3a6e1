/*
 * Maps one window of a session's bus space and reads or writes values inside it. VisaMapAddress
 * stores the window's address, size, space and offset in the session record and chooses the route
 * through the Direct and Swap flags; VisaPeekXX and VisaPokeXX check the range against that
 * record, then touch memory themselves or go through LibraryPeek and LibraryPoke. VisaUnmapAddress
 * clears the record again. All four hold the RefObjLock while they use the record, so a window
 * cannot change between the range check and the access.
 */
#include "IO/instruments/VisaWindow.h"

#include <cstring>

#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaOpsSupport.h"
#include "manager/numeric/ByteOrder.h"
#include "objmgr/sessions/RefObjRegistry.h"

namespace {

// The record of a listed refnum that holds a session; under the lock.
ViStatus WindowRecord(uint32_t refnum, VisaSessionRecord** rec) {
    *rec = nullptr;
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    return VFindSesnRecord(refnum, nullptr, rec, false);
}

// Testing the size first keeps the subtraction from wrapping, and subtracting instead of adding
// keeps a huge offset from overflowing into range. With a 16-byte window and a 4-byte value,
// offsets 0 to 12 pass and 13 fails.
bool InsideWindow(VisaSessionRecord const* rec, ViBusAddress offset, uint32_t bytes) {
    return rec->mappedSize >= bytes && offset <= rec->mappedSize - bytes;
}

// The width's value as 32 bits, and back.
uint32_t Load(void const* p, uint32_t bytes) {
    uint8_t byte = 0;
    uint16_t half = 0;
    uint32_t word = 0;
    if (bytes == 1) {
        std::memcpy(&byte, p, 1);
        return byte;
    }
    if (bytes == 2) {
        std::memcpy(&half, p, 2);
        return half;
    }
    std::memcpy(&word, p, 4);
    return word;
}

// Narrows to a variable of the exact width before copying, so the value's low bytes are stored
// whatever the host's byte order.
void Store(void* p, uint32_t bytes, uint32_t v) {
    uint8_t const byte = static_cast<uint8_t>(v);
    uint16_t const half = static_cast<uint16_t>(v);
    if (bytes == 1)
        std::memcpy(p, &byte, 1);
    else if (bytes == 2)
        std::memcpy(p, &half, 2);
    else
        std::memcpy(p, &v, 4);
}

// The value's low bytes in the other order.
uint32_t SwapAs(uint32_t v, uint32_t bytes) {
    // Only the low half takes part: 0x1234 becomes 0x3412. A single byte falls through both tests
    // unchanged.
    if (bytes == 2) {
        auto half = static_cast<uint16_t>(v);
        SwapBW(&half);
        return half;
    }
    if (bytes == 4)
        RevBL(&v);
    return v;
}

// Peek through the library: 15 unbound.
ViStatus LibraryPeek(VisaSessionRecord const* rec, ViBusAddress offset, int32_t width, uint32_t* out) {
    uint32_t const bytes = VOpWidthBytes(width);
    uint8_t buffer[4] = {};
    // A remote session has no local pointer to use, so the read names the space and the absolute
    // offset: a window mapped at 0x100 and read at 8 asks for 0x108.
    if (rec->remote) {
        ViStatus const status =
            VisaCall(VOpWidthEntry(width, kViIn8), rec->session, rec->mappedSpace, rec->mappedOffset + offset,
                     static_cast<void*>(buffer));
        *out = status == kViSuccess ? Load(buffer, bytes) : 0;
        return status;
    }
    auto const peek = VisaProc<void (*)(ViSession, ViAddr, void*)>(VOpWidthEntry(width, kViPeek8));
    if (!peek)
        return kVisaFunctionNotBound;
    // The peek function returns nothing, so this route can only report success once the function
    // is bound.
    peek(rec->session, static_cast<uint8_t*>(rec->mappedAddress) + offset, buffer);
    *out = Load(buffer, bytes);
    return kViSuccess;
}

ViStatus LibraryPoke(VisaSessionRecord const* rec, ViBusAddress offset, int32_t width, uint32_t v) {
    VisaEntry const which = VOpWidthEntry(width, rec->remote ? kViOut8 : kViPoke8);
    uint8_t const byte = static_cast<uint8_t>(v);
    uint16_t const half = static_cast<uint16_t>(v);
    if (rec->remote) {
        // As in LibraryPeek, the remote route needs the offset within the space, not within the
        // window.
        ViBusAddress const at = rec->mappedOffset + offset;
        if (width == kVisaWidth8)
            return VisaCall(which, rec->session, rec->mappedSpace, at, byte);
        if (width == kVisaWidth16)
            return VisaCall(which, rec->session, rec->mappedSpace, at, half);
        return VisaCall(which, rec->session, rec->mappedSpace, at, v);
    }
    ViAddr const at = static_cast<uint8_t*>(rec->mappedAddress) + offset;
    if (!VisaProc<void*>(which))
        return kVisaFunctionNotBound;
    // The value is passed by value, so each width needs a signature with its own parameter type;
    // the entry chosen above and the cast here must agree on the width.
    if (width == kVisaWidth8)
        VisaProc<void (*)(ViSession, ViAddr, uint8_t)>(which)(rec->session, at, byte);
    else if (width == kVisaWidth16)
        VisaProc<void (*)(ViSession, ViAddr, uint16_t)>(which)(rec->session, at, half);
    else
        VisaProc<void (*)(ViSession, ViAddr, uint32_t)>(which)(rec->session, at, v);
    return kViSuccess;
}

}  // namespace

extern "C" {

ViStatus VisaMapAddress(uint32_t refnum, uint16_t space, ViBusAddress offset, ViBusSize size, int32_t access,
                        ViAddr suggested, DSTM const* map, int32_t entry) {
    // The session is resolved from the refnum and map entry before the lock is taken; the record
    // is then looked up again under it.
    ViSession session = 0;
    ViStatus const found = VOpSession(refnum, map, entry, &session);
    if (found < 0)
        return found;
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    if (ViStatus const status = WindowRecord(refnum, &rec); status < 0)
        return status;
    // One window per session: the stored address is the sign that one exists, and a second map
    // would overwrite what the first needs.
    if (rec->mappedAddress)
        return kViErrorWindowMapped;
    ViAddr address = nullptr;
    ViStatus const status = VisaCall(kViMapAddress, rec->session, space, offset, size,
                                     static_cast<uint16_t>(access > 0 ? 1 : 0), suggested, &address);
    if (status < 0)
        return status;
    rec->mappedAddress = address;
    rec->flags |= kVisaFlagMapped;
    rec->mappedSize = size;
    rec->mappedSpace = space;
    rec->mappedOffset = offset;
    // Flags of an earlier window must not survive, since they would send a peek down the wrong
    // route if the attribute read below fails.
    rec->flags &= ~(kVisaFlagDirect | kVisaFlagSwap);
    // The attribute is 16 bits wide, so the variable must be too. When it cannot be read or names
    // another access mode, the window stays mapped and peeks and pokes go through the library.
    uint16_t winAccess = 0;
    if (VisaCall(kViGetAttribute, rec->session, ViAttr{kViAttrWinAccess}, static_cast<void*>(&winAccess)) >= 0 &&
        (winAccess == kViWinAccessDeref || winAccess == kViWinAccessDerefSwap)) {
        rec->flags |= kVisaFlagDirect;
        if (winAccess == kViWinAccessDerefSwap)
            rec->flags |= kVisaFlagSwap;
    }
    // The map call's own status, so a positive warning reaches the caller although the window is
    // usable.
    return status;
}

ViStatus VisaUnmapAddress(uint32_t refnum) {
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    if (ViStatus const status = WindowRecord(refnum, &rec); status < 0)
        return status;
    // The record forgets the window before the library is asked, so a failing unmap call does not
    // block a later map. With mappedSize 0, a later peek or poke fails the range check first and
    // answers kViErrorInvOffset.
    rec->mappedAddress = nullptr;
    rec->mappedSize = 0;
    rec->mappedSpace = 0;
    rec->mappedOffset = 0;
    if (!(rec->flags & kVisaFlagMapped))
        return kViErrorWindowNMapped;
    rec->flags &= ~(kVisaFlagDirect | kVisaFlagMapped | kVisaFlagSwap);
    return VisaCall(kViUnmapAddress, rec->session);
}

ViStatus VisaPeekXX(uint32_t refnum, ViBusAddress offset, void* value, int32_t width) {
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    ViStatus const found = WindowRecord(refnum, &rec);
    uint32_t const bytes = VOpWidthBytes(width);
    // A width of no bytes ends here with the lookup's status, leaving the value untouched.
    if (found < 0 || bytes == 0)
        return found;
    uint32_t v = 0;
    ViStatus status = kViSuccess;
    if (!InsideWindow(rec, offset, bytes))
        status = kViErrorInvOffset;
    else if (!(rec->flags & kVisaFlagMapped))
        status = kViErrorWindowNMapped;
    else if (rec->flags & kVisaFlagDirect) {
        v = Load(static_cast<uint8_t const*>(rec->mappedAddress) + offset, bytes);
        if (rec->flags & kVisaFlagSwap)
            v = SwapAs(v, bytes);
    } else {
        status = LibraryPeek(rec, offset, width, &v);
    }
    // Runs after errors too: v is still 0 then, so the caller never reads stale data.
    if (value)
        Store(value, bytes, v);
    return status;
}

ViStatus VisaPokeXX(uint32_t refnum, ViBusAddress offset, void const* value, int32_t width) {
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    ViStatus const found = WindowRecord(refnum, &rec);
    uint32_t const bytes = VOpWidthBytes(width);
    if (found < 0 || bytes == 0)
        return found;
    if (!InsideWindow(rec, offset, bytes))
        return kViErrorInvOffset;
    if (!(rec->flags & kVisaFlagMapped))
        return kViErrorWindowNMapped;
    // A null value pokes 0.
    uint32_t const v = value ? Load(value, bytes) : 0;
    if (rec->flags & kVisaFlagDirect) {
        // The swap is applied on the way out just as the peek applies it on the way in, so a poked
        // value reads back the same.
        Store(static_cast<uint8_t*>(rec->mappedAddress) + offset, bytes, rec->flags & kVisaFlagSwap ? SwapAs(v, bytes) : v);
        return kViSuccess;
    }
    return LibraryPoke(rec, offset, width, v);
}

}  // extern "C"
