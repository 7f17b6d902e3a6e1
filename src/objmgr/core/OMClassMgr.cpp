/*
 * Holds the classes of one manager and finds them by id or by name, building a missing one when an
 * id is first asked for. GetClass tries the per-thread cache, then the list, and only then takes
 * the creation lock, looks again and lets the derived manager build. Changes to the list are made
 * under the exclusive class lock and followed by a cache change notice. The manager also owns its
 * name and its linker manager.
 */
#include "objmgr/core/OMClassMgr.h"

#include <cstring>
#include <new>

#include "manager/format/PrintfEntry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "objmgr/core/OMLookupCache.h"
#include "objmgr/core/ObjMgrServices.h"
#include "typedesc/refnum/TDRefnumHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kManagerNameList = 33454;

}  // namespace

TDROMId OMIdOfType(TDR const& type) {
    TDRRefnum const refnum(type.GetTDImpPtr(), 1);
    return refnum.GetTDImpPtr() ? TDROMId(refnum.GetRIDo()) : TDROMId();
}

OMClassMgr::~OMClassMgr() {
    // From the end of the list to its start.
    for (int32_t i = m_classes.Count() - 1; i >= 0; --i)
        m_classes.Delete(i);
    if (m_linkerMgr)
        m_linkerMgr->Release();
    DSDisposePtr(reinterpret_cast<UPtr>(m_name));
    // The cache is keyed by manager address, so entries must end here before another manager can
    // be placed at the same address.
    OMLookupCache::Changed();
}

OMClass* OMClassMgr::FindLocked(TDROMId const& id) const {
    for (OMClass* cls : m_classes)
        if (cls && cls->Equals(id))
            return cls;
    return nullptr;
}

OMClass* OMClassMgr::RIDoExists(TDROMId const& id, ZBContext*) {
    std::shared_lock lock(m_classesLock);
    return FindLocked(id);
}

MgErr OMClassMgr::GetClassDataName(TDROMId const& id, unsigned char* buffer) {
    if (!buffer)
        return mgArgErr;
    buffer[0] = 0;
    OMClass* const cls = GetClass(id, nullptr, nullptr);
    if (!cls)
        return 1113;
    std::shared_lock lock(m_classesLock);
    // The length byte is copied with the text, a name of 8 characters taking 9 bytes, so the
    // buffer needs room for 256 bytes.
    if (ConstPStr name = cls->GetName())
        std::memcpy(buffer, name, static_cast<size_t>(name[0]) + 1);
    return mgNoErr;
}

OMClass* OMClassMgr::GetClass(TDROMId const& id, ZBContext* context, int32_t* created) {
    if (created)
        *created = 0;
    if (!id.HasRIDo() || !MayHaveClasses())
        return nullptr;
    TDOMIdImp const* const key = id.GetTDOMIdImpPtr().get();
    if (OMClass* known = OMLookupCache::FindClass(this, key))
        return known;
    // Taken before the search, so that a class found just before a change is not remembered as
    // current after it.
    uint32_t const generation = OMLookupCache::Generation();
    if (OMClass* cls = RIDoExists(id, context)) {
        // An override of RIDoExists may answer with a class that holds another identity object;
        // such a match is returned but not remembered.
        if (cls->GetId().GetTDOMIdImpPtr().get() == key)
            OMLookupCache::RememberClass(this, key, cls, generation);
        return cls;
    }
    std::lock_guard build(m_createLock);
    // Another thread may have built the class while this one waited for the creation lock. The
    // lock is recursive, so a build can itself call GetClass on the same manager.
    if (OMClass* cls = RIDoExists(id, context))
        return cls;
    // No class lock is held here, because AddClassObject takes it exclusively and would otherwise
    // deadlock.
    if (CreateCacheForId(id) != mgNoErr)
        return nullptr;
    if (created)
        *created = 1;
    return RIDoExists(id, context);
}

MgErr OMClassMgr::AddClassObject(OMClass* cls) {
    if (!cls || !IdBelongsTo(cls->GetId()))
        return mgArgErr;
    std::unique_lock lock(m_classesLock);
    MgErr const err = m_classes.Append(cls);
    OMLookupCache::Changed();
    return err;
}

MgErr OMClassMgr::RemoveClass(TDROMId const& id) {
    // Declared outside the block so that the last reference may go after the lock is released; the
    // class's destructor, which in turn releases its parents, then does not run under the lock.
    OMRefHolder<OMClass> gone;
    {
        std::unique_lock lock(m_classesLock);
        OMClass* const cls = FindLocked(id);
        if (!cls)
            return mgArgErr;
        gone = OMRefHolder<OMClass>::Shared(cls);
        m_classes.Remove(cls);
        OMLookupCache::Changed();
    }
    return mgNoErr;
}

