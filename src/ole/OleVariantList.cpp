/*
 * Creates, counts and frees variants, and records the live ones in one shared list while recording
 * is on. OleVariantListInit has to run first, since variants made earlier are not added later. The
 * mutex guards the list but not the reference counts. OleVariantListReport leaves the list as it
 * is, whereas OleVariantListDispose ends recording and deletes what is left.
 */
#include "ole/OleVariantList.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "ole/OleVariantList";

struct VariantList {
    ThMutex mutex = nullptr;
    // Null means recording is off, which differs from an empty list: OleVariantListCount gives -1
    // for the first and 0 for the second.
    std::unique_ptr<std::vector<COleVariant*>> list;
    VariantList() { ThMutexCreate(&mutex, "OleVariantList"); }
};

VariantList& TheList() {
    // Built on first use, so the mutex is created before any caller can lock it.
    static VariantList l;
    return l;
}

// "Variant %x\n" with the address in all the digits of a pointer.
std::string Lines(std::vector<COleVariant*> const& variants) {
    std::string text;
    for (COleVariant const* v : variants) {
        // Two hex digits per byte and the terminator: 17 characters for 8-byte pointers, where
        // address 0x1234 prints as 0000000000001234.
        char hex[2 * sizeof(void*) + 1];
        std::snprintf(hex, sizeof hex, "%0*" PRIxPTR, static_cast<int>(2 * sizeof(void*)),
                      reinterpret_cast<uintptr_t>(v));
        text += "Variant ";
        text += hex;
        text += '\n';
        OleVariantToText(v, &text);
    }
    return text;
}

}  // namespace

COleVariant::~COleVariant() {
    if (m_refCount != 0)
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "VM: WARNING: Destroying Variant with non zero refcount";
}

void OleVariantListInit() {
    int32_t enabled = 0;
    // The leading byte is the length of the name, 14, and must change with it.
    CfgGetDefault(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x0e" "OleVariantList"), &enabled);
    VariantList& l = TheList();
    ThMutexLock const lock(l.mutex);
    // A repeated call keeps the list and its entries. If the allocation fails, the pointer stays
    // null and recording is simply off.
    if (enabled && !l.list)
        l.list.reset(new (std::nothrow) std::vector<COleVariant*>);
}

MgErr OleVariantNew(ZBContext*, COleVariant** out) {
    if (!out)
        return mgArgErr;
    *out = new (std::nothrow) COleVariant;
    if (!*out)
        return mFullErr;
    VariantList& l = TheList();
    ThMutexLock const lock(l.mutex);
    if (l.list) {
        // push_back may throw, which is turned into an error code here; the variant is freed so
        // that none is handed out unrecorded.
        try {
            l.list->push_back(*out);
        } catch (std::bad_alloc const&) {
            delete *out;
            *out = nullptr;
            return mFullErr;
        }
    }
    return mgNoErr;
}

int32_t OleVariantAddRef(COleVariant* variant) {
    return variant ? ++variant->m_refCount : 0;
}

int32_t OleVariantRelease(COleVariant* variant) {
    if (!variant)
        return 0;
    // A new variant starts at 0, so it needs an AddRef first: releasing it at once gives -1, and
    // only an exact 0 frees.
    int32_t const count = --variant->m_refCount;
    if (count == 0) {
        VariantList& l = TheList();
        {
            // The entry goes before the object does, so a report cannot list a freed variant. The
            // lock ends with this block, and the destructor runs outside it.
            ThMutexLock const lock(l.mutex);
            if (l.list)
                l.list->erase(std::remove(l.list->begin(), l.list->end(), variant), l.list->end());
        }
        delete variant;
    }
    return count;
}

bool OleVariantIsFree(COleVariant const* variant) {
    return variant && variant->m_refCount == 0;
}

MgErr OleVariantToText(COleVariant const*, std::string*) {
    return mgArgErr;
}

void OleVariantListReport() {
    VariantList& l = TheList();
    ThMutexLock const lock(l.mutex);
    if (!l.list || l.list->empty())
        return;
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
        << "VARIANT's Left Behind (" << static_cast<int>(l.list->size()) << "):\n " << Lines(*l.list).c_str();
}

void OleVariantListDispose() {
    VariantList& l = TheList();
    std::unique_ptr<std::vector<COleVariant*>> list;
    {
        ThMutexLock const lock(l.mutex);
        // Taking the list out under the lock turns recording off at once; the deletions below then
        // need no lock.
        list = std::move(l.list);
    }
    if (!list)
        return;
    // The text is built before the loop frees the variants it describes.
    std::string const text = Lines(*list);
    for (COleVariant* v : *list)
        delete v;
    // The vector still holds the deleted pointers, so only its emptiness may be looked at now.
    if (list->empty())
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "No Variants";
    else
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "VARIANT's Left Behind : " << text.c_str();
}

int32_t OleVariantListCount() {
    VariantList& l = TheList();
    ThMutexLock const lock(l.mutex);
    return l.list ? static_cast<int32_t>(l.list->size()) : -1;
}
