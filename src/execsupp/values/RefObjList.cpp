/*
 * Reads, compares and looks up the names of refnum objects, and installs these routines as
 * services, flatten hooks and callback slots. Reading goes through RefObjName, which returns the
 * object's own handle and not a copy, so a caller keeps the registry lock until it is done with
 * the bytes. Looking up goes through RefObjFindOrAdd, with a context that depends on the entry
 * point.
 */
#include "execsupp/values/RefObjList.h"

#include <algorithm>
#include <cstring>

#include "context/app/UnknownContext.h"
#include "data/core/FlatTDForms.h"
#include "data/flatten/RefnumFlattenHooks.h"
#include "execsupp/values/RefObjArrays.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace {

// A null datum reads as refnum 0. Copying the bytes puts no alignment demand on datum.
MagicCookie_t RefnumAt(void const* datum) {
    MagicCookie_t refnum = 0;
    if (datum)
        std::memcpy(&refnum, datum, sizeof refnum);
    return refnum;
}

// The name of the object as text and length; empty without one. Under the
// registry's lock.
struct NameView {
    // An empty text, not null, so that the comparison routines get a valid address along with
    // length 0.
    void const* text = "";
    int32_t length = 0;
};

NameView ViewOf(MagicCookie_t refnum) {
    NameView v;
    if (LStrHandle const name = refobj::RefObjName(refnum, false)) {
        // Borrowed bytes of the object's name: the view is good only while the caller holds the
        // registry lock.
        v.text = LStrBuf(*name);
        v.length = LHStrLen(name);
    }
    return v;
}

int32_t CompareViews(NameView a, NameView b, int32_t caseSensitive, int32_t order) {
    // Swapping the sides reverses the answer: a pair that gives -1 with order 0 gives 1 otherwise,
    // and equal names still give 0.
    if (order)
        std::swap(a, b);
    int32_t const c = caseSensitive ? PtrLenStrCmp(a.text, a.length, b.text, b.length)
                                    : PtrLenStrCaseCmp(a.text, a.length, b.text, b.length);
    return (c > 0) - (c < 0);
}

}  // namespace

namespace refobj {

LStrHandle RefObjName(MagicCookie_t refnum, bool skipUnnamed) {
    // Callers here already hold this lock, so RefObjLock has to allow the same thread to take it
    // again.
    RefObjLock const lock;
    GenericRefObject const* const obj = RefObjFindIndex(refnum);
    // An unknown refnum and an empty name both give null; an object whose name marks it as unnamed
    // does so only when skipUnnamed is set.
    if (!obj || LHStrLen(obj->name) == 0 || (skipUnnamed && RefObjNameIsUnnamed(obj->name)))
        return nullptr;
    return obj->name;
}

int32_t RefObjNameLength(void const* datum) {
    RefObjLock const lock;
    // Skips unnamed objects just as RefObjWriteName does. The two have to agree, since one
    // supplies the length and the other the bytes of the same flattened name.
    return LHStrLen(RefObjName(RefnumAt(datum), true));
}

void RefObjWriteName(void const* datum, BinDataWriter* writer) {
    RefObjLock const lock;
    LStrHandle const name = RefObjName(RefnumAt(datum), true);
    writer->WriteLStr(name ? *name : nullptr);
}

}  // namespace refobj

MgErr CopyRsrcObjNameToStr(MagicCookie_t const* refnum, LStrHandle* name, int32_t size) {
    if (!refnum || !name)
        return mgArgErr;
    {
        RefObjLock const lock;
        if (LStrHandle const own = refobj::RefObjName(*refnum, false)) {
            // A negative size takes the whole name, otherwise size is an upper limit: a name of 5
            // bytes gives 3 for size 3 and 5 for size 9.
            int32_t const n = size < 0 ? LHStrLen(own) : std::min(size, LHStrLen(own));
            // The copy is made while the lock is held, because own belongs to the object.
            return LStrFromPtr(name, n, LStrBuf(*own));
        }
    }
    // Without a name the result is a null handle and no error, so the caller's old string is freed
    // first.
    if (*name)
        DSDisposeHandle(reinterpret_cast<UHandle>(*name));
    *name = nullptr;
    return mgNoErr;
}