MgErr OMClassMgr::AddParentById(TDROMId const& child, TDROMId const& parent, int32_t flags) {
    OMClass* const c = GetClass(child, nullptr, nullptr);
    OMClass* const p = GetClass(parent, nullptr, nullptr);
    if (!c || !p)
        return mgArgErr;
    return AddParentForClass(c, p, flags);
}

int32_t OMClassMgr::ClassCount() {
    std::shared_lock lock(m_classesLock);
    return m_classes.Count();
}

OMClass* OMClassMgr::ClassAt(int32_t i) {
    std::shared_lock lock(m_classesLock);
    return m_classes.Get(i);
}

MgErr OMClassMgr::GetClassFromName(ConstPStr name, OMClass** out) {
    if (!out) {
        DebugStream("objmgr/OMClass", 1422, _rcsid_, kDWarn)
            << "OMClassMgr::GetClassFromName : Do not pass NULL to OMClassMgr::GetClassFromName";
        return bogusError;
    }
    *out = nullptr;
    std::shared_lock lock(m_classesLock);
    // Only classes already in the list are searched; a name never causes one to be built.
    for (OMClass* cls : m_classes) {
        if (cls && cls->NameIs(name)) {
            *out = cls;
            return mgNoErr;
        }
    }
    return mgArgErr;
}

MgErr OMClassMgr::GetClassIdFromName(ConstPStr name, TDROMId* out) {
    if (!out)
        return mgArgErr;
    *out = TDROMId();
    OMClass* cls = nullptr;
    MgErr const err = GetClassFromName(name, &cls);
    if (cls)
        *out = cls->GetId();
    return err;
}

MgErr OMClassMgr::SetName(int32_t n) {
    // The old name is gone before the new one is made, so a failed allocation leaves Name() null.
    DSDisposePtr(reinterpret_cast<UPtr>(m_name));
    m_name = nullptr;
    unsigned char text[256] = {};
    auto const appResFile = GetObjMgrServices().appResFile;
    // With no resource file, a failed read or an empty entry, a numbered name stands in: n = 11
    // gives "Unknown Manager (11)".
    if (!appResFile || RGetIndString(appResFile(), text, kManagerNameList, n) != mgNoErr || text[0] == 0)
        PPrintf(text, reinterpret_cast<unsigned char const*>("Unknown Manager (%d)"), n);
    // Turns the Pascal string into a C string: the length byte is dropped and a terminator added,
    // so 20 characters take 21 bytes.
    m_name = reinterpret_cast<char*>(DSNewPtr(static_cast<uint32_t>(text[0]) + 1));
    if (!m_name)
        return mFullErr;
    std::memcpy(m_name, text + 1, text[0]);
    m_name[text[0]] = '\0';
    return mgNoErr;
}

OMLinkerMgr* OMClassMgr::GetLinkerMgr() {
    if (!m_linkerMgr)
        MakeLinkerMgr();
    return m_linkerMgr;
}

MgErr OMClassMgr::MakeLinkerMgr() {
    // Returns 0 with nothing made, so success does not promise a linker manager; callers have to
    // test the pointer.
    if (!LinkerMgrExists())
        return mgNoErr;
    try {
        // The manager keeps the creator's reference.
        OMLinkerMgr* const made = CreateLinkerMgr();
        // Sends a null result down the same reporting path as an exception from the creator.
        if (!made)
            throw std::bad_alloc();
        // The old one is released only once its replacement exists, so a failure leaves it in
        // place.
        if (m_linkerMgr)
            m_linkerMgr->Release();
        m_linkerMgr = made;
    } catch (...) {
        DebugStream("objmgr/OMClass", 1061, _rcsid_, kDWarnInternal)
            << "Either add linker support or Disable it fully ";
        return mgArgErr;
    }
    return mgNoErr;
}

MgErr OMClassMgr::GetClassList(OMRefList<OMClass*>* out) {
    if (!out)
        return mgArgErr;
    // A snapshot: visibility may ask the layers above.
    OMRefList<OMClass*> snapshot;
    {
        std::shared_lock lock(m_classesLock);
        if (MgErr err = snapshot.Copy(m_classes))
            return err;
    }
    for (OMClass* cls : snapshot)
        if (cls && cls->IsClassVisible())
            if (MgErr err = out->Append(cls))
                return err;
    return mgNoErr;
}

MgErr OMClassMgr::GetChildren(OMClass* parent, OMRefList<OMClass*>* out) {
    if (!out)
        return mgArgErr;
    std::shared_lock lock(m_classesLock);
    for (OMClass* cls : m_classes) {
        if (!cls)
            continue;
        for (OMParent* link : cls->ParentList()) {
            if (link->Parent() == parent) {
                if (MgErr err = out->Append(cls))
                    return err;
                // One matching link is enough, so a class linked twice to the same parent is
                // listed once.
                break;
            }
        }
    }
    return mgNoErr;
}
