// Adding, replacing and removing resources of an open resource file, in its map in memory.

#include <cstring>
#include <new>
#include <vector>

#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/RsrcMapEdit.h"
#include "manager/resfile/ZBResFile.h"

static const char _rcsid_[] = "";

using namespace rsrc;

namespace {

// Sets kMapChanged in the map's attribute word and keeps the other bits there.
void MarkMapChanged(uint8_t* map) {
    Put32(map + kMAttrs, S32(map + kMAttrs) | kMapChanged);
}

}  // namespace

// Takes a slot first, then a map entry that stores the slot number, and moves holder into the
// resource only once both exist. After a failure holder is therefore still set, which RAdd uses to
// give the handle back. The cache is reset at the start because it keeps an entry offset, which an
// inserted entry can shift.
MgErr ZBResFile::AddHolder(std::unique_ptr<ResourceData>& holder, uint32_t type, int32_t id, ConstPStr name) {
    m_cache.Reset();
    ZBResource* r = new (std::nothrow) ZBResource(this, nullptr);
    if (!r)
        return mFullErr;
    uint32_t slot = 0;
    if (MgErr err = NewSlot(r, &slot)) {
        delete r;
        return err;
    }
    int32_t entry = 0;
    if (MgErr err = AddEntry(m_map, type, id, name, slot, &entry)) {
        // Undoes NewSlot. Slot numbers start at 1, so slot 3 sits in m_slots[2]; that place is
        // cleared and 3 goes back to the free numbers.
        m_slots[slot - 1] = nullptr;
        m_freeSlots.push_back(slot);
        delete r;
        return err;
    }
    r->m_data = std::move(holder);
    m_cache.Set(r, type, m_map, entry);
    MarkMapChanged(*m_map);
    return mgNoErr;
}

// Adopts h itself, without copying: on success the file owns the handle through its new resource.
MgErr ZBResFile::RAdd(UHandle h, uint32_t type, int32_t id, ConstPStr name) {
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    if (!h)
        return rBadResource;
    if (MgErr err = DSCheckHandle(h)) {
        DebugStream("manager/zbresfile", __LINE__, _rcsid_, kDWarnInternal) << "RAdd of non-DS Handle";
        return err;
    }
    if (IsReadOnly())
        return fNoPerm;
    std::unique_ptr<ResourceData> holder(new (std::nothrow) DSHandleResource(h));
    if (!holder)
        return mFullErr;
    const MgErr err = AddHolder(holder, type, id, name);
    // On failure the handle stays the caller's.
    if (holder)
        holder->ReleaseData();
    return err;
}

// Copies the bytes into a new handle, so the caller's buffer is not kept. Unlike RAdd, nothing is
// released after a failure: the copy goes with its holder.
MgErr ZBResFile::RAddPtr(unsigned char const* data, int32_t size, uint32_t type, int32_t id, ConstPStr name) {
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    if (!data)
        return rBadResource;
    if (size < 0)
        return mgArgErr;
    if (IsReadOnly())
        return fNoPerm;
    UHandle h = DSNewHandle(uint32_t(size));
    if (!h)
        return mFullErr;
    std::memcpy(*h, data, size_t(size));
    std::unique_ptr<ResourceData> holder(new (std::nothrow) DSHandleResource(h));
    if (!holder) {
        DSDisposeHandle(h);
        return mFullErr;
    }
    return AddHolder(holder, type, id, name);
}

// Copies the contents of h into the handle the resource already has, so h stays the caller's and
// pointers to the resource stay valid. The resource must exist; a failed lookup is reported as
// rBadResource, whatever RGet gave.
MgErr ZBResFile::RReplaceDSHandle(UHandle h, uint32_t type, int32_t id) {
    if (!h)
        return rBadResource;
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    Resource* r = nullptr;
    // RGet locks gRsrcRights again, which works because the lock is owner-recursive.
    if (RGet(type, id, &r) != mgNoErr)
        return rBadResource;
    // Nothing of a read-only file changes, not even in memory.
    if (IsReadOnly())
        return fNoPerm;
    UHandle shared = r->GetSharedDSHandle();
    if (!shared || DSCopyHandle(&shared, h) != mgNoErr)
        return rBadResource;
    return r->RChanged();
}

MgErr ZBResFile::RReplacePtr(unsigned char const* data, int32_t size, uint32_t type, int32_t id) {
    if (!data)
        return rBadResource;
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    Resource* r = nullptr;
    if (RGet(type, id, &r) != mgNoErr || size < 0)
        return rBadResource;
    if (IsReadOnly())
        return fNoPerm;
    UHandle shared = r->GetSharedDSHandle();
    if (!shared)
        return rBadResource;
    // Bytes taken from the resource's own handle are copied aside before it is resized.
    std::vector<unsigned char> aside;
    uint8_t const* block = *shared;
    // Resizing may move or shrink the block. Replacing a 10-byte resource by its own last 2 bytes
    // (data = block + 8, size 2) would otherwise read bytes already given up.
    if (data >= block && data < block + DSGetHandleSize(shared)) {
        try {
            aside.assign(data, data + size);
        } catch (std::bad_alloc const&) {
            return rBadResource;
        }
        data = aside.data();
    }
    if (DSSetHandleSize(shared, uint32_t(size)) != mgNoErr)
        return rBadResource;
    // The handle is dereferenced anew, since block may be stale after the resize.
    std::memcpy(*shared, data, size_t(size));
    return r->RChanged();
}

// After success r is destroyed and must not be used again. A refusal, also the rNotFound for a
// protected resource, comes before the first change.
MgErr ZBResFile::RRemove(Resource* r) {
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    if (!r)
        return mgArgErr;
    int32_t entry = 0;
    uint32_t type = 0;
    if (MgErr err = FindEntry(r, &entry, &type))
        return err;
    if (IsReadOnly())
        return fNoPerm;
    if (S32(*m_map + entry + kRefAttrs) & kResProtected)
        return rNotFound;
    m_cache.Reset();
    // The resource goes before its entry: DestroyLoaded reaches it through the entry, and once
    // RemoveEntry has run the offset no longer stands for it.
    DestroyLoaded(entry);
    RemoveEntry(m_map, entry);
    MarkMapChanged(*m_map);
    return mgNoErr;
}

// Stores attrs as the whole attribute word of the map in memory, merging nothing; the file itself
// is not written here.
MgErr ZBResFile::RSetFileAttrs(int32_t attrs) {
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    if (IsReadOnly()) {
        DebugStream("manager/zbresfile", __LINE__, _rcsid_, kDPrintf) << "Tried to call RSetFileAttrs on a readonly file";
        return fNoPerm;
    }
    Put32(*m_map + kMAttrs, attrs);
    return mgNoErr;
}