MgErr RefObjFindByName(LStrHandle name, void* refnum, TDR const& type, ZBContext* context) {
    // A local receives the cookie, so a failed lookup leaves the caller's refnum as it was. With a
    // null refnum the lookup still runs and only its result is dropped.
    uint32_t cookie = 0;
    if (MgErr err = RefObjFindOrAdd(name, &cookie, type, false, true, context))
        return err;
    if (refnum)
        std::memcpy(refnum, &cookie, sizeof cookie);
    return mgNoErr;
}

MgErr FindRefObj(LStrHandle name, void* refnum, DSTM const* map, int32_t index) {
    // Passes no context, unlike the findRefnumByName service, which supplies *gUnknownZBContext.
    return RefObjFindByName(name, refnum, DSTMEntryTD(map, index), nullptr);
}

int32_t ResourceObjNameCmp(MagicCookie_t a, MagicCookie_t b, int32_t caseSensitive, int32_t order) {
    // One lock spans both views and the comparison, so the first name stays valid while the second
    // is fetched.
    RefObjLock const lock;
    return CompareViews(ViewOf(a), ViewOf(b), caseSensitive, order);
}

int32_t ResourceObjNameStrCmp(MagicCookie_t a, LStrHandle b, int32_t caseSensitive, int32_t order) {
    RefObjLock const lock;
    NameView other;
    // A null or empty string keeps the default view and so compares equal to an object without a
    // name.
    if (LHStrLen(b)) {
        other.text = LStrBuf(*b);
        other.length = LHStrLen(b);
    }
    return CompareViews(ViewOf(a), other, caseSensitive, order);
}

int32_t ResourceObjNameSubStrCmp(MagicCookie_t a, ZBSubString const* b, int32_t caseSensitive, int32_t order) {
    RefObjLock const lock;
    NameView other;
    if (b && b->Length() > 0) {
        other.text = b->Text();
        other.length = b->Length();
    }
    return CompareViews(ViewOf(a), other, caseSensitive, order);
}

void InstallRefObjListServices() {
    TDServices& services = GetTDServices();
    services.copyRefObjName = CopyRsrcObjNameToStr;
    // The context pointer is read at each call, not at installation.
    services.findRefnumByName = [](LStrHandle name, void* refnum, TDR const& type) {
        return RefObjFindByName(name, refnum, type, *gUnknownZBContext);
    };
    // A new session of the user-defined kind for a 32-bit value converted
    // into its refnum, in the context used where none is known.
    services.registerUserDefinedSession = [](uint32_t value, void* dstRefnum, TDR const& dst) {
        return GMRegisterSesnPrivate(nullptr, value, nullptr, static_cast<uint32_t*>(dstRefnum), dst, 0,
                                     *gUnknownZBContext);
    };
    // The current hooks are fetched and only two replaced, so those set elsewhere survive.
    RefnumFlattenHooks hooks = GetRefnumFlattenHooks();
    hooks.nameLength = refobj::RefObjNameLength;
    hooks.writeName = refobj::RefObjWriteName;
    SetRefnumFlattenHooks(hooks);
}

// The slot numbers skip 368, which this table leaves alone.
MgErr InstallRefObjGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(360, CopyRsrcObjNameToStr),
        ZB_GEN_SLOT(361, FindRefObj),
        ZB_GEN_SLOT(362, ResizeStrArray),
        ZB_GEN_SLOT(363, ResizeUIntArray),
        ZB_GEN_SLOT(364, CpyCvtStrArrayToRsrcObjArray),
        ZB_GEN_SLOT(365, CpyCvtRsrcObjArrayToStrArray),
        ZB_GEN_SLOT(366, CpyCvtUIntArrayToRsrcObjArray),
        ZB_GEN_SLOT(367, CpyCvtRsrcObjArrayToUIntArray),
        ZB_GEN_SLOT(369, ResourceObjNameCmp),
        ZB_GEN_SLOT(370, ResourceObjNameStrCmp),
        ZB_GEN_SLOT(371, ResourceObjNameSubStrCmp),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
